/*
 * Builds sounds as float buffers: tones go through an oscillator, a low-pass and an envelope, are
 * laid into sequences, mixed, panned or echoed, and end up in an AudioClip. Length is settled
 * apart from content, so Lazily can run a recipe once with t_measuring raised to learn its size,
 * and again when the samples are wanted. Functions that change a buffer's size must therefore do
 * so in both modes, and only the work on sample values may be skipped.
 */
#include "engine/audio/Synth.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <span>
#include <vector>

#include "engine/base/ArgumentErrors.h"

namespace engine {
namespace {

// Above 0 while Lazily measures a recipe on this thread: lengths are kept
// and no waveform is computed (the samples stay 0).
thread_local int t_measuring = 0;

// Rounds to the nearest sample, so a time that falls a hair short of a whole sample does not lose
// it.
std::size_t SampleCount(double seconds) { return static_cast<std::size_t>(std::llround(seconds * Synth::kSampleRate)); }

void CheckNonNegative(float value, const char* name) {
  // NaN, infinity and negative values have no meaningful sample count, so they must be stopped
  // before SampleCount converts them to an unsigned size.
  if (!std::isfinite(value) || value < 0.0f)
    throw ArgumentOutOfRangeError(name, std::string("The ") + name + " must be a finite number of at least 0.");
}

// xorshift32: tiny, fast and the same on every platform and library.
class NoiseSource {
 public:
  // A state of 0 would stay 0 through every shift and xor, so seed 0 is swapped for a fixed other
  // value.
  explicit NoiseSource(std::uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  float Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_) / 2147483648.0f - 1.0f;  // [-1, 1)
  }

 private:
  std::uint32_t state_;
};

// The correction that turns a jump of -2 (a falling edge, at phase 0 of
// `t`) into a band-limited one: a polynomial step spread over a sample on
// either side (PolyBLEP). dt is the phase advance per sample.
double Blep(double t, double dt) {
  // Over the sample after the edge x runs from 0 to 1 and the result from -1 to 0; over the sample
  // before it, the result climbs from 0 to 1. A square at phase 0 thus gives 1 - 1 = 0, the middle
  // of its jump.
  if (t < dt) {
    const double x = t / dt;
    return x + x - x * x - 1.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt;
    return x * x + x + x + 1.0;
  }
  return 0.0;
}

// The same for a corner, where the slope jumps (PolyBLAMP): the integral of
// the step above, for the triangle's two corners.
double Blamp(double t, double dt) {
  // Both sides meet at 1/3 on the corner itself and fall to 0 one sample away from it.
  if (t < dt) {
    const double x = t / dt - 1.0;
    return -x * x * x / 3.0;
  }
  if (t > 1.0 - dt) {
    const double x = (t - 1.0) / dt + 1.0;
    return x * x * x / 3.0;
  }
  return 0.0;
}

double Wrap(double p) { return p - std::floor(p); }

// One period of each periodic wave at phase p in [0, 1); each starts at 0
// and rises, so a wave crosses zero upwards once per period. dt (the phase
// advance per sample) rounds off the steps and corners.
float Wave(Waveform wave, double p, double dt) {
  // The lower bound keeps the divisions by dt defined at a frequency of 0; the upper one keeps the
  // corrected stretches at the start and end of a period from overlapping.
  dt = std::clamp(dt, 1e-9, 0.5);
  switch (wave) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
    case Waveform::Square: {
      // Up at phase 0, down at phase 0.5.
      const double v = (p < 0.5 ? 1.0 : -1.0) + Blep(p, dt) - Blep(Wrap(p + 0.5), dt);
      return static_cast<float>(v);
    }
    case Waveform::Triangle: {
      // The three straight pieces meet at 1 (phase 0.25) and -1 (phase 0.75). The correction below
      // pulls these tips in: with dt 0.03 the upper one becomes 1 - 4 * 0.03 / 3 = 0.96.
      double v = p < 0.25 ? 4.0 * p : p < 0.75 ? 2.0 - 4.0 * p : 4.0 * p - 4.0;
      // The slope turns by -8 per period at phase 0.25 and by +8 at 0.75.
      v += 4.0 * dt * (Blamp(Wrap(p + 0.25), dt) - Blamp(Wrap(p + 0.75), dt));
      return static_cast<float>(v);
    }
    case Waveform::Saw:
      // Rises from 0 to 1, drops to -1 at phase 0.5, rises back to 0.
      return static_cast<float>((p < 0.5 ? 2.0 * p : 2.0 * p - 2.0) - Blep(Wrap(p + 0.5), dt));
    // RenderInto makes noise itself, since noise needs a state that this function does not have.
    case Waveform::Noise:
      break;
  }
  return 0.0f;
}

