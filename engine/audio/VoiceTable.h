#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace engine {

// A value for each voice sounding, by the voice's number. A game sounds a
// handful of voices at once, so the table is a flat list: a sound played
// reuses its room instead of allocating a node, and a lookup walks a few
// entries rather than hashing. The order of the entries means nothing.
template <typename T>
class VoiceTable {
 public:
  struct Entry {
    std::uint64_t id;
    T value;
  };

  T* Find(std::uint64_t id) {
    for (Entry& e : entries_)
      if (e.id == id) return &e.value;
    return nullptr;
  }
  const T* Find(std::uint64_t id) const {
    for (const Entry& e : entries_)
      if (e.id == id) return &e.value;
    return nullptr;
  }
  bool Contains(std::uint64_t id) const { return Find(id) != nullptr; }
  // Sets the voice's value, adding the voice if it has none.
  void Set(std::uint64_t id, T value) {
    if (T* v = Find(id)) {
      *v = std::move(value);
    } else {
      entries_.push_back({id, std::move(value)});
    }
  }
  void Erase(std::uint64_t id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
  }
  // Drops every entry `drop(entry)` is true for.
  template <typename P>
  void EraseIf(P&& drop) {
    std::erase_if(entries_, drop);
  }
  void Clear() { entries_.clear(); }

  auto begin() const { return entries_.begin(); }
  auto end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

}  // namespace engine
