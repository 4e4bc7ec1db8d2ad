/*
 * Holds the members sorted by creation number and applies changes in one of two ways. With no walk
 * running, Add and Remove edit entries_ directly. While walking_ is above 0, Walk holds raw
 * pointers into entries_, so Add appends to incoming_ and Remove nulls the pointer in place.
 * Settle then brings both up to date when the outermost walk ends.
 */
#include "engine/core/PhaseList.h"

#include <algorithm>

namespace engine {
namespace {
bool Before(const auto& a, const auto& b) { return a.order < b.order; }
}  // namespace

void PhaseList::Add(Component* component, std::uint64_t order) {
  if (walking_ > 0) {
    incoming_.push_back({order, component});
    return;
  }
  const Entry entry{order, component};
  // Newcomers are nearly always the newest component: the end is their place.
  if (entries_.empty() || entries_.back().order < order) {
    entries_.push_back(entry);
  } else {
    entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), entry, Before<Entry, Entry>), entry);
  }
}

void PhaseList::Remove(Component* component, std::uint64_t order) {
  for (auto it = incoming_.begin(); it != incoming_.end(); ++it)
    if (it->component == component) {
      incoming_.erase(it);  // walks pick joiners by order, never by position
      return;
    }
  // Before compares orders only, so a key with a null component will do for the search.
  const Entry key{order, nullptr};
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key, Before<Entry, Entry>);
  for (; it != entries_.end() && it->order == order; ++it) {
    if (it->component != component) continue;
    if (walking_ > 0) {
      // The order stays in the hole, so entries_ remains sorted for further searches during the
      // walk.
      it->component = nullptr;
      holes_ = true;
    } else {
      entries_.erase(it);
    }
    return;
  }
}

PhaseList::Entry* PhaseList::NextIncoming(std::uint64_t after) {
  Entry* best = nullptr;
  // Strictly above `after`: with 5 just visited and joiners 9, 3 and 7, this picks 7, and 3 waits
  // for the next walk.
  for (Entry& e : incoming_)
    if (e.order > after && (best == nullptr || e.order < best->order)) best = &e;
  return best;
}

void PhaseList::Settle() {
  if (holes_) {
    std::erase_if(entries_, [](const Entry& e) { return e.component == nullptr; });
    holes_ = false;
  }
  if (incoming_.empty()) return;
  std::sort(incoming_.begin(), incoming_.end(), Before<Entry, Entry>);
  // An index, because the insert may reallocate. Entries 2, 5, 9 with joiners 7, 3 become 2, 5, 9,
  // 3, 7 and merge to 2, 3, 5, 7, 9.
  const auto middle = static_cast<std::ptrdiff_t>(entries_.size());
  entries_.insert(entries_.end(), incoming_.begin(), incoming_.end());
  std::inplace_merge(entries_.begin(), entries_.begin() + middle, entries_.end(), Before<Entry, Entry>);
  incoming_.clear();
}

std::size_t PhaseList::Size() const { return entries_.size() + incoming_.size(); }

}  // namespace engine
