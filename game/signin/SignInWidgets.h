#pragma once

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Vector2.h"
#include "engine/core/EntityId.h"
#include "game/signin/GooglePlayGamesButton.h"
#include "game/signin/GooglePlayLoginButton.h"

namespace engine {
class Engine;
}

namespace dropshaft {

// How CreateGooglePlayGamesButton lays out and labels the sign-in button.
struct GooglePlayGamesButtonDef {
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 position{0.0f, 0.0f};
  engine::Vector2 size{520.0f, 130.0f};
  std::string logInText = "Sign in";
  std::string loggingInText = "Signing in...";
  std::string failedToLogInText = "Sign-in failed";
  std::string logOutText = "Sign out?";
  std::string yesText = "Yes";
  std::string noText = "No";
  float fontSize = 40.0f;
  engine::Color background = engine::Color::FromHex(0x2E7D32);
  engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
  float fadeSeconds = 0.2f;
  // Starting hidden makes the first face appear with its show animation.
  bool startHidden = true;
};

// Builds the sign-in button under the UI element or canvas `parent`: a
// rounded button with the four face images on its left, the caption, and
// the yes and no buttons on its right, faded in and out through a canvas
// group. Every scene value of the widget is set; a scene may change them.
GooglePlayGamesButton& CreateGooglePlayGamesButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayGamesButtonDef& def = {});

// How CreateGooglePlayLoginButton lays out the login button.
struct GooglePlayLoginButtonDef {
  engine::Vector2 anchor{0.5f, 0.5f};
  engine::Vector2 position{0.0f, 0.0f};
  engine::Vector2 size{520.0f, 130.0f};
  std::string text;
  float fontSize = 40.0f;
  engine::Color background = engine::Color::FromHex(0x37474F);
  engine::Color textColor{1.0f, 1.0f, 1.0f, 1.0f};
  float fadeSeconds = 0.2f;
  // The login button starts at rest, showing the logo and `text`.
  bool startHidden = false;
};

// Builds the login button under `parent`: a button with the logo, loading
// and custom images on its left and the caption.
GooglePlayLoginButton& CreateGooglePlayLoginButton(engine::Engine& engine, engine::EntityId parent,
                                                   const GooglePlayLoginButtonDef& def = {});

}  // namespace dropshaft