// Two one-pole low-passes in a row: a soft roll-off with no resonance, so
// it never rings or overshoots.
class LowPass {
 public:
  // A cutoff of 0 or less turns the filter off. Otherwise k_ is the share of the remaining gap
  // that each stage closes per sample, always below 1 or rounding to it.
  explicit LowPass(double cutoffHz)
      : on_(cutoffHz > 0.0), k_(on_ ? 1.0 - std::exp(-2.0 * std::numbers::pi * cutoffHz / Synth::kSampleRate) : 1.0) {}
  double operator()(double x) {
    if (!on_) return x;
    // The second stage follows the first one's new value. With k_ 0.5 and a steady input of 1, a_
    // goes 0.5, 0.75 while b_ goes 0.25, 0.5. Both carry over between calls, so each tone needs a
    // filter of its own.
    a_ += k_ * (x - a_);
    b_ += k_ * (a_ - b_);
    return b_;
  }

 private:
  bool on_;
  double k_;
  double a_ = 0.0;
  double b_ = 0.0;
};

// Renders `tone` into exactly `count` samples (its duration only shapes the sweep).
void RenderInto(const Tone& tone, std::size_t count, float* out) {
  // With no samples, count - 1 below would wrap round to a huge number.
  if (count == 0) return;
  const double startHz = tone.frequency;
  const double endHz = tone.endFrequency > 0.0f ? tone.endFrequency : tone.frequency;
  // A sweep needs a start above 0, because the ratio divides by it; an end frequency of 0 means a
  // steady pitch.
  const bool sweep = startHz > 0.0 && endHz != startHz;
  const double ratio = sweep ? endHz / startHz : 1.0;
  // The envelope spans first to last sample, so both are exactly 0 when it has an attack and a release.
  const float envelopeLength = static_cast<float>(count - 1) / Synth::kSampleRate;
  NoiseSource noise(tone.seed);
  LowPass filter(tone.lowPass);
  // Drawn ahead so that noise with a frequency has a value to hold before its phase first wraps.
  float held = noise.Next();
  double phase = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const double t = static_cast<double>(i) / Synth::kSampleRate;
    // The pitch moves by equal ratios in equal times: from 200 to 800 Hz, halfway through is 200 *
    // 4^0.5 = 400 Hz and not 500. The tiny minimum avoids dividing by a duration of 0.
    const double hz = sweep ? startHz * std::pow(ratio, t / std::max(static_cast<double>(tone.duration), 1e-9)) : startHz;
    float value;
    if (tone.wave == Waveform::Noise) {
      // Without a frequency every sample is a new random value. With one, each value is held for a
      // period, so 100 Hz gives about 100 steps a second and a rougher, lower sound.
      if (hz <= 0.0) {
        held = noise.Next();
      } else {
        phase += hz / Synth::kSampleRate;
        if (phase >= 1.0) {
          phase -= std::floor(phase);
          held = noise.Next();
        }
      }
      value = held;
    } else {
      const double dt = hz / Synth::kSampleRate;
      value = Wave(tone.wave, phase, dt);
      // The phase is added up step by step instead of computed from t * hz, so a changing
      // frequency bends the wave without a jump. Dropping the whole periods keeps it in the range
      // Wave expects.
      phase += dt;
      phase -= std::floor(phase);
    }
    // Filtered before the envelope, so a note still starts and ends at 0.
    value = static_cast<float>(filter(value));
    out[i] = value * tone.amplitude * tone.envelope.LevelAt(static_cast<float>(t), envelopeLength);
  }
}

}  // namespace

