#pragma once

namespace engine {
class Engine;
}

namespace dropshaft::scenes {

// The main menu: the camera with a ball bouncing behind the UI, the title,
// the best score, the one-time introduction and download panel, the play,
// settings, sign-in, leaderboard and achievements buttons, the settings
// panel, the fade, and the process-wide controllers (start-up settings,
// input, sound). Buttons the autopilot taps are named "PlayButton",
// "SettingsButton", "GooglePlayGamesButton", "LeaderboardButton",
// "AchievementsButton"; the settings panel's close button is
// "SettingsCloseButton".
void BuildMenuScene(engine::Engine& engine);

}  // namespace dropshaft::scenes
