#include "engine/ui/UiSystem.h"

#include <vector>

#include "engine/input/InputState.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

UiSystem::UiSystem(Engine& engine, int order) : engine_(&engine), order_(order) { engine.AddHook(this, HookPlace::Ui); }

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
    lastPoint_.reset();  // the next frame looks afresh
    UpdateVisuals(engine);
    return;
  }
  // Pointer pixels have y up; the canvases are laid out with y down.
  const Vector2 point{input.pointerPosition.x, static_cast<float>(engine.ScreenHeight()) - input.pointerPosition.y};
  // A pointer that did nothing since the last frame can only change what it
  // hovers, which shows when the frame is drawn: the hit test waits for
  // DrawScreen, which has the list at hand. Most frames of play are such
  // frames, and building the list was most of the UI's cost in them.
  const bool active = input.pointerDown || input.pointerUp || input.pointerHeld || lastPoint_ != point;
  lastPoint_ = point;
  hoverStale_ = !active;
  // Nor can such a frame change a widget's look, which DrawScreen brings up
  // to date before it draws anyway.
  if (!active) return;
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
  const bool drawn = engine.FramesDrawn();
  if (selectablesFoundAt_ != engine.LookupVersion()) {
    engine.FindObjectsOfType(selectables_);
    selectablesFoundAt_ = engine.LookupVersion();
  }
  for (Selectable* s : selectables_) {
    if (!drawn && !s->PlacesParts()) continue;  // a tint no frame shows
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
  std::vector<UiDrawItem> items = BuildUiDrawList(engine);
  if (hoverStale_ && lastPoint_) {
    // The input phase left the hover to this draw: the UI may have moved
    // under a pointer that stood still.
    hoverStale_ = false;
    const Ref<Selectable> hovered{HitTest(items, *lastPoint_).handler};
    if (hovered != hovered_) {
      hovered_ = hovered;
      UpdateVisuals(engine);  // may place a slider's parts: the list is taken again
      items = BuildUiDrawList(engine);
    }
  }
  for (const UiDrawItem& item : items)
    if (item.alpha > 0.0f) item.graphic->Draw(painter, item.layout, item.alpha);
}

}  // namespace engine
