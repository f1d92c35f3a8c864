/*
 * Reads an Ed25519 key from a PEM file and signs the whole update file in memory, giving the
 * signature in lower-case hexadecimal. SignUpdateFile checks the key file before reading it, and
 * the key before reading the update; each failure fills error and returns an empty string. The
 * OpenSSL objects sit in unique_ptrs with the deleters below, so the early returns free them.
 */
#include "service/updateSigner.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "service/serviceCore.h"

namespace velmora {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
  void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct BioFree {
  void operator()(BIO* b) const { BIO_free(b); }
};

}  // namespace

std::string SignUpdateFile(const std::string& keyFile, const std::string& updateFile, std::string& error) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // status follows a symbolic link, so the type and permissions tested below are the target's.
  const fs::file_status status = fs::status(fs::path(keyFile), ec);
  if (ec || !fs::is_regular_file(status)) {
    error = "cannot read the update signing key " + keyFile;
    return {};
  }
#ifndef _WIN32
  // Windows reports no owner-only permissions through std::filesystem; its
  // file's access list is the administrator's to set.
  if ((status.permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none) {
    // Any group or other bit leads here: mode 640 is refused, 600 passes.
    error = "the update signing key " + keyFile +
            " can be read by other users: make it readable by its owner only (chmod 600)";
    return {};
  }
#endif
  std::optional<std::string> pemText = ReadFileBytes(keyFile);
  if (!pemText) {
    error = "cannot read the update signing key " + keyFile;
    return {};
  }
  std::string& pem = *pemText;
  // The BIO reads pem's buffer in place, so pem must stay alive and unwiped until the key is
  // parsed.
  std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  std::unique_ptr<EVP_PKEY, KeyFree> key(
      bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr);
  // The key's text is wiped at once, whatever it held.
  OPENSSL_cleanse(pem.data(), pem.size());
  if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519) {
    error = "the update signing key " + keyFile + " is not an Ed25519 private key in PEM form";
    return {};
  }
  const std::optional<std::string> bytes = ReadFileBytes(updateFile);
  if (!bytes) {
    error = "cannot read the update file " + updateFile;
    return {};
  }
  std::vector<unsigned char> signature(64);
  size_t length = signature.size();
  std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
  // Ed25519 does its own hashing, so the digest argument stays null and the message goes in whole
  // through one EVP_DigestSign call, not in pieces.
  if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(bytes->data()),
                     bytes->size()) != 1) {
    error = "cannot sign the update file " + updateFile;
    return {};
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < length; ++i) {
    // The high half goes first: byte 0x3f gives "3f". The bytes are unsigned, so the shift yields
    // 0 to 15.
    hex += kDigits[signature[i] >> 4];
    hex += kDigits[signature[i] & 15];
  }
  return hex;
}

}  // namespace velmora
