/*
 * Drives a ball through landings, steering, death and taps in a small world and checks the score,
 * combo, splashes, sounds and achievement calls that follow. The fixture builds the scene and
 * waits for a batch of platform rows; MakeBall then adds a ball, and Land hands it a collision
 * directly, while other tests let the engine's frames do the work. The singletons and the list of
 * last touched platforms are static and outlive a ball: the fixture clears the singletons before
 * and after each test, and a new ball starts the list afresh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "WorldFixture.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision2D.h"
#include "engine/physics/Rigidbody2D.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "game/clients/Clients.h"
#include "game/clients/GPGSIds.h"
#include "game/flow/InGameUIController.h"
#include "game/profile/Settings.h"
#include "game/world/BallController.h"
#include "game/world/BoundsController.h"
#include "game/world/InGameCameraController.h"
#include "game/world/InputController.h"
#include "game/world/LevelGenerator.h"
#include "services/testing/FakeGameServices.h"
#include "support/TestWorld.h"
#include "toolkit/Pcg.h"
#include "toolkit/Singletons.h"

namespace {
using dropshaft::BallController;
using dropshaft::InGameUIController;
using dropshaft::LevelGenerator;
using engine::Entity;
using engine::Ref;
using engine::Vector2;
using engine::Vector3;
using testing_support::TestWorld;

// The ball has to leave both of these template values alone; the splash test reads them back after
// speed and count have been changed.
constexpr float kSplashBurstTime = 0.05f;
constexpr float kSplashLifetime = 0.7f;

// Marks the entities the ball's effect templates make.
struct SplashMark : engine::Component {};
struct DeathMark : engine::Component {};

// The start speed and burst count of 1 match no value the splash test expects, so a setting the
// ball failed to change would show.
void SplashTemplate(Entity& e) {
  engine::ParticleSystemDef def;
  def.startSpeed = 1.0f;
  def.startLifetime = kSplashLifetime;
  def.bursts = {{kSplashBurstTime, 1}};
  e.AddComponent<engine::ParticleSystem>(def);
  e.AddComponent<SplashMark>();
}

void DeathTemplate(Entity& e) { e.AddComponent<DeathMark>(); }

// The game scene's pieces around the ball: the input controller (tap and
// hold, no finger), a camera that reports its view but does not scroll, a
// level generator with one batch of rows, the score counter, the sounds and
// a game-services double.
class BallTest : public ::testing::Test {
 protected:
  BallTest()
      : world(TestWorld::Options{.screenWidth = world_test::kScreenWidth, .screenHeight = world_test::kScreenHeight}),
        clients(&services, nullptr) {
    Velmora::Singletons::Clear();
    // The fixed seed gives the same rows on each run, which the combo test needs to find its row
    // with two platforms.
    Velmora::Pcg::SeedDefault(5150);
    dropshaft::Settings::SetInputMode(dropshaft::InputMode::TAP_N_HOLD);
    engine::Engine& e = world.Engine();
    sounds = std::make_unique<world_test::SoundBoard>(e);
    input = &e.CreateEntity("Input").AddComponent<dropshaft::InputController>();
    camera = &world_test::MakeMainCamera(e);
    auto& cam = camera->AddComponent<dropshaft::InGameCameraController>();
    cam.startSpeed = cam.maxSpeed = 0.0f;
    gen = &e.CreateEntity("Level").AddComponent<LevelGenerator>();
    gen->platformTemplate = world_test::PlatformTemplate;
    gen->Target = camera;
    gen->distanceToGenerate = 5;
    gen->colors = {world_test::kTemplateColor};
    ui = &e.CreateEntity("UI").AddComponent<InGameUIController>();
    world.RunUntil([&] { return !gen->PlatformsLayers().empty() && gen->GeneratedResultsProcessed(); }, 30);
  }
  // The body runs before the members are destroyed, so the singletons are cleared while the world
  // and the services still exist.
  ~BallTest() override { Velmora::Singletons::Clear(); }

  // A ball at `at`, playing or not, after its first frame.
  BallController& MakeBall(bool inGame, Vector3 at = {0, 0, 0}, float gravityScale = 0.0f, float radius = 0.2f) {
    Entity& b = world.Engine().Instantiate(
        [=](Entity& e) {
          // With the default scale of 0 the ball does not fall, so a test that calls Land itself
          // gets no extra landing from gravity.
          e.AddComponent<engine::Rigidbody2D>(engine::Rigidbody2DDef{.gravityScale = gravityScale});
          e.AddComponent<engine::CircleCollider2D>(radius);
          auto& c = e.AddComponent<BallController>();
          c.splashEffectTemplate = SplashTemplate;
          c.deathEffect = DeathTemplate;
        },
        at, "Ball");
    auto* ball = b.GetComponent<BallController>();
    // The mode is set before the first frame, so the controller already has it when that frame
    // runs.
    ball->SetInGame(inGame);
    world.RunFrames(1);
    return *ball;
  }
  // What the physics engine reports to the ball when it lands on `platform`.
  static void Land(BallController& ball, const Ref<Entity>& platform, float hitStrength = 5.0f) {
    // Only the fields set here are filled in, with the strength as a purely vertical speed. The
    // default of 5 is under the splash threshold of 11, so plain landings make no splash.
    engine::Collision2D c;
    c.entity = platform.Get();
    c.collider = platform->GetComponent<engine::Collider2D>();
    c.relativeVelocity = {0.0f, hitStrength};
    ball.OnCollisionEnter2D(c);
  }
  // Both lookups use at(), so a missing row or index throws instead of handing the ball a bad
  // platform.
  Ref<Entity> Platform(std::size_t row, std::size_t index = 0) const {
    return (*gen->PlatformsLayers().at(row).platforms).at(index);
  }
  std::vector<SplashMark*> Splashes() { return world.Engine().FindObjectsOfType<SplashMark>(); }
  std::vector<DeathMark*> Deaths() { return world.Engine().FindObjectsOfType<DeathMark>(); }

  // The order of these members matters: clients takes the address of services and sounds is built
  // on the world's engine, so each comes after what it uses and is destroyed before it.
  world_test::Prefs prefs;
  TestWorld world;
  services::FakeGameServices services;
  dropshaft::ScopedClients clients;
  std::unique_ptr<world_test::SoundBoard> sounds;
  dropshaft::InputController* input;
  Entity* camera;
  LevelGenerator* gen;
  InGameUIController* ui;
};

TEST_F(BallTest, LandingsScoreBuildAndEndCombos) {
  // A row with two platforms, with a row before it and two after it.
  std::size_t r = 1;
  while (r + 3 < gen->PlatformsLayers().size() && gen->PlatformsLayers()[r].platforms->size() < 2) ++r;
  // The search starts at 1 and stops when r + 3 would pass the last row, so every row from r - 1
  // to r + 3 used below exists.
  ASSERT_LT(r + 3, gen->PlatformsLayers().size()) << "the seed gives a row with two platforms";
  BallController& ball = MakeBall(true);
  ASSERT_TRUE(BallController::lastTouchedPlatforms.empty());

  // The steps share one ball and build on each other. Three scoring landings bring the combo to 3;
  // the jump from row r to r + 2 moves that 3 to ScoreToAdd and zeroes the combo, while the
  // landing itself still lifts the score to 4.
  const struct Step {
    const char* what;
    Ref<Entity> platform;
    int score, combo, toAdd;
    bool sound;
  } steps[] = {
      {"the first platform of a new ball is a combo step", Platform(r - 1), 1, 1, 0, true},
      {"bouncing again on it scores nothing", Platform(r - 1), 1, 1, 0, false},
      {"the next row grows the combo", Platform(r, 0), 2, 2, 0, true},
      {"the same row grows it too", Platform(r, 1), 3, 3, 0, true},
      {"one of the last two again scores nothing", Platform(r, 0), 3, 3, 0, false},
      {"skipping a row ends the combo", Platform(r + 2), 4, 0, 3, true},
      {"the row after that starts a new one", Platform(r + 3), 5, 1, 3, true},
  };
  for (const Step& s : steps) {
    // A sound still playing from the step before would hide a landing that should have made one,
    // or fail a silent step.
    sounds->Audio().StopSound(3);
    Land(ball, s.platform);
    EXPECT_EQ(ui->Score(), s.score) << s.what;
    EXPECT_EQ(ui->ComboScore(), s.combo) << s.what;
    EXPECT_EQ(ui->ScoreToAdd(), s.toAdd) << s.what;
    EXPECT_EQ(sounds->Playing(3), s.sound) << s.what;
    ASSERT_FALSE(BallController::lastTouchedPlatforms.empty());
    EXPECT_LE(BallController::lastTouchedPlatforms.size(), 2u) << s.what;
  }
  EXPECT_EQ(BallController::lastTouchedPlatforms,
            (std::vector<Ref<Entity>>{Platform(r + 2), Platform(r + 3)})) << "the last two, oldest first";
  EXPECT_TRUE(Splashes().empty()) << "soft landings make no splash";
}

TEST_F(BallTest, ANewBallRemembersNoPlatform) {
  BallController& first = MakeBall(true);
  Land(first, Platform(0));
  Land(first, Platform(1));
  ASSERT_EQ(ui->ComboScore(), 2);
  // The first ball is still alive and its platforms are still remembered, so it is the making of
  // another ball that must empty the list.
  MakeBall(true, {1, 0, 0});
  EXPECT_TRUE(BallController::lastTouchedPlatforms.empty());
}

TEST_F(BallTest, ARecycledPreviousPlatformCountsAsNone) {
  BallController& ball = MakeBall(true);
  Land(ball, Platform(0));
  // Row 5 does not follow row 0, so if the previous platform still existed this landing would end
  // the combo, as the skipped row does in the test above.
  const Ref<Entity> far = Platform(5);
  world.Engine().Destroy(Platform(0).Id());  // as the recycling would
  world.RunFrames(1);
  Land(ball, far);
  EXPECT_EQ(ui->ComboScore(), 2) << "a gone previous platform makes any next landing a combo step";
}

TEST_F(BallTest, SplashesFollowTheLandingSpeed) {
  BallController& ball = MakeBall(true, {0.5f, 1.5f, 0});
  // From 11 to 15 both values rise in a straight line, speed from 3 to 5 and count from 5 to 10
  // before rounding. A strength of 12 is a quarter of the way: speed 3.5 and 6.25 particles,
  // rounded to 6. The case of 14 has to stay last, as the particle check at the end expects its 9
  // particles and speed of 4.5.
  const struct {
    float h;
    int count;
    float speed;
  } cases[] = {
      {11.0f, 5, 3.0f},
      {13.0f, 8, 4.0f},  // 7.5 particles: the half goes to the even neighbour
      {15.0f, 10, 5.0f},
      {20.0f, 10, 5.0f},  // harder than 15 counts as 15
      {12.0f, 6, 3.5f},   // 6.25
      {14.0f, 9, 4.5f},   // 8.75
  };
  for (const auto& c : cases) {
    const std::size_t before = Splashes().size();
    Land(ball, Platform(0), c.h);
    const auto splashes = Splashes();
    ASSERT_EQ(splashes.size(), before + 1) << "h = " << c.h;
    // No frame runs inside the loop, so earlier splashes are still there; the test relies on the
    // newest being listed last.
    Entity& splash = splashes.back()->GetEntity();
    auto* particles = splash.GetComponent<engine::ParticleSystem>();
    EXPECT_FLOAT_EQ(particles->StartSpeed(), c.speed) << "h = " << c.h;
    ASSERT_EQ(particles->BurstCount(), 1);
    EXPECT_EQ(particles->GetBurst(0).count, c.count) << "h = " << c.h;
    EXPECT_EQ(particles->GetBurst(0).time, kSplashBurstTime) << "the burst's other settings stay";
    EXPECT_EQ(particles->StartLifetime(), kSplashLifetime);
    EXPECT_EQ(splash.GetTransform().Position(), (Vector3{0.5f, 1.5f, 0}));
  }
  const std::size_t before = Splashes().size();
  Land(ball, Platform(0), 10.9f);
  EXPECT_EQ(Splashes().size(), before) << "below 11 there is no splash";
  EXPECT_EQ(ui->Score(), 1) << "splashes on a remembered platform score once";

  // The splash's particles leave at the set speed.
  world.RunFrames(6);
  // Six frames of 1/60 s make 0.1 s, past the burst at 0.05 s and well short of the 0.7 s
  // lifetime, so all the particles are out and none has expired.
  auto* last = Splashes().back()->GetEntity().GetComponent<engine::ParticleSystem>();
  ASSERT_EQ(last->ParticleCount(), 9);
  for (const auto& p : last->Particles()) EXPECT_NEAR(p.velocity.Magnitude(), 4.5f, 1e-3f);
}

TEST_F(BallTest, OutsideTheGameSceneLandingsOnlyBounce) {
  BallController& ball = MakeBall(false);
  // A strength of 13 would make a splash in play, so the missing splash comes from the mode and
  // not from a soft landing.
  Land(ball, Platform(0), 13.0f);
  EXPECT_EQ(ui->Score(), 0);
  EXPECT_EQ(ui->ComboScore(), 0);
  EXPECT_TRUE(Splashes().empty());
  EXPECT_FALSE(sounds->Playing(3));
  EXPECT_TRUE(BallController::lastTouchedPlatforms.empty());
}

TEST_F(BallTest, OnlyPlatformsCount) {
  BallController& ball = MakeBall(true);
  Entity& wall = world.Engine().Instantiate(world_test::PlatformTemplate, {0, 3, 0});
  // The wall is built from the platform template, so the tag is what sets it apart from a platform
  // that would score and splash.
  wall.SetTag("Untagged");
  Land(ball, Ref<Entity>(&wall), 13.0f);
  EXPECT_EQ(ui->Score(), 0);
  EXPECT_TRUE(Splashes().empty());
}

TEST_F(BallTest, AFallOntoAPlatformIsALanding) {
  // Nothing calls Land here: gravity takes the ball from y = 3 down to this platform at y = 2, so
  // the collision comes from the physics engine.
  Entity& below = world.Engine().Instantiate(world_test::PlatformTemplate, {0, 2, 0});
  MakeBall(true, {0, 3, 0}, 1.0f);
  ASSERT_TRUE(world.RunUntil([&] { return ui->Score() == 1; }, 120));
  EXPECT_EQ(BallController::lastTouchedPlatforms, std::vector<Ref<Entity>>{Ref<Entity>(&below)});
  EXPECT_TRUE(sounds->Playing(3));
  EXPECT_EQ(ui->ComboScore(), 1);
}

TEST_F(BallTest, SteeringAcceleratesClampsAndDampsPerFrame) {
  BallController& ball = MakeBall(false, {-2, 0, 0});
  auto* body = ball.GetEntity().GetComponent<engine::Rigidbody2D>();
  world.Input().Touch({static_cast<float>(world_test::kScreenWidth), 100});  // full right
  float v = 0.0f;
  const float dt = 1.0f / 60;
  for (int frame = 0; frame < 40; ++frame) {
    world.RunFrames(1);
    // One frame of steering as the test models it: push, clamp to 10 either way, then damp. The
    // push is 100 / 60, about 1.667, so v runs 1.33, 2.4, 3.25 and onwards. Damping before the
    // clamp would give other speeds.
    v = std::clamp(v + 1.0f * 100.0f * dt, -10.0f, 10.0f) * 0.8f;
    ASSERT_NEAR(body->Velocity().x, v, 1e-4f) << frame;
  }
  // Where push and damping balance, v = (v + a) * 0.8, so v = 0.8 * a / 0.2. After 40 frames the
  // gap left is 6.67 * 0.8^40, about 0.0009, just inside the tolerance; a shorter loop would fail.
  EXPECT_NEAR(v, 0.8f * 100 * dt / 0.2f, 1e-3f) << "the fixed point, 6.67 units per second";
  EXPECT_EQ(body->Velocity().y, 0.0f) << "steering leaves v.y alone";

  world.Input().Release();
  world.RunFrames(1);  // the frame of the release still shows the finger, as it ends: one more push
  v = std::clamp(v + 1.0f * 100.0f * dt, -10.0f, 10.0f) * 0.8f;
  ASSERT_NEAR(body->Velocity().x, v, 1e-4f);
  for (int frame = 0; frame < 21; ++frame) world.RunFrames(1);
  EXPECT_NEAR(body->Velocity().x, v * std::pow(0.8f, 21.0f), 1e-4f);
  // 0.8^21 is about 0.0092, just under 1%; after 20 frames 0.0115 would still be left.
  EXPECT_LT(std::abs(body->Velocity().x), 0.01f * v) << "1% after about 21 frames";

  // Normal steering settles at 6.67 and does not reach the limit of 10, so a huge multiplier is
  // needed to hit the clamp within a single frame.
  ball.speedMultiplier = 100000.0f;
  world.Input().Touch({0, 100});  // full left
  world.RunFrames(1);
  EXPECT_FLOAT_EQ(body->Velocity().x, -10.0f * 0.8f) << "clamped to maxVelocity, then damped";
}

TEST_F(BallTest, LeavingTheViewKillsWithTheDeathEffectAndSound2) {
  // The view is [-2.8125, 2.8125) x [-5, 5): minimum edges in, maximum out.
  const struct {
    Vector2 at;
    bool dies;
  } cases[] = {{{0, 4.99f}, false},
               {{0, 5.0f}, true},
               {{0, -5.0f}, false},
               {{0, -5.01f}, true},
               {{-world_test::kViewHalfWidth, 0}, false},
               {{world_test::kViewHalfWidth, 0}, true}};
  for (const auto& c : cases) {
    sounds->Audio().StopSound(2);
    // The old marks are gone after the frame that MakeBall runs, so the count below covers this
    // case alone.
    for (DeathMark* d : Deaths()) world.Engine().Destroy(d->Id());
    BallController& ball = MakeBall(true);
    // In the cases that kill the ball the plain reference is left dangling; the handle turns empty
    // instead and can still be asked.
    const Ref<Entity> handle(&ball.GetEntity());
    ball.GetEntity().GetComponent<engine::Rigidbody2D>()->SetPosition(c.at);
    world.RunFrames(1);
    EXPECT_EQ(!handle, c.dies) << c.at.x << ", " << c.at.y;
    EXPECT_EQ(sounds->Playing(2), c.dies) << c.at.x << ", " << c.at.y;
    const auto deaths = Deaths();
    ASSERT_EQ(deaths.size(), c.dies ? 1u : 0u) << c.at.x << ", " << c.at.y;
    if (c.dies) {
      EXPECT_EQ(deaths[0]->GetEntity().GetTransform().Position(), (Vector3{c.at.x, c.at.y, 0}));
    } else {
      // A survivor is removed before the next case, so that each case has just one ball in play.
      world.Engine().Destroy(handle.Id());
      world.RunFrames(1);
    }
  }
}

TEST_F(BallTest, TheTopTriggerKillsTheBallWithTheDeathEffect) {
  // The fixture's camera has no bounds of its own; they are added here, and given a frame, before
  // the ball exists.
  camera->AddComponent<dropshaft::BoundsController>();
  world.RunFrames(1);
  // Not in play, so only the trigger can end it (the view is not checked).
  // It falls upwards, where no platform row is in the way.
  BallController& ball = MakeBall(false, {2, 4, 0}, -1.0f);
  const Ref<Entity> handle(&ball.GetEntity());
  ASSERT_TRUE(world.RunUntil([&] { return !handle; }, 60));
  ASSERT_EQ(Deaths().size(), 1u);
  const Vector3 at = Deaths()[0]->GetEntity().GetTransform().Position();
  // The ball's radius is 0.2, so its centre is at about 4.8 when its top meets the line at y = 5.
  // The tolerance leaves room for how far it moves in a step.
  EXPECT_NEAR(at.y, 5.0f - 0.2f, 0.1f) << "where the ball touched the line";
  EXPECT_TRUE(sounds->Playing(2));
}

TEST_F(BallTest, ABallDestroyedOtherwiseDiesQuietly) {
  BallController& ball = MakeBall(true);
  // The ball is at the origin, well inside the view, so neither the view check nor a trigger has a
  // part in its end.
  world.Engine().Destroy(ball.Id());
  world.RunFrames(1);
  EXPECT_TRUE(Deaths().empty());
  EXPECT_FALSE(sounds->Playing(2));
}

TEST_F(BallTest, TheFourthTapFindsTheEasterEggUnlessSound5Plays) {
  engine::Camera* cam = camera->GetComponent<engine::Camera>();
  MakeBall(false, {0, 0, 0}, 0.0f, 0.5f);
  const Vector2 onBall = cam->WorldToScreenPoint({0, 0, 0});
  auto tap = [&] {
    world.Input().Tap(onBall);
    world.RunFrames(2);
  };
  auto unlocks = [&] { return services.CallsOf("UnlockAchievement"); };

  for (int i = 0; i < 3; ++i) tap();
  EXPECT_TRUE(unlocks().empty());
  tap();
  ASSERT_EQ(unlocks().size(), 1u);
  EXPECT_EQ(unlocks()[0].id, dropshaft::GPGSIds::achievement_find_easter_egg);
  EXPECT_FALSE(unlocks()[0].hasCallback);
  EXPECT_TRUE(sounds->Playing(6) || sounds->Playing(7)) << "a sound of group 0";

  // While sound 5 plays, every tap from the fourth on tries again.
  sounds->Audio().PlaySoundContinuously(5);
  // The fourth and fifth of these taps reach the needed count but are held back by sound 5, so the
  // number of unlocks stays at 1.
  for (int i = 0; i < 5; ++i) tap();
  EXPECT_EQ(unlocks().size(), 1u);
  sounds->Audio().StopSound(5);
  // The blocked taps stay counted, so one more is enough once sound 5 has stopped. Only a find
  // resets the count, which is why the tap after it unlocks nothing.
  tap();
  EXPECT_EQ(unlocks().size(), 2u);
  tap();
  EXPECT_EQ(unlocks().size(), 2u) << "the count starts again";
}

}  // namespace