float Envelope::LevelAt(float t, float duration) const {
  // Written as a negation so that a NaN time also gives 0.
  if (!(t >= 0.0f) || t > duration) return 0.0f;
  float a = std::max(attack, 0.0f);
  float d = std::max(decay, 0.0f);
  float r = std::max(release, 0.0f);
  const float s = std::clamp(sustain, 0.0f, 1.0f);
  // Stages too long for the note shrink by one factor and keep their proportions: 0.1, 0.1 and 0.2
  // s in a 0.2 s note become 0.05, 0.05 and 0.1 s.
  if (const float stages = a + d + r; stages > duration && stages > 0.0f) {
    const float k = duration / stages;
    a *= k;
    d *= k;
    r *= k;
  }
  // As t is at least 0, reaching this division means a is above 0; the same holds for d on the
  // next line.
  if (t < a) return t / a;
  if (t < a + d) return 1.0f - (1.0f - s) * (t - a) / d;
  if (t < duration - r) return s;
  // Without a release the level holds until the end and is 0 at the end itself; this also keeps r
  // from being a zero divisor below.
  if (r <= 0.0f) return t < duration ? s : 0.0f;
  return std::max(0.0f, s * (duration - t) / r);
}

Samples Synth::Render(const Tone& tone) {
  CheckNonNegative(tone.duration, "duration");
  CheckNonNegative(tone.frequency, "frequency");
  CheckNonNegative(tone.endFrequency, "frequency");
  Samples out(SampleCount(tone.duration));
  // While measuring, the arguments are still checked and the size is right, but the samples stay
  // 0.
  if (t_measuring == 0) RenderInto(tone, out.size(), out.data());
  return out;
}

Samples Synth::Silence(float seconds) {
  CheckNonNegative(seconds, "duration");
  return Samples(SampleCount(seconds), 0.0f);
}

float Synth::MidiToFrequency(int pitch) {
  // Pitch 69 is the A at 440 Hz and 12 steps double the frequency, so 81 gives 880 Hz and 60 about
  // 261.6 Hz.
  return static_cast<float>(440.0 * std::pow(2.0, (pitch - 69) / 12.0));
}

// Reads notes split by white space, each a letter with an optional # or b and an octave, or r for
// a rest, and then optionally a colon and a length in beats. The first bad token throws, so no
// partial list is returned.
std::vector<Note> Synth::ParseNotes(std::string_view text) {
  std::vector<Note> notes;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r') {
      ++pos;
      continue;
    }
    // The last token has no white space after it; the search then gives npos, which min turns into
    // the end of the text.
    const std::size_t end = std::min(text.find_first_of(" \t\r\n", pos), text.size());
    const std::string_view token = text.substr(pos, end - pos);
    pos = end;
    auto bad = [&](const char* why) {
      return ArgumentError("Bad note \"" + std::string(token) + "\": " + why + ".", "text");
    };

    const std::size_t colon = token.find(':');
    const std::string_view name = token.substr(0, colon);
    Note note;
    if (colon != std::string_view::npos) {
      const std::string beats(token.substr(colon + 1));
      std::size_t used = 0;
      try {
        note.beats = std::stof(beats, &used);
      } catch (const std::exception&) {
        // Text that is no number and a number out of float's range both end in the error below.
        // The comparison with the full size also refuses trailing characters, as in 1x.
        used = 0;
      }
      if (beats.empty() || used != beats.size()) throw bad("the beats are not a number");
      if (!std::isfinite(note.beats) || note.beats <= 0.0f) throw bad("the beats must be more than 0");
    }
    if (name == "r" || name == "R") {
      note.pitch = kRest;
      notes.push_back(note);
      continue;
    }
    if (name.empty()) throw bad("no pitch");
    static constexpr int kSemitone[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    // Clears the bit that tells small ASCII letters from capitals, so c4 and C4 are the same note.
    const char letter = static_cast<char>(name[0] & ~0x20);
    if (letter < 'A' || letter > 'G') throw bad("the letter must be A to G or r");
    int semitone = kSemitone[letter - 'A'];
    std::size_t i = 1;
    if (i < name.size() && name[i] == '#') {
      ++semitone;
      ++i;
    } else if (i < name.size() && name[i] == 'b') {
      --semitone;
      ++i;
    }
    int octave = 0;
    // A minus sign is accepted, which makes C-1 pitch 0, the lowest allowed. Anything left after
    // the number is an error.
    const auto [ptr, ec] = std::from_chars(name.data() + i, name.data() + name.size(), octave);
    if (i == name.size() || ec != std::errc() || ptr != name.data() + name.size()) throw bad("no octave");
    // A4 gives (4 + 1) * 12 + 9 = 69. Cb4 has semitone -1 and gives 59, the B just below C4.
    note.pitch = (octave + 1) * 12 + semitone;
    if (note.pitch < 0 || note.pitch > 127) throw bad("the pitch is out of range");
    notes.push_back(note);
  }
  return notes;
}

