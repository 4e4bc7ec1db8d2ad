#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// Text from outside the program (a file's field, a path, a command-line
// argument, an environment value) as one printable line, fit to stand in a
// log line or on a terminal: nothing in it can start a second line, move
// the cursor or drive the terminal, and it cannot make a line endless.
//
//  - newline, carriage return and tab become \n, \r and \t; every other
//    control character (C0, DEL, the C1 range U+0080-U+009F), the line and
//    paragraph separators U+2028 and U+2029, and every byte that is not
//    part of valid UTF-8 become \xHH, byte by byte;
//  - printable UTF-8 (accents, other scripts) stays as it is, and so does a
//    backslash: only what could do harm is escaped;
//  - past `maxBytes` bytes of the result the text is cut at a character's
//    end and "..." follows.
inline constexpr std::size_t DefaultMaxLineValue = 240;
std::string OneLine(std::string_view text, std::size_t maxBytes = DefaultMaxLineValue);

// The same escaping without the cut: for a whole line, the last guard of
// the log and of the game's own printed lines.
std::string EscapeControls(std::string_view text);

// Whether `text` is what OneLine or EscapeControls give: no control
// character, no line or paragraph separator, valid UTF-8 (the fuzz targets
// and tests check every line against it).
bool IsOneLine(std::string_view text);

}  // namespace engine
