/*
 * Multiplies colour and tint channel by channel; the group alpha scales opacity alone.
 */
#include "engine/ui/Graphic.h"

namespace engine {

Color Graphic::DrawColor(float alpha) const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a * alpha};
}

}  // namespace engine
