#include "game/signin/SignInWidgets.h"

#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiFactory.h"
#include "engine/ui/UiImage.h"

namespace dropshaft {
namespace {

using engine::Color;
using engine::Entity;
using engine::Vector2;

// A coloured square on the widget's left: the face's picture until the game
// ships picture files (and the avatar's frame, under its sprite).
engine::UiImage& AddIcon(engine::Engine& engine, engine::EntityId parent, std::string name, float height,
                         Color color) {
  Entity& e = engine::CreateUiElement(engine, parent, std::move(name));
  const float side = height * 0.7f;
  e.GetComponent<engine::RectTransform>()->Pin({0.0f, 0.5f}, {side, side}, {height * 0.15f, 0.0f});
  auto& image = e.AddComponent<engine::UiImage>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = side * 0.2f;
  image.color = color;
  // The press goes to the widget's own button.
  image.raycastTarget = false;
  return image;
}

engine::Text& AddCaption(engine::Engine& engine, engine::EntityId parent, float left, float right, float fontSize,
                         Color color) {
  Entity& e = engine::CreateUiElement(engine, parent, "Text");
  e.GetComponent<engine::RectTransform>()->Stretch(left, 0.0f, right, 0.0f);
  auto& text = e.AddComponent<engine::Text>();
  text.fontSize = fontSize;
  text.color = color;
  return text;
}

engine::Button& AddSmallButton(engine::Engine& engine, engine::EntityId parent, std::string name,
                               const std::string& label, Vector2 size, Vector2 position, Color color,
                               const GooglePlayGamesButtonDef& def) {
  Entity& e = engine::CreateUiElement(engine, parent, std::move(name));
  e.GetComponent<engine::RectTransform>()->Pin({1.0f, 0.5f}, size, position);
  auto& image = e.AddComponent<engine::UiImage>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = size.y * 0.25f;
  image.color = color;
  auto& button = e.AddComponent<engine::Button>();
  AddCaption(engine, e.Id(), 0.0f, 0.0f, def.fontSize * 0.8f, def.textColor).text = label;
  return button;
}

// The root both widgets share: a pinned rounded panel that fades through
// its canvas group and is pressed as one button.
Entity& MakeWidgetRoot(engine::Engine& engine, engine::EntityId parent, const char* name, Vector2 anchor, Vector2 size,
                       Vector2 position, Color background) {
  Entity& root = engine::CreateUiElement(engine, parent, name);
  root.GetComponent<engine::RectTransform>()->Pin(anchor, size, position);
  root.AddComponent<engine::CanvasGroup>();
  auto& image = root.AddComponent<engine::UiImage>();
  image.shape = engine::ImageShape::RoundedRectangle;
  image.cornerRadius = size.y * 0.25f;
  image.color = background;
  root.AddComponent<engine::Button>();
  return root;
}

}  // namespace

std::shared_ptr<engine::AnimatorController> HideShowAnimations(engine::Ref<engine::CanvasGroup> group,
                                                               std::function<void()> onHidden,
                                                               const std::string& restState,
                                                               const std::string& entryState, float seconds) {
  auto alpha = [group](float a) {
    if (group) group->alpha = a;
  };
  auto c = std::make_shared<engine::AnimatorController>();
  c->AddState("Hidden", engine::AnimationClip{}.Hold(alpha, 0.0f))
      .AddState("Showing", engine::AnimationClip{.duration = seconds}.Track(alpha, {{0.0f, 0.0f}, {seconds, 1.0f}}))
      .AddState(restState, engine::AnimationClip{}.Hold(alpha, 1.0f))
      .AddState("Hiding", engine::AnimationClip{.duration = seconds}
                              .Track(alpha, {{0.0f, 1.0f}, {seconds, 0.0f}})
                              .Event(seconds, std::move(onHidden)))
      .SetEntryState(entryState)
      .OnTrigger(restState, "Hide", "Hiding")
      .OnTrigger("Showing", "Hide", "Hiding")
      .OnEnd("Hiding", "Hidden")
      .OnTrigger("Hidden", "Show", "Showing")
      .OnEnd("Showing", restState);
  return c;
}

GooglePlayGamesButton& CreateGooglePlayGamesButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayGamesButtonDef& def) {
  Entity& root = MakeWidgetRoot(engine, parent, "GooglePlayGamesButton", def.anchor, def.size, def.position,
                                def.background);
  auto& group = *root.GetComponent<engine::CanvasGroup>();
  auto& button = *root.GetComponent<engine::Button>();
  auto& animator = root.AddComponent<engine::Animator>();
  auto& widget = root.AddComponent<GooglePlayGamesButton>();

  const float h = def.size.y;
  widget.button = &button;
  widget.animator = &animator;
  widget.logInImage = &AddIcon(engine, root.Id(), "LogInImage", h, Color::FromHex(0xFFFFFF));
  widget.loggingInImage = &AddIcon(engine, root.Id(), "LoggingInImage", h, Color::FromHex(0xB0BEC5));
  widget.failedToLogInImage = &AddIcon(engine, root.Id(), "FailedToLogInImage", h, Color::FromHex(0xE53935));
  widget.avatarImage = &AddIcon(engine, root.Id(), "AvatarImage", h, Color::FromHex(0xFFFFFF));
  // The caption leaves room for the icon on the left and the two small
  // buttons on the right, which only the log-out face shows.
  const Vector2 small{h * 1.1f, h * 0.7f};
  widget.text = &AddCaption(engine, root.Id(), h, small.x * 2.0f + h * 0.3f, def.fontSize, def.textColor);
  widget.logInText = def.logInText;
  widget.loggingInText = def.loggingInText;
  widget.failedToLogInText = def.failedToLogInText;
  widget.logOutText = def.logOutText;
  widget.logOutYesButton = &AddSmallButton(engine, root.Id(), "LogOutYesButton", def.yesText, small,
                                           {-(small.x + h * 0.2f), 0.0f}, Color::FromHex(0x1B5E20), def);
  widget.logOutNoButton = &AddSmallButton(engine, root.Id(), "LogOutNoButton", def.noText, small,
                                          {-h * 0.1f, 0.0f}, Color::FromHex(0xB71C1C), def);
  for (const auto& part : {widget.loggingInImage, widget.failedToLogInImage, widget.avatarImage})
    part->GetEntity().SetActive(false);
  widget.logOutYesButton->GetEntity().SetActive(false);
  widget.logOutNoButton->GetEntity().SetActive(false);
  widget.text->text = def.logInText;

  animator.SetController(HideShowAnimations(
      &group,
      [self = engine::Ref<GooglePlayGamesButton>(&widget)] {
        if (self) self->OnHidden();
      },
      "Visible", def.startHidden ? "Hidden" : "Visible", def.fadeSeconds));
  group.alpha = def.startHidden ? 0.0f : 1.0f;
  return widget;
}

