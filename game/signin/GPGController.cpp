/*
 * Connects the menu's buttons to the game-services client. Start wires the clicks and then either
 * sets the client up or only refreshes the sign-in face, depending on a flag shared by all
 * instances. A sign-in runs from LogIn through the client's callback to OnAuthenticated, which
 * unlocks the menu, stores the result and opens a screen that was waiting for it. The callbacks
 * hold a Ref and test it, since the menu can be gone by the time they run.
 */
#include "game/signin/GPGController.h"

#include <utility>

#include "engine/base/Log.h"
#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "game/profile/ScoreController.h"
#include "game/profile/Settings.h"

namespace dropshaft {
namespace {

// The installed check comes first so that GameServices() is not asked for when there is no client.
bool SignedIn() { return Clients::HasGameServices() && Clients::GameServices().IsAuthenticated(); }

}  // namespace

void GPGController::Start() {
  mainMenuController = GetEngine().FindObjectOfType<MainMenuUIController>();
  if (!mainMenuController) engine::Log::Warning("GPGController: the scene has no main menu to lock during a sign-in.");

  const engine::Ref<GPGController> self(this);
  if (loginButton) {
    // loginButton is the widget that shows the faces; the clicks come from the plain Button on the
    // same entity.
    if (auto* plain = loginButton->GetEntity().GetComponent<engine::Button>()) {
      plain->onClick.AddListener([self] {
        if (self) self->OnLoginButtonClick();
      });
    }
  }
  if (leaderboardButton) {
    leaderboardButton->onClick.AddListener([self] {
      if (self) self->OnLeaderboardButtonClick();
    });
  }
  if (achievementsButton) {
    achievementsButton->onClick.AddListener([self] {
      if (self) self->OnAchievementsButtonClick();
    });
  }

  // The flag is static and outlives this component, so a new controller made on returning to the
  // menu takes this path.
  if (initialized_) {
    Init();
    return;
  }
  FirstTimeInitialization();
  initialized_ = true;
}

void GPGController::FirstTimeInitialization() {
  if (HasClient()) {
    auto& client = Clients::GameServices();
    // The client is configured before it is activated, and both happen before the LogIn call below
    // can ask it to authenticate.
    client.Initialize(client.ConfigureDefault());
    client.SetDebugLogging(true);
    client.Activate();
  }
  if (Settings::LoggedIn()) {
    LogIn();
  } else if (loginButton) {
    loginButton->LogIn();
  }
}

// Only mirrors the client's present state on the widget; it starts no sign-in.
void GPGController::Init() {
  if (!loginButton) return;
  if (SignedIn()) {
    loginButton->LoggedIn();
  } else {
    loginButton->LogIn();
  }
}

void GPGController::LogIn() {
  if (!HasClient()) {
    // Nothing could ever answer: fail now rather than lock the menu for good.
    if (loginButton) loginButton->FailedToLogIn();
    return;
  }
  // The flag, the lock and the face are all set before the request goes out, because
  // OnAuthenticated undoes them and must find them in place.
  authenticating_ = true;
  SetMenuInteractable(false);
  if (loginButton) loginButton->LoggingIn();
  Clients::GameServices().Authenticate([self = engine::Ref<GPGController>(this)](bool success) {
    if (self) {
      self->OnAuthenticated(success);
    } else if (success) {
      // The menu has gone meanwhile: there is nothing left to show, but the
      // sign-in itself still counts.
      ScoreController::ReportScore();
      Settings::SetLoggedIn(true);
    }
  });
}

void GPGController::OnAuthenticated(bool success) {
  // Unlocked before the result is looked at, so a failed sign-in gives the menu back too.
  SetMenuInteractable(true);
  authenticating_ = false;
  // Taken and cleared for both outcomes; otherwise a screen asked for before a failed sign-in
  // would open after some later successful one.
  const PendingScreen pending = std::exchange(pendingScreen_, PendingScreen::None);
  if (!success) {
    if (loginButton) loginButton->FailedToLogIn();
    return;
  }
  ScoreController::ReportScore();
  if (loginButton) loginButton->LoggedIn();
  Settings::SetLoggedIn(true);
  // Does nothing for None, which is the case when the player pressed the sign-in button itself.
  ShowScreen(pending);
}

void GPGController::LogOut() {
  // The question is asked on the widget, so without it there is no way to confirm and the player
  // stays signed in.
  if (!loginButton) return;
  loginButton->LogOut([self = engine::Ref<GPGController>(this)] {
    if (self) self->ConfirmLogOut();
  });
}

void GPGController::ConfirmLogOut() {
  if (HasClient()) Clients::GameServices().SignOut();
  // Cleared so that the next start does not sign the player in again by itself.
  Settings::SetLoggedIn(false);
  if (loginButton) loginButton->LogIn();
}

void GPGController::OnLoginButtonClick() {
  // Decided by the client's state at the moment of the click, not by the face on display.
  if (SignedIn()) {
    LogOut();
  } else {
    LogIn();
  }
}

void GPGController::OnLeaderboardButtonClick() {
  if (!SignedIn()) OpenAfterSignIn(PendingScreen::Leaderboard);
  // Asked for at once as well: a client that can show it signed out does.
  ShowScreen(PendingScreen::Leaderboard);
}

void GPGController::OnAchievementsButtonClick() {
  if (!SignedIn()) OpenAfterSignIn(PendingScreen::Achievements);
  ShowScreen(PendingScreen::Achievements);
}

void GPGController::OpenAfterSignIn(PendingScreen screen) {
  LogIn();
  // LogIn leaves authenticating_ false when no client is installed; remembering the screen then
  // would leave a request that no answer clears.
  if (authenticating_) pendingScreen_ = screen;
}

void GPGController::ShowScreen(PendingScreen screen) {
  if (screen == PendingScreen::None || !HasClient()) return;
  if (screen == PendingScreen::Leaderboard) {
    Clients::GameServices().ShowLeaderboard(GPGSIds::leaderboard_top_score);
  } else {
    Clients::GameServices().ShowAchievements();
  }
}

void GPGController::SetMenuInteractable(bool interactable) {
  if (mainMenuController) mainMenuController->SetInteractableMainMenu(interactable);
}

bool GPGController::HasClient() {
  if (Clients::HasGameServices()) return true;
  // The flag belongs to this instance, so each controller logs the error at most once, however
  // often it asks.
  if (!warnedNoClient_) {
    warnedNoClient_ = true;
    engine::Log::Error("GPGController: no game-services client is installed; signing in is not possible.");
  }
  return false;
}

}  // namespace dropshaft
