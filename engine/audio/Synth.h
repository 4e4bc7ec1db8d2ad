#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

// The loudness of a note over its length: a rise from 0 to full level, a
// fall to the sustain level, and a release that reaches 0 exactly at the
// note's end (so notes never click when they stop). Stages that do not fit
// into a short note shrink in proportion.
struct Envelope {
  float attack = 0.005f;   // seconds from 0 to full level
  float decay = 0.0f;      // seconds from full level to sustain
  float sustain = 1.0f;    // level held until the release
  float release = 0.005f;  // seconds from sustain to 0

  // Level in [0, 1] at `t` seconds into a note that lasts `duration`.
  float LevelAt(float t, float duration) const;
};

// One synthesised sound. The periodic waves are band-limited: the square,
// saw and triangle have their corners rounded off just enough (polynomial
// band-limited steps) that their overtones do not fold back below the
// top of the spectrum as harsh, off-key tones.
struct Tone {
  Waveform wave = Waveform::Sine;
  // Hz at the start. For noise: how often a new random value is drawn
  // (lower is rougher); 0 draws one every sample (white noise).
  float frequency = 440.0f;
  // Hz at the end: the pitch sweeps there evenly in octaves. 0 keeps it.
  float endFrequency = 0.0f;
  float duration = 0.25f;  // seconds
  float amplitude = 0.5f;  // peak level
  Envelope envelope{};
  std::uint32_t seed = 1;  // noise only: the same seed gives the same noise
  // Hz where a gentle two-pole low-pass starts to soften the wave (0: off):
  // takes the fizz off noise and the edge off a square.
  float lowPass = 0.0f;
};

// One note of a sequence: a MIDI pitch (60 is middle C, 69 the A of 440 Hz)
// or Synth::kRest, lasting `beats`.
struct Note {
  int pitch = 69;
  float beats = 1.0f;
  float velocity = 1.0f;  // scales the track's amplitude
};

// One line of music: its notes play one after another in one voice.
struct Track {
  Waveform wave = Waveform::Square;
  Envelope envelope{0.01f, 0.05f, 0.7f, 0.05f};
  float amplitude = 0.3f;
  std::vector<Note> notes{};
  std::uint32_t seed = 1;  // noise tracks
  float lowPass = 0.0f;    // as Tone::lowPass, for every note
  // Every note this many cents (hundredths of a semitone) sharp, or flat
  // below 0: two copies a few cents apart, one per speaker, sound wide.
  float detuneCents = 0.0f;
};

using Samples = std::vector<float>;

// Makes the game's sounds and music from code: tones, noise, envelopes,
// sweeps and note sequences, as mono float samples at 44100 Hz. Everything
// is deterministic (noise is seeded). Any thread; no shared state.
class Synth {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kRest = -1;
  // The loudest sample a clip may hold (-1 dBFS): the mixer adds clips up,
  // and a clip that is already at full scale leaves it no room.
  static constexpr float kMaxPeak = 0.891f;

  // round(duration × 44100) samples. Throws ArgumentOutOfRangeError for a
  // negative or non-finite duration ("duration") or frequency ("frequency").
  static Samples Render(const Tone& tone);
  static Samples Silence(float seconds);

  // Equal temperament, A4 (69) = 440 Hz.
  static float MidiToFrequency(int pitch);
  // Notes written as "C4:1 D#4:0.5 Bb3 r:2": a letter A-G, an optional # or
  // b, an octave (C4 is middle C), and ":beats" (1 when left out); "r" is a
  // rest. Throws ArgumentError ("text") naming the first bad note.
  static std::vector<Note> ParseNotes(std::string_view text);

  // The tracks played together at `beatsPerMinute`. The result lasts
  // `totalBeats` (the longest track when 0); notes past the end are cut.
  // Note starts fall on exact sample positions, so a loop never drifts.
  static Samples Sequence(const std::vector<Track>& tracks, float beatsPerMinute, float totalBeats = 0.0f);
  // How many samples Sequence gives for the same arguments, found without
  // rendering (or allocating) them, for a clip whose samples come later.
  // Throws as Sequence does.
  static std::size_t SequenceLength(const std::vector<Track>& tracks, float beatsPerMinute, float totalBeats = 0.0f);

  // Adds `source` × `gain` into `target` from sample `offset`, growing it.
  static void MixInto(Samples& target, const Samples& source, float gain = 1.0f, std::size_t offset = 0);
  // `b` after `a`.
  static Samples Concat(const Samples& a, const Samples& b);
  // The largest absolute sample.
  static float Peak(const Samples& samples);
  // Scales so the peak is `peak`; silence stays silence.
  static void Normalize(Samples& samples, float peak = 0.9f);

  // A mono 44100 Hz clip of the samples, scaled down if need be so that no
  // sample exceeds kMaxPeak.
  static AudioClipPtr ToClip(std::string name, Samples samples);

  // ---- stereo: samples interleaved left, right ----
  // `mono` placed between the speakers, -1 left to +1 right, as a balance
  // (the nearer side keeps full level), so a centred sound is as loud on
  // each side as the mono one. Throws ArgumentOutOfRangeError ("pan")
  // outside [-1, 1].
  static Samples Pan(const Samples& mono, float pan);
  // Adds a ping-pong echo to a stereo piece that loops: repeats every
  // `delaySeconds`, each on the other side from the last (the first on the
  // side opposite each channel) and `feedback` times as loud, the first at
  // `level`, until they fall below 1 %. Repeats that run past the end wrap
  // round to the beginning, so the piece still loops without a seam. Throws
  // ArgumentOutOfRangeError for a delay that is not positive ("delaySeconds"),
  // a level or feedback outside [0, 1) ("level", "feedback") and ArgumentError
  // for an odd sample count ("stereo").
  static void PingPongEcho(Samples& stereo, float delaySeconds, float level, float feedback);
  // A stereo 44100 Hz clip of interleaved samples, scaled down as ToClip
  // does. Throws ArgumentOutOfRangeError ("samples") for an odd count.
  static AudioClipPtr ToStereoClip(std::string name, Samples interleaved);

  // The clip `recipe` makes (calls of these functions ending in ToClip),
  // made only when its samples are first needed (see AudioClip::Deferred).
  // Its name and length are found now by running the recipe while measuring:
  // every call here then keeps its lengths but computes no waveform, so this
  // costs a small part of rendering. `recipe` must give the same clip every
  // time; it runs again, on whichever thread first needs the samples.
  static AudioClipPtr Lazily(std::function<AudioClipPtr()> recipe);
};

}  // namespace engine