GooglePlayLoginButton& CreateGooglePlayLoginButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayLoginButtonDef& def) {
  Entity& root = MakeWidgetRoot(engine, parent, "GooglePlayLoginButton", def.anchor, def.size, def.position,
                                def.background);
  auto& group = *root.GetComponent<engine::CanvasGroup>();
  auto& animator = root.AddComponent<engine::Animator>();
  auto& widget = root.AddComponent<GooglePlayLoginButton>();

  const float h = def.size.y;
  widget.animator = &animator;
  widget.googlePlayLogoImage = &AddIcon(engine, root.Id(), "GooglePlayLogoImage", h, Color::FromHex(0x43A047)).GetEntity();
  widget.loadingImage = &AddIcon(engine, root.Id(), "LoadingImage", h, Color::FromHex(0xB0BEC5)).GetEntity();
  widget.customImage = &AddIcon(engine, root.Id(), "CustomImage", h, Color::FromHex(0xFFFFFF));
  widget.loadingImage->SetActive(false);
  widget.customImage->GetEntity().SetActive(false);
  widget.text = &AddCaption(engine, root.Id(), h, h * 0.2f, def.fontSize, def.textColor);
  widget.text->text = def.text;

  animator.SetController(HideShowAnimations(
      &group,
      [self = engine::Ref<GooglePlayLoginButton>(&widget)] {
        if (self) self->OnHidden();
      },
      "Idle", def.startHidden ? "Hidden" : "Idle", def.fadeSeconds));
  group.alpha = def.startHidden ? 0.0f : 1.0f;
  return widget;
}

}  // namespace dropshaft
