/*
 * Collects typing from SDL as events arrive and applies it once a frame to a modal card. Watch
 * only adds to typed_, erased_ and entered_; AfterInput folds them into text_, then ends the entry
 * through Close, which hands the answer to the callback given to Open. DrawScreen and AfterInput
 * take their rectangles from the same ComputeLayout, so the buttons drawn are the ones that can be
 * clicked.
 */
#include "app/TextEntryOverlay.h"

#include <SDL.h>

#include <algorithm>

#include "services/overlays/OverlayText.h"

namespace dropshaft {
namespace {

using engine::RectF;
using engine::TextAlign;

void EraseLastCharacter(std::string& text) {
  // Drops UTF-8 continuation bytes (10xxxxxx) until a lead byte goes too: for C3 A9, A9 & C0 is 80
  // and the loop continues, then C3 & C0 is C0 and it stops.
  while (!text.empty()) {
    const auto c = static_cast<unsigned char>(text.back());
    text.pop_back();
    if ((c & 0xC0) != 0x80) break;  // the first byte of the character
  }
}

}  // namespace

TextEntryOverlay::TextEntryOverlay(engine::Engine& engine, services::OverlayStyle style)
    : engine_(&engine), style_(style) {
  engine.AddHook(this, engine::HookPlace::ModalOverlay);
  SDL_AddEventWatch(&TextEntryOverlay::Watch, this);
}

TextEntryOverlay::~TextEntryOverlay() {
  // SDL holds a raw pointer to this object, so the same function and pointer pair must be removed
  // here. A pending done_ is dropped uncalled.
  SDL_DelEventWatch(&TextEntryOverlay::Watch, this);
  if (open_) SDL_StopTextInput();
  engine_->RemoveHook(this);
}

int TextEntryOverlay::Watch(void* self, SDL_Event* event) {
  auto* overlay = static_cast<TextEntryOverlay*>(self);
  if (!overlay->open_) return 0;
  if (event->type == SDL_TEXTINPUT) {
    overlay->typed_ += event->text.text;
  } else if (event->type == SDL_KEYDOWN) {
    const SDL_Keycode key = event->key.keysym.sym;
    if (key == SDLK_BACKSPACE) ++overlay->erased_;
    if (key == SDLK_RETURN || key == SDLK_KP_ENTER) overlay->entered_ = true;
  }
  return 0;
}

void TextEntryOverlay::Open(const std::string& title, const std::string& current,
                            engine::Application::TextAnswer done) {
  if (open_) {
    refused_.push_back(std::move(done));
    return;
  }
  open_ = true;
  title_ = title;
  text_ = current.substr(0, MaxBytes);
  done_ = std::move(done);
  typed_.clear();
  erased_ = 0;
  entered_ = false;
  SDL_StartTextInput();
}

void TextEntryOverlay::Close(std::optional<std::string> answer) {
  open_ = false;
  SDL_StopTextInput();
  // open_ is already false and done_ is emptied before the call, so the callback may call Open
  // again without its new request being refused or overwritten.
  auto done = std::move(done_);
  done_ = nullptr;
  if (done) done(std::move(answer));
}

TextEntryOverlay::Layout TextEntryOverlay::ComputeLayout() const {
  const float w = static_cast<float>(engine_->ScreenWidth());
  const float h = static_cast<float>(engine_->ScreenHeight());
  Layout l;
  // Sizes are in units of a 540 by 960 screen: 1080 by 1200 gives min(2, 1.25) = 1.25, so the card
  // fits both ways. The floor keeps the unit positive on a zero-sized screen.
  l.unit = std::max(std::min(w / 540.0f, h / 960.0f), 0.01f);
  const float u = l.unit;
  l.card = RectF{w * 0.5f - 240.0f * u, h * 0.5f - 130.0f * u, 480.0f * u, 260.0f * u};
  l.field = RectF{l.card.x + 24.0f * u, l.card.y + 76.0f * u, l.card.w - 48.0f * u, 64.0f * u};
  l.cancel = RectF{l.card.x + 24.0f * u, l.card.y + 168.0f * u, 200.0f * u, 64.0f * u};
  l.ok = RectF{l.card.x + l.card.w - 224.0f * u, l.card.y + 168.0f * u, 200.0f * u, 64.0f * u};
  return l;
}

void TextEntryOverlay::AfterInput(engine::Engine& engine) {
  for (auto& done : refused_)
    if (done) done(std::nullopt);
  refused_.clear();
  const Layout l = ComputeLayout();
  // result.clicked is an index into this array: 0 is OK, 1 is CANCEL.
  const RectF controls[] = {l.ok, l.cancel};
  const services::ModalInputResult result = input_.Take(engine, open_, controls);
  if (!open_) return;
  text_ += typed_;
  typed_.clear();
  for (; erased_ > 0; --erased_) EraseLastCharacter(text_);
  while (text_.size() > MaxBytes) EraseLastCharacter(text_);
  // Tested first, so Back and Return in the same frame cancel.
  if (result.back || result.clicked == 1) {
    Close(std::nullopt);
  } else if (entered_ || result.clicked == 0) {
    entered_ = false;
    Close(text_);
  }
}

void TextEntryOverlay::DrawScreen(engine::Engine& engine, engine::Painter& painter) {
  if (!open_) return;
  const Layout l = ComputeLayout();
  const float u = l.unit;
  painter.FillRect(RectF{0, 0, static_cast<float>(engine.ScreenWidth()), static_cast<float>(engine.ScreenHeight())},
                   engine::Color{0.02f, 0.02f, 0.05f, 0.85f});
  painter.FillRoundedRect(l.card, 20.0f * u, style_.panel);
  painter.DrawText(title_, {l.card.x + l.card.w * 0.5f, l.card.y + 22.0f * u}, 30.0f * u, style_.text,
                   TextAlign::Center);
  painter.FillRoundedRect(l.field, 12.0f * u, style_.background);
  // At unit 1 the field is 432 wide and the text may take 408, leaving 12 clear on each side.
  const float size = 28.0f * u;
  // The end of the line stays in view, with a caret after it.
  std::string shown = text_;
  while (!shown.empty() && painter.MeasureText(shown + "|", size).x > l.field.w - 24.0f * u) shown.erase(0, 1);
  painter.DrawText(shown + "|", {l.field.x + 12.0f * u, l.field.y + (l.field.h - size) * 0.5f}, size, style_.text,
                   TextAlign::Left);
  for (int i = 0; i < 2; ++i) {
    const RectF& r = i == 0 ? l.ok : l.cancel;
    painter.FillRoundedRect(r, 12.0f * u, i == 0 ? style_.accent : style_.disabled);
    painter.DrawText(i == 0 ? "OK" : "CANCEL", {r.x + r.w * 0.5f, r.y + (r.h - 26.0f * u) * 0.5f}, 26.0f * u,
                     i == 0 ? style_.background : style_.text, TextAlign::Center);
  }
}

}  // namespace dropshaft
