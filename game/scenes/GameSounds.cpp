#include "game/scenes/GameSounds.h"

#include <array>
#include <cmath>
#include <string>

#include "engine/audio/Synth.h"

namespace dropshaft {
namespace {

using engine::Envelope;
using engine::Samples;
using engine::Synth;
using engine::Tone;
using engine::Track;
using engine::Waveform;

Samples Tones(std::initializer_list<Tone> tones) {
  Samples out;
  for (const Tone& tone : tones) out = Synth::Concat(out, Synth::Render(tone));
  return out;
}

// Levels. The mixer adds every sound playing at once, so each clip's peak
// is set for the mix, not for itself: the music's peak (under the music
// source's volume) and the two loudest effects that can meet stay below
// full scale together. Effects sit above the music; the landing, heard
// most often, is among the softest.
constexpr float kMusicPeak = 0.55f;  // times the music source's volume of 0.6
constexpr float kLoudEffectPeak = 0.34f;
constexpr float kEffectPeak = 0.3f;
constexpr float kSoftEffectPeak = 0.24f;

engine::AudioClipPtr Spawn() {
  // A soft rising sweep while the ball materialises.
  Samples s = Synth::Render(Tone{Waveform::Sine, 260.0f, 880.0f, 0.45f, 0.5f, Envelope{0.08f, 0.1f, 0.7f, 0.15f}});
  Synth::MixInto(s, Synth::Render(Tone{Waveform::Triangle, 520.0f, 1760.0f, 0.45f, 0.2f, Envelope{0.1f, 0.1f, 0.5f, 0.2f}}));
  Synth::Normalize(s, kEffectPeak);
  return Synth::ToClip("spawn", std::move(s));
}

engine::AudioClipPtr ColourChange() {
  // Two bright bell-like notes: the shaft has a new colour.
  Samples s = Tones({Tone{Waveform::Triangle, Synth::MidiToFrequency(88), 0, 0.12f, 0.5f, Envelope{0.004f, 0.05f, 0.4f, 0.06f}},
                     Tone{Waveform::Triangle, Synth::MidiToFrequency(95), 0, 0.3f, 0.5f, Envelope{0.004f, 0.1f, 0.3f, 0.18f}}});
  Synth::Normalize(s, kEffectPeak);
  return Synth::ToClip("colour-change", std::move(s));
}

engine::AudioClipPtr Death() {
  // A falling, muffled buzz over a soft thud of noise.
  Samples s = Synth::Render(
      Tone{Waveform::Saw, 420.0f, 70.0f, 0.55f, 0.35f, Envelope{0.006f, 0.2f, 0.5f, 0.3f}, 1, 2400.0f});
  Synth::MixInto(s, Synth::Render(
                        Tone{Waveform::Noise, 6000.0f, 0, 0.3f, 0.3f, Envelope{0.004f, 0.25f, 0.0f, 0.04f}, 7, 2500.0f}));
  Synth::Normalize(s, kLoudEffectPeak);
  return Synth::ToClip("death", std::move(s));
}

engine::AudioClipPtr LandingAt(const char* name, float pitch) {
  // Short and round: it plays on every scoring landing, so it must not tire.
  Samples s = Synth::Render(Tone{Waveform::Triangle, 700.0f * pitch, 480.0f * pitch, 0.09f, 0.6f,
                                 Envelope{0.003f, 0.04f, 0.3f, 0.045f}, 1, 5000.0f});
  Synth::Normalize(s, kSoftEffectPeak);
  return Synth::ToClip(name, std::move(s));
}
engine::AudioClipPtr Landing() { return LandingAt("landing", 1.0f); }
// A whole tone up and down: close enough to be the same landing.
engine::AudioClipPtr LandingHigh() { return LandingAt("landing-high", 1.122f); }
engine::AudioClipPtr LandingLow() { return LandingAt("landing-low", 0.891f); }

// A combo's step: a bright pluck a semitone higher for every step, from
// E5, so a long combo climbs an octave. Softer than the landing it joins.
engine::AudioClipPtr ComboStep(int step) {
  const float f = Synth::MidiToFrequency(76 + step);
  Samples s = Synth::Render(Tone{Waveform::Triangle, f, f * 1.01f, 0.11f, 0.5f, Envelope{0.002f, 0.03f, 0.35f, 0.06f}, 1, 6000.0f});
  Synth::Normalize(s, kSoftEffectPeak * 0.8f);
  return Synth::ToClip("combo-step-" + std::to_string(step), std::move(s));
}

engine::AudioClipPtr Click() {
  // A soft tick, not a beep: a quick triangle drop with the edge filtered off.
  Samples s = Synth::Render(
      Tone{Waveform::Triangle, 1300.0f, 800.0f, 0.04f, 0.3f, Envelope{0.002f, 0.01f, 0.5f, 0.02f}, 1, 4000.0f});
  Synth::Normalize(s, kSoftEffectPeak);
  return Synth::ToClip("click", std::move(s));
}

engine::AudioClipPtr RewardJingle() {
  Track lead{Waveform::Square, Envelope{0.005f, 0.05f, 0.6f, 0.05f}, 0.3f, Synth::ParseNotes("C5:0.5 E5:0.5 G5:0.5 C6:1.5"),
             1, 3500.0f};
  Samples s = Synth::Sequence({lead}, 240.0f);
  Synth::Normalize(s, kEffectPeak);
  return Synth::ToClip("reward-jingle", std::move(s));
}

engine::AudioClipPtr RewardBoing() {
  Samples s = Synth::Render(Tone{Waveform::Sine, 180.0f, 900.0f, 0.35f, 0.6f, Envelope{0.005f, 0.1f, 0.6f, 0.2f}});
  Synth::Normalize(s, kEffectPeak);
  return Synth::ToClip("reward-boing", std::move(s));
}

engine::AudioClipPtr RewardWobble() {
  Samples s = Tones({Tone{Waveform::Triangle, 600.0f, 300.0f, 0.12f, 0.5f},
                     Tone{Waveform::Triangle, 300.0f, 600.0f, 0.12f, 0.5f},
                     Tone{Waveform::Triangle, 600.0f, 200.0f, 0.2f, 0.5f, Envelope{0.005f, 0.05f, 0.6f, 0.1f}}});
  Synth::Normalize(s, kEffectPeak);
  return Synth::ToClip("reward-wobble", std::move(s));
}

engine::AudioClipPtr NewBest() {
  // A rising major arpeggio over a held fifth: short, bright, and done
  // before the menu's music would get in its way.
  Track lead{Waveform::Triangle, Envelope{0.004f, 0.06f, 0.7f, 0.12f}, 0.45f,
             Synth::ParseNotes("G4:0.5 C5:0.5 E5:0.5 G5:0.5 C6:2")};
  Track under{Waveform::Sine, Envelope{0.02f, 0.2f, 0.6f, 0.3f}, 0.3f, Synth::ParseNotes("r:1 C4:1 G4:2.5")};
  Samples s = Synth::Sequence({lead, under}, 300.0f);
  Synth::Normalize(s, kLoudEffectPeak);
  return Synth::ToClip("new-best", std::move(s));
}

// One piece of the music rotation, 32 beats that loop seamlessly, made as
// three stereo layers of one length that play in step: the bed (a bass line
// played twice under held chords spread across the speakers), the rhythm
// (a soft kick, a clap and hats, spread across them too) and the lead (the
// tune, a little right of centre, with an echo that answers from the left
// and the right).
struct Piece {
  const char* name;
  float beatsPerMinute;
  std::string bass;                 // 16 beats, played twice
  std::array<std::string, 3> pad;   // the chords' voices, 16 beats each, played twice
  Track padVoice;
  std::string lead;                 // 32 beats
  Track leadVoice;
  const char* hatsPerBar;           // 4 beats
  std::vector<float> kicksPerBar;   // beats into each bar of 4
};

// The layers' peaks add up to the music's peak, so all three at full level
// never go past it, whatever they do together.
constexpr float kBedPeak = 0.2f;
constexpr float kRhythmPeak = 0.17f;
constexpr float kLeadPeak = kMusicPeak - kBedPeak - kRhythmPeak;
constexpr float kPieceBeats = 32.0f;

std::size_t FrameAt(float beat, float beatsPerMinute) {
  return static_cast<std::size_t>(std::llround(beat * 60.0 / beatsPerMinute * Synth::kSampleRate));
}

// One track as stereo, placed by `pan`.
Samples Placed(const Track& track, float beatsPerMinute, float pan) {
  return Synth::Pan(Synth::Sequence({track}, beatsPerMinute, kPieceBeats), pan);
}

Samples Bed(const Piece& piece) {
  Track bass{Waveform::Triangle, Envelope{0.01f, 0.08f, 0.8f, 0.08f}, 0.45f, Synth::ParseNotes(piece.bass + piece.bass)};
  Samples s = Placed(bass, piece.beatsPerMinute, 0.0f);
  // The chord's voices spread left, middle and right, the outer two a few
  // cents sharp and flat, so the chord sounds wide (one track per voice:
  // the bed is made on its first play, where there is no thread to make it on).
  constexpr float kPans[] = {-0.7f, 0.0f, 0.7f};
  constexpr float kCents[] = {7.0f, 0.0f, -7.0f};
  for (std::size_t v = 0; v < piece.pad.size(); ++v) {
    Track pad = piece.padVoice;
    pad.notes = Synth::ParseNotes(piece.pad[v] + piece.pad[v]);
    pad.detuneCents = kCents[v];
    Synth::MixInto(s, Placed(pad, piece.beatsPerMinute, kPans[v]));
  }
  Synth::Normalize(s, kBedPeak);
  return s;
}

Samples Rhythm(const Piece& piece) {
  std::string hatText;
  std::string clapText;
  for (int bar = 0; bar < 8; ++bar) {
    hatText += piece.hatsPerBar;
    clapText += "r:1 A4:1 r:1 A4:1 ";
  }
  // Soft hats: noise with its fizz filtered off, a little left; the clap
  // on two and four, duller, a little right.
  Track hats{Waveform::Noise, Envelope{0.002f, 0.04f, 0.0f, 0.012f}, 0.9f, Synth::ParseNotes(hatText), 3, 7000.0f};
  Track clap{Waveform::Noise, Envelope{0.002f, 0.06f, 0.0f, 0.02f}, 0.7f, Synth::ParseNotes(clapText), 11, 2600.0f};
  Samples s = Placed(hats, piece.beatsPerMinute, -0.45f);
  Synth::MixInto(s, Placed(clap, piece.beatsPerMinute, 0.35f));
  // The kick: a quick fall in pitch, in the middle.
  const Samples kick = Synth::Pan(
      Synth::Render(Tone{Waveform::Sine, 140.0f, 45.0f, 0.2f, 0.8f, Envelope{0.002f, 0.06f, 0.5f, 0.1f}}), 0.0f);
  for (int bar = 0; bar < 8; ++bar)
    for (float beat : piece.kicksPerBar) Synth::MixInto(s, kick, 1.0f, 2 * FrameAt(bar * 4.0f + beat, piece.beatsPerMinute));
  // The last kick's tail is cut at the loop's end, so the layer is as long as the bed.
  s.resize(2 * Synth::SequenceLength({}, piece.beatsPerMinute, kPieceBeats), 0.0f);
  Synth::Normalize(s, kRhythmPeak);
  return s;
}

Samples Lead(const Piece& piece) {
  Track lead = piece.leadVoice;
  lead.notes = Synth::ParseNotes(piece.lead);
  Samples s = Placed(lead, piece.beatsPerMinute, 0.2f);
  // A dotted eighth: the echo falls between the tune's notes.
  Synth::PingPongEcho(s, 0.75f * 60.0f / piece.beatsPerMinute, 0.35f, 0.45f);
  Synth::Normalize(s, kLeadPeak);
  return s;
}

// A layer's clip, made when it is first played. Every layer of a piece
// lasts its 32 beats, a length found without rendering: measuring a recipe
// (Synth::Lazily) would fill megabytes of samples a silent device never
// reads. Each layer's peak is far below the clip limit, so none is scaled.
engine::AudioClipPtr Deferred(std::string name, Piece piece, Samples (*make)(const Piece&)) {
  const std::size_t frames = Synth::SequenceLength({}, piece.beatsPerMinute, kPieceBeats);
  return engine::AudioClip::Deferred(std::move(name), Synth::kSampleRate, 2, frames,
                                     [piece = std::move(piece), make] { return make(piece); });
}

Piece Descent() {
  // Minor and steady: the first piece of the rotation (Am F C G).
  return Piece{"music-descent", 112.0f, "A2:2 A2:2 F2:2 F2:2 C3:2 C3:2 G2:2 G2:2 ",
               {"A3:4 A3:4 G3:4 G3:4 ", "C4:4 C4:4 C4:4 B3:4 ", "E4:4 F4:4 E4:4 D4:4 "},
               Track{Waveform::Saw, Envelope{0.35f, 0.5f, 0.7f, 0.5f}, 0.2f, {}, 1, 1100.0f},
               "r:1 E4:1 A4:1 C5:1 B4:2 A4:2 r:1 F4:1 A4:1 C5:1 E5:2 D5:2 "
               "r:1 E4:1 G4:1 C5:1 B4:2 G4:2 r:1 D4:1 G4:1 B4:1 A4:4 ",
               Track{Waveform::Square, Envelope{0.01f, 0.08f, 0.5f, 0.1f}, 0.12f, {}, 1, 3000.0f},
               "r:0.5 A6:0.5 r:0.5 A6:0.5 r:0.5 A6:0.5 r:0.5 A6:0.5 ", {0.0f, 2.0f}};
}

Piece Updraft() {
  // Major and brighter, so the rotation changes mood (C G Am Em F C F G).
  return Piece{"music-updraft", 124.0f,
               "C3:1 C3:1 G2:1 G2:1 A2:1 A2:1 E2:1 E2:1 F2:1 F2:1 C3:1 C3:1 F2:1 F2:1 G2:1 G2:1 ",
               {"G3:2 G3:2 A3:2 G3:2 A3:2 G3:2 A3:2 G3:2 ", "C4:2 B3:2 C4:2 B3:2 C4:2 C4:2 C4:2 B3:2 ",
                "E4:2 D4:2 E4:2 E4:2 F4:2 E4:2 F4:2 D4:2 "},
               Track{Waveform::Triangle, Envelope{0.2f, 0.4f, 0.7f, 0.3f}, 0.22f, {}, 1, 2000.0f},
               "E5:1 G5:1 C6:2 B5:1 G5:1 E5:2 F5:1 A5:1 C6:1 A5:1 G5:4 "
               "E5:1 G5:1 C6:2 D6:1 B5:1 G5:2 A5:1 F5:1 D5:1 B4:1 C5:4 ",
               Track{Waveform::Triangle, Envelope{0.01f, 0.1f, 0.6f, 0.1f}, 0.25f},
               "A6:0.5 A6:0.5 r:0.5 A6:0.5 A6:0.5 A6:0.5 r:0.5 A6:0.5 ", {0.0f, 1.0f, 2.0f, 3.0f}};
}

}  // namespace

const std::vector<GameSounds::Effect>& GameSounds::Effects() {
  static const std::vector<Effect> effects{
      {kSpawn, Synth::Lazily(Spawn), 0.8f},
      {kColourChange, Synth::Lazily(ColourChange), 0.7f},
      {kDeath, Synth::Lazily(Death), 0.9f},
      {kLanding, Synth::Lazily(Landing), 0.6f},
      {kClick, Synth::Lazily(Click), 0.5f},
      {kRewardJingle, Synth::Lazily(RewardJingle), 0.8f},
      {kRewardBoing, Synth::Lazily(RewardBoing), 0.8f},
      {kRewardWobble, Synth::Lazily(RewardWobble), 0.8f},
      {kNewBest, Synth::Lazily(NewBest), 0.8f},
      {kLandingHigh, Synth::Lazily(LandingHigh), 0.6f},
      {kLandingLow, Synth::Lazily(LandingLow), 0.6f},
  };
  static const std::vector<Effect> all = [] {
    std::vector<Effect> list = effects;
    for (int step = 0; step < kComboSteps; ++step)
      list.push_back({kComboStepFirst + step, Synth::Lazily([step] { return ComboStep(step); }), 0.6f});
    return list;
  }();
  return all;
}

std::vector<int> GameSounds::ComboSteps() {
  std::vector<int> ids;
  for (int step = 0; step < kComboSteps; ++step) ids.push_back(kComboStepFirst + step);
  return ids;
}

const std::vector<int>& GameSounds::RewardGroup() {
  static const std::vector<int> group{kRewardJingle, kRewardBoing, kRewardWobble};
  return group;
}

const std::vector<engine::AudioClipPtr>& GameSounds::Music() {
  static const std::vector<engine::AudioClipPtr> music{Deferred("music-descent", Descent(), Bed),
                                                       Deferred("music-updraft", Updraft(), Bed)};
  return music;
}

const std::vector<std::vector<engine::AudioClipPtr>>& GameSounds::MusicLayers() {
  static const std::vector<std::vector<engine::AudioClipPtr>> layers{
      {Deferred("music-descent-rhythm", Descent(), Rhythm), Deferred("music-updraft-rhythm", Updraft(), Rhythm)},
      {Deferred("music-descent-lead", Descent(), Lead), Deferred("music-updraft-lead", Updraft(), Lead)},
  };
  return layers;
}

}  // namespace dropshaft
