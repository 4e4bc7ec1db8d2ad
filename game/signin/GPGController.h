#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "game/flow/MainMenuUIController.h"
#include "game/signin/GooglePlayGamesButton.h"

namespace dropshaft {

// The main menu's link to the game service. At the first menu visit of the
// process it configures and activates the client (Clients::GameServices())
// and signs the player in when the last sign-in succeeded and no log-out
// followed (Settings::LoggedIn); at later visits it only shows the client's
// current state on the sign-in button. It handles the sign-in button's
// clicks (sign in, or sign out after the player confirms) and opens the
// service's leaderboard and achievements screens from two menu buttons,
// starting a sign-in first when the player is signed out; the screen asked
// for then opens once that sign-in succeeds (a failed one opens nothing).
//
// While a sign-in is pending the menu takes no input and the sign-in button
// shows its LoggingIn face. After each successful sign-in the best score is
// reported and Settings::LoggedIn is stored as true; a failed one leaves
// Settings::LoggedIn as it was, so the next start tries again.
class GPGController final : public engine::Component {
 public:
  // Scene values. mainMenuController is replaced at start by the scene's
  // MainMenuUIController.
  engine::Ref<GooglePlayGamesButton> loginButton;
  engine::Ref<engine::Button> leaderboardButton;
  engine::Ref<engine::Button> achievementsButton;
  engine::Ref<MainMenuUIController> mainMenuController;

  // The client has been configured and activated in this process.
  static bool Initialized() { return initialized_; }
  // A sign-in request is outstanding.
  bool Authenticating() const { return authenticating_; }

  // Starts a sign-in: locks the menu and shows LoggingIn until the client
  // answers (on a later frame).
  void LogIn();
  // Asks the player on the sign-in button to confirm; signs out only if they do.
  void LogOut();

  void Start() override;

  // Forgets that the client was configured, as a new process would (ResetProcessState).
  static void Forget() { initialized_ = false; }

 private:
  void FirstTimeInitialization();
  void Init();
  void OnAuthenticated(bool success);
  void ConfirmLogOut();
  void OnLoginButtonClick();
  void OnLeaderboardButtonClick();
  void OnAchievementsButtonClick();
  void SetMenuInteractable(bool interactable);
  // Whether a client is installed; says so in the log once when not.
  bool HasClient();

  // A screen asked for while signed out, to open once the sign-in it
  // started succeeds.
  enum class PendingScreen { None, Leaderboard, Achievements };
  void ShowScreen(PendingScreen screen);
  void OpenAfterSignIn(PendingScreen screen);

  static inline bool initialized_ = false;
  bool authenticating_ = false;
  PendingScreen pendingScreen_ = PendingScreen::None;
  bool warnedNoClient_ = false;
};

}  // namespace dropshaft
