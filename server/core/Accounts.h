#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/core/Error.h"
#include "server/store/Store.h"

namespace server {

struct AccountsOptions {
  std::int64_t tokenLifetimeMillis = 30LL * 24 * 3600 * 1000;  // a session lasts a month
};

struct SignedIn {
  AccountRecord account;
  std::string token;  // handed to the device once; only its hash is kept
  std::int64_t expiresAt = 0;
  bool created = false;
};

// Device accounts: a device proves itself with an id and a random secret it
// keeps; the server keeps a salted hash of the secret and hands out session
// tokens, of which it keeps only the hashes too.
class Accounts {
 public:
  explicit Accounts(AccountsOptions options = {}) : options_(options) {}

  // Signs a device in, making its account at its first sign-in (named
  // `name` when one is given, else "Player" and four digits). A known
  // device with another secret is WrongSecret.
  Result<SignedIn> SignInDevice(Transaction& tx, std::string_view deviceId, std::string_view secret,
                                const std::optional<std::string>& name, std::int64_t now) const;
  // The account a bearer token belongs to, or Unauthorized.
  Result<std::string> Authenticate(Transaction& tx, std::string_view token, std::int64_t now) const;
  // A bearer token's hash, as the store keeps it, or Unauthorized when it
  // has not the form of a token this server gives; and the refusal of one
  // the store does not hold, or no longer.
  static Result<std::string> TokenHash(std::string_view token);
  static Error UnknownToken();
  Result<AccountRecord> Find(Transaction& tx, std::string_view accountId) const;
  Result<AccountRecord> Rename(Transaction& tx, std::string_view accountId, std::string_view name) const;

  // A deviceId is 16 to 64 of A-Z a-z 0-9 _ -; a secret 43 base64url characters.
  static bool ValidDeviceId(std::string_view id);
  static bool ValidSecret(std::string_view secret);

 private:
  AccountsOptions options_;
};

}  // namespace server
