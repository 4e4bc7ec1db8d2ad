#pragma once

#include <map>
#include <string>
#include <string_view>
#include <typeinfo>

#include "engine/base/Log.h"

namespace Velmora {

// A small named logger: a class builds one from its own type and writes
// composite-format lines ("{0}", "{1}") through it; each line may carry the
// owner's simple class name as a prefix, under one process-wide
// configuration. Lines go to the engine log at the matching level, with no
// time stamp or level word of their own.
//
// Main thread only, like the rest of the game's logging through it.
class KLogger {
 public:
  struct Configuration {
    // The prefix is wrapped in the log console's bold markup.
    bool UseRichText = false;
    // Lines carry the logger's name as a prefix.
    bool InsertNamePrefix = false;
    // Colours for the console; no output path reads them yet and the logger
    // writes no colour markup.
    std::string DefaultLogLevelsColor;
    std::map<int, std::string> LogLevelsColors;

    bool operator==(const Configuration&) const = default;
  };

  // The default configuration: name prefix on, no colours, rich text only
  // inside an editor. The engine has no editor, so UseRichText starts off; a
  // host that shows rich text turns it on through SetConfig.
  static const Configuration DEFAULT_CONFIG;

  // The active configuration; every line is formed under it. It starts equal
  // to DEFAULT_CONFIG, so lines carry their "[Name]: " prefix.
  static const Configuration& Config();
  // Replaces the active configuration. For start-up code (before any other
  // thread logs) and for tests.
  static void SetConfig(const Configuration& config);

  // The name is the simple class name of `type` ("Singletons").
  explicit KLogger(const std::type_info& type);
  // A logger with a given name; an empty name writes lines without a prefix.
  explicit KLogger(std::string name);

  const std::string& OwnerName() const { return _name; }

  template <typename... Args>
  void InfoFormat(std::string_view info, const Args&... args) const {
    Write(engine::LogLevel::Info, info, args...);
  }
  template <typename... Args>
  void WarningFormat(std::string_view warning, const Args&... args) const {
    Write(engine::LogLevel::Warning, warning, args...);
  }
  template <typename... Args>
  void ErrorFormat(std::string_view error, const Args&... args) const {
    Write(engine::LogLevel::Error, error, args...);
  }

 private:
  // The prefix of every line, evaluated per line under Config().
  std::string Name() const;

  template <typename... Args>
  void Write(engine::LogLevel level, std::string_view format, const Args&... args) const {
    // A format that cannot be applied is reported by the engine log and the
    // format text is written as it stands.
    engine::Log::Write(level, Name() + engine::Log::TryFormat(format, args...));
  }

  std::string _name;
};

// Inline, so that it is constructed before anything that includes this header
// can use it during its own static initialisation.
inline const KLogger::Configuration KLogger::DEFAULT_CONFIG{false, true, "", {{0, ""}, {1, ""}, {2, ""}}};

}  // namespace Velmora
