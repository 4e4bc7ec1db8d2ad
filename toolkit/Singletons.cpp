/*
 * Holds the map behind the header's templates, which pass in a run-time class and an untyped
 * pointer. Every change to the map also moves version_, which tells the answers cached inside Get
 * and Has that they are out of date.
 */
#include "toolkit/Singletons.h"

#include "engine/base/TypeName.h"

namespace Velmora {

// Function-local statics: components may register during other classes'
// static initialisation, before this file's globals would exist.
std::unordered_map<std::type_index, void*>& Singletons::Entries() {
  static std::unordered_map<std::type_index, void*> _singletons;
  return _singletons;
}

const KLogger& Singletons::Logger() {
  static const KLogger logger(typeid(Singletons));
  return logger;
}

bool Singletons::SetEntry(const std::type_info& type, void* object) {
  auto& entries = Entries();
  const std::string name = engine::SimpleTypeName(type);
  if (entries.contains(type)) {
    Logger().WarningFormat(alreadySetText, name);
    // The map is unchanged here, so version_ stays and cached answers remain valid.
    return false;
  }
  Logger().InfoFormat(setText, name);
  entries.emplace(type, object);
  // Without this, a Has<T>() that had cached false would keep returning it after the registration.
  ++version_;
  return true;
}

bool Singletons::Has(std::type_index type) { return Entries().contains(type); }

void* Singletons::GetEntry(const std::type_info& type) {
  auto& entries = Entries();
  const auto it = entries.find(type);
  if (it != entries.end()) return it->second;
  Logger().ErrorFormat(couldNotFindText, engine::SimpleTypeName(type));
  return nullptr;
}

void Singletons::RemoveEntry(const std::type_info& type) {
  auto& entries = Entries();
  if (entries.erase(type) > 0) {
    // Makes Get<T>() look again instead of returning the removed pointer.
    ++version_;
    Logger().InfoFormat(removedText, engine::SimpleTypeName(type));
  } else {
    Logger().WarningFormat(notSetRemoveText, engine::SimpleTypeName(type));
  }
}

void Singletons::Clear() {
  Entries().clear();
  ++version_;
}

}  // namespace Velmora
