#pragma once

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error, Off };

// The engine log: every line the game writes goes through here, to the
// console and to any installed LogCapture. Safe to call from any thread.
// A line is always one printable line: control characters in a message are
// escaped (EscapeControls); values from outside are best passed through
// OneLine first, which also cuts a long one.
class Log {
 public:
  // Sets up the console sink; lines below `level` are not printed. Calling it
  // again only changes the level. Lines reach captures whatever the level.
  static void Init(LogLevel consoleLevel);
  static void SetConsoleLevel(LogLevel level);

  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Composite-format lines: "{0}" and "{1}" are argument positions. A format
  // that cannot be applied is reported as an error line instead of throwing,
  // because formats may come from scene data.
  template <typename... Args>
  static void Format(LogLevel level, std::string_view format, const Args&... args) {
    Write(level, TryFormat(format, args...));
  }
  template <typename... Args>
  static void InfoFormat(std::string_view format, const Args&... args) { Format(LogLevel::Info, format, args...); }
  template <typename... Args>
  static void WarningFormat(std::string_view format, const Args&... args) { Format(LogLevel::Warning, format, args...); }
  template <typename... Args>
  static void ErrorFormat(std::string_view format, const Args&... args) { Format(LogLevel::Error, format, args...); }

  // Formats with fmt's run-time syntax; on a bad format returns the format
  // text unchanged and logs one error line saying why.
  template <typename... Args>
  static std::string TryFormat(std::string_view format, const Args&... args) {
    try {
      return fmt::format(fmt::runtime(format), args...);
    } catch (const fmt::format_error& e) {
      Write(LogLevel::Error, fmt::format("Bad format text \"{}\": {}", format, e.what()));
      return std::string(format);
    }
  }
};

struct LogLine {
  LogLevel level;
  std::string text;
  bool operator==(const LogLine&) const = default;
};

// Records every line written while it lives (tests assert on exact lines).
// Captures nest; each sees all lines written during its lifetime.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  // Lines of one level, text only, in order.
  std::vector<std::string> Texts(LogLevel level) const;
  // Whether a line with exactly this level and text was written.
  bool Contains(LogLevel level, std::string_view text) const;
  std::size_t Count(LogLevel level, std::string_view text) const;
  void Clear();

 private:
  friend class Log;
  void Append(LogLevel level, std::string_view text);
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

// Floats in the general format: up to seven significant digits, no trailing
// zeros ("1.5", "-2.8125", "1E+08").
std::string GeneralFloat(float value);

}  // namespace engine
