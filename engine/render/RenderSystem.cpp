/*
 * Paints a frame from back to front: the backdrop, the world, then the screen layers. The engine's
 * render phase enters through Render, which calls Draw; DrawWorld then gathers sprites, particle
 * systems and trails into one sorted list and picks the drawing function for each item. Those
 * functions share a WorldToPixels, built anew for each world pass, to turn world positions and
 * lengths into painter pixels. The quality level, set at construction and by the application's
 * handler, decides on the gradient, glows, trails and particle density.
 */
#include "engine/render/RenderSystem.h"

#include <cstdint>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/application/Application.h"
#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"

namespace engine {
namespace {
// One drawable in the sorted list. Exactly one of the three pointers is set, and DrawWorld tests
// them to choose the drawing function.
struct WorldItem {
  int order;
  std::uint64_t created;
  SpriteRenderer* sprite;
  ParticleSystem* particles;
  TrailRenderer* trail;
};

// Maps world units to the painter's pixels (y down). The camera works in
// the engine's screen size; the painter may be larger (a high-density
// window), so positions are scaled to its output.
struct WorldToPixels {
  const Camera* camera;
  float scaleX;
  float scaleY;
  float height;
  // Already multiplied by scaleY, so a world length times this is in painter pixels and needs no
  // further scaling.
  float pixelsPerUnit;

