#pragma once

#include <cstdint>
#include <optional>

namespace dropshaft {

// The game keeps a few values for the whole process, outside any engine:
// the settings and the protected score as loaded from the preference store,
// whether the game services were set up, what the last run stored, the
// toolkit's singletons and viewport, and the two generators that shape play.
// ResetProcessState puts every one of them back as a fresh process has them,
// so that a second game made in the same process (the next replay verified,
// the next test) starts where the first one did. With a seed, the two
// generators are seeded with it, as --seed does.
//
// Call it before a game is made, never while one runs. What an engine or a
// scope installs for its lifetime (the current engine, the clients, the
// run director, the preference store in use) is put back by its owner.
void ResetProcessState(std::optional<std::uint64_t> seed = std::nullopt);

}  // namespace dropshaft
