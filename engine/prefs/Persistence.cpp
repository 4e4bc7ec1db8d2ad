#include "engine/prefs/Persistence.h"

#include <algorithm>

namespace engine {

void Persistence::Register(const void* owner, Store store) {
  if (inMemory_ && store.keepInMemory) store.keepInMemory();
  stores_.push_back({owner, std::move(store)});
}

void Persistence::KeepStoresInMemory() {
  if (inMemory_) return;
  inMemory_ = true;
  for (const Kept& kept : stores_)
    if (kept.store.keepInMemory) kept.store.keepInMemory();
}

void Persistence::CheckBeforeWriting() {
  if (beforeWriting_ && !beforeWriting_()) KeepStoresInMemory();
}

void Persistence::Forget(const void* owner) {
  std::erase_if(stores_, [owner](const Kept& kept) { return kept.owner == owner; });
}

// A store that cannot be written has said so itself; the frame goes on.
void Persistence::EndOfFrame(Engine&) {
  // Most frames change nothing to keep; the folder's check (two stats) is
  // made only before a write, so a frame that writes nothing costs no call
  // to the system.
  const bool writing = std::any_of(stores_.begin(), stores_.end(), [](const Kept& kept) {
    return kept.store.dirtyOf == nullptr || kept.store.dirtyOf(kept.owner);
  });
  if (!writing) return;
  CheckBeforeWriting();
  for (const Kept& kept : stores_) kept.store.flushIfDirty();
}

void Persistence::BeforeLeaving(Engine&) {
  CheckBeforeWriting();
  for (const Kept& kept : stores_) kept.store.flush();
}

}  // namespace engine
