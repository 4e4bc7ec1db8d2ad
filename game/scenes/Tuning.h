#pragma once

#include "engine/base/Color.h"

namespace dropshaft::tuning {

// Every number that shapes how the game plays, in one place. The shaft is
// measured in world units (metres); the camera shows 10 units of height.

// The view: half of its height. The width follows the screen (5.6 units on
// a 9:16 phone).
inline constexpr float kCameraHalfHeight = 5.0f;

// Scrolling. A new player must survive the first minute and a good one be
// pushed by the third. At the start speed the camera takes 8 s to pass a
// view height, which leaves time to find each hole; the ramp reaches its top
// speed at 400 units of depth, about three minutes of play, where the
// camera is faster than a ball that rests on a platform for a second.
inline constexpr float kCameraStartSpeed = 1.25f;
inline constexpr float kCameraMaxSpeed = 3.6f;
inline constexpr float kCameraMaxSpeedDistance = 400.0f;

// The ball. Gravity at 2.5 times the Earth's makes a fall over one of the
// larger gaps (2.5 to 3.5 units, or through a hole onto the row after)
// reach 11 to 15 units per second at landing: the range that makes a
// splash. The material is lively enough to bounce a couple of times but
// settles, so the player has to steer off a platform.
inline constexpr float kBallRadius = 0.24f;
inline constexpr float kBallGravityScale = 2.5f;
inline constexpr float kBallBounciness = 0.45f;
inline constexpr float kBallFriction = 0.1f;
inline constexpr float kBallMass = 1.0f;
// Sideways steering (the ball's own defaults).
inline constexpr float kBallSpeedMultiplier = 100.0f;
inline constexpr float kBallMaxVelocity = 10.0f;
inline constexpr float kBallVelocityDecrease = 0.8f;
inline constexpr int kEasterEggTaps = 4;

// The first ball appears this high, above the first row at y = -1.
inline constexpr float kFirstSpawnY = 2.0f;

// A new ball comes down over solid platform of the row below it, at least
// this far in from the platform's end (about a ball's width), so its first
// bounce cannot carry it straight off into a hole.
inline constexpr float kSpawnEdgeMargin = 0.5f;

// The spawner grows to this scale while its effect plays.
inline constexpr float kSpawnerMaxScale = 1.0f;

// Platforms: a thin slab; the generator sets the width of each.
inline constexpr float kPlatformHeight = 0.3f;
// Rows are kept at least two view heights ahead of the camera.
inline constexpr int kDistanceToGenerate = 24;
inline constexpr int kRowsPerJob = 10;
// The first colour change after 30 rows (then 60, 120, ...), fading for
// 1 s. Rows are made well ahead of the camera, so the 30th is made about
// 20 s into a run: a first run settles before the shaft changes colour
// (at 20 it changed 3 s in). Only the colour and its sound depend on it.
inline constexpr int kColourChangeRows = 30;
inline constexpr float kColourChangeSeconds = 1.0f;

// What the High graphics level adds. The bottom of the view leans a fifth
// of the way towards the platforms' colour: enough to read as depth, not
// so much that the rows lose their contrast. The ball carries a light a
// little over twice its width and leaves a streak of a quarter second
// (about a view height at full fall), faint enough not to hide the rows.
inline constexpr float kBackdropStrength = 0.2f;
inline constexpr float kBallGlowScale = 2.6f;
inline constexpr float kBallGlowAlpha = 0.28f;
inline constexpr float kBallTrailSeconds = 0.25f;
inline constexpr float kBallTrailAlpha = 0.22f;
// Splash droplets glow three times their size across.
inline constexpr float kSplashGlowScale = 3.0f;
inline constexpr float kSplashGlowAlpha = 0.35f;

// Losing the ball shakes the view briefly: a fifth of a unit, dying out
// over a third of a second (the shrink per frame assumes 60 frames a
// second), felt rather than seen, and over before the run's end is decided.
inline constexpr float kLossShakeSeconds = 0.35f;
inline constexpr float kLossShakeAmount = 0.2f;

// After a watched video the camera glides back up to where the ball was lost.
inline constexpr float kComeBackSeconds = 1.2f;

// A first run in an input mode teaches it: the hint stands until the
// player has steered (at least 0.3 of full deflection) for 0.6 s, and for
// its first 6 s the view does not scroll past the ball (keeping it a unit
// below the top), so a player who is still reading never loses the ball.
// An idle first run then goes on as any other.
inline constexpr float kHintSteerThreshold = 0.3f;
inline constexpr float kHintSteerSeconds = 0.6f;
inline constexpr float kHintGraceSeconds = 6.0f;
inline constexpr float kHintGraceMargin = 1.0f;

// Combo points are added one by one, this many seconds apart.
inline constexpr float kScoreAddInterval = 0.35f;

}  // namespace dropshaft::tuning
