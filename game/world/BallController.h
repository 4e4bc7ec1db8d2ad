#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "toolkit/Rangef.h"

namespace engine {
class Rigidbody2D;
}

namespace dropshaft {

class InputController;
class LevelGenerator;
class InGameCameraController;
class ScoreCounter;

// The player's ball. Adds the steering value to its sideways velocity every
// frame; dies (with the death effect and sound 2) when it leaves the
// camera's view or enters any trigger; turns each landing on a new
// "Platform" into a point, a combo step or the end of a combo; splashes on
// hard landings; and hides an easter egg behind repeated taps.
//
// The spawner sets InGame in the game scene only: a ball in any other scene
// bounces and can be tapped but never scores, and finds only the input
// controller.
class BallController : public engine::Component {
 public:
  // ---- scene values ----
  // The body to steer; none means the ball's own.
  engine::Ref<engine::Rigidbody2D> rigidbody;
  // Made where the ball dies out of bounds.
  engine::EntityTemplate deathEffect;
  // Sideways acceleration at full input, units per second squared.
  float speedMultiplier = 100.0f;
  // Limit of the sideways speed, units per second.
  float maxVelocity = 10.0f;
  // Applied to the sideways speed every frame (not per second).
  float velocityDecreaseFactor = 0.8f;
  // A particle system template sized by the landing speed.
  engine::EntityTemplate splashEffectTemplate;
  // Taps on the ball that find the easter egg.
  int clickTimes = 4;
  // The landing's sounds: the first is the landing's own, the others
  // stand in for it now and then so a run of landings does not repeat one
  // blip (picked from the landing count, never from a generator that
  // shapes play). Each is placed between the speakers where the ball is.
  std::vector<int> landingSounds{3};
  // How far to the sides a landing at the view's edge sounds (0 to 1).
  float landingPanWidth = 0.7f;

  // The last platforms landed on, oldest first, at most two; shared by all
  // balls and emptied before each ball's first frame.
  static inline std::vector<engine::Ref<engine::Entity>> lastTouchedPlatforms;

  bool InGame() const { return inGame_; }
  // Set by the spawner before the ball's first frame.
  void SetInGame(bool inGame) { inGame_ = inGame; }

  // The fixed ranges (set before the first frame).
  const Velmora::Rangef& MinMaxHitStrength() const { return minMaxHitStrength_; }

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;
  void OnMouseUpAsButton() override;
  void OnDestroy() override;

 private:
  void Steer(engine::Rigidbody2D& body);
  void Splash(float hitStrength, engine::Vector2 at);
  void Land(const engine::Ref<engine::Entity>& platform);
  void PlayLandingSound();
  void DieOutOfBounds();
  // The score and combo counter's calls; nothing without a counter.
  void FindScoreCounter();
  void IncreaseScore();
  void IncreaseComboScore();
  void EndCombo();

  bool outOfBounds_ = false;
  engine::Ref<InputController> input_;
  engine::Ref<LevelGenerator> gen_;
  engine::Ref<InGameCameraController> cameraController_;
  engine::Ref<ScoreCounter> score_;
  Velmora::Rangef minMaxHitStrength_;
  Velmora::Rangef minMaxParticlesSpeed_;
  Velmora::Rangef minMaxParticlesCount_;
  int clickedTimes_ = 0;
  static inline int landings_ = 0;  // every ball's scoring landings, for the landing sound's pick
  bool inGame_ = false;
};

}  // namespace dropshaft
