// The replay reader on arbitrary text. Whatever the text, reading must not
// crash or run away (every limit holds), a refusal's reason is one printable
// line, and a document it takes must write out and read back to the same
// replay, frame for frame. Reading it without its track (what the server
// keeps) takes and refuses the same texts for the same reasons, and gives
// the document the game writes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/PrintableText.h"
#include "game/replay/InputTrack.h"
#include "game/replay/Replay.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "ReplayFuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Log::Init(engine::LogLevel::Off);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  std::string version;
  const auto replay = dropshaft::Replay::FromJson(text, error, &version);
  std::string canonicalError;
  const auto canonical = dropshaft::Replay::Canonical(text, canonicalError);
  if (canonical.has_value() != replay.has_value()) Fail("the reader without a track takes what the other refuses");
  if (!replay && canonicalError != error) Fail("the reader without a track refuses for another reason");
  if (replay && canonical->text != replay->ToJson()) Fail("the reader without a track writes another document");
  if (!replay) {
    if (error.empty()) Fail("a refusal without a reason");
    // The reason reaches a terminal and the log: one printable line, of a
    // length a person reads, whatever the file held.
    if (!engine::IsOneLine(error)) Fail("a reason that is not one printable line");
    if (error.size() > 1024) Fail("a reason longer than a line");
    return 0;
  }
  if (replay->frames.Frames() > dropshaft::InputTrack::MaxFrames) Fail("a track over the limit was taken");
  if (static_cast<std::int64_t>(replay->frames.Frames()) != replay->result.frames) Fail("frames and run disagree");
  if (version != replay->gameVersion) Fail("the version seen early is not the one read");
  const auto again = dropshaft::Replay::FromJson(replay->ToJson(), error);
  if (!again) Fail("a replay we wrote was refused");
  if (again->frames != replay->frames || again->lead != replay->lead) Fail("the input changed on the way back");
  if (again->result != replay->result || again->settings != replay->settings || again->seed != replay->seed ||
      again->score != replay->score || again->daily != replay->daily || again->gameVersion != replay->gameVersion)
    Fail("a field changed on the way back");
  return 0;
}
