#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/online/HttpClient.h"

namespace dropshaft::test {

// Our server's API as the online client sees it, in memory, small enough to
// read at a glance: accounts by device, runs (a replay seen before keeps its
// first id), boards of the best run per account, achievements with request
// ids counted once. Switches make it go down, hang, lose its answers or
// forget its tokens. The real server's own tests cover the real rules;
// this one is for what the client does with each answer.
class TinyServer {
 public:
  bool down = false;          // nothing answers (refused)
  bool slow = false;          // requests wait (no answer yet)
  bool loseAnswers = false;   // requests are carried out, their answers lost
  bool forgetTokens = false;  // every token is refused (401)
  std::string refuseRunsWith; // replays holding this text are refused at once (422)

  struct Run {
    std::string runId, accountId, body, board;
    long long score = 0;
  };
  struct Account {
    std::string secret, accountId, name;
    std::map<std::string, int> progress;
    std::set<std::string> unlocked;
  };
  std::map<std::string, Account> accounts;  // by device id
  std::vector<Run> runs;
  std::set<std::string> requestIds;
  std::map<std::string, int> steps = {{"STEPS", 3}};

  std::optional<services::online::HttpResponse> Answer(const services::online::HttpRequest& request);

  Account* ByAccount(const std::string& accountId);
  Account* ByToken(const services::online::HttpRequest& request);
  std::vector<Run> Board(const std::string& board) const;

 private:
  services::online::HttpResponse Handle(const services::online::HttpRequest& request);
  int tokens_ = 0;
  std::map<std::string, std::string> tokenAccounts_;
};

}  // namespace dropshaft::test
