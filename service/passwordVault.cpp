/*
 * Turns passwords into sealed text and back, and finds the key that does it. LoadOrCreateKey reads
 * or makes the key file and hands its text to KeyFromHex; the resulting key is what the vault's
 * Seal and Open work with. Seal lays out nonce, ciphertext and tag in one buffer and writes it as
 * hex, and Open cuts the same buffer apart at the same offsets. Failures come back as empty
 * results rather than exceptions, and ConstantTimeEquals stands apart from the vault's state.
 */
#include "service/passwordVault.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "service/storedFiles.h"

namespace velmora {
namespace {

// These two lengths fix the stored layout: Open finds the ciphertext at byte 12 and the tag in the
// last 16 bytes, so changing either makes existing "v1:" values unreadable.
constexpr size_t kNonce = 12;
constexpr size_t kTag = 16;

std::string ToHex(const uint8_t* p, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fails on an odd length or any character that is no digit, and out may then hold the bytes
// decoded so far. Empty input succeeds with no bytes.
bool FromHex(std::string_view hex, std::string& out) {
  if (hex.size() % 2 != 0) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return true;
}

// Lets unique_ptr free the context on each early return in Seal and Open.
struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

}  // namespace

// Trimming matters because LoadOrCreateKey ends the file with a newline.
std::optional<PasswordVault::Key> PasswordVault::KeyFromHex(std::string_view hex) {
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.front()))) hex.remove_prefix(1);
  while (!hex.empty() && std::isspace(static_cast<unsigned char>(hex.back()))) hex.remove_suffix(1);
  std::string raw;
  // 64 digits decode to exactly 32 bytes, which keeps raw[i] in range for the whole key.
  if (hex.size() != 64 || !FromHex(hex, raw)) return std::nullopt;
  Key key;
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(raw[i]);
  return key;
}

std::optional<PasswordVault::Key> PasswordVault::LoadOrCreateKey(const std::string& path, bool create,
                                                                 std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    if (!create) {
      error = "key file not found: " + path;
      return std::nullopt;
    }
    Key key;
    if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) {
      error = "no random source for a new key";
      return std::nullopt;
    }
    // Readable by its owner only before it carries the key.
    std::string why;
    // The key is returned only once it is on disk; otherwise passwords could be sealed under a key
    // lost at the next start.
    if (!WritePrivateFile(fs::path(path), ToHex(key.data(), key.size()) + "\n", why)) {
      error = "cannot write key file: " + path + " (" + why + ")";
      return std::nullopt;
    }
    return key;
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  // A file that cannot be read gives empty text, which fails the length check and ends in the same
  // error.
  auto key = KeyFromHex(ss.str());
  if (!key) error = "key file must hold 64 hexadecimal digits: " + path;
  return key;
}

// Returns an empty string on failure, distinct from any success, which starts with "v1:". An
// 8-byte password gives 12 + 8 + 16 = 36 bytes, so 3 + 72 = 75 characters.
std::string PasswordVault::Seal(std::string_view password, std::string_view context) const {
  uint8_t nonce[kNonce];
  // GCM loses its protection if a nonce repeats under one key, so each call draws a new one; the
  // same password therefore seals differently each time.
  if (RAND_bytes(nonce, kNonce) != 1) return {};
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return {};
  std::string buf(kNonce + password.size() + kTag, '\0');
  auto* out = reinterpret_cast<uint8_t*>(buf.data());
  std::copy(nonce, nonce + kNonce, out);
  int len = 0;
  // The cipher is chosen first, without key or nonce, because the nonce length has to be set
  // before the nonce is loaded.
  if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), nonce) != 1)
    return {};
  // A null output buffer marks these bytes as authenticated but not encrypted; GCM wants them
  // before the password.
  if (!context.empty() &&
      EVP_EncryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(context.data()),
                        static_cast<int>(context.size())) != 1)
    return {};
  if (!password.empty() &&
      EVP_EncryptUpdate(ctx.get(), out + kNonce, &len, reinterpret_cast<const uint8_t*>(password.data()),
                        static_cast<int>(password.size())) != 1)
    return {};
  if (EVP_EncryptFinal_ex(ctx.get(), out + kNonce + password.size(), &len) != 1) return {};
  // The tag exists only after the final call has closed the encryption.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTag, out + kNonce + password.size()) != 1) return {};
  return "v1:" + ToHex(out, buf.size());
}

std::optional<std::string> PasswordVault::Open(std::string_view sealed, std::string_view context) const {
  if (sealed.substr(0, 3) != "v1:") return std::nullopt;
  std::string raw;
  if (!FromHex(sealed.substr(3), raw) || raw.size() < kNonce + kTag) return std::nullopt;
  const auto* in = reinterpret_cast<const uint8_t*>(raw.data());
  // The size check above keeps this from wrapping below zero: 36 bytes leave n = 8, and 28 bytes
  // leave 0, an empty password.
  const size_t n = raw.size() - kNonce - kTag;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return std::nullopt;
  std::string plain(n, '\0');
  int len = 0;
  if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonce, nullptr) != 1 ||
      EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key_.data(), in) != 1)
    return std::nullopt;
  if (!context.empty() &&
      EVP_DecryptUpdate(ctx.get(), nullptr, &len, reinterpret_cast<const uint8_t*>(context.data()),
                        static_cast<int>(context.size())) != 1)
    return std::nullopt;
  if (n > 0 && EVP_DecryptUpdate(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()), &len, in + kNonce,
                                 static_cast<int>(n)) != 1)
    return std::nullopt;
  // The expected tag must be in place before the final call, which does the comparison.
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTag, const_cast<uint8_t*>(in + kNonce + n)) != 1)
    return std::nullopt;
  // Until this succeeds, plain holds unverified bytes, so on a wrong key, context or tag they are
  // wiped instead of returned.
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<uint8_t*>(plain.data()) + n, &len) != 1) {
    OPENSSL_cleanse(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

// Lengths must match first, since CRYPTO_memcmp reads the same count from both sides.
bool ConstantTimeEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmora
