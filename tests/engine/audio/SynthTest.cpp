/*
 * Measures rendered sound by counting zero crossings, taking peaks and reading the level at single
 * frequencies. A tone is rendered to samples and shaped by its envelope; note text is parsed into
 * the notes of tracks, which a sequence lays out on the beat and adds up. Mixing, panning and echo
 * work on the sample lists, and a last step turns them into a clip with its peak held under a
 * limit. A recipe for a clip can also be run for its length first and rendered later. Many tests
 * rest on the flat envelope and the crossing count defined near the top.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <numeric>
#include <string>
#include <vector>

#include "engine/audio/Synth.h"
#include "engine/base/ArgumentErrors.h"

namespace {
using engine::Envelope;
using engine::Samples;
using engine::Synth;
using engine::Tone;
using engine::Waveform;

constexpr int kRate = Synth::kSampleRate;

// Upward zero crossings in [begin, end): one per period of a periodic wave.
int RisingCrossings(const Samples& s, std::size_t begin = 0, std::size_t end = SIZE_MAX) {
  // The default end, SIZE_MAX, shrinks to the size of the list, so leaving it out means all the
  // samples.
  end = std::min(end, s.size());
  int count = 0;
  // Starts at 1 at the earliest, because each step looks back at i - 1. A wave that begins at zero
  // has no negative sample before its first rise, so that rise is not counted and callers need a
  // tolerance of about 1. Silence gives 0.
  for (std::size_t i = std::max<std::size_t>(begin, 1); i < end; ++i)
    if (s[i - 1] < 0.0f && s[i] >= 0.0f) ++count;
  return count;
}

// No attack, decay or release and full sustain: the level is 1 throughout, so the envelope adds no
// changes of its own to a count or a spectrum.
Envelope Flat() { return Envelope{0.0f, 0.0f, 1.0f, 0.0f}; }

TEST(Synth, EveryWaveCrossesZeroOncePerPeriod) {
  for (Waveform wave : {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw}) {
    for (float hz : {110.0f, 440.0f, 1000.0f}) {
      // One second long, so the crossing count is the frequency itself.
      const Samples s = Synth::Render({.wave = wave, .frequency = hz, .duration = 1.0f, .envelope = Flat()});
      EXPECT_NEAR(RisingCrossings(s), hz, 1.0) << "wave " << static_cast<int>(wave) << " at " << hz << " Hz";
    }
  }
}

TEST(Synth, LengthIsTheDurationInSamples) {
  // 0.01f lies just below a hundredth; in double precision the product is 440.99999, which must
  // come out as 441 and not be cut to 440.
  const std::pair<float, std::size_t> cases[] = {{1.0f, 44100}, {0.25f, 11025}, {0.0f, 0}, {0.01f, 441}};
  for (auto [seconds, samples] : cases) {
    EXPECT_EQ(Synth::Render({.duration = seconds}).size(), samples) << seconds;
    EXPECT_EQ(Synth::Render({.wave = Waveform::Noise, .duration = seconds}).size(), samples) << seconds;
    EXPECT_EQ(Synth::Silence(seconds).size(), samples) << seconds;
  }
  const auto clip = Synth::ToClip("tick", Synth::Render({.duration = 0.5f}));
  EXPECT_EQ(clip->SampleRate(), kRate);
  EXPECT_EQ(clip->Channels(), 1);
  EXPECT_DOUBLE_EQ(clip->Length(), 0.5);
  EXPECT_EQ(clip->Name(), "tick");
}

TEST(Synth, BadTonesAreRejectedByName) {
  struct Case {
    Tone tone;
    const char* param;
  };
  // The fields left out keep valid defaults, so each tone has one thing wrong. A bad end frequency
  // is reported under the same name as a bad start frequency.
  const Case cases[] = {
      {{.duration = -1.0f}, "duration"},
      {{.duration = NAN}, "duration"},
      {{.frequency = -440.0f}, "frequency"},
      {{.frequency = INFINITY}, "frequency"},
      {{.endFrequency = -1.0f}, "frequency"},
  };
  for (const Case& c : cases) {
    try {
      (void)Synth::Render(c.tone);
      ADD_FAILURE() << "accepted a tone that should fail on " << c.param;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.ParamName(), c.param);
    }
  }
}

TEST(Envelope, RisesFallsHoldsAndReleasesToZero) {
  const Envelope env{0.1f, 0.2f, 0.5f, 0.3f};
  // Attack 0.1, decay 0.2, sustain level 0.5 and release 0.3 on a note of 1 s. At 0.2 the decay is
  // half done, which gives 0.75; the release starts at 1 - 0.3 = 0.7 and at 0.85 has halved the
  // 0.5. Outside the note the level is 0.
  const std::pair<float, float> points[] = {
      {0.0f, 0.0f}, {0.05f, 0.5f}, {0.1f, 1.0f}, {0.2f, 0.75f}, {0.3f, 0.5f},
      {0.6f, 0.5f}, {0.7f, 0.5f}, {0.85f, 0.25f}, {1.0f, 0.0f}, {1.2f, 0.0f}, {-0.1f, 0.0f},
  };
  for (auto [t, level] : points) EXPECT_NEAR(env.LevelAt(t, 1.0f), level, 1e-5f) << "t = " << t;
}

TEST(Envelope, StagesShrinkToFitAShortNote) {
  // Stages of 0.6 s squeezed into 0.3 s: every stage at half length.
  const Envelope env{0.2f, 0.2f, 0.5f, 0.2f};
  EXPECT_NEAR(env.LevelAt(0.1f, 0.3f), 1.0f, 1e-5f);
  // The shortened stages leave no time to sustain: decay ends and release begins at 0.2, so 0.25
  // is halfway from 0.5 to silence.
  EXPECT_NEAR(env.LevelAt(0.2f, 0.3f), 0.5f, 1e-5f);
  EXPECT_NEAR(env.LevelAt(0.25f, 0.3f), 0.25f, 1e-5f);
  EXPECT_FLOAT_EQ(env.LevelAt(0.3f, 0.3f), 0.0f);
}

TEST(Synth, ARenderedToneFollowsItsEnvelope) {
  const Envelope env{0.05f, 0.1f, 0.5f, 0.2f};
  const Samples s = Synth::Render({.frequency = 440.0f, .duration = 1.0f, .amplitude = 0.8f, .envelope = env});
  EXPECT_FLOAT_EQ(s.front(), 0.0f);
  // The fade reaches zero on the last sample itself, not on the one after it.
  EXPECT_FLOAT_EQ(s.back(), 0.0f);
  EXPECT_NEAR(Synth::Peak(s), 0.8f, 0.01f);

  const auto peakAt = static_cast<std::size_t>(
      std::max_element(s.begin(), s.end(), [](float a, float b) { return std::abs(a) < std::abs(b); }) - s.begin());
  const double period = static_cast<double>(kRate) / 440.0;
  // The attack ends at sample 2205. The tolerance is one period, about 100 samples, because the
  // loudest crest need not fall right on that sample.
  EXPECT_NEAR(static_cast<double>(peakAt), 0.05 * kRate, period) << "the peak falls at the end of the attack";

  // Loudest in each 20 ms window: the sustain level held in the middle, the release fading it out.
  auto windowPeak = [&](double t) {
    // A window of kRate / 50 is 882 samples, nearly nine periods of 440 Hz, so it is sure to hold
    // a crest.
    const auto from = static_cast<std::size_t>(t * kRate);
    return Synth::Peak(Samples(s.begin() + static_cast<std::ptrdiff_t>(from),
                               s.begin() + static_cast<std::ptrdiff_t>(from + kRate / 50)));
  };
  EXPECT_NEAR(windowPeak(0.5), 0.4f, 0.01f);
  // The release starts at 0.8 s. At 0.88 s, 0.6 of it is left: 0.8 * 0.5 * 0.6 = 0.24. At 0.975 s
  // an eighth is left, which gives 0.05.
  EXPECT_NEAR(windowPeak(0.88), 0.24f, 0.01f);
  EXPECT_LT(windowPeak(0.975), 0.06f);
}

TEST(Synth, ASweepGlidesEvenlyInOctaves) {
  // 200 Hz to 800 Hz over 1 s: f(t) = 200 * 4^t, so the periods in [t0, t1]
  // are the integral 200 (4^t1 - 4^t0) / ln 4.
  const Samples s = Synth::Render({.frequency = 200.0f, .endFrequency = 800.0f, .duration = 1.0f, .envelope = Flat()});
  auto expected = [](double t0, double t1) { return 200.0 * (std::pow(4.0, t1) - std::pow(4.0, t0)) / std::log(4.0); };
  // The three stretches should hold about 21, 40 and 75 periods. A glide even in hertz would put
  // 50 in the middle one, well outside the tolerance.
  for (auto [t0, t1] : {std::pair{0.0, 0.1}, {0.45, 0.55}, {0.9, 1.0}}) {
    const auto a = static_cast<std::size_t>(t0 * kRate);
    const auto b = static_cast<std::size_t>(t1 * kRate);
    EXPECT_NEAR(RisingCrossings(s, a, b), expected(t0, t1), 1.5) << t0 << " to " << t1;
  }
}

TEST(Synth, NoiseIsSeededAndStaysWithinItsAmplitude) {
  const Tone noise{.wave = Waveform::Noise, .frequency = 0.0f, .duration = 0.5f, .amplitude = 0.6f, .envelope = Flat(), .seed = 7};
  const Samples a = Synth::Render(noise);
  EXPECT_EQ(a, Synth::Render(noise)) << "same seed, same noise";
  Tone other = noise;
  other.seed = 8;
  EXPECT_NE(a, Synth::Render(other));

  EXPECT_LE(Synth::Peak(a), 0.6f);
  // A lower bound too, since noise that filled just a small part of its range would pass the check
  // above.
  EXPECT_GT(Synth::Peak(a), 0.55f);
  const double mean = std::accumulate(a.begin(), a.end(), 0.0) / static_cast<double>(a.size());
  EXPECT_NEAR(mean, 0.0, 0.01);

  // Held noise changes value about `frequency` times a second.
  Tone rough = noise;
  rough.frequency = 1000.0f;
  const Samples r = Synth::Render(rough);
  // Exact comparison finds the steps because the flat envelope leaves held samples identical; a
  // fading one would alter them from sample to sample. Half a second at 1000 Hz gives 500 changes.
  int changes = 0;
  for (std::size_t i = 1; i < r.size(); ++i)
    if (r[i] != r[i - 1]) ++changes;
  EXPECT_NEAR(changes, 500, 2);
}

TEST(Synth, MidiPitchesFollowEqualTemperament) {
  // Reference values of the standard A440 tuning table.
  const std::pair<int, float> cases[] = {{69, 440.0f}, {81, 880.0f}, {57, 220.0f}, {60, 261.6256f}, {72, 523.2511f}};
  // Twelve steps double the frequency, so 69 to 81 is 440 to 880 Hz; 60 is nine steps below 69,
  // and 440 * 2^(-9/12) = 261.63.
  for (auto [pitch, hz] : cases) EXPECT_NEAR(Synth::MidiToFrequency(pitch), hz, 1e-3f) << pitch;
}

TEST(Synth, ParsesNoteText) {
  // Mixes double spaces, a tab, both letter cases, a sharp, a flat and a negative octave. A pitch
  // is 12 * (octave + 1) plus the step within the octave: Bb3 is 48 + 10 = 58 and G-1 is 0 + 7 =
  // 7. A note without a length lasts one beat.
  const auto notes = Synth::ParseNotes("C4 A4:0.5  c#4:2\tBb3:1.5 r:2 G-1 e5");
  ASSERT_EQ(notes.size(), 7u);
  const std::pair<int, float> expected[] = {{60, 1.0f}, {69, 0.5f}, {61, 2.0f}, {58, 1.5f}, {Synth::kRest, 2.0f},
                                            {7, 1.0f}, {76, 1.0f}};
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_EQ(notes[i].pitch, expected[i].first) << i;
    EXPECT_FLOAT_EQ(notes[i].beats, expected[i].second) << i;
  }
  EXPECT_TRUE(Synth::ParseNotes("  ").empty());
}

TEST(Synth, RejectsBadNoteTextNamingTheNote) {
  // C4:1x and C4x begin well and must not be accepted on their readable part. In the text with two
  // notes the first is valid, 127 being the top MIDI pitch, so the bad one has to be found after
  // it.
  for (const char* bad : {"H4", "C", "C#", "C4:", "C4:x", "C4:0", "C4:-1", "C4:1x", "C4x", "G9:1 C99", ":1"}) {
    try {
      (void)Synth::ParseNotes(bad);
      ADD_FAILURE() << "accepted \"" << bad << "\"";
    } catch (const engine::ArgumentError& e) {
      EXPECT_EQ(e.ParamName(), "text");
      EXPECT_NE(std::string(e.what()).find("Bad note \""), std::string::npos) << e.what();
    }
  }
}

TEST(Synth, ASequencePlacesNotesOnTheBeat) {
  // 120 beats a minute: half a second a beat. A4, a rest, A5; a bass line under it.
  engine::Track melody{.wave = Waveform::Sine, .envelope = Flat(), .amplitude = 0.5f,
                       .notes = Synth::ParseNotes("A4 r A5")};
  const Samples s = Synth::Sequence({melody}, 120.0f);
  ASSERT_EQ(s.size(), static_cast<std::size_t>(1.5 * kRate));
  const std::size_t beat = kRate / 2;
  // A4 sounds for half a second, and 440 / 2 is 220; A5 in the third beat has twice as many.
  EXPECT_NEAR(RisingCrossings(s, 0, beat), 220, 1);
  EXPECT_EQ(Synth::Peak(Samples(s.begin() + beat, s.begin() + 2 * beat)), 0.0f) << "the rest is silent";
  EXPECT_NEAR(RisingCrossings(s, 2 * beat, 3 * beat), 440, 1);

  engine::Track bass{.wave = Waveform::Triangle, .envelope = Flat(), .amplitude = 0.25f,
                     .notes = Synth::ParseNotes("A2:4")};
  // The third argument is the length in beats, which cuts the four-beat bass note short.
  const Samples both = Synth::Sequence({melody, bass}, 120.0f, 2.0f);
  EXPECT_EQ(both.size(), static_cast<std::size_t>(kRate)) << "cut to two beats";
  EXPECT_NEAR(RisingCrossings(both, beat, 2 * beat), 55, 1) << "the bass alone under the rest";
  const Samples melodyAlone = Synth::Sequence({melody}, 120.0f, 2.0f);
  const Samples bassAlone = Synth::Sequence({bass}, 120.0f, 2.0f);
  // The stride spreads some 450 checks over the whole second.
  for (std::size_t i = 0; i < both.size(); i += 97)
    ASSERT_NEAR(both[i], melodyAlone[i] + bassAlone[i], 1e-6f) << "tracks add up, sample " << i;
  EXPECT_THROW((void)Synth::Sequence({melody}, 0.0f), engine::ArgumentOutOfRangeError);
}

// A clip made later is promised its length now: the length alone is what
// the sequence comes out at, for tempos that do not divide the rate,
// tracks of unequal length, a cut, and nothing at all.
TEST(Synth, ASequencesLengthIsKnownWithoutRenderingIt) {
  const engine::Track melody{.wave = Waveform::Sine, .notes = Synth::ParseNotes("A4 r:0.75 A5:1.5")};
  const engine::Track bass{.wave = Waveform::Triangle, .notes = Synth::ParseNotes("A2:7")};
  struct Case {
    std::vector<engine::Track> tracks;
    float tempo;
    float beats;
  };
  // The 3.25 beats of the melody at 120 come to 71662.5 samples, so the two functions must round
  // alike. The 32 beats asked for are more than the seven that the bass track holds.
  const std::vector<Case> cases{{{melody}, 120.0f, 0.0f}, {{melody, bass}, 113.0f, 0.0f}, {{melody, bass}, 97.0f, 2.5f},
                                {{bass}, 124.0f, 32.0f},  {{}, 140.0f, 0.0f},            {{}, 112.0f, 32.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(Synth::SequenceLength(c.tracks, c.tempo, c.beats), Synth::Sequence(c.tracks, c.tempo, c.beats).size())
        << c.tracks.size() << " tracks at " << c.tempo << ", " << c.beats << " beats";
  }
  EXPECT_THROW((void)Synth::SequenceLength({melody}, 0.0f), engine::ArgumentOutOfRangeError);
  EXPECT_THROW((void)Synth::SequenceLength({melody}, 120.0f, -1.0f), engine::ArgumentOutOfRangeError);
}

TEST(Synth, NotesOfASequenceEndSilentSoALoopNeverClicks) {
  // A square wave jumps straight to full height, so without a fade the seams between notes would
  // show at once.
  engine::Track lead{.wave = Waveform::Square, .notes = Synth::ParseNotes("C5:0.5 E5:0.5 G5:1")};
  const Samples s = Synth::Sequence({lead}, 140.0f);
  const double samplesPerBeat = 60.0 / 140.0 * kRate;
  for (double beat : {0.5, 1.0}) {
    // At 140 beats a minute a beat is 18900 samples, so the seams lie at 9450 and 18900. Rounding
    // keeps a product a hair below the whole number from landing one sample early.
    const auto boundary = static_cast<std::size_t>(std::llround(beat * samplesPerBeat));
    EXPECT_FLOAT_EQ(s[boundary - 1], 0.0f) << "end of the note before beat " << beat;
    EXPECT_FLOAT_EQ(s[boundary], 0.0f) << "start of the note at beat " << beat;
  }
  EXPECT_FLOAT_EQ(s.front(), 0.0f);
  EXPECT_FLOAT_EQ(s.back(), 0.0f);
}

TEST(Synth, MixesConcatenatesAndNormalises) {
  Samples a{0.5f, -0.5f};
  // The gain is 2 and the offset 1: sample 1 becomes -0.5 + 2 * 0.25 = 0, and the last two samples
  // lie past the old end.
  Synth::MixInto(a, {0.25f, 0.25f, 0.25f}, 2.0f, 1);
  EXPECT_EQ(a, (Samples{0.5f, 0.0f, 0.5f, 0.5f})) << "grown to fit the offset mix";

  EXPECT_EQ(Synth::Concat({1.0f}, {2.0f, 3.0f}), (Samples{1.0f, 2.0f, 3.0f}));

  Samples loud{0.1f, -2.0f, 1.0f};
  // The loudest sample is the negative one, so the factor is 0.9 / 2 = 0.45 and 0.1 becomes 0.045.
  Synth::Normalize(loud);
  EXPECT_FLOAT_EQ(Synth::Peak(loud), 0.9f);
  EXPECT_FLOAT_EQ(loud[0], 0.045f);
  Samples silence(10, 0.0f);
  // A peak of 0 gives no factor to scale by, so the zeros must stay and not turn into NaN.
  Synth::Normalize(silence);
  EXPECT_EQ(silence, Samples(10, 0.0f));
}

TEST(Synth, ALazyClipKnowsItsLengthAtOnceAndMakesItsSamplesOnceWhenRead) {
  // The recipe notes the peak of each clip it makes: a measuring run computes no waveform.
  std::vector<float> peaks;
  // The lazy clip runs this again when it is read, so peaks, held by reference, has to outlive the
  // clip. The recipe must also give the same result on each run, or the comparison with the direct
  // clip would fail.
  auto recipe = [&peaks] {
    Samples s = Synth::Concat(Synth::Render(Tone{Waveform::Square, 300.0f, 600.0f, 0.1f, 0.5f}),
                              Synth::Sequence({engine::Track{Waveform::Triangle, {}, 0.4f, Synth::ParseNotes("C4 r:0.5 E4")}},
                                              240.0f));
    Synth::MixInto(s, Synth::Render(Tone{Waveform::Noise, 0.0f, 0.0f, 0.3f, 0.2f}), 0.5f, 100);
    Synth::Normalize(s, 0.5f);
    peaks.push_back(Synth::Peak(s));
    return Synth::ToClip("lazy", std::move(s));
  };
  const engine::AudioClipPtr direct = recipe();
  // Runs the recipe a second time, at once, to learn the name and the length.
  const engine::AudioClipPtr lazy = Synth::Lazily(recipe);
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_EQ(peaks[1], 0.0f) << "measuring made no sound";
  EXPECT_FALSE(lazy->IsRendered());
  EXPECT_EQ(lazy->Name(), "lazy");
  EXPECT_EQ(lazy->Frames(), direct->Frames());
  EXPECT_EQ(lazy->Length(), direct->Length());

  const auto samples = lazy->FloatSamples();
  EXPECT_TRUE(lazy->IsRendered());
  ASSERT_EQ(samples.size(), direct->FloatSamples().size());
  EXPECT_TRUE(std::equal(samples.begin(), samples.end(), direct->FloatSamples().begin()));
  EXPECT_FLOAT_EQ(lazy->SampleAt(5), direct->SampleAt(5));
  EXPECT_EQ(peaks.size(), 3u) << "made once, however often read";
}

}  // namespace

namespace {
// The level of one frequency in a stretch of samples (Goertzel), as a
// share of full scale: an independent look at a rendered spectrum.
double LevelAt(const engine::Samples& s, double hz) {
  // The angle the wave turns in one sample; 3000 Hz at 44100 samples a second gives about 0.43
  // radians.
  const double w = 2.0 * std::numbers::pi * hz / engine::Synth::kSampleRate;
  double s1 = 0.0, s2 = 0.0;
  for (float x : s) {
    // s1 and s2 carry the last two results, so a single pass picks out one frequency without a
    // full transform.
    const double s0 = x + 2.0 * std::cos(w) * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  // The root is the size of the sum at hz, and 2 / n turns it into an amplitude: a sine of height
  // 1 at hz, over whole cycles, reads 1. The list must not be empty, because its size is the
  // divisor.
  return 2.0 * std::sqrt(s1 * s1 + s2 * s2 - 2.0 * std::cos(w) * s1 * s2) / static_cast<double>(s.size());
}

// The textbook waves, sampled with no care for the spectrum, as the
// reference that band-limiting must beat.
engine::Samples Naive(engine::Waveform wave, double hz, std::size_t n) {
  engine::Samples s(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The position within the period, from 0 up to but not including 1.
    const double p = std::fmod(hz * static_cast<double>(i) / engine::Synth::kSampleRate, 1.0);
    switch (wave) {
      case engine::Waveform::Square: s[i] = p < 0.5 ? 1.0f : -1.0f; break;
      // Climbs from 0 towards 1 at half the period, drops to -1 and climbs back to 0: p = 0.25
      // gives 0.5 and p = 0.75 gives -0.5.
      case engine::Waveform::Saw: s[i] = static_cast<float>(p < 0.5 ? 2 * p : 2 * p - 2); break;
      // Up to 1 at a quarter, down to -1 at three quarters, then back to 0; p = 0.5 gives 2 - 2 =
      // 0. A wave that is neither square nor saw is drawn as a triangle.
      default: s[i] = static_cast<float>(p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4); break;
    }
  }
  return s;
}
}  // namespace

TEST(Synth, WavesAreBandLimitedSoTheirOvertonesDoNotFoldBack) {
  using engine::Waveform;
  // At 3 kHz the 11th overtone (33 kHz) lies past the top of the spectrum
  // and folds back to 11.1 kHz, the 13th to 5.1 kHz; a clean wave has
  // nothing there. The harmonics themselves must keep their level.
  constexpr double kHz = 3000.0;
  for (const Waveform wave : {Waveform::Square, Waveform::Saw, Waveform::Triangle}) {
    // In one second 3000, 5100 and 11100 Hz each fit a whole number of cycles, so the strong
    // harmonics do not smear into the fold-back readings.
    const engine::Samples ours = Synth::Render({.wave = wave, .frequency = static_cast<float>(kHz), .duration = 1.0f,
                                                .amplitude = 1.0f, .envelope = {0, 0, 1, 0}});
    const engine::Samples naive = Naive(wave, kHz, ours.size());
    for (const double alias : {11100.0, 5100.0}) {
      // Measured against the plain wave of the same shape, since a triangle's overtones are far
      // weaker than a square's and one fixed limit would not suit both.
      EXPECT_LT(LevelAt(ours, alias), 0.5 * LevelAt(naive, alias))
          << "wave " << static_cast<int>(wave) << ", fold-back at " << alias << " Hz";
    }
    // A wave that was merely quieter would pass the check above but not this one.
    EXPECT_NEAR(LevelAt(ours, kHz), LevelAt(naive, kHz), 0.1 * LevelAt(naive, kHz)) << static_cast<int>(wave);
  }
}

TEST(Synth, TheLowPassSoftensNoiseAboveItsCutoff) {
  const engine::Tone white{.wave = engine::Waveform::Noise, .frequency = 0.0f, .duration = 0.5f, .amplitude = 0.5f};
  // A copy, seed included, so both tones start from the same noise and differ in the filter alone.
  engine::Tone soft = white;
  soft.lowPass = 2000.0f;
  const engine::Samples a = Synth::Render(white);
  const engine::Samples b = Synth::Render(soft);
  // Noise is uneven from one frequency to the next, so each end of the spectrum is judged by the
  // sum of three readings.
  double highA = 0.0, highB = 0.0, lowA = 0.0, lowB = 0.0;
  for (const double hz : {12000.0, 15000.0, 18000.0}) {
    highA += LevelAt(a, hz);
    highB += LevelAt(b, hz);
  }
  for (const double hz : {200.0, 400.0, 600.0}) {
    lowA += LevelAt(a, hz);
    lowB += LevelAt(b, hz);
  }
  EXPECT_LT(highB, highA / 10.0) << "the top of the spectrum is 20 dB down or more";
  EXPECT_GT(lowB, lowA / 2.0) << "the bottom stays";
}

TEST(Synth, NoClipEverReachesFullScale) {
  // Tracks at full amplitude stacked on each other, a tone above 1 and a
  // sweep through the top of the spectrum: whatever the recipe, the clip
  // stays below full scale.
  const engine::Track loud{engine::Waveform::Square, {0.001f, 0.0f, 1.0f, 0.001f}, 1.0f,
                           Synth::ParseNotes("C2:1 C3:1 C4:1 C5:1")};
  engine::Track saw = loud;
  saw.wave = engine::Waveform::Saw;
  // Three stacked tracks of amplitude 1 can add up to 3, and the triangle asks for 3 by itself, so
  // both need scaling down.
  std::vector<engine::Samples> recipes{
      Synth::Sequence({loud, saw, loud}, 240.0f),
      Synth::Render({.wave = engine::Waveform::Triangle, .duration = 0.2f, .amplitude = 3.0f}),
      Synth::Render({.wave = engine::Waveform::Square, .frequency = 50.0f, .endFrequency = 20000.0f, .duration = 0.3f,
                     .amplitude = 1.0f})};
  for (std::size_t i = 0; i < recipes.size(); ++i) {
    const auto clip = Synth::ToClip("loud", recipes[i]);
    float peak = 0.0f;
    for (float x : clip->FloatSamples()) peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak, Synth::kMaxPeak) << "recipe " << i;
    EXPECT_GT(peak, 0.5f) << "scaled down, not silenced, recipe " << i;
  }
  // A quiet clip is left as it is.
  const auto quiet = Synth::ToClip("quiet", Synth::Render({.amplitude = 0.3f}));
  float peak = 0.0f;
  for (float x : quiet->FloatSamples()) peak = std::max(peak, std::abs(x));
  // Scaling goes down and not up: a peak of 0.3 is not raised to the limit.
  EXPECT_NEAR(peak, 0.3f, 0.01f);
}

namespace {

TEST(SynthStereo, PanIsABalanceThatKeepsTheNearerSideWhole) {
  const Samples mono{0.5f, -0.25f};
  struct Case {
    float pan;
    float left;
    float right;
  };
  // The farther side gets 1 - |pan|: at 0.6 the left keeps 0.4 and the right its whole level.
  for (const Case& c : {Case{-1.0f, 1.0f, 0.0f}, Case{-0.5f, 1.0f, 0.5f}, Case{0.0f, 1.0f, 1.0f}, Case{0.6f, 0.4f, 1.0f},
                        Case{1.0f, 0.0f, 1.0f}}) {
    const Samples s = Synth::Pan(mono, c.pan);
    // Each mono sample becomes a pair, left first, so two samples give four.
    ASSERT_EQ(s.size(), 4u);
    EXPECT_FLOAT_EQ(s[0], 0.5f * c.left) << c.pan;
    EXPECT_FLOAT_EQ(s[1], 0.5f * c.right) << c.pan;
    EXPECT_FLOAT_EQ(s[2], -0.25f * c.left) << c.pan;
    EXPECT_FLOAT_EQ(s[3], -0.25f * c.right) << c.pan;
  }
  // NaN compares false with both limits, so a plain test for below -1 or above 1 would let it
  // through.
  for (float bad : {-1.5f, 2.0f, std::nanf("")}) {
    try {
      Synth::Pan(mono, bad);
      ADD_FAILURE() << bad;
    } catch (const engine::ArgumentOutOfRangeError& e) {
      EXPECT_EQ(e.ParamName(), "pan");
    }
  }
}

TEST(SynthStereo, APingPongEchoCrossesSidesAndWrapsRoundALoop) {
  // One click on the left of a 10-frame loop; repeats every 4 frames at
  // half, then a quarter, ... of the click, crossing sides each time.
  const float delay = 4.0f / kRate;
  // 20 values are 10 stereo frames, left and right in turn.
  Samples s(20, 0.0f);
  s[2 * 1] = 0.8f;  // frame 1, left
  Synth::PingPongEcho(s, delay, 0.5f, 0.5f);
  auto left = [&](int frame) { return s[static_cast<std::size_t>(2 * frame)]; };
  auto right = [&](int frame) { return s[static_cast<std::size_t>(2 * frame + 1)]; };
  // The repeats fall on frames 5, 9, 13, 17, 21 and 25, which wrap to 5, 9, 3, 7, 1 and 5. The
  // first, third and fifth are on the right, the others on the left, each half as loud as the one
  // before; the sixth is 0.8 * 0.5^6 = 0.0125.
  EXPECT_FLOAT_EQ(left(1), 0.8f) << "the dry sound is kept";
  EXPECT_FLOAT_EQ(right(5), 0.4f) << "the first repeat is on the other side";
  EXPECT_FLOAT_EQ(left(5), 0.0125f) << "only the sixth repeat, wrapped twice, lands on the left here";
  EXPECT_FLOAT_EQ(left(9), 0.2f) << "the second comes back";
  EXPECT_FLOAT_EQ(right(3), 0.1f) << "the third wraps past the end (frame 13 is frame 3)";
  EXPECT_FLOAT_EQ(left(7), 0.05f);
  // Six repeats are at least 1 % (0.5 down to 0.5^6); the seventh is not.
  float sum = 0.0f;
  for (float v : s) sum += v;
  // Summing both sides catches a repeat in a place not looked at above; an eighth term, 0.8 *
  // 0.5^7 = 0.00625, would be far over the tolerance.
  EXPECT_NEAR(sum, 0.8f * (1.0f + 0.5f + 0.25f + 0.125f + 0.0625f + 0.03125f + 0.015625f), 1e-5f);

  // Three values cannot be split into left and right pairs.
  Samples odd(3, 0.0f);
  EXPECT_THROW(Synth::PingPongEcho(odd, delay, 0.5f, 0.5f), engine::ArgumentError);
  EXPECT_THROW(Synth::PingPongEcho(s, 0.0f, 0.5f, 0.5f), engine::ArgumentOutOfRangeError);
  // 1.0 itself is already out of range, in either of the two places.
  EXPECT_THROW(Synth::PingPongEcho(s, delay, 1.0f, 0.5f), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(Synth::PingPongEcho(s, delay, 0.5f, 1.0f), engine::ArgumentOutOfRangeError);
}

TEST(SynthStereo, AStereoClipHasTwoChannelsAndNoPeakAboveTheLimit) {
  const auto clip = Synth::ToStereoClip("wide", Samples{0.2f, -2.0f, 1.5f, 0.1f});
  EXPECT_EQ(clip->Channels(), 2);
  EXPECT_EQ(clip->Frames(), 2u);
  // The loudest value, -2 on the right of the first frame, comes down to the limit with its sign
  // kept.
  EXPECT_NEAR(clip->FloatSamples()[1], -Synth::kMaxPeak, 1e-6f);
  EXPECT_THROW(Synth::ToStereoClip("odd", Samples{0.1f, 0.2f, 0.3f}), engine::ArgumentOutOfRangeError);
}

}  // namespace
