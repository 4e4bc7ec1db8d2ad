/*
 * Builds the whole demo in one pass: camera, walls, key controller, balls and last the UI, all as
 * entities of the engine passed in. The ball bodies go to ShowcaseController as Refs, which is how
 * a key press reaches them. After the build only callbacks still run from here, two animation
 * tracks and a click listener, and they reach the UI through Refs.
 */
#include "app/showcase/ShowcaseScene.h"

#include <fmt/format.h>

#include <memory>
#include <string>

#include "app/showcase/ShowcaseController.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace dropshaft::showcase {
namespace {

using engine::Color;
using engine::Engine;
using engine::Entity;
using engine::Vector2;
using engine::Vector3;

// Half width, bottom and top give the inner faces of the walls; the thickness lies outside them.
// The inside is thus 5.0 wide and 5.9 high (2.6 + 3.3).
constexpr float BoxHalfWidth = 2.5f;
constexpr float BoxBottom = -3.3f;
constexpr float BoxTop = 2.6f;
constexpr float WallThickness = 0.2f;
constexpr int BallCount = 12;

const Color Background = Color::FromHex(0x141826);
const Color WallColor = Color::FromHex(0x3A4466);
const Color Palette[] = {Color::FromHex(0xF25F5C), Color::FromHex(0xFFE066), Color::FromHex(0x70C1B3),
                         Color::FromHex(0x50A2F0), Color::FromHex(0xB388EB)};

void AddWall(Engine& engine, Vector2 centre, Vector2 size) {
  Entity& wall = engine.CreateEntity("Wall");
  wall.GetTransform().SetPosition({centre.x, centre.y, 0.0f});
  // Bounciness first, then friction. Box2D by default takes the larger restitution of a touching
  // pair and the root of the product of their frictions, so a ball at 0.92 still bounces at 0.92
  // here and meets no friction.
  wall.AddComponent<engine::BoxCollider2D>(size).SetMaterial({0.0f, 0.0f});
  engine::SpriteRendererDef look;
  look.color = WallColor;
  look.size = size;
  wall.AddComponent<engine::SpriteRenderer>(look);
}

// Makes five random draws per ball in a fixed order: radius, x, y, then the two velocity parts, as
// braces evaluate left to right. One more draw here shifts those that follow.
engine::Ref<engine::Rigidbody2D> AddBall(Engine& engine, int index) {
  const float radius = engine::Random::Range(0.18f, 0.34f);
  Entity& ball = engine.CreateEntity(fmt::format("Ball {}", index));
  // The 0.5 inset exceeds the largest radius, 0.34, so no ball starts inside a wall: at x = 2.0
  // its edge reaches 2.34, short of 2.5.
  ball.GetTransform().SetPosition({engine::Random::Range(-BoxHalfWidth + 0.5f, BoxHalfWidth - 0.5f),
                                   engine::Random::Range(-2.0f, BoxTop - 0.5f), 0.0f});
  auto& body = ball.AddComponent<engine::Rigidbody2D>();
  body.EnsureBody();  // so the first velocity reaches Box2D before Awake
  ball.AddComponent<engine::CircleCollider2D>(radius).SetMaterial({0.92f, 0.05f});
  engine::SpriteRendererDef look;
  look.shape = engine::SpriteShape::Circle;
  look.color = Palette[index % std::size(Palette)];
  look.size = {2.0f * radius, 2.0f * radius};
  look.sortingOrder = 1;
  ball.AddComponent<engine::SpriteRenderer>(look);
  body.SetVelocity({engine::Random::Range(-3.0f, 3.0f), engine::Random::Range(-1.0f, 4.0f)});
  return &body;
}

engine::Text& AddText(Engine& engine, engine::EntityId parent, const std::string& name, const std::string& text,
                      float size) {
  Entity& e = engine::CreateUiElement(engine, parent, name);
  e.GetComponent<engine::RectTransform>()->Stretch();
  auto& label = e.AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = size;
  return label;
}

void BuildUi(Engine& engine) {
  engine::Canvas& canvas = engine::CreateCanvas(engine, "Showcase Canvas");
  const engine::EntityId root = canvas.Id();

  // The caption.
  Entity& title = engine::CreateUiElement(engine, root, "Title");
  title.GetComponent<engine::RectTransform>()->Pin({0.5f, 1.0f}, {1000.0f, 120.0f}, {0.0f, -90.0f});
  auto& titleText = title.AddComponent<engine::Text>();
  titleText.text = "Dropshaft engine showcase";
  titleText.fontSize = 64.0f;
  titleText.bold = true;

  // A panel that pulses: an animator moves its scale and colour on a loop.
  Entity& panel = engine::CreateUiElement(engine, root, "Pulsing Panel");
  panel.GetComponent<engine::RectTransform>()->Pin({0.5f, 1.0f}, {760.0f, 150.0f}, {0.0f, -260.0f});
  auto& panelImage = panel.AddComponent<engine::UiImage>();
  panelImage.shape = engine::ImageShape::RoundedRectangle;
  panelImage.cornerRadius = 40.0f;
  panelImage.color = Color::FromHex(0x2E3A5C);
  AddText(engine, panel.Id(), "Panel Text", "Physics, sprites, UI, animation", 44.0f);
  // The tracks run long after BuildUi has returned, so they capture Refs by value and test them at
  // each call.
  engine::Ref<Entity> panelRef(&panel);
  engine::Ref<engine::UiImage> imageRef(&panelImage);
  auto pulse = std::make_shared<engine::AnimatorController>();
  // Each key is a time and a value. Both tracks turn at 0.8 s, half of the 1.6 s clip, and end on
  // the value they began with, so the loop restarts without a jump.
  pulse->AddState("Pulse", engine::AnimationClip{.duration = 1.6f, .loop = true}
                               .Track([panelRef](float s) {
                                 if (panelRef) panelRef->GetTransform().SetLocalScale({s, s, 1.0f});
                               },
                                      {{0.0f, 1.0f}, {0.8f, 1.08f}, {1.6f, 1.0f}})
                               .Track([imageRef](float t) {
                                 // Here t is a blend factor: 0 gives the panel's starting colour,
                                 // 0x2E3A5C, and 1 the lighter 0x4A5F9A. Change the starting
                                 // colour in both places, or the panel jumps when the animation
                                 // begins.
                                 if (imageRef)
                                   imageRef->color =
                                       Color::Lerp(Color::FromHex(0x2E3A5C), Color::FromHex(0x4A5F9A), t);
                               },
                                      {{0.0f, 0.0f}, {0.8f, 1.0f}, {1.6f, 0.0f}}));
  auto& animator = panel.AddComponent<engine::Animator>();
  animator.SetController(pulse);

  // A button that counts its clicks.
  Entity& button = engine::CreateUiElement(engine, root, "Click Button");
  button.GetComponent<engine::RectTransform>()->Pin({0.5f, 0.0f}, {640.0f, 160.0f}, {0.0f, 140.0f});
  auto& buttonImage = button.AddComponent<engine::UiImage>();
  buttonImage.shape = engine::ImageShape::RoundedRectangle;
  buttonImage.cornerRadius = 48.0f;
  buttonImage.color = Color::FromHex(0xF25F5C);
  auto& clicker = button.AddComponent<engine::Button>();
  engine::Ref<engine::Text> label(&AddText(engine, button.Id(), "Click Label", "Click me", 52.0f));
  // Shared ownership keeps the count alive in the listener once this local is gone.
  auto clicks = std::make_shared<int>(0);
  clicker.onClick.AddListener([label, clicks] {
    ++*clicks;
    if (label) label->text = fmt::format("Clicked {} time{}", *clicks, *clicks == 1 ? "" : "s");
  });

  Entity& hint = engine::CreateUiElement(engine, root, "Hint");
  hint.GetComponent<engine::RectTransform>()->Pin({0.5f, 0.0f}, {1000.0f, 60.0f}, {0.0f, 40.0f});
  auto& hintText = hint.AddComponent<engine::Text>();
  hintText.text = "Space: throw the balls   Escape: quit";
  hintText.fontSize = 34.0f;
  hintText.color = Color{1.0f, 1.0f, 1.0f, 0.6f};
}

}  // namespace

