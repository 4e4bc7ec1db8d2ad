#pragma once

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Follows a nlohmann::json parse (as its callback) and notes an object that
// names one key twice. The parser itself keeps the last value of such a
// key, so two programs reading one file could take different values from
// it; a file of ours never holds one, and a document that does is refused.
//
//   UniqueKeys keys;
//   auto doc = nlohmann::json::parse(text, keys.Callback());
//   if (keys.Duplicated()) ...
class UniqueKeys {
 public:
  nlohmann::json::parser_callback_t Callback() {
    return [this](int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
      using Event = nlohmann::json::parse_event_t;
      switch (event) {
        case Event::object_start: open_.emplace_back(); break;
        case Event::object_end:
          if (!open_.empty()) open_.pop_back();
          break;
        case Event::key:
          if (!open_.empty() && !open_.back().insert(parsed.get<std::string>()).second) duplicated_ = true;
          break;
        default: break;
      }
      return true;
    };
  }
  bool Duplicated() const { return duplicated_; }

 private:
  std::vector<std::set<std::string>> open_;
  bool duplicated_ = false;
};

}  // namespace engine