  // With an 800x600 screen and a 1600x1200 painter both scales are 2, so screen point (100, 150)
  // lands at x 200 and y 1200 - 300 = 900.
  Vector2 Point(Vector3 world) const {
    const Vector2 s = camera->WorldToScreenPoint(world);
    return {s.x * scaleX, height - s.y * scaleY};
  }
};

// A rect without area also stands for the whole image. The other case reads the image's size, so
// DrawSprite rules out an empty sprite first.
bool WholeImage(const Sprite& s) {
  return s.rect.w <= 0.0f || s.rect.h <= 0.0f ||
         (s.rect.x == 0.0f && s.rect.y == 0.0f && s.rect.w == static_cast<float>(s.image->width) &&
          s.rect.h == static_cast<float>(s.image->height));
}

void DrawSprite(Painter& painter, const WorldToPixels& map, const SpriteRenderer& r, bool glow) {
  const Transform& t = r.GetEntity().GetTransform();
  const Vector3 scale = t.LossyScale();
  const Vector2 center = map.Point(t.Position());
  // Painted before the shape so that it lies underneath. GlowSize is a diameter and follows the
  // larger scale axis: size 2 at scale (1, 3) and 50 pixels per unit gives a radius of 150 pixels.
  if (glow && r.GlowColor().a > 0.0f && r.GlowSize() > 0.0f) {
    const float s = std::max(std::abs(scale.x), std::abs(scale.y));
    painter.FillGlow(center, r.GlowSize() * 0.5f * s * map.pixelsPerUnit, r.GlowColor());
  }
  // The absolute value lets a negative scale still give a drawable size; the shape is not
  // mirrored.
  const float w = std::abs(r.Size().x * scale.x) * map.pixelsPerUnit;
  const float h = std::abs(r.Size().y * scale.y) * map.pixelsPerUnit;
  if (w <= 0.0f || h <= 0.0f) return;
  const RectF rect{center.x - w * 0.5f, center.y - h * 0.5f, w, h};
  const Color color = r.GetColor();
  switch (r.Shape()) {
    case SpriteShape::Rectangle:
      painter.FillRect(rect, color);
      break;
    case SpriteShape::RoundedRectangle: {
      // The smaller axis scales the corners, so stretching a sprite one way does not inflate them.
      const float s = std::min(std::abs(scale.x), std::abs(scale.y));
      painter.FillRoundedRect(rect, r.CornerRadius() * s * map.pixelsPerUnit, color);
      break;
    }
    case SpriteShape::Circle:
      painter.FillCircle(center, std::min(w, h) * 0.5f, color);
      break;
    case SpriteShape::Image: {
      const Sprite& sprite = r.GetSprite();
      if (sprite.Empty()) break;
      if (!WholeImage(sprite)) {
        // Sprite rects count from the image's bottom-left; image rows run top down.
        const RectF source{sprite.rect.x, static_cast<float>(sprite.image->height) - sprite.rect.y - sprite.rect.h,
                           sprite.rect.w, sprite.rect.h};
        // For example, a part at y 0 and 16 high in an image 64 high starts at row 48.
        painter.DrawImagePart(sprite.image, source, rect, color);
      } else {
        painter.DrawImage(sprite.image, rect, color);
      }
      break;
    }
  }
}

void DrawParticles(Painter& painter, const WorldToPixels& map, const ParticleSystem& ps, RenderQuality quality,
                   bool bloom) {
  const auto& particles = ps.Particles();
  // Low draws every second particle: the effect keeps its shape for half the cost.
  const std::size_t step = quality == RenderQuality::Low ? 2 : 1;
  const bool glow = bloom && quality == RenderQuality::High && ps.GlowScale() > 0.0f && ps.GlowAlpha() > 0.0f;
  for (std::size_t i = 0; i < particles.size(); i += step) {
    const ParticleSystem::Particle& p = particles[i];
    const float radius = p.size * 0.5f * map.pixelsPerUnit;
    if (radius <= 0.0f) continue;
    const Vector2 at = map.Point({p.position.x, p.position.y, 0.0f});
    if (glow) painter.FillGlow(at, radius * ps.GlowScale(), {p.color.r, p.color.g, p.color.b, p.color.a * ps.GlowAlpha()});
    painter.FillCircle(at, radius, p.color);
  }
}

// One continuous ribbon from the tail to the head, narrowing and fading
// towards the tail: a strip of triangles along the remembered points, each
// pixel painted once (so the fade is even, with no beads where points lie
// close), with a pixel of feather on both edges so the sides are smooth.
void DrawTrail(Painter& painter, const WorldToPixels& map, const TrailRenderer& trail) {
  const TrailRendererDef& def = trail.Def();
  const auto& points = trail.Points();
  if (points.size() < 2 || def.time <= 0.0f || def.color.a <= 0.0f) return;

  struct Spine {
    Vector2 at;       // pixels
    float halfWidth;  // pixels
    float alpha;
  };
  std::vector<Spine> spine;
  spine.reserve(points.size());
  for (const TrailRenderer::Point& p : points) {
    // Freshness of the point: 1 when just recorded, 0 once it is def.time old. It drives both
    // width and alpha, so with time 0.5 a point 0.25 s old has half the colour's alpha and a width
    // midway between endWidth and startWidth.
    const float f = std::clamp(1.0f - static_cast<float>(trail.Now() - p.time) / def.time, 0.0f, 1.0f);
    const Spine s{map.Point({p.position.x, p.position.y, 0.0f}),
                  (def.endWidth + (def.startWidth - def.endWidth) * f) * 0.5f * map.pixelsPerUnit, def.color.a * f};
    // Points closer than half a pixel give no direction: the newer one
    // stands for both, so a resting ball's trail does not knot.
    if (!spine.empty() && std::hypot(s.at.x - spine.back().at.x, s.at.y - spine.back().at.y) < 0.5f)
      spine.back() = s;
    else
      spine.push_back(s);
  }
  if (spine.size() < 2) return;

  // Each spine point's unit normal: across the average of the segments on
  // either side (a mitre), or across the one segment where they cancel.
  auto direction = [](Vector2 from, Vector2 to) {
    const float dx = to.x - from.x, dy = to.y - from.y;
    const float length = std::hypot(dx, dy);
    // A zero vector stands for "no direction" and avoids dividing by zero; the normals below rely
    // on it at the ends and at reversals.
    return length > 0.0f ? Vector2{dx / length, dy / length} : Vector2{0.0f, 0.0f};
  };
  const std::size_t n = spine.size();
  std::vector<Vector2> normals(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 in = i > 0 ? direction(spine[i - 1].at, spine[i].at) : Vector2{0.0f, 0.0f};
    const Vector2 out = i + 1 < n ? direction(spine[i].at, spine[i + 1].at) : Vector2{0.0f, 0.0f};
    // At the first and last point one of the two is zero, so the sum is simply the only segment's
    // direction. On an exact reversal, such as (1, 0) followed by (-1, 0), the sum vanishes and
    // the outgoing segment is used.
    Vector2 t = direction({0.0f, 0.0f}, {in.x + out.x, in.y + out.y});
    if (t.x == 0.0f && t.y == 0.0f) t = i + 1 < n ? out : in;
    normals[i] = {-t.y, t.x};
  }

  // Across the ribbon at each point: clear edge, solid edge, solid edge, clear edge.
  constexpr float kFeather = 1.0f;
  const Color c = def.color;
  // Vertex k (0 to 3) across the ribbon at spine point i. With a half width of 3 the solid edges
  // lie 2.5 pixels out and the clear ones 3.5. Below half a pixel the solid edges meet on the
  // spine, while the clear ones stay at least half a pixel out, so a thin tail still has area.
  auto across = [&](std::size_t i, int k) {
    const Spine& s = spine[i];
    const float inner = std::max(s.halfWidth - kFeather * 0.5f, 0.0f);
    const float outer = s.halfWidth + kFeather * 0.5f;
    static constexpr float kSide[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
    const float d = kSide[k] * (k == 0 || k == 3 ? outer : inner);
    const float a = k == 0 || k == 3 ? 0.0f : s.alpha;
    return PaintVertex{{s.at.x + normals[i].x * d, s.at.y + normals[i].y * d}, {c.r, c.g, c.b, a}};
  };
  std::vector<PaintVertex> triangles;
  // Each segment has three strips (feather, body, feather) of two triangles, which makes 18
  // vertices.
  triangles.reserve((n - 1) * 3 * 6);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    for (int k = 0; k < 3; ++k) {
      // a and b lie at this point, d and e at the next. Neighbouring strips and segments compute
      // the same shared corners, so they join without gaps.
      const PaintVertex a = across(i, k), b = across(i, k + 1);
      const PaintVertex d = across(i + 1, k), e = across(i + 1, k + 1);
      triangles.insert(triangles.end(), {a, b, e, a, e, d});
    }
  }
  painter.FillTriangles(triangles);
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine, Painter& painter) : engine_(&engine), painter_(&painter) {
  engine.AddHook(this, HookPlace::Render);
  Application& app = engine.App();
  SetQuality(RenderQualityFromIndex(app.QualityLevel()));
  // The handler captures `this`, so the destructor has to clear it. The current level is applied
  // directly above, without waiting for a change.
  app.SetQualityHandler([this](int level) { SetQuality(RenderQualityFromIndex(level)); });
}

RenderSystem::~RenderSystem() {
  engine_->App().SetQualityHandler(nullptr);
  engine_->RemoveHook(this);
}

// Only the anti-aliasing is pushed to the painter here; the other effects read quality_ while
// drawing.
void RenderSystem::SetQuality(RenderQuality quality) {
  quality_ = quality;
  painter_->SetAntiAliasing(quality != RenderQuality::Low);
}

void RenderSystem::AddScreenLayer(ScreenLayer* layer) {
  // Null and repeated layers are ignored, so a layer is drawn once per frame however often it is
  // added.
  if (layer == nullptr || std::find(layers_.begin(), layers_.end(), layer) != layers_.end()) return;
  layers_.push_back(layer);
}

void RenderSystem::RemoveScreenLayer(ScreenLayer* layer) { std::erase(layers_, layer); }

void RenderSystem::SetBackground(Color color) {
  background_ = color;
  hasBackground_ = true;
}

void RenderSystem::Render(Engine& engine) {
  if (drawEveryFrame_) Draw(engine);
}

void RenderSystem::Draw(Engine& engine) {
  Painter& painter = *painter_;
  const Camera* camera = Camera::Main();
  Color clear = background_;
  if (!hasBackground_ && camera != nullptr) clear = camera->backgroundColor;
  lastBackdrop_ = {clear, clear};
  painter.Clear(clear);
  if (camera != nullptr && quality_ == RenderQuality::High && camera->backgroundBottomColor.a > 0.0f) {
    const Color bottom = camera->backgroundBottomColor;
    // The bottom colour's alpha is the weight of the mix, not transparency: the result is blended
    // from the clear colour and stored, so LastBackdrop matches the gradient's lower edge.
    lastBackdrop_.bottom = Color::Lerp(clear, {bottom.r, bottom.g, bottom.b, 1.0f}, bottom.a);
    painter.FillVerticalGradient(
        {0.0f, 0.0f, static_cast<float>(painter.Width()), static_cast<float>(painter.Height())}, clear,
        lastBackdrop_.bottom);
  }
  if (camera != nullptr) DrawWorld(engine, *camera);

  // Sorting a copy leaves layers_ in the order of adding, which the stable sort needs for ties. It
  // also keeps this loop valid if a layer adds or removes layers while drawing.
  std::vector<ScreenLayer*> layers = layers_;
  std::stable_sort(layers.begin(), layers.end(),
                   [](const ScreenLayer* a, const ScreenLayer* b) { return a->Order() < b->Order(); });
  for (ScreenLayer* layer : layers) layer->DrawScreen(engine, painter);
}

void RenderSystem::DrawWorld(Engine& engine, const Camera& camera) {
  Painter& painter = *painter_;
  // At least 1, so a screen without size does not cause a division by zero below.
  const float screenW = static_cast<float>(std::max(1, engine.ScreenWidth()));
  const float screenH = static_cast<float>(std::max(1, engine.ScreenHeight()));
  const float scaleX = static_cast<float>(painter.Width()) / screenW;
  const float scaleY = static_cast<float>(painter.Height()) / screenH;
  const WorldToPixels map{&camera, scaleX, scaleY, static_cast<float>(painter.Height()),
                          camera.PixelsPerUnit() * scaleY};

  // Equal sorting orders keep the components' creation order, across both kinds.
  std::vector<WorldItem> items;
  for (SpriteRenderer* s : engine.FindObjectsOfType<SpriteRenderer>()) {
    if (s->Enabled()) items.push_back({s->SortingOrder(), s->CreationIndex(), s, nullptr, nullptr});
  }
  for (ParticleSystem* p : engine.FindObjectsOfType<ParticleSystem>()) {
    if (p->Enabled() && p->ParticleCount() > 0)
      items.push_back({p->SortingOrder(), p->CreationIndex(), nullptr, p, nullptr});
  }
  if (quality_ == RenderQuality::High) {
    for (TrailRenderer* t : engine.FindObjectsOfType<TrailRenderer>())
      if (t->Enabled()) items.push_back({t->SortingOrder(), t->CreationIndex(), nullptr, nullptr, t});
  }
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.order != b.order ? a.order < b.order : a.created < b.created;
  });
  for (const WorldItem& item : items) {
    if (item.sprite != nullptr) {
      // Sprites get the finished glow decision, while DrawParticles also takes the quality itself
      // because it sets the particle step.
      DrawSprite(painter, map, *item.sprite, quality_ == RenderQuality::High && engine.App().Bloom());
    } else if (item.particles != nullptr) {
      DrawParticles(painter, map, *item.particles, quality_, engine.App().Bloom());
    } else {
      DrawTrail(painter, map, *item.trail);
    }
  }
}

}  // namespace engine
