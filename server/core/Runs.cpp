#include "server/core/Runs.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "game/replay/Replay.h"
#include "game/replay/RunSeeds.h"
#include "server/core/Boards.h"
#include "server/core/Secrets.h"

namespace server {
namespace {

// Whether a document that the game refused is a daily run whose date does
// not give its seed: refused for that reason, with its own code.
bool WrongDailySeed(std::string_view body) {
  const auto doc = nlohmann::json::parse(body, nullptr, false);
  if (!doc.is_object() || !doc.contains("daily") || !doc["daily"].is_string() || !doc.contains("seed") ||
      !doc["seed"].is_number_integer())
    return false;
  const auto date = dropshaft::ParseDate(doc["daily"].get<std::string>());
  return date && doc["seed"].get<std::uint64_t>() != dropshaft::RunSeeds::Daily(*date);
}

}  // namespace

Result<CheckedRun> Runs::Check(std::string_view body, std::int64_t now) const {
  if (body.size() > options_.maxReplayBytes)
    return MakeError(ErrorCode::PayloadTooLarge,
                     fmt::format("A replay may be at most {} bytes.", options_.maxReplayBytes));
  std::string error;
  std::string version;
  // Read and written again as the game writes it, without playing its
  // input onto a tape: the server keeps the document, never the frames.
  auto read = dropshaft::Replay::Canonical(body, error, &version);
  if (!version.empty() && version != options_.gameVersion)
    return MakeError(ErrorCode::WrongVersion,
                     fmt::format("This server verifies replays of version {} only.", options_.gameVersion));
  if (!read && WrongDailySeed(body))
    return MakeError(ErrorCode::WrongDailySeed, "The daily run's seed is not the one its date gives.");
  if (!read) return MakeError(ErrorCode::InvalidReplay, fmt::format("Not a replay: {}", error));
  const dropshaft::Replay* replay = &read->head;
  // (Its track is one frame longer than the run, which Canonical checked.)
  if (replay->result.frames > options_.maxFrames)
    return MakeError(ErrorCode::ReplayTooLong,
                     fmt::format("A run may last at most {} frames.", options_.maxFrames));
  if (replay->daily) {
    const auto date = dropshaft::ParseDate(*replay->daily);
    if (!date || replay->seed != dropshaft::RunSeeds::Daily(*date))
      return MakeError(ErrorCode::WrongDailySeed, "The daily run's seed is not the one its date gives.");
    using namespace std::chrono;
    const auto today = floor<days>(sys_time<milliseconds>{milliseconds{now}});
    // A day's grace: a player east of UTC may start tomorrow's shaft first.
    if (sys_days(*date) > today + days{1})
      return MakeError(ErrorCode::WrongDailySeed, "That day's shaft has not opened yet.");
  }

  // The same run sent twice counts once, whatever its spacing: the hash is
  // of the document as the game writes it.
  CheckedRun checked;
  checked.canonical = std::move(read->text);
  checked.contentHash = Secrets::Sha256(checked.canonical);
  checked.claimedScore = replay->score;
  checked.daily = replay->daily;
  return checked;
}

Submission Runs::Submit(Transaction& tx, std::string_view accountId, const CheckedRun& checked,
                        std::int64_t now) const {
  RunRecord run;
  run.id = Secrets::RandomToken(12);
  run.accountId = std::string(accountId);
  run.contentHash = checked.contentHash;
  run.claimedScore = checked.claimedScore;
  run.daily = checked.daily;
  run.week = Boards::WeeklyBoardAt(now);
  run.submittedAt = now;
  if (auto first = tx.InsertRunOnce(run, checked.canonical)) return Submission{std::move(*first), true};
  return Submission{std::move(run.id), false};
}

Result<RunRecord> Runs::Find(Transaction& tx, std::string_view runId) const {
  auto run = tx.FindRun(runId);
  if (!run) return MakeError(ErrorCode::NotFound, "There is no such run.");
  return std::move(*run);
}

Result<std::string> Runs::Replay(Transaction& tx, std::string_view runId) const {
  auto replay = tx.FindReplay(runId);
  if (!replay) return MakeError(ErrorCode::NotFound, "There is no such run.");
  return std::move(*replay);
}

void Runs::Finish(Transaction& tx, std::string_view runId, const Verdict& verdict, std::int64_t now) const {
  auto run = tx.FindRun(runId);
  if (!run || run->status != RunStatus::Pending) return;  // another verifier got there first
  if (verdict.outcome == Verdict::Outcome::Retry) {
    tx.ReleaseClaim(runId, now + 5000);  // a few seconds, so a failing verifier is not spun
    return;
  }
  if (verdict.outcome == Verdict::Outcome::Rejected) {
    tx.FinishRun(runId, RunStatus::Rejected, std::nullopt, verdict.reason, std::nullopt, now);
    return;
  }
  const BoardKey key{verdict.score, run->submittedAt, run->accountId};
  std::string board;
  if (run->daily) {
    board = Boards::DailyBoard(*run->daily);
    tx.OfferBoardEntry(board, key, runId);
  } else {
    board = "all-time";
    tx.OfferBoardEntry(board, key, runId);
    tx.OfferBoardEntry(run->week, key, runId);
  }
  tx.FinishRun(runId, RunStatus::Verified, verdict.score, std::nullopt, board, now);
}

}  // namespace server
