#pragma once

#include <functional>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// Persistence in the frame, the one place the engine and the program write
// their stores from. At the end of every frame (after destruction and a
// scene load) each store that changed is written, so a value set in a frame
// (a new best score) survives a crash a frame later; when the application
// loses focus, is paused or quits, every store is written, a failed write
// retried. Nothing else writes these stores, with one exception on purpose:
// game code that must be on disk at once (a settings change, the download
// button's choice) flushes the preference store itself. A client that
// answers on a later frame (the local game services) needs nothing more: the
// change is written at the end of the frame it was made in, so an answer of
// success comes after the record is kept.
class Persistence final : public FrameHook {
 public:
  // A store as persistence sees it: the end-of-frame write of what changed,
  // which after a failed write waits for the next change, and the write
  // that always tries. Both return whether the store is now kept. And how
  // it stops writing, keeping its changes in memory (none: it cannot stop).
  // And whether it holds changes not yet written (none: it may, always).
  struct Store {
    std::function<bool()> flushIfDirty;
    std::function<bool()> flush;
    std::function<void()> keepInMemory;
    // Asked of the store's owner at the end of every frame: a plain
    // function, not a std::function.
    bool (*dirtyOf)(const void* owner) = nullptr;
  };

  Persistence() = default;
  Persistence(const Persistence&) = delete;
  Persistence& operator=(const Persistence&) = delete;

  // Writes `store` (anything with the two writes, FlushIfDirty and Flush: the
  // preference store, a client's records, the game's replay files) from now
  // on, registered under its own address; it must outlive this object or be
  // dropped with Forget before it goes.
  // A store stops writing through its KeepChangesInMemory or
  // KeepRecordsInMemory, which every registered store must have.
  template <class Written>
  void Register(Written& store) {
    Store s{[&store] { return store.FlushIfDirty(); }, [&store] { return store.Flush(); }, {}};
    if constexpr (requires { store.KeepChangesInMemory(); }) {
      s.keepInMemory = [&store] { store.KeepChangesInMemory(); };
    } else {
      static_assert(requires { store.KeepRecordsInMemory(); }, "a store must be able to stop writing");
      s.keepInMemory = [&store] { store.KeepRecordsInMemory(); };
    }
    if constexpr (requires { store.Dirty(); })
      s.dirtyOf = [](const void* owner) { return static_cast<const Written*>(owner)->Dirty(); };
    Register(&store, std::move(s));
  }
  void Register(const void* owner, Store store);
  void Forget(const void* owner);
  // Runs before the stores are written at the end of a frame in which one
  // holds changes, and before leaving: the data folder's keeper (DataFolderLock::KeepHeld) makes the
  // folder again, with its lock, if it has gone. It answers whether the
  // stores may still write there; once it says no (another copy of the game
  // holds the folder now), every store keeps its changes in memory from
  // then on (KeepStoresInMemory). None by default.
  void SetBeforeWriting(std::function<bool()> check) { beforeWriting_ = std::move(check); }
  // Every store, and every one registered later, stops writing and keeps its
  // changes in memory, for the rest of the run.
  void KeepStoresInMemory();
  // The check of SetBeforeWriting, and the switch to memory when it says
  // no: what the end of a frame and leaving do before writing, for a store
  // written at another moment (the preference store, flushed by the game
  // when a setting changes: PrefsStore::SetBeforeFlush).
  void CheckBeforeWriting();
  bool StoresInMemory() const { return inMemory_; }

  void EndOfFrame(Engine& engine) override;
  void BeforeLeaving(Engine& engine) override;

 private:
  struct Kept {
    const void* owner;
    Store store;
  };
  std::vector<Kept> stores_;
  std::function<bool()> beforeWriting_;
  bool inMemory_ = false;
};

}  // namespace engine
