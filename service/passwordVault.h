#pragma once
// Passwords at rest. The protocol signs every request with the MD5 of the
// password, so the service must be able to recover each password; it keeps
// them sealed with AES-256-GCM under a key that lives outside the database
// (a key file named in the service's settings), never in clear.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

class PasswordVault {
 public:
  using Key = std::array<uint8_t, 32>;

  explicit PasswordVault(const Key& key) : key_(key) {}

  // Reads 64 hexadecimal digits (blanks around them allowed) from the file.
  // When the file does not exist and create is true, a random key is written
  // there first (whole or not at all). Empty result on any failure, with a
  // reason in error.
  static std::optional<Key> LoadOrCreateKey(const std::string& path, bool create, std::string& error);
  static std::optional<Key> KeyFromHex(std::string_view hex);

  // "v1:" + hex(nonce | ciphertext | tag). The context (the account's login)
  // is authenticated with it, so a sealed password copied onto another
  // account does not open.
  std::string Seal(std::string_view password, std::string_view context) const;
  std::optional<std::string> Open(std::string_view sealed, std::string_view context) const;

 private:
  Key key_;
};

// Compares two texts in time independent of where they differ.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace velmora
