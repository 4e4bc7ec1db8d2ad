#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;

// The components that have work in one phase of the frame (those whose
// class overrides it, while they are awake, enabled and active), in
// creation order, so that a phase visits only them and never the rest.
//
// Never changed while walked: a component that leaves during a walk is
// marked and swept once the walk is over, and one that joins is kept apart
// and merged then. A walk still visits a newcomer whose place lies ahead of
// it, and never one that has left, so a phase sees the same components in
// the same order as a walk over every component checking each would.
class PhaseList {
 public:
  // `order` is the component's creation number: its place in the list.
  void Add(Component* component, std::uint64_t order);
  void Remove(Component* component, std::uint64_t order);

  // Calls visit(component) for each member in order, up to the members
  // numbered `lastOrder` (those made during the walk wait for the next).
  // `visit` may add and remove members, this one included.
  template <typename F>
  void Walk(std::uint64_t lastOrder, F&& visit);

  std::size_t Size() const;
  bool Empty() const { return entries_.empty() && incoming_.empty(); }

 private:
  struct Entry {
    std::uint64_t order;
    Component* component;  // null: left during a walk, swept after it
  };
  // The joiner with the smallest order above `after`, or null.
  Entry* NextIncoming(std::uint64_t after);
  void Settle();

  std::vector<Entry> entries_;   // ascending order
  std::vector<Entry> incoming_;  // joined during a walk, in no order
  int walking_ = 0;
  bool holes_ = false;
};

template <typename F>
void PhaseList::Walk(std::uint64_t lastOrder, F&& visit) {
  ++walking_;
  // The entries stay where they are until the walk is over (joiners wait in
  // incoming_, leavers become holes), so the walk may hold on to them.
  const Entry* at = entries_.data();
  const Entry* const end = at + entries_.size();
  std::uint64_t visited = 0;
  // Nearly every walk has every entry due and no joiners: then it is the
  // entries in order, holes left out, until one joins.
  if (at == end || end[-1].order <= lastOrder) {
    for (; at != end && incoming_.empty(); ++at) {
      Component* next = at->component;
      if (next == nullptr) continue;
      visited = at->order;
      visit(next);
    }
  }
  for (;;) {
    while (at != end && at->component == nullptr) ++at;
    Component* next = at != end ? at->component : nullptr;
    std::uint64_t order = at != end ? at->order : 0;
    Entry* joined = incoming_.empty() ? nullptr : NextIncoming(visited);
    const bool fromJoiners = joined != nullptr && (next == nullptr || joined->order < order);
    if (fromJoiners) {
      next = joined->component;
      order = joined->order;
    }
    if (next == nullptr || order > lastOrder) break;
    if (!fromJoiners) ++at;
    visited = order;
    visit(next);
  }
  if (--walking_ == 0 && (holes_ || !incoming_.empty())) Settle();
}

}  // namespace engine
