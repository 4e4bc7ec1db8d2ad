#pragma once

#include "engine/base/Color.h"

namespace services {

// The colours of a client's screens, so that they look like the game they
// open over: the game hands its own palette in. The defaults are a plain
// dark scheme.
struct OverlayStyle {
  engine::Color background = engine::Color::FromHex(0x14141F);  // the whole screen, opaque
  engine::Color panel = engine::Color::FromHex(0x1F1F2E);       // a row, a tab
  engine::Color text = engine::Color::FromHex(0xF4F4F8);
  engine::Color dimText = engine::Color::FromHex(0xA0A0B8);
  engine::Color accent = engine::Color::FromHex(0x2EC4B6);  // the selected tab, the player's own row, buttons
  engine::Color gold = engine::Color::FromHex(0xFFB627);    // the first rank, an unlocked achievement
  engine::Color warning = engine::Color::FromHex(0xFF6B6B); // the server cannot be reached
  engine::Color disabled = engine::Color::FromHex(0x4A4A5E);
};

}  // namespace services
