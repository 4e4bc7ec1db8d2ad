/*
 * Passes each message through escaping, then to a stderr logger, then to every capture registered
 * at that moment. A LogCapture joins a shared list when constructed and leaves it when destroyed.
 * One mutex guards that list and each capture's own mutex guards its lines; Write takes the list
 * mutex first and a capture's second, while the queries take only the capture's own.
 */
#include "engine/base/Log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "engine/base/PrintableText.h"

namespace engine {
namespace {

// Function-local statics are built on first use, so a line logged during another file's static
// initialisation still finds the mutex and the list ready.
std::mutex& CapturesMutex() {
  static std::mutex m;
  return m;
}
std::vector<LogCapture*>& Captures() {
  static std::vector<LogCapture*> c;
  return c;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return spdlog::level::info;
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    case LogLevel::Off: break;
  }
  return spdlog::level::off;
}

// The lambda runs once, on first use, because spdlog refuses to register a second logger under the
// same name.
std::shared_ptr<spdlog::logger>& Console() {
  static std::shared_ptr<spdlog::logger> logger = [] {
    auto l = spdlog::stderr_color_mt("dropshaft");
    l->set_pattern("%^[%l]%$ %v");
    l->set_level(spdlog::level::info);
    return l;
  }();
  return logger;
}

}  // namespace

void Log::Init(LogLevel consoleLevel) { SetConsoleLevel(consoleLevel); }

void Log::SetConsoleLevel(LogLevel level) { Console()->set_level(ToSpd(level)); }

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
  if (level == LogLevel::Off) return;
  // Every line is one line: a value from outside that slipped into a
  // message unescaped still cannot forge a second line or drive a terminal.
  const std::string line = EscapeControls(message);
  // The line goes in as an argument, not as the format, so braces in a message are printed rather
  // than interpreted.
  Console()->log(ToSpd(level), "{}", line);
  // Held through the loop: a capture being destroyed on another thread waits here, so no pointer
  // in the list dangles while it is used.
  std::lock_guard lock(CapturesMutex());
  for (LogCapture* capture : Captures()) capture->Append(level, line);
}

LogCapture::LogCapture() {
  std::lock_guard lock(CapturesMutex());
  Captures().push_back(this);
}

LogCapture::~LogCapture() {
  std::lock_guard lock(CapturesMutex());
  auto& c = Captures();
  c.erase(std::remove(c.begin(), c.end(), this), c.end());
}

void LogCapture::Append(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& l : lines_)
    if (l.level == level) out.push_back(l.text);
  return out;
}

// Takes no lock itself, since Count locks mutex_ and a std::mutex must not be locked twice by one
// thread.
bool LogCapture::Contains(LogLevel level, std::string_view text) const { return Count(level, text) > 0; }

std::size_t LogCapture::Count(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) {
    return l.level == level && l.text == text;
  }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::string GeneralFloat(float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
  // %g with seven significant digits already drops trailing zeros; only the
  // exponent is reshaped to the "E+07" form.
  std::string s = fmt::format("{:.7g}", static_cast<double>(value));
  const auto e = s.find('e');
  if (e != std::string::npos) {
    std::string mantissa = s.substr(0, e);
    const char sign = s[e + 1];
    // For 1e8 fmt gives "1e+08": mantissa "1", sign '+', digits "08", rejoined as "1E+08".
    std::string digits = s.substr(e + 2);
    while (digits.size() < 2) digits.insert(digits.begin(), '0');
    s = mantissa + "E" + sign + digits;
  }
  return s;
}

}  // namespace engine
