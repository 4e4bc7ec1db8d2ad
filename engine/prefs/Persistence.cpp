#include "engine/prefs/Persistence.h"

#include <algorithm>

namespace engine {

void Persistence::Register(const void* owner, Store store) { stores_.push_back({owner, std::move(store)}); }

void Persistence::Forget(const void* owner) {
  std::erase_if(stores_, [owner](const Kept& kept) { return kept.owner == owner; });
}

// A store that cannot be written has said so itself; the frame goes on.
void Persistence::EndOfFrame(Engine&) {
  if (beforeWriting_) beforeWriting_();
  for (const Kept& kept : stores_) kept.store.flushIfDirty();
}

void Persistence::BeforeLeaving(Engine&) {
  if (beforeWriting_) beforeWriting_();
  for (const Kept& kept : stores_) kept.store.flush();
}

}  // namespace engine