std::size_t Synth::SequenceLength(const std::vector<Track>& tracks, float beatsPerMinute, float totalBeats) {
  if (!std::isfinite(beatsPerMinute) || beatsPerMinute <= 0.0f)
    throw ArgumentOutOfRangeError("beatsPerMinute", "The tempo must be more than 0 beats per minute.");
  CheckNonNegative(totalBeats, "totalBeats");
  const double secondsPerBeat = 60.0 / beatsPerMinute;
  double beats = totalBeats;
  // A total of 0 means as long as the longest track; any other total is kept even if it cuts notes
  // or leaves silence. At 120 beats per minute, 8 beats last 8 * 0.5 = 4 s.
  if (beats == 0.0) {
    for (const Track& track : tracks) {
      double length = 0.0;
      for (const Note& n : track.notes) length += std::max(n.beats, 0.0f);
      beats = std::max(beats, length);
    }
  }
  return SampleCount(beats * secondsPerBeat);
}

Samples Synth::Sequence(const std::vector<Track>& tracks, float beatsPerMinute, float totalBeats) {
  Samples out(SequenceLength(tracks, beatsPerMinute, totalBeats), 0.0f);
  const double secondsPerBeat = 60.0 / beatsPerMinute;
  for (const Track& track : tracks) {
    double at = 0.0;
    std::uint32_t index = 0;
    for (const Note& n : track.notes) {
      const double noteBeats = std::max(n.beats, 0.0f);
      // Both ends come from the running position in beats, not from added sample counts, so
      // rounding does not pile up and a note begins on the very sample where the one before it
      // ends.
      const std::size_t begin = std::min(SampleCount(at * secondsPerBeat), out.size());
      const std::size_t end = std::min(SampleCount((at + noteBeats) * secondsPerBeat), out.size());
      // Moved on before the skip below, so that rests take up their time.
      at += noteBeats;
      ++index;
      if (n.pitch == kRest || end <= begin) continue;
      Tone tone;
      tone.wave = track.wave;
      tone.frequency = MidiToFrequency(n.pitch);
      if (track.detuneCents != 0.0f)
        tone.frequency *= static_cast<float>(std::pow(2.0, track.detuneCents / 1200.0));
      tone.duration = static_cast<float>(noteBeats * secondsPerBeat);
      tone.amplitude = track.amplitude * n.velocity;
      tone.envelope = track.envelope;
      // Each note gets a seed of its own, so repeated noise hits in a track do not sound
      // identical.
      tone.seed = track.seed + index;
      tone.lowPass = track.lowPass;
      // The length of out is already final, so measuring needs nothing from the notes.
      if (t_measuring != 0) continue;
      // A note cut by the end still ends at 0: its envelope spans what is kept.
      Samples note(end - begin);
      RenderInto(tone, note.size(), note.data());
      MixInto(out, note, 1.0f, begin);
    }
  }
  return out;
}

void Synth::MixInto(Samples& target, const Samples& source, float gain, std::size_t offset) {
  // Growing the target comes before the measuring test, because a recipe's length may depend on
  // it.
  if (target.size() < offset + source.size()) target.resize(offset + source.size(), 0.0f);
  if (t_measuring != 0) return;
  for (std::size_t i = 0; i < source.size(); ++i) target[offset + i] += source[i] * gain;
}

