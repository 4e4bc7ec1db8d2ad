/*
 * Builds the game scene's entities and wires them together: a scrolling camera with its view and
 * shake, input, audio, the platform generator, the first ball's spawner and the UI. Numbers come
 * from the tuning constants. The components point at one another directly, so an entity has to be
 * created before the one that refers to it.
 */
#include "game/scenes/GameScene.h"

#include "engine/core/Engine.h"
#include "engine/core/Entity.h"
#include "engine/render/Camera.h"
#include "game/scenes/AudioSetup.h"
#include "game/scenes/GameUi.h"
#include "game/scenes/Tuning.h"
#include "game/scenes/WorldTemplates.h"
#include "game/widgets/UiKit.h"
#include "game/world/BackdropController.h"
#include "game/world/BallLossShake.h"
#include "game/world/BoundsController.h"
#include "game/world/CameraShake.h"
#include "game/world/FirstBallSpawn.h"
#include "game/world/InGameCameraController.h"
#include "game/world/InputController.h"
#include "game/world/LevelGenerator.h"
#include "game/world/ShaftScenery.h"

namespace dropshaft::scenes {

void BuildGameScene(engine::Engine& engine) {
  // The camera scrolls; the view it draws through is its child, so a shake
  // of the view never holds the scroll still.
  engine::Entity& camera = engine.CreateEntity("Main Camera");
  auto& scroll = camera.AddComponent<InGameCameraController>();
  scroll.startSpeed = tuning::kCameraStartSpeed;
  scroll.maxSpeed = tuning::kCameraMaxSpeed;
  scroll.maxSpeedDistance = tuning::kCameraMaxSpeedDistance;
  engine::Entity& viewEntity = engine.CreateEntity("Camera View");
  viewEntity.GetTransform().SetParent(camera.Id(), false);
  // The tag goes on the child that holds the Camera component, not on the entity named "Main
  // Camera", which only scrolls.
  viewEntity.SetTag("MainCamera");
  auto& view = viewEntity.AddComponent<engine::Camera>();
  view.orthographicSize = tuning::kCameraHalfHeight;
  view.backgroundColor = palette::kBackground;
  viewEntity.AddComponent<BoundsController>();
  viewEntity.AddComponent<BackdropController>().strength = tuning::kBackdropStrength;
  viewEntity.AddComponent<ShaftScenery>();
  engine::Entity& shakeEntity = engine.CreateEntity("Camera Shake");
  shakeEntity.GetTransform().SetParent(camera.Id(), false);
  // Starts switched off, so no shake plays as the scene opens.
  shakeEntity.SetActive(false);
  auto& shake = shakeEntity.AddComponent<CameraShake>();
  shake.camTransform = &viewEntity;
  // The trigger sits on the scrolling camera, which stays active, and reaches the switched-off
  // shake through a pointer.
  auto& lossShake = camera.AddComponent<BallLossShake>();
  lossShake.shake = &shake;
  lossShake.duration = tuning::kLossShakeSeconds;
  lossShake.amount = tuning::kLossShakeAmount;
  // Splits the amount evenly over the duration's sixtieths of a second: a shake of 0.5 seconds
  // would have 30 steps, each taking a thirtieth of the amount. Changing the duration alone
  // therefore keeps the fade in proportion.
  lossShake.amountDecrease = tuning::kLossShakeAmount / (tuning::kLossShakeSeconds * 60.0f);

  engine.CreateEntity("Input").AddComponent<InputController>();
  AddAudioController(engine);

  auto& generator = engine.CreateEntity("LevelGenerator").AddComponent<LevelGenerator>();
  generator.platformTemplate = PlatformTemplate;
  generator.distanceToGenerate = tuning::kDistanceToGenerate;
  generator.platformLayersPerJob = tuning::kRowsPerJob;
  generator.colorChangePlatformsCount = tuning::kColourChangeRows;
  generator.colorChangeDuration = tuning::kColourChangeSeconds;
  generator.colors = PlatformColours();
  // Follows the scrolling parent and not the view, so a shake doesn't move the generator's target.
  generator.Target = &camera;

  // The first ball comes in above the first row (the generator starts at
  // y = -1), over its platform: its spawner waits for the row to exist.
  auto& firstBall = engine.CreateEntity("FirstBallSpawn").AddComponent<FirstBallSpawn>();
  firstBall.ballSpawnTemplate = FirstBallSpawnerTemplate;
  firstBall.spawnY = tuning::kFirstSpawnY;

  BuildGameUi(engine);
}

}  // namespace dropshaft::scenes
