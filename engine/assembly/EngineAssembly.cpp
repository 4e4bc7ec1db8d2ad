#include "engine/assembly/EngineAssembly.h"

#include "engine/application/Application.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/InputDevices.h"
#include "engine/jobs/JobScheduler.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/prefs/Persistence.h"
#include "engine/render/PointerPicking.h"

namespace engine {

std::unique_ptr<Engine> AssembleEngine(EngineConfig config) {
  auto engine = std::make_unique<Engine>(config);
  Engine& e = *engine;
  // Owned in this order, released in the reverse one: the job worker joins
  // first, physics goes last.
  PhysicsSystem& physics = e.Own(std::make_unique<PhysicsSystem>());
  InputDevices& input = e.Own(std::make_unique<InputDevices>());
  PointerPicking& picking = e.Own(std::make_unique<PointerPicking>());
  Persistence& persistence = e.Own(std::make_unique<Persistence>());
  Application& app = e.Own(std::make_unique<Application>());
  AudioSystem& audio = e.Own(std::make_unique<AudioSystem>([&e] { return e.Clock().unscaledTime; }));
  JobScheduler& jobs = e.Own(std::make_unique<JobScheduler>(config.jobsOnWorker ? JobScheduler::kPlatformMode
                                                                                : JobScheduler::Mode::Inline));
  e.SetSubsystems({.physics = &physics.World(),
                   .input = &input.State(),
                   .inputDevices = &input,
                   .persistence = &persistence,
                   .app = &app,
                   .jobs = &jobs,
                   .audio = &audio});
  // The frame's own participants, each at its place (HookPlace): the
  // device's input, pointer picking after every screen had the pointer, the
  // physics step after every FixedUpdate, persistence at the end of the frame.
  e.AddHook(&input, HookPlace::Input);
  e.AddHook(&picking, HookPlace::Picking);
  e.AddHook(&physics, HookPlace::Physics);
  e.AddHook(&persistence, HookPlace::Persistence);
  return engine;
}

}  // namespace engine
