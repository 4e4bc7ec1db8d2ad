/*
 * Holds one device's sign-in data in memory and keeps it in step with a JSON file store. The
 * constructor loads first, through Decode, then fills whatever is still empty from the random
 * source. The setters change a field and mark the store changed, and the store calls Encode for
 * the document to write.
 */
#include "services/online/PlayerRecord.h"

#include <nlohmann/json.hpp>

#include "engine/prefs/Utf8Text.h"
#include "services/online/JsonAnswer.h"

namespace services::online {

using Json = nlohmann::json;

PlayerRecord::PlayerRecord(const std::filesystem::path& dataFolder, const RandomBytes& random)
    : store_({.folder = dataFolder,
              .fileName = std::string(FileName),
              .title = "Online play: the player file",
              .fallback = "this device signs in as a new player",
              .maxBytes = 64 * 1024},
             [this] { return Encode(); }) {
  store_.Load([this](const Json& document) { return Decode(document); });
  if (deviceId_.empty()) {
    deviceId_ = PlayerNames::DeviceId(random);
    secret_ = PlayerNames::Secret(random);
    accountId_.clear();
    store_.MarkChanged();
  }
  if (name_.empty()) {
    name_ = PlayerNames::Generate(random);
    store_.MarkChanged();
  }
}

void PlayerRecord::SetName(const std::string& name) {
  // An empty name is ignored, so the name made or loaded at construction cannot be wiped. An empty
  // account id is accepted below, and Encode then leaves it out.
  if (name.empty() || name == name_) return;
  name_ = name;
  store_.MarkChanged();
}

void PlayerRecord::SetAccountId(const std::string& accountId) {
  if (accountId == accountId_) return;
  accountId_ = accountId;
  store_.MarkChanged();
}

engine::JsonFileStore::Decoding PlayerRecord::Decode(const Json& document) {
  using Decoding = engine::JsonFileStore::Decoding;
  const auto id = StringField(document, "deviceId");
  const auto secret = StringField(document, "secret");
  // Checked before any field is assigned, so a rejected document leaves the id empty and the
  // constructor makes a new pair.
  if (!id || !secret || !PlayerNames::IsDeviceId(*id) || !PlayerNames::IsSecret(*secret))
    return Decoding::Damaged("no valid device id and secret");
  deviceId_ = *id;
  secret_ = *secret;
  const auto name = StringField(document, "name");
  // A missing or unusable name is not damage: it stays empty here and the constructor generates
  // one.
  name_ = name ? PlayerNames::Clean(*name) : std::string();
  const auto account = StringField(document, "accountId");
  accountId_ = account && engine::Utf8Text::IsValid(*account) && account->size() <= 128 ? *account : std::string();
  return Decoding::Whole();
}

Json PlayerRecord::Encode() const {
  Json document = {{"deviceId", deviceId_}, {"secret", secret_}, {"name", name_}};
  if (!accountId_.empty()) document["accountId"] = accountId_;
  return document;
}

}  // namespace services::online
