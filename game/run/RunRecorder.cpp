/*
 * Fills a replay in two halves: Begin stores what is known before play and starts the tape, and
 * End adds the input frames, score and report.
 */
#include "game/run/RunRecorder.h"

#include "engine/input/TapeInput.h"

namespace dropshaft {

RunRecorder::RunRecorder(std::string gameVersion, engine::TapeInput& tape)
    : gameVersion_(std::move(gameVersion)), tape_(tape) {}

void RunRecorder::Begin(std::uint64_t seed, std::optional<std::string> daily, RunSettings settings,
                        bool steeringHint, std::string player) {
  current_ = Replay{};
  current_.gameVersion = gameVersion_;
  current_.seed = seed;
  current_.daily = std::move(daily);
  current_.settings = settings;
  current_.steeringHint = steeringHint;
  current_.player = std::move(player);
  // Read before StartRecording, so the lead is the frame that precedes the recorded ones.
  current_.lead = tape_.LastFrame();
  tape_.StartRecording();
  recording_ = true;
}

Replay RunRecorder::End(const RunReport& result) {
  recording_ = false;
  Replay run = std::move(current_);
  // The move leaves unspecified contents behind; a blank replay keeps Current() well defined
  // between runs.
  current_ = Replay{};
  run.frames = tape_.StopRecording();
  run.score = result.score;
  run.result = result;
  return run;
}

}  // namespace dropshaft
