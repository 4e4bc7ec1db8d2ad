// The program against a server that is not there: the game plays on as it
// does offline, the summary says so, and what it owes the server is kept.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>

#include "app/RunProgram.h"
#include "support/TempFolder.h"

namespace {

using dropshaft::test::Outcome;
using dropshaft::test::RunProgram;
using dropshaft::test::TempFolder;

// An address on this machine where nothing listens (a port that was free a
// moment ago).
std::string NobodyThere() {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(s);
  return "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
}

// The summary without what tells the services apart.
std::string Play(const std::string& summary) {
  return std::regex_replace(summary, std::regex(" (signed_in|achievements|online|sent)=[^ \n]*"), "");
}

TEST(OnlineProgram, WithTheServerDownAtStartTheGamePlaysAsOfflineAndKeepsTheRunForLater) {
  TempFolder scratch;
  const std::vector<std::string> run = {"--headless", "--autoplay", "--seconds", "120", "--seed", "7"};
  auto with = [&](std::vector<std::string> extra, const std::string& data) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"--data-dir", (scratch / data).string()});
    args.insert(args.end(), extra.begin(), extra.end());
    return RunProgram(scratch, args);
  };
  const Outcome local = with({}, "local");
  const Outcome online = with({"--services", "online", "--server", NobodyThere(), "--name", "Ada"}, "online");
  ASSERT_EQ(online.exitCode, 0);
  EXPECT_NE(local.out.find(" online=local sent=0"), std::string::npos) << local.out;
  EXPECT_NE(online.out.find(" signed_in=1 "), std::string::npos) << online.out;
  EXPECT_NE(online.out.find(" online=offline sent=0"), std::string::npos) << online.out;
  EXPECT_EQ(Play(online.out), Play(local.out));

  const auto outbox = nlohmann::json::parse(TempFolder::ReadText(scratch / "online" / "online-outbox.json"));
  ASSERT_EQ(outbox["runs"].size(), 1u);
  EXPECT_EQ(outbox["runs"][0]["replay"]["format"], "dropshaft-replay");
  const auto player = nlohmann::json::parse(TempFolder::ReadText(scratch / "online" / "online-player.json"));
  EXPECT_EQ(player["name"], "Ada");
  // The log says once that the server cannot be reached, and never names
  // the player or the device's secret.
  int lines = 0;
  for (const auto& line : online.errLines) {
    if (line.find("the server cannot be reached") != std::string::npos) ++lines;
    EXPECT_EQ(line.find(player["secret"].get<std::string>()), std::string::npos) << line;
    EXPECT_EQ(line.find("Ada"), std::string::npos) << line;
  }
  EXPECT_EQ(lines, 1);
}

}  // namespace
