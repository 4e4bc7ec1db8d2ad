#pragma once
// Runs the built program the way a player or a script would, capturing what
// it writes. For the program's own tests (DROPSHAFT_PROGRAM names it).

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

extern char** environ;  // the child inherits the test's environment

namespace dropshaft::test {

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::vector<std::string> errLines;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the program (or another one) with `args` (and `env` assignments in
// front), capturing both streams into files of `scratch`.
inline Outcome RunProgram(const TempFolder& scratch, const std::vector<std::string>& args, const std::string& env = "",
                          const std::string& program = DROPSHAFT_PROGRAM) {
  std::string command = env + " " + Quote(program);
  for (const auto& a : args) command += " " + Quote(a);
  const std::filesystem::path out = scratch / "stdout.txt";
  const std::filesystem::path err = scratch / "stderr.txt";
  command += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
  const int status = std::system(command.c_str());
  Outcome o;
  o.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  o.out = TempFolder::ReadText(out);
  o.errLines = Lines(TempFolder::ReadText(err));
  return o;
}

// Starts the program with `args` (the program itself first) in the
// background, its output thrown away (its errors written to `errFile` when
// one is named), for tests that pause, kill or race it. The child's id, or
// -1 when it could not be started.
inline pid_t SpawnQuietly(const std::vector<std::string>& args, const std::filesystem::path& errFile = {}) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (errFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  }
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, DROPSHAFT_PROGRAM, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

}  // namespace dropshaft::test
