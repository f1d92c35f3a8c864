/*
 * Decides whether a downloaded file carries a valid Ed25519 signature for a given public key.
 * CheckUpdateSignature trims both hexadecimal texts, turns them into bytes with FromHex, reads the
 * whole file and lets OpenSSL verify it. Failures while decoding, reading or setting up OpenSSL
 * all end in kBad, so kGood is reached by a completed verification alone.
 */
#include "shell/updateSignature.h"

#include <openssl/evp.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#ifndef VELMORA_UPDATE_PUBLIC_KEY
#define VELMORA_UPDATE_PUBLIC_KEY ""
#endif

namespace velmora {

namespace {

constexpr size_t kPublicKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

std::string_view TrimSpace(std::string_view s) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

// Returns -1 for a character that is no hexadecimal digit; FromHex relies on the negative value to
// reject the text.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly `bytes` bytes written as hexadecimal digits, or nothing.
std::optional<std::vector<uint8_t>> FromHex(std::string_view hex, size_t bytes) {
  // The exact length is checked first, which keeps the index 2 * i + 1 below inside the text.
  if (hex.size() != bytes * 2) return std::nullopt;
  std::vector<uint8_t> out(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const int hi = HexValue(hex[2 * i]), lo = HexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "3f" gives 3 * 16 + 15 = 63.
    out[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return out;
}

// Deleters for unique_ptr, so that each early return in CheckUpdateSignature releases the OpenSSL
// objects.
struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};

}  // namespace

std::string_view BuiltInUpdatePublicKey() { return VELMORA_UPDATE_PUBLIC_KEY; }

UpdateSignatureCheck CheckUpdateSignature(const std::filesystem::path& file, std::string_view signatureHex,
                                          std::string_view publicKeyHex) {
  publicKeyHex = TrimSpace(publicKeyHex);
  // The key is looked at before the signature: without a key, a missing signature is not reported
  // as kMissing.
  if (publicKeyHex.empty()) return UpdateSignatureCheck::kNotRequired;
  signatureHex = TrimSpace(signatureHex);
  if (signatureHex.empty()) return UpdateSignatureCheck::kMissing;
  const auto key = FromHex(publicKeyHex, kPublicKeyBytes);
  const auto signature = FromHex(signatureHex, kSignatureBytes);
  if (!key || !signature) return UpdateSignatureCheck::kBad;

  // Ed25519 signs the message whole, not a digest streamed in parts.
  std::ifstream in(file, std::ios::binary);
  if (!in) return UpdateSignatureCheck::kBad;
  // The whole file is held in memory during the check, so memory use grows with the size of the
  // build.
  const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return UpdateSignatureCheck::kBad;

  std::unique_ptr<EVP_PKEY, KeyFree> pkey(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key->data(), key->size()));
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  if (!pkey || !ctx) return UpdateSignatureCheck::kBad;
  // The digest argument stays null because Ed25519 does its own hashing; OpenSSL refuses a
  // separate digest for this key type.
  if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
    return UpdateSignatureCheck::kBad;
  // Returns 1 for a match, 0 for a mismatch and possibly a negative value for other errors. The
  // result must be compared with 1, since a plain truth test would accept a negative value.
  const int verified = EVP_DigestVerify(ctx.get(), signature->data(), signature->size(), bytes.data(), bytes.size());
  return verified == 1 ? UpdateSignatureCheck::kGood : UpdateSignatureCheck::kBad;
}

}  // namespace velmora