void BuildShowcaseScene(Engine& engine) {
  Entity& cameraEntity = engine.CreateEntity("Main Camera");
  cameraEntity.SetTag("MainCamera");
  auto& camera = cameraEntity.AddComponent<engine::Camera>();
  camera.orthographicSize = 5.0f;
  camera.backgroundColor = Background;

  // Wall centres sit half a thickness outside the box: the floor's is at -3.3 - 0.1 = -3.4, which
  // puts its upper face at -3.3. Floor and ceiling are 5.4 wide, two thicknesses more than the
  // inside, to close the corners beyond the side walls.
  AddWall(engine, {0.0f, BoxBottom - WallThickness / 2}, {2 * BoxHalfWidth + 2 * WallThickness, WallThickness});
  AddWall(engine, {0.0f, BoxTop + WallThickness / 2}, {2 * BoxHalfWidth + 2 * WallThickness, WallThickness});
  const float wallHeight = BoxTop - BoxBottom;
  const float wallY = (BoxTop + BoxBottom) / 2;
  AddWall(engine, {-BoxHalfWidth - WallThickness / 2, wallY}, {WallThickness, wallHeight});
  AddWall(engine, {BoxHalfWidth + WallThickness / 2, wallY}, {WallThickness, wallHeight});

  // This reference stays in use while AddBall creates more entities, so the build relies on
  // components keeping their address as the engine fills.
  auto& controller = engine.CreateEntity("Showcase").AddComponent<ShowcaseController>();
  for (int i = 0; i < BallCount; ++i) controller.balls.push_back(AddBall(engine, i));

  BuildUi(engine);
}

}  // namespace dropshaft::showcase
