#pragma once
// Runs the built program the way a player or a script would, capturing what
// it writes. For the program's own tests (DROPSHAFT_PROGRAM names it).

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/TempFolder.h"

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

// Runs the program with `args` (and `env` assignments in front), capturing
// both streams into files of `scratch`.
inline Outcome RunProgram(const TempFolder& scratch, const std::vector<std::string>& args, const std::string& env = "") {
  std::string command = env + " " + Quote(DROPSHAFT_PROGRAM);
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

}  // namespace dropshaft::test
