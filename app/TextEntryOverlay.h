#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/application/Application.h"
#include "engine/core/Engine.h"
#include "engine/render/ScreenLayer.h"
#include "services/overlays/ModalInput.h"
#include "services/overlays/OverlayStyle.h"

union SDL_Event;

namespace dropshaft {

// The desktop's text entry (Application::AskText): a card over everything
// with the title, the line being typed and OK / CANCEL. It reads what is
// typed from SDL's text input (switched on only while it is open, so the
// system's input method composes accents and other scripts), Backspace
// takes back a character, Return is OK, and the back key or CANCEL gives
// nothing. The answer comes from the frame after the key or click.
//
// While open it is modal: every pointer event and the back key are its own.
// It watches SDL's events from their arrival (an event watch), so whoever
// polls the queue does not take the typing from it. Main thread only; it
// must not outlive the engine.
class TextEntryOverlay final : public engine::FrameHook, public engine::ScreenLayer {
 public:
  static constexpr std::size_t MaxBytes = 64;

  TextEntryOverlay(engine::Engine& engine, services::OverlayStyle style);
  ~TextEntryOverlay() override;
  TextEntryOverlay(const TextEntryOverlay&) = delete;
  TextEntryOverlay& operator=(const TextEntryOverlay&) = delete;

  // Application's asker: opens the entry (a second request while one is
  // open answers nothing at once, on the next frame).
  void Open(const std::string& title, const std::string& current, engine::Application::TextAnswer done);
  bool IsOpen() const { return open_; }
  const std::string& Text() const { return text_; }

  void AfterInput(engine::Engine& engine) override;
  int Order() const override { return 950; }
  void DrawScreen(engine::Engine& engine, engine::Painter& painter) override;

 private:
  static int Watch(void* self, SDL_Event* event);
  void Close(std::optional<std::string> answer);
  struct Layout {
    float unit = 1.0f;
    engine::RectF card, field, ok, cancel;
  };
  Layout ComputeLayout() const;

  engine::Engine* engine_;
  services::OverlayStyle style_;
  services::ModalInput input_;
  bool open_ = false;
  std::string title_;
  std::string text_;
  engine::Application::TextAnswer done_;
  // Typed since the last frame, from the event watch (the main thread's own
  // event pump calls it).
  std::string typed_;
  int erased_ = 0;
  bool entered_ = false;
  std::vector<engine::Application::TextAnswer> refused_;
};

}  // namespace dropshaft
