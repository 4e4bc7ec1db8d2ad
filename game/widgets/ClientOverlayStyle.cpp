/*
 * Fills the services' overlay style from the game's palette, so a colour changed there reaches
 * these screens too.
 */
#include "game/widgets/ClientOverlayStyle.h"

#include "game/widgets/UiKit.h"

namespace dropshaft {

services::OverlayStyle ClientOverlayStyle() {
  // Designated initialisers must follow the order of OverlayStyle's fields; add a new one in its
  // place.
  return services::OverlayStyle{.background = palette::kBackground,
                                .panel = palette::kPanel,
                                .text = palette::kText,
                                .dimText = palette::kTextDim,
                                .accent = palette::kTeal,
                                .gold = palette::kAmber,
                                .warning = palette::kCoral,
                                .disabled = palette::kDisabled};
}

}  // namespace dropshaft
