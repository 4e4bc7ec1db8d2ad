#pragma once

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"

namespace fuzzing {

// Whether every line written while `capture` lived is one printable line:
// whatever a hostile file holds, no log line it causes may start a second
// line or drive a terminal.
inline bool EveryLineIsOneLine(const engine::LogCapture& capture) {
  for (const engine::LogLine& line : capture.Lines())
    if (!engine::IsOneLine(line.text)) return false;
  return true;
}

}  // namespace fuzzing
