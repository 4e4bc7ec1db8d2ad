#include "engine/ui/UiSystem.h"

#include <vector>

#include "engine/input/InputState.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

UiSystem::UiSystem(Engine& engine, int order) : engine_(&engine), order_(order) { engine.AddHook(this); }

UiSystem::~UiSystem() { engine_->RemoveHook(this); }

void UiSystem::AfterInput(Engine& engine) {
  InputState& input = engine.Input();
  if (input.pointerConsumed) {
    // Something over the canvases (a client's overlay) took this pointer
    // event first: the widgets see nothing of it, and a press held on one of
    // them ends without a click.
    hovered_ = nullptr;
    pressed_ = nullptr;
    pressOnUi_ = false;
    UpdateVisuals(engine);
    return;
  }
  // Pointer pixels have y up; the canvases are laid out with y down.
  const Vector2 point{input.pointerPosition.x, static_cast<float>(engine.ScreenHeight()) - input.pointerPosition.y};
  const UiHit hit = HitTest(BuildUiDrawList(engine), point);
  hovered_ = hit.handler;

  // Decide first, call the widgets afterwards.
  Ref<Selectable> pressTarget;
  Ref<Selectable> dragTarget;
  Ref<Selectable> clickTarget;
  bool consumed = false;
  if (input.pointerDown) {
    pressed_ = hit.handler;
    pressOnUi_ = hit.graphic != nullptr;
    pressTarget = pressed_;
    consumed = pressOnUi_;
  } else if (input.pointerHeld && !input.pointerUp) {
    dragTarget = pressed_;
    consumed = pressOnUi_;
  }
  if (input.pointerUp) {
    if (pressed_ && hit.handler != nullptr && pressed_.Get() == hit.handler) clickTarget = pressed_;
    consumed = consumed || pressOnUi_ || hit.graphic != nullptr;
    pressed_ = nullptr;
    pressOnUi_ = false;
  }
  if (consumed) input.pointerConsumed = true;

  if (Selectable* s = pressTarget.Get()) s->OnPointerDown(point);
  if (Selectable* s = dragTarget.Get()) s->OnDrag(point);
  if (Selectable* s = clickTarget.Get()) s->OnPointerClick();
  UpdateVisuals(engine);
}

void UiSystem::UpdateVisuals(Engine& engine) {
  const bool held = engine.Input().pointerHeld;
  for (Selectable* s : engine.FindObjectsOfType<Selectable>()) {
    SelectionState state = SelectionState::Normal;
    const bool over = hovered_.Get() == s;
    if (!s->IsInteractable()) {
      state = SelectionState::Disabled;
    } else if (held && over && pressed_.Get() == s) {
      state = SelectionState::Pressed;
    } else if (over && (!held || pressed_.Get() == s)) {
      state = SelectionState::Highlighted;
    }
    s->UpdateVisuals(state);
  }
}

void UiSystem::DrawScreen(Engine& engine, Painter& painter) {
  // Widgets changed since the input phase (made interactable, switched on) show it now.
  UpdateVisuals(engine);
  for (const UiDrawItem& item : BuildUiDrawList(engine))
    if (item.alpha > 0.0f) item.graphic->Draw(painter, item.layout, item.alpha);
}

}  // namespace engine
