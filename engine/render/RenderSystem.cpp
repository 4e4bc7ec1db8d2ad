#include "engine/render/RenderSystem.h"

#include <cstdint>
#include <algorithm>
#include <cmath>

#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SdlPainter.h"
#include "engine/render/SpriteRenderer.h"

namespace engine {
namespace {
struct WorldItem {
  int order;
  std::uint64_t created;
  SpriteRenderer* sprite;
  ParticleSystem* particles;
};

// Maps world units to the painter's pixels (y down). The camera works in
// the engine's screen size; the painter may be larger (a high-density
// window), so positions are scaled to its output.
struct WorldToPixels {
  const Camera* camera;
  float scaleX;
  float scaleY;
  float height;
  float pixelsPerUnit;

  Vector2 Point(Vector3 world) const {
    const Vector2 s = camera->WorldToScreenPoint(world);
    return {s.x * scaleX, height - s.y * scaleY};
  }
};

bool WholeImage(const Sprite& s) {
  return s.rect.w <= 0.0f || s.rect.h <= 0.0f ||
         (s.rect.x == 0.0f && s.rect.y == 0.0f && s.rect.w == static_cast<float>(s.image->width) &&
          s.rect.h == static_cast<float>(s.image->height));
}

void DrawSprite(Painter& painter, const WorldToPixels& map, const SpriteRenderer& r) {
  const Transform& t = r.GetEntity().GetTransform();
  const Vector3 scale = t.LossyScale();
  const Vector2 center = map.Point(t.Position());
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
      auto* sdl = dynamic_cast<SdlPainter*>(&painter);
      if (sdl != nullptr && !WholeImage(sprite)) {
        // Sprite rects count from the image's bottom-left; image rows run top down.
        const RectF source{sprite.rect.x, static_cast<float>(sprite.image->height) - sprite.rect.y - sprite.rect.h,
                           sprite.rect.w, sprite.rect.h};
        sdl->DrawImagePart(sprite.image, source, rect, color);
      } else {
        painter.DrawImage(sprite.image, rect, color);
      }
      break;
    }
  }
}

void DrawParticles(Painter& painter, const WorldToPixels& map, const ParticleSystem& ps) {
  for (const ParticleSystem::Particle& p : ps.Particles()) {
    const float radius = p.size * 0.5f * map.pixelsPerUnit;
    if (radius <= 0.0f) continue;
    painter.FillCircle(map.Point({p.position.x, p.position.y, 0.0f}), radius, p.color);
  }
}
}  // namespace

RenderSystem::RenderSystem(Engine& engine, Painter& painter) : engine_(&engine), painter_(&painter) {
  engine.AddHook(this);
}

RenderSystem::~RenderSystem() { engine_->RemoveHook(this); }

void RenderSystem::AddScreenLayer(ScreenLayer* layer) {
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
  painter.Clear(clear);
  if (camera != nullptr) DrawWorld(engine, *camera);

  std::vector<ScreenLayer*> layers = layers_;
  std::stable_sort(layers.begin(), layers.end(),
                   [](const ScreenLayer* a, const ScreenLayer* b) { return a->Order() < b->Order(); });
  for (ScreenLayer* layer : layers) layer->DrawScreen(engine, painter);
}

void RenderSystem::DrawWorld(Engine& engine, const Camera& camera) {
  Painter& painter = *painter_;
  const float screenW = static_cast<float>(std::max(1, engine.ScreenWidth()));
  const float screenH = static_cast<float>(std::max(1, engine.ScreenHeight()));
  const float scaleX = static_cast<float>(painter.Width()) / screenW;
  const float scaleY = static_cast<float>(painter.Height()) / screenH;
  const WorldToPixels map{&camera, scaleX, scaleY, static_cast<float>(painter.Height()),
                          camera.PixelsPerUnit() * scaleY};

  // Equal sorting orders keep the components' creation order, across both kinds.
  std::vector<WorldItem> items;
  for (SpriteRenderer* s : engine.FindObjectsOfType<SpriteRenderer>()) {
    if (s->Enabled()) items.push_back({s->SortingOrder(), s->CreationIndex(), s, nullptr});
  }
  for (ParticleSystem* p : engine.FindObjectsOfType<ParticleSystem>()) {
    if (p->Enabled() && p->ParticleCount() > 0) items.push_back({p->SortingOrder(), p->CreationIndex(), nullptr, p});
  }
  std::sort(items.begin(), items.end(), [](const WorldItem& a, const WorldItem& b) {
    return a.order != b.order ? a.order < b.order : a.created < b.created;
  });
  for (const WorldItem& item : items) {
    if (item.sprite != nullptr) {
      DrawSprite(painter, map, *item.sprite);
    } else {
      DrawParticles(painter, map, *item.particles);
    }
  }
}

}  // namespace engine
