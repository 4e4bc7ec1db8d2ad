#include "game/signin/SignInWidgets.h"

#include <algorithm>
#include <utility>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "game/widgets/UiKit.h"

namespace dropshaft {
namespace {

using engine::Color;
using engine::Entity;
using engine::Vector2;

// A coloured square on the widget's left: the face's picture until the game
// ships picture files (and the avatar's frame, under its sprite). The press
// goes to the widget's own button.
engine::UiImage& AddIcon(engine::Engine& engine, engine::EntityId parent, std::string name, float height,
                         Color color) {
  const float side = height * 0.7f;
  return MakeImage(engine, parent,
                   {.name = std::move(name),
                    .color = color,
                    .anchor = {0.0f, 0.5f},
                    .size = {side, side},
                    .position = {height * 0.15f, 0.0f},
                    .cornerRadius = side * 0.2f,
                    .catchesPointer = false});
}

// The caption between the widget's left and right parts.
engine::Text& AddCaption(engine::Engine& engine, engine::EntityId parent, Margins margins, float fontSize,
                         Color color, std::string text = {}) {
  return MakeText(engine, parent,
                  {.name = "Text", .text = std::move(text), .fontSize = fontSize, .color = color, .stretch = margins});
}

// The root both widgets share: a pinned rounded panel that fades through
// its canvas group and is pressed as one button.
Entity& MakeWidgetRoot(engine::Engine& engine, engine::EntityId parent, const char* name, Vector2 anchor, Vector2 size,
                       Vector2 position, Color background) {
  return MakeButton(engine, parent,
                    {.name = name,
                     .anchor = anchor,
                     .size = size,
                     .position = position,
                     .color = background,
                     .cornerRadius = size.y * 0.25f,
                     .gameLook = false,
                     .canvasGroup = true})
      .GetEntity();
}

// The fades both widgets use: the canvas group fades out over `seconds`,
// the last frame of the fade calls `onHidden`, and the widget rests hidden
// until "Show" fades it back in to `restState` ("Visible" for the sign-in
// button, "Idle" for the login button). Neither moves nor gates its input;
// a "Show" while it fades out waits for the fade's end.
ShowHideDef WidgetFades(std::string restState, bool startHidden, float seconds, std::function<void()> onHidden) {
  return ShowHideDef{.restState = std::move(restState),
                     .startHidden = startHidden,
                     .showSeconds = seconds,
                     .hideSeconds = seconds,
                     .hiddenScale = 1.0f,
                     .inputFollowsVisibility = false,
                     .showTurnsHideBack = false,
                     .onHidden = std::move(onHidden)};
}

}  // namespace

GooglePlayGamesButton& CreateGooglePlayGamesButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayGamesButtonDef& def) {
  Entity& root = MakeWidgetRoot(engine, parent, "GooglePlayGamesButton", def.anchor, def.size, def.position,
                                def.background);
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
  widget.text =
      &AddCaption(engine, root.Id(), {.left = h, .right = small.x * 2.0f + h * 0.3f}, def.fontSize, def.textColor);
  widget.logInText = def.logInText;
  widget.loggingInText = def.loggingInText;
  widget.failedToLogInText = def.failedToLogInText;
  widget.logOutText = def.logOutText;
  auto smallButton = [&](const char* name, const std::string& label, float x, Color color) -> engine::Button& {
    engine::Button& b = MakeButton(engine, root.Id(),
                                   {.name = name,
                                    .anchor = {1.0f, 0.5f},
                                    .size = small,
                                    .position = {x, 0.0f},
                                    .color = color,
                                    .cornerRadius = small.y * 0.25f,
                                    .gameLook = false});
    AddCaption(engine, b.GetEntity().Id(), {}, std::max(def.fontSize * 0.8f, kSmallestCaption), def.textColor, label);
    return b;
  };
  widget.logOutYesButton =
      &smallButton("LogOutYesButton", def.yesText, -(small.x + h * 0.2f), Color::FromHex(0x1B5E20));
  widget.logOutNoButton = &smallButton("LogOutNoButton", def.noText, -h * 0.1f, Color::FromHex(0xB71C1C));
  for (const auto& part : {widget.loggingInImage, widget.failedToLogInImage, widget.avatarImage})
    part->GetEntity().SetActive(false);
  widget.logOutYesButton->GetEntity().SetActive(false);
  widget.logOutNoButton->GetEntity().SetActive(false);
  widget.text->text = def.logInText;

  animator.SetController(ShowHideAnimations(root, WidgetFades("Visible", def.startHidden, def.fadeSeconds,
                                                              [self = engine::Ref<GooglePlayGamesButton>(&widget)] {
                                                                if (self) self->OnHidden();
                                                              })));
  return widget;
}

GooglePlayLoginButton& CreateGooglePlayLoginButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayLoginButtonDef& def) {
  Entity& root = MakeWidgetRoot(engine, parent, "GooglePlayLoginButton", def.anchor, def.size, def.position,
                                def.background);
  auto& animator = root.AddComponent<engine::Animator>();
  auto& widget = root.AddComponent<GooglePlayLoginButton>();

  const float h = def.size.y;
  widget.animator = &animator;
  widget.googlePlayLogoImage =
      &AddIcon(engine, root.Id(), "GooglePlayLogoImage", h, Color::FromHex(0x43A047)).GetEntity();
  widget.loadingImage = &AddIcon(engine, root.Id(), "LoadingImage", h, Color::FromHex(0xB0BEC5)).GetEntity();
  widget.customImage = &AddIcon(engine, root.Id(), "CustomImage", h, Color::FromHex(0xFFFFFF));
  widget.loadingImage->SetActive(false);
  widget.customImage->GetEntity().SetActive(false);
  widget.text = &AddCaption(engine, root.Id(), {.left = h, .right = h * 0.2f}, def.fontSize, def.textColor, def.text);

  animator.SetController(ShowHideAnimations(root, WidgetFades("Idle", def.startHidden, def.fadeSeconds,
                                                              [self = engine::Ref<GooglePlayLoginButton>(&widget)] {
                                                                if (self) self->OnHidden();
                                                              })));
  return widget;
}

}  // namespace dropshaft