Samples Synth::Concat(const Samples& a, const Samples& b) {
  Samples out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

float Synth::Peak(const Samples& samples) {
  float peak = 0.0f;
  for (float s : samples) peak = std::max(peak, std::abs(s));
  return peak;
}

void Synth::Normalize(Samples& samples, float peak) {
  if (t_measuring != 0) return;
  const float current = Peak(samples);
  // Silence has no peak to scale from, and dividing by it would fill the buffer with NaN.
  if (current <= 0.0f) return;
  const float scale = peak / current;
  for (float& s : samples) s *= scale;
}

AudioClipPtr Synth::ToClip(std::string name, Samples samples) {
  // Only a sound above the limit is scaled, and as a whole, which keeps its wave shape where
  // cutting the peaks would distort it; quieter sounds keep their level.
  if (t_measuring == 0 && Peak(samples) > kMaxPeak) Normalize(samples, kMaxPeak);
  return AudioClip::FromFloat(std::move(name), kSampleRate, 1, std::move(samples));
}

Samples Synth::Pan(const Samples& mono, float pan) {
  if (!(pan >= -1.0f && pan <= 1.0f)) throw ArgumentOutOfRangeError("pan", "The pan must be from -1 (left) to 1 (right).");
  // Only the side turned away from gets quieter: pan 0 leaves both at 1, and pan 0.5 gives 0.5
  // left and 1 right.
  const float left = std::min(1.0f, 1.0f - pan);
  const float right = std::min(1.0f, 1.0f + pan);
  Samples out(mono.size() * 2, 0.0f);
  if (t_measuring != 0) return out;
  for (std::size_t i = 0; i < mono.size(); ++i) {
    out[2 * i] = mono[i] * left;
    out[2 * i + 1] = mono[i] * right;
  }
  return out;
}

void Synth::PingPongEcho(Samples& stereo, float delaySeconds, float level, float feedback) {
  if (!std::isfinite(delaySeconds) || delaySeconds <= 0.0f)
    throw ArgumentOutOfRangeError("delaySeconds", "The echo's delay must be more than 0 seconds.");
  if (!(level >= 0.0f && level < 1.0f)) throw ArgumentOutOfRangeError("level", "The echo's level must be from 0 to below 1.");
  if (!(feedback >= 0.0f && feedback < 1.0f))
    throw ArgumentOutOfRangeError("feedback", "The echo's feedback must be from 0 to below 1.");
  if (stereo.size() % 2 != 0) throw ArgumentError("Stereo samples come in pairs.", "stereo");
  const std::size_t frames = stereo.size() / 2;
  if (t_measuring != 0 || frames == 0) return;
  const std::size_t delay = std::max<std::size_t>(1, SampleCount(delaySeconds));
  // Every repeat reads this copy; reading the buffer being written would echo the echoes again.
  const Samples dry = stereo;
  float gain = level;
  // Level 0.5 and feedback 0.5 give six repeats, from 0.5 down to 0.015625, as the next falls
  // below 0.01. Feedback below 1 is what makes the loop end.
  for (std::size_t tap = 1; gain >= 0.01f; ++tap, gain *= feedback) {
    // Odd repeats cross to the other side, even ones come back.
    const bool cross = tap % 2 == 1;
    // Repeats that run past the end wrap to the start, so the length stays the same and a looped
    // clip carries its echo over the seam. With 10 frames and a delay of 4, the third repeat is
    // shifted by 12 % 10 = 2.
    const std::size_t shift = (tap * delay) % frames;
    for (std::size_t i = 0; i < frames; ++i) {
      const std::size_t to = (i + shift) % frames;
      stereo[2 * to] += gain * dry[2 * i + (cross ? 1 : 0)];
      stereo[2 * to + 1] += gain * dry[2 * i + (cross ? 0 : 1)];
    }
    if (feedback == 0.0f) break;
  }
}

AudioClipPtr Synth::ToStereoClip(std::string name, Samples interleaved) {
  if (interleaved.size() % 2 != 0) throw ArgumentOutOfRangeError("samples", "Stereo samples come in pairs.");
  // One factor for both channels keeps the balance between left and right.
  if (t_measuring == 0 && Peak(interleaved) > kMaxPeak) Normalize(interleaved, kMaxPeak);
  return AudioClip::FromFloat(std::move(name), kSampleRate, 2, std::move(interleaved));
}

// The recipe runs once now and again when the samples are made, perhaps on another thread, so it
// must give the same format and length each time and whatever it refers to must still exist then.
AudioClipPtr Synth::Lazily(std::function<AudioClipPtr()> recipe) {
  AudioClipPtr measured;
  // A count and not a flag, so a recipe that itself calls Lazily does not end the outer measuring
  // early.
  ++t_measuring;
  try {
    measured = recipe();
  } catch (...) {
    // Left raised after a throw, the count would make later renders on this thread silent.
    --t_measuring;
    throw;
  }
  --t_measuring;
  return AudioClip::Deferred(measured->Name(), measured->SampleRate(), measured->Channels(), measured->Frames(),
                             [recipe = std::move(recipe)] {
                               const AudioClipPtr clip = recipe();
                               const std::span<const float> samples = clip->FloatSamples();
                               // Copied out because the clip that holds the samples goes away when
                               // this function returns.
                               return std::vector<float>(samples.begin(), samples.end());
                             });
}

}  // namespace engine
