/*
 * Signs devices in, checks session tokens, and finds and renames accounts. A device secret is
 * stored as a hash salted per account, a token as its plain SHA-256, so that a token can be looked
 * up by its hash alone. SignInDevice makes the token that Authenticate later takes back through
 * TokenHash. Reads and writes go through the caller's Transaction.
 */
#include "server/core/Accounts.h"

#include <fmt/format.h>

#include "server/core/DisplayName.h"
#include "server/core/Secrets.h"

namespace server {
namespace {

bool Base64UrlChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool AllBase64Url(std::string_view text) {
  for (char c : text)
    if (!Base64UrlChar(c)) return false;
  return true;
}

// 32 bytes are 256 bits, which at 6 bits a character need 43 characters; TokenHash tests for that
// length, so the two must change together.
constexpr std::size_t TokenBytes = 32;  // 43 characters

}  // namespace

bool Accounts::ValidDeviceId(std::string_view id) { return id.size() >= 16 && id.size() <= 64 && AllBase64Url(id); }

bool Accounts::ValidSecret(std::string_view secret) {
  // 43 characters carry 258 bits; the last one may hold only 4 of its 6.
  return secret.size() == 43 && AllBase64Url(secret);
}

Result<SignedIn> Accounts::SignInDevice(Transaction& tx, std::string_view deviceId, std::string_view secret,
                                        const std::optional<std::string>& name, std::int64_t now) const {
  if (!ValidDeviceId(deviceId))
    return MakeError(ErrorCode::BadRequest, "deviceId must be 16 to 64 letters, digits, '_' or '-'.");
  if (!ValidSecret(secret))
    return MakeError(ErrorCode::BadRequest, "secret must be 43 base64url characters (256 random bits).");

  SignedIn result;
  if (auto known = tx.FindAccountByDevice(deviceId)) {
    // The salt kept from the first sign-in must be used, as another would give another hash.
    // `name` is ignored for a known device: signing in does not rename.
    if (!Secrets::Equal(Secrets::HashSecret(known->secretSalt, secret), known->secretHash))
      return MakeError(ErrorCode::WrongSecret, "This device is known with another secret.");
    result.account = std::move(*known);
  } else {
    std::string kept;
    if (name) {
      auto normalized = DisplayName::Normalize(*name);
      if (!normalized) return normalized.Err();
      kept = std::move(normalized.Value());
    } else {
      // The cast keeps the byte in 0 to 255, where a signed char could go negative. Byte 3 gives
      // 117, and so "Player 0117".
      const auto digits = static_cast<unsigned char>(Secrets::RandomBytes(1)[0]) * 39 % 10000;
      kept = fmt::format("Player {:04}", digits);
    }
    AccountRecord account;
    account.id = Secrets::RandomToken(12);
    account.deviceId = std::string(deviceId);
    account.secretSalt = Secrets::RandomBytes(16);
    account.secretHash = Secrets::HashSecret(account.secretSalt, secret);
    account.name = std::move(kept);
    account.createdAt = now;
    tx.InsertAccount(account);
    result.account = std::move(account);
    result.created = true;
  }
  result.token = Secrets::RandomToken(TokenBytes);
  result.expiresAt = now + options_.tokenLifetimeMillis;
  tx.InsertToken({Secrets::Sha256(result.token), result.account.id, result.expiresAt});
  return result;
}

Result<std::string> Accounts::TokenHash(std::string_view token) {
  // The form is tested before hashing, so Authenticate makes no store lookup for text that cannot
  // be a token.
  if (token.size() != 43 || !AllBase64Url(token))
    return MakeError(ErrorCode::Unauthorized, "Sign in first: this request needs a valid session token.");
  return Secrets::Sha256(token);
}

Error Accounts::UnknownToken() {
  return MakeError(ErrorCode::Unauthorized, "The session token is unknown or has expired.");
}

Result<std::string> Accounts::Authenticate(Transaction& tx, std::string_view token, std::int64_t now) const {
  auto hash = TokenHash(token);
  if (!hash) return hash.Err();
  auto account = tx.FindTokenAccount(*hash, now);
  if (!account) return UnknownToken();
  return std::move(*account);
}

Result<AccountRecord> Accounts::Find(Transaction& tx, std::string_view accountId) const {
  auto account = tx.FindAccount(accountId);
  if (!account) return MakeError(ErrorCode::NotFound, "There is no such account.");
  return std::move(*account);
}

Result<AccountRecord> Accounts::Rename(Transaction& tx, std::string_view accountId, std::string_view name) const {
  auto normalized = DisplayName::Normalize(name);
  if (!normalized) return normalized.Err();
  auto account = Find(tx, accountId);
  if (!account) return account;
  tx.SetAccountName(accountId, *normalized);
  // The record was read before the write, so the new name is put into it by hand. The move comes
  // last because SetAccountName still needs the text.
  account->name = std::move(normalized.Value());
  return account;
}

}  // namespace server
