#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace dropshaft {

// The main menu's sign-in widget. It shows one of five faces and changes
// face with a hide-then-show animation: a request hides the old face, the
// images and caption are switched while the widget is hidden (OnHidden), and
// the new face is shown. It decides nothing about signing in: GPGController
// says which face to show and handles the clicks of `button`.
//
// The animator's description must have the states "Hidden" and "Visible",
// take the triggers "Hide" and "Show", and end its hide animation with an
// event that calls OnHidden (see CreateGooglePlayGamesButton).
class GooglePlayGamesButton final : public engine::Component {
 public:
  enum class State : std::int32_t { LogIn = 0, LoggingIn = 1, FailedToLogIn = 2, LoggedIn = 3, LogOut = 4 };

  // How long the failure face stays before the widget returns to LogIn
  // (seconds of game time).
  static constexpr float FailureFaceSeconds = 3.0f;

  // Scene values.
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Animator> animator;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::UiImage> logInImage;
  std::string logInText;
  engine::Ref<engine::UiImage> loggingInImage;
  std::string loggingInText;
  engine::Ref<engine::UiImage> failedToLogInImage;
  std::string failedToLogInText;
  engine::Ref<engine::UiImage> avatarImage;
  std::string logOutText;
  engine::Ref<engine::Button> logOutYesButton;
  engine::Ref<engine::Button> logOutNoButton;

  // The face requested last; the widget may still be animating towards it.
  State CurrentState() const { return currentState_; }
  // The animator's current state is "Hidden" / "Visible".
  bool IsHidden() const;
  bool IsVisible() const;
  // Whether `button` takes clicks (its interactable flag).
  bool Interactible() const;

  // Switch to a face. Any of them may be called at any time, also while the
  // widget is still hiding or showing; the last request wins.
  void LogIn();
  void LoggingIn();
  // Also starts a timer that switches to LogIn after FailureFaceSeconds,
  // whatever was requested meanwhile.
  void FailedToLogIn();
  void LoggedIn();
  // Shows the log-out question; `callback` runs only if the player confirms.
  void LogOut(std::function<void()> callback);

  // Applies the face of CurrentState and starts showing it. Called by the
  // hide animation's closing event, and at once by a request made while the
  // widget is hidden; not meant for other callers.
  void OnHidden();

  // Wires the yes and no buttons.
  void Start() override;

 private:
  void SetState(State state);
  // Makes `button` interactable once the face shown by request `request` is
  // visible; a later request cancels that.
  engine::Routine InteractibleOnVisible(std::uint64_t request);
  engine::Routine SetAvatar();
  engine::Routine FailureTimer();
  void SetButtonInteractable(bool interactable);

  State currentState_ = State::LogIn;
  std::function<void()> logOutCallback_;
  // Counts requests, so an interactable wait left over from an earlier face
  // never unlocks a later one.
  std::uint64_t requests_ = 0;
};

}  // namespace dropshaft
