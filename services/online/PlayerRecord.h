#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/prefs/JsonFileStore.h"
#include "services/online/PlayerNames.h"

namespace services::online {

// Who this device is to our server, kept in "online-player.json" in the data
// folder (engine::JsonFileStore's rules): the device id and secret, made
// once from the cryptographic random source, the player's name and the
// account id the server gave. The secret is a credential: it is written
// only to this file, which the file store creates readable by the player
// alone, and it never reaches a log line. A damaged file is moved aside and
// a new device is made, so the player starts as a new account rather than
// not at all.
class PlayerRecord {
 public:
  static constexpr std::string_view FileName = "online-player.json";

  // Loads the file, or makes the device's credentials and a friendly name
  // when there is none (marked changed, so the next flush keeps them).
  PlayerRecord(const std::filesystem::path& dataFolder, const RandomBytes& random);

  const std::string& DeviceId() const { return deviceId_; }
  const std::string& Secret() const { return secret_; }
  const std::string& Name() const { return name_; }
  const std::string& AccountId() const { return accountId_; }

  void SetName(const std::string& name);
  void SetAccountId(const std::string& accountId);

  engine::JsonFileStore& Store() { return store_; }
  const engine::JsonFileStore& Store() const { return store_; }

 private:
  engine::JsonFileStore::Decoding Decode(const nlohmann::json& document);
  nlohmann::json Encode() const;

  std::string deviceId_;
  std::string secret_;
  std::string name_;
  std::string accountId_;
  engine::JsonFileStore store_;
};

}  // namespace services::online
