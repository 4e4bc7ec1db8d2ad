/*
 * Runs the sign-in widget as a small state machine driven by SetState. A request stores the face,
 * raises the request counter, locks the button and starts the hide animation; OnHidden then swaps
 * images and caption and triggers the show animation. A routine waits for the visible state and
 * unlocks the button, unless the counter shows that a newer request has come in. The failure timer
 * and the "no" button go through SetState as well, so they follow the same path.
 */
#include "game/signin/GooglePlayGamesButton.h"

#include <memory>
#include <utility>

#include "engine/core/Entity.h"
#include "game/clients/Clients.h"

namespace dropshaft {
namespace {

constexpr const char* kHidden = "Hidden";
constexpr const char* kVisible = "Visible";
constexpr const char* kHide = "Hide";
constexpr const char* kShow = "Show";

// A template because the parts are images as well as buttons. It switches the part's whole entity,
// and a part that is not set is skipped.
template <typename T>
void SetShown(const engine::Ref<T>& part, bool shown) {
  if (T* p = part.Get()) p->GetEntity().SetActive(shown);
}

}  // namespace

// Also false without an animator, which is why SetState and the waiting routine test for the
// animator separately.
bool GooglePlayGamesButton::IsHidden() const { return animator && animator->IsInState(kHidden); }

bool GooglePlayGamesButton::IsVisible() const { return animator && animator->IsInState(kVisible); }

bool GooglePlayGamesButton::Interactible() const { return button && button->interactable; }

void GooglePlayGamesButton::LogIn() { SetState(State::LogIn); }

void GooglePlayGamesButton::LoggingIn() { SetState(State::LoggingIn); }

void GooglePlayGamesButton::FailedToLogIn() {
  SetState(State::FailedToLogIn);
  // The time runs from the request, not from when the face is visible, so the hide animation uses
  // up part of it.
  StartRoutine(FailureTimer());
}

void GooglePlayGamesButton::LoggedIn() { SetState(State::LoggedIn); }

void GooglePlayGamesButton::LogOut(std::function<void()> callback) {
  // Stored before the face changes, and replaced by the next LogOut call.
  logOutCallback_ = std::move(callback);
  SetState(State::LogOut);
}

void GooglePlayGamesButton::Start() {
  if (logOutYesButton) {
    logOutYesButton->onClick.AddListener([self = engine::Ref<GooglePlayGamesButton>(this)] {
      // The question stays up unless the callback requests another face; GPGController's does so
      // by calling LogIn.
      if (self && self->logOutCallback_) self->logOutCallback_();
    });
  }
  if (logOutNoButton) {
    logOutNoButton->onClick.AddListener([self = engine::Ref<GooglePlayGamesButton>(this)] {
      if (self) self->SetState(State::LoggedIn);
    });
  }
}

void GooglePlayGamesButton::SetButtonInteractable(bool interactable) {
  if (button) button->interactable = interactable;
}

void GooglePlayGamesButton::SetState(State state) {
  // The state and the counter must be set before OnHidden, which reads both and may be called a
  // few lines below within this same request.
  currentState_ = state;
  ++requests_;
  SetButtonInteractable(false);
  if (IsHidden()) {
    OnHidden();
    return;
  }
  if (!animator) {
    // Without an animation there is nothing to wait for: switch at once.
    OnHidden();
    return;
  }
  // Events are on only while a hide is wanted; OnHidden turns them off again before it triggers
  // the show animation.
  animator->fireEvents = true;
  animator->SetTrigger(kHide);
}

void GooglePlayGamesButton::OnHidden() {
  bool takesInput = true;
  std::string caption;
  bool known = true;
  // Reads the latest state rather than one fixed when hiding began. If LoggingIn and then LoggedIn
  // are requested during one hide, only LoggedIn is ever shown.
  switch (currentState_) {
    case State::LogIn:
      caption = logInText;
      break;
    case State::LoggingIn:
      caption = loggingInText;
      takesInput = false;
      break;
    case State::FailedToLogIn:
      caption = failedToLogInText;
      takesInput = false;
      break;
    case State::LoggedIn:
      // The picture may arrive many frames later, so a routine fetches it while the name is shown
      // straight away.
      StartRoutine(SetAvatar());
      caption = Clients::HasGameServices() ? Clients::GameServices().UserName() : std::string();
      break;
    case State::LogOut:
      caption = logOutText;
      takesInput = false;
      break;
    default:
      known = false;
      break;
  }
  if (known) {
    // Each part is compared with the one current state, so the parts of the other faces are
    // switched off in the same pass. Only LogOut shows two parts, its yes and no buttons.
    SetShown(logInImage, currentState_ == State::LogIn);
    SetShown(loggingInImage, currentState_ == State::LoggingIn);
    SetShown(failedToLogInImage, currentState_ == State::FailedToLogIn);
    SetShown(avatarImage, currentState_ == State::LoggedIn);
    SetShown(logOutYesButton, currentState_ == State::LogOut);
    SetShown(logOutNoButton, currentState_ == State::LogOut);
    if (text) text->text = std::move(caption);
  }

  if (animator) {
    animator->fireEvents = false;
    // The face just applied is already the latest request's, so a "Hide"
    // requested while hiding has been served; left set, it would hide the
    // new face again with events off, and nothing would ever show it.
    animator->ResetTrigger(kHide);
    animator->SetTrigger(kShow);
  }
  // Passes the counter's present value as this face's number. LoggingIn, FailedToLogIn and LogOut
  // skip this and keep the button locked.
  if (takesInput) StartRoutine(InteractibleOnVisible(requests_));
}

engine::Routine GooglePlayGamesButton::InteractibleOnVisible(std::uint64_t request) {
  // Without an animator the face is visible as soon as it is applied.
  while (animator && !IsVisible()) {
    if (request != requests_) co_return;
    co_await engine::NextFrame{};
  }
  // Compared again because the loop can also end by the widget being visible. If request 4 is
  // waiting when request 5 arrives, 4 must not unlock the button for 5.
  if (request == requests_) SetButtonInteractable(true);
}

engine::Routine GooglePlayGamesButton::SetAvatar() {
  // Drops the previous picture first, so it is not shown while the new one is awaited.
  if (avatarImage) avatarImage->overrideSprite = {};
  for (;;) {
    // Asked for afresh each frame, since the pointer may be null or the image still empty until
    // the picture has loaded.
    const engine::Image* avatar = Clients::HasGameServices() ? Clients::GameServices().AvatarImage() : nullptr;
    if (avatar != nullptr && !avatar->Empty()) {
      // The client's picture lives only until the next sign-out: keep a copy.
      auto picture = std::make_shared<const engine::Image>(*avatar);
      // The size is read before picture is moved into the sprite, which leaves the pointer empty.
      const engine::RectF whole{0.0f, 0.0f, static_cast<float>(picture->width), static_cast<float>(picture->height)};
      if (avatarImage) avatarImage->overrideSprite = engine::Sprite::Create(std::move(picture), whole, {0.0f, 0.0f});
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

engine::Routine GooglePlayGamesButton::FailureTimer() {
  co_await engine::WaitSeconds{FailureFaceSeconds};
  SetState(State::LogIn);
}

}  // namespace dropshaft
