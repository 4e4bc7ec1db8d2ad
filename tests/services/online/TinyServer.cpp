/*
 * Answers HTTP requests from memory: Answer applies the switches, then Handle matches method and
 * path, changes accounts, runs or achievements, and builds the reply. A device has to sign in
 * first, because that issues the token which later routes resolve through ByToken and ByAccount.
 * Sign-in, avatars, single runs and boards are matched above the shared token check, and around-me
 * makes its own. State lives as long as the object, so ids and tokens count up from 1 in each new
 * server.
 */
#include "services/online/TinyServer.h"

#include <algorithm>

#include "services/testing/FakeHttpClient.h"

namespace dropshaft::test {

using Json = nlohmann::json;
using services::online::FakeHttpClient;
using services::online::HttpRequest;
using services::online::HttpResponse;

namespace {

HttpResponse Reply(int status, const Json& body) { return {status, body.dump(), {}}; }
HttpResponse Error(int status, const std::string& code) {
  return Reply(status, {{"error", {{"code", code}, {"message", "Refused."}}}});
}

}  // namespace

// Status 0 with an error text stands for a failed connection, nullopt for no answer yet. With down
// or slow set Handle isn't reached and no state changes. loseAnswers has to be tested after
// Handle: a posted run is then stored although its sender sees a reset, and sending it again meets
// the duplicate check.
std::optional<HttpResponse> TinyServer::Answer(const HttpRequest& request) {
  if (down) return HttpResponse{0, {}, "Couldn't connect to server"};
  if (slow) return std::nullopt;
  HttpResponse response = Handle(request);
  if (loseAnswers) return HttpResponse{0, {}, "Connection reset by peer"};
  return response;
}

// Scans the accounts, since the map is keyed by device and not by account id. The pointer leads
// into the map's own node, so it stays valid when more accounts are added; an unknown id gives
// null.
TinyServer::Account* TinyServer::ByAccount(const std::string& accountId) {
  for (auto& [device, account] : accounts)
    if (account.accountId == accountId) return &account;
  return nullptr;
}

TinyServer::Account* TinyServer::ByToken(const HttpRequest& request) {
  // The tokens stay stored, so they work again once the switch is off.
  if (forgetTokens) return nullptr;
  for (const auto& [name, value] : request.headers) {
    if (name != "Authorization" || value.rfind("Bearer ", 0) != 0) continue;
    const auto found = tokenAccounts_.find(value.substr(7));
    if (found != tokenAccounts_.end()) return ByAccount(found->second);
  }
  return nullptr;
}

std::vector<TinyServer::Run> TinyServer::Board(const std::string& board) const {
  std::map<std::string, Run> best;
  for (const Run& r : runs) {
    if (r.board != board) continue;
    auto [it, added] = best.emplace(r.accountId, r);
    // Only a strictly higher score replaces, so on a tie the account's earlier run stays.
    if (!added && r.score > it->second.score) it->second = r;
  }
  std::vector<Run> out;
  for (auto& [account, run] : best) out.push_back(run);
  // The map hands the runs over by account id, and the stable sort keeps that order among equal
  // scores.
  std::stable_sort(out.begin(), out.end(), [](const Run& a, const Run& b) { return a.score > b.score; });
  return out;
}

HttpResponse TinyServer::Handle(const HttpRequest& request) {
  const std::string path = FakeHttpClient::PathOf(request.url);
  const std::string route = path.substr(0, path.find('?'));
  // With exceptions off, malformed text gives a discarded value instead of a throw, and an empty
  // body is read as null. Neither counts as an object further down.
  const Json body = Json::parse(request.body.empty() ? "null" : request.body, nullptr, false);
  auto entry = [&](const Run& r, int rank) {
    Account* a = ByAccount(r.accountId);
    return Json{{"rank", rank},          {"accountId", r.accountId},
                {"name", a ? a->name : ""}, {"avatarUrl", "/v1/avatars/" + r.accountId + ".png"},
                {"score", r.score},      {"runId", r.runId},
                {"at", "2025-01-31T10:00:00Z"}};
  };
  if (request.method == "POST" && route == "/v1/sessions/device") {
    const std::string device = body.value("deviceId", "");
    const std::string secret = body.value("secret", "");
    auto found = accounts.find(device);
    if (found != accounts.end() && found->second.secret != secret) return Error(401, "device_secret_mismatch");
    if (found == accounts.end())
      found = accounts.emplace(device, Account{secret, "acc" + std::to_string(accounts.size() + 1), body.value("name", ""), {}, {}})
                  .first;
    // Each sign-in adds a token and leaves the device's earlier ones working.
    const std::string token = "tok" + std::to_string(++tokens_);
    tokenAccounts_[token] = found->second.accountId;
    return Reply(200, {{"accountId", found->second.accountId},
                       {"token", token},
                       {"expiresAt", "2099-01-01T00:00:00Z"},
                       {"name", found->second.name},
                       {"avatarUrl", "/v1/avatars/" + found->second.accountId + ".png"}});
  }
  if (route.rfind("/v1/avatars/", 0) == 0) return {200, "PNG", {}};
  if (request.method == "GET" && route.rfind("/v1/runs/", 0) == 0) {
    const std::string rest = route.substr(9);
    // From "run1/replay", 11 characters, the last 7 are cut and "run1" remains.
    const bool replay = rest.size() > 7 && rest.ends_with("/replay");
    const std::string id = replay ? rest.substr(0, rest.size() - 7) : rest;
    for (const Run& r : runs)
      if (r.runId == id)
        return replay ? HttpResponse{200, r.body, {}}
                      : Reply(200, {{"runId", r.runId}, {"accountId", r.accountId}, {"status", "verified"},
                                    {"score", r.score}, {"board", r.board}});
    return Error(404, "run_not_found");
  }
  if (request.method == "GET" && route.rfind("/v1/boards/", 0) == 0) {
    std::string board = route.substr(11);
    const bool aroundMe = board.ends_with("/around-me");
    if (aroundMe) board = board.substr(0, board.size() - 10);
    Account* me = aroundMe ? ByToken(request) : nullptr;
    if (aroundMe && me == nullptr) return Error(401, "token_invalid");
    Json entries = Json::array();
    int rank = 0;
    for (const Run& r : Board(board)) {
      // Ranks are counted over the whole board before the filter, so around-me returns the
      // caller's own entry with its true place, say 3, and not 1.
      ++rank;
      if (!aroundMe || r.accountId == me->accountId) entries.push_back(entry(r, rank));
    }
    return Reply(200, {{"board", board}, {"entries", entries}});
  }
  // Everything below needs the token.
  Account* account = ByToken(request);
  if (account == nullptr) return Error(401, "token_invalid");
  if (request.method == "PATCH" && route == "/v1/me") {
    account->name = body.value("name", account->name);
    return Reply(200, {{"accountId", account->accountId}, {"name", account->name}});
  }
  if (request.method == "POST" && route == "/v1/runs") {
    // Whole bodies are compared across all accounts and ahead of the refusal, so a stored replay
    // sent again gets 200 and its first id even if refuseRunsWith now matches it.
    for (const Run& r : runs)
      if (r.body == request.body) return Reply(200, {{"runId", r.runId}, {"status", "verified"}});
    if (!refuseRunsWith.empty() && request.body.find(refuseRunsWith) != std::string::npos)
      return Error(422, "replay_invalid");
    if (!body.is_object()) return Error(400, "bad_json");
    Run run{"run" + std::to_string(runs.size() + 1), account->accountId, request.body,
            body.contains("daily") ? "daily-" + body["daily"].get<std::string>() : "all-time",
            body.value("score", 0LL)};
    runs.push_back(run);
    return Reply(202, {{"runId", run.runId}, {"status", "pending"}});
  }
  if (route == "/v1/achievements") {
    Json list = Json::array();
    for (const auto& [id, total] : steps)
      list.push_back({{"id", id}, {"name", id}, {"description", "from the server"}, {"steps", total},
                      {"progress", account->progress[id]}, {"unlocked", account->unlocked.contains(id)}});
    return Reply(200, {{"achievements", list}});
  }
  if (request.method == "POST" && route.rfind("/v1/achievements/", 0) == 0) {
    const std::string rest = route.substr(17);
    const std::string id = rest.substr(0, rest.find('/'));
    if (id == "UNKNOWN") return Error(404, "achievement_not_found");
    if (rest.ends_with("/unlock")) {
      account->unlocked.insert(id);
    } else {
      const std::string requestId = body.value("requestId", "");
      // A request id already seen adds nothing, but the current progress is still answered. With
      // STEPS at 3, sending 2 steps twice under one id leaves 2; 1 more under a new id makes 3 and
      // unlocks it.
      if (requestIds.insert(requestId).second) account->progress[id] += body.value("steps", 0);
      if (steps.contains(id) && account->progress[id] >= steps[id]) account->unlocked.insert(id);
    }
    return Reply(200, {{"id", id}, {"progress", account->progress[id]}, {"unlocked", account->unlocked.contains(id)}});
  }
  return Error(404, "not_found");
}

}  // namespace dropshaft::test
