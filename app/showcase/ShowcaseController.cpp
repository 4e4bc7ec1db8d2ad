/*
 * Polls the keys on each Update; a throw replaces the velocity of each ball whose Ref still holds
 * with its own random one, 6 to 10 upwards.
 */
#include "app/showcase/ShowcaseController.h"

#include "engine/app/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/input/InputState.h"

namespace dropshaft::showcase {

void ShowcaseController::Update() {
  engine::Engine& e = GetEngine();
  if (e.Input().GetKeyDown(engine::Key::Escape)) e.App().Quit();
  if (e.Input().GetKeyDown(engine::Key::Space)) {
    for (auto& ball : balls)
      if (ball) ball->SetVelocity({engine::Random::Range(-4.0f, 4.0f), engine::Random::Range(6.0f, 10.0f)});
  }
}

}  // namespace dropshaft::showcase
