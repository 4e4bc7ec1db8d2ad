#pragma once

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

// A widget's event (a click, a new toggle or slider value) with any number
// of handlers: button.onClick.AddListener([] { ... }).
//
// Invoke calls the handlers registered when it began, in the order they were
// added; one added during the call waits for the next Invoke, one removed
// during it is not called. A handler may destroy the widget, load a scene or
// make new widgets. A handler that throws is logged and the others still run.
template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  // Returns a handle for RemoveListener.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::make_shared<Listener>(std::move(listener))});
    return id;
  }
  void RemoveListener(int handle) {
    std::erase_if(listeners_, [handle](const Entry& e) { return e.id == handle; });
  }
  void RemoveAllListeners() { listeners_.clear(); }
  std::size_t ListenerCount() const { return listeners_.size(); }

  void Invoke(Args... args) {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& entry : snapshot) {
      const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                          [&](const Entry& e) { return e.id == entry.id; });
      if (!stillThere || !*entry.listener) continue;
      try {
        (*entry.listener)(args...);
      } catch (const std::exception& ex) {
        Log::Error(fmt::format("A UI event handler failed: {}", ex.what()));
      } catch (...) {
        Log::Error("A UI event handler failed.");
      }
    }
  }

 private:
  struct Entry {
    int id;
    // Shared, so a handler running from a snapshot survives its own removal.
    std::shared_ptr<Listener> listener;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace engine
