/*
 * Holds what is still to be sent in first-in, first-out queues and mirrors them to a JSON file. A
 * sender looks at the front with NextRun or NextAchievementRequest, and calls RunDone or
 * AchievementRequestDone once the matter is settled; until then the item stays at the front.
 * Methods that change the state tell the store with MarkChanged, and the store gets the document
 * from Encode. Decode reads the same shape back at construction.
 */
#include "services/online/Outbox.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "engine/base/Log.h"
#include "services/online/JsonAnswer.h"

namespace services::online {

using Json = nlohmann::json;

// The lambda holds this, so the outbox must stay at one address. The store is declared as the last
// member: the queues exist before Load fills them and outlive the store on destruction.
Outbox::Outbox(const std::filesystem::path& dataFolder)
    : store_({.folder = dataFolder,
              .fileName = std::string(FileName),
              .title = "Online play: the outbox",
              .fallback = "runs and achievements not yet sent are lost",
              // Sixteen long replays; real ones are a few tens of kilobytes.
              .maxBytes = 32u << 20,
              .maxDepth = 16},
             [this] { return Encode(); }) {
  store_.Load([this](const Json& document) { return Decode(document); });
}

// The key is saved to disk and compared in later sessions, so a change to the hash would make runs
// already sent look new. The bytes must be unsigned: a negative char would spread its sign over
// the upper bits of h and give another key.
std::string Outbox::KeyOf(std::string_view text) {
  std::uint64_t h = 14695981039346656037ull;
  for (const unsigned char c : text) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return fmt::format("{:016x}", h);
}

// The key comes from the exact text, so the same replay with other spacing counts as a new run.
// Text that is not a JSON object is turned away as well.
bool Outbox::AddRun(const std::string& replayText) {
  const std::string key = KeyOf(replayText);
  if (std::find(sent_.begin(), sent_.end(), key) != sent_.end()) return false;
  if (std::any_of(runs_.begin(), runs_.end(), [&](const Run& r) { return r.key == key; })) return false;
  auto replay = ParseAnswer(replayText);
  if (!replay || !replay->is_object()) {
    engine::Log::Warning("Online play: a run could not be queued, as its replay is not a JSON document.");
    return false;
  }
  // The run dropped here is not recorded as sent, so it may be queued again. A pointer taken from
  // NextRun no longer holds after this.
  if (runs_.size() >= MaxRuns) {
    runs_.pop_front();
    engine::Log::Warning("Online play: the outbox is full; its oldest run was dropped.");
  }
  runs_.push_back({key, std::move(*replay)});
  store_.MarkChanged();
  return true;
}

void Outbox::RunDone(bool accepted) {
  if (runs_.empty()) return;
  if (accepted) {
    // The key must be copied before the pop below destroys the run. Only the latest 64 keys are
    // kept, and a refused run leaves none.
    sent_.push_back(runs_.front().key);
    while (sent_.size() > MaxSentKeys) sent_.pop_front();
  }
  runs_.pop_front();
  store_.MarkChanged();
}

void Outbox::AddAchievementRequest(AchievementRequest request) {
  requests_.push_back(std::move(request));
  store_.MarkChanged();
}

void Outbox::AchievementRequestDone() {
  if (requests_.empty()) return;
  requests_.pop_front();
  store_.MarkChanged();
}

// Replaces the record rather than merging it, so a lower step count overwrites a higher one. Equal
// values return early and cause no needless save.
void Outbox::SetProgress(const std::string& achievementId, Progress progress) {
  auto& known = progress_[achievementId];
  if (known.steps == progress.steps && known.unlocked == progress.unlocked) return;
  known = progress;
  store_.MarkChanged();
}

// Everything is read into locals and moved into the members at the end, so a damaged document
// leaves them untouched. A section that is missing or of the wrong type counts as empty; a
// malformed run, request or achievement is skipped and makes the result Partly.
engine::JsonFileStore::Decoding Outbox::Decode(const Json& doc) {
  using Decoding = engine::JsonFileStore::Decoding;
  if (!doc.is_object()) return Decoding::Damaged("not a JSON object");
  std::deque<Run> runs;
  std::deque<AchievementRequest> requests;
  std::map<std::string, Progress> progress;
  std::deque<std::string> sent;
  bool partly = false;
  if (const auto found = doc.find("runs"); found != doc.end() && found->is_array()) {
    for (const Json& r : *found) {
      const auto key = StringField(r, "key");
      // The presence of the replay must be tested before r["replay"], as reading a missing key of
      // a const JSON object is undefined.
      if (!key || !r.contains("replay") || !r["replay"].is_object()) {
        partly = true;
        continue;
      }
      runs.push_back({*key, r["replay"]});
    }
  }
  if (const auto found = doc.find("requests"); found != doc.end() && found->is_array()) {
    for (const Json& r : *found) {
      const auto id = StringField(r, "achievement");
      const auto steps = IntField(r, "steps");
      // The range is checked before the cast to int: -1 or 3000000000 drops the entry instead of
      // becoming a wrong count.
      if (!id || !steps || *steps < 0 || *steps > std::numeric_limits<int>::max()) {
        partly = true;
        continue;
      }
      requests.push_back({*id, static_cast<int>(*steps), StringField(r, "requestId").value_or("")});
    }
  }
  if (const auto found = doc.find("achievements"); found != doc.end() && found->is_object()) {
    for (const auto& [id, p] : found->items()) {
      const auto steps = IntField(p, "steps");
      const auto unlocked = BoolField(p, "unlocked");
      if (!steps || !unlocked || *steps < 0 || *steps > std::numeric_limits<int>::max()) {
        partly = true;
        continue;
      }
      progress[id] = {static_cast<int>(*steps), *unlocked};
    }
  }
  if (const auto found = doc.find("sent"); found != doc.end() && found->is_array()) {
    for (const Json& k : *found)
      if (k.is_string()) sent.push_back(k.get<std::string>());
  }
  runs_ = std::move(runs);
  requests_ = std::move(requests);
  progress_ = std::move(progress);
  sent_ = std::move(sent);
  return partly ? Decoding::Partly("malformed entries were left out") : Decoding::Whole();
}

// Field names must match those Decode looks for. The containers start as explicit arrays and
// objects, since an untouched Json would be written as null.
Json Outbox::Encode() const {
  Json runs = Json::array();
  for (const Run& r : runs_) runs.push_back({{"key", r.key}, {"replay", r.replay}});
  Json requests = Json::array();
  for (const auto& r : requests_) {
    Json item = {{"achievement", r.achievementId}, {"steps", r.steps}};
    if (!r.requestId.empty()) item["requestId"] = r.requestId;
    requests.push_back(std::move(item));
  }
  Json achievements = Json::object();
  for (const auto& [id, p] : progress_) achievements[id] = {{"steps", p.steps}, {"unlocked", p.unlocked}};
  Json sent = Json::array();
  for (const auto& k : sent_) sent.push_back(k);
  return {{"runs", std::move(runs)}, {"requests", std::move(requests)}, {"achievements", std::move(achievements)},
          {"sent", std::move(sent)}};
}

}  // namespace services::online
