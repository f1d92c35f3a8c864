/*
 * Owns one freshly generated OpenSSL key for as long as the object lives and exports it or signs
 * with it as text. When key generation or a later OpenSSL call fails, the methods return an empty
 * string instead of throwing, so a test should check the result before relying on it.
 */
#pragma once
// A throw-away Ed25519 key pair: its public key as a client is built with it
// (64 hexadecimal digits), its private key as the service reads it (PEM) and
// detached signatures made with it.
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>
#include <string_view>

namespace velmora::testing {

class TestUpdateKey {
 public:
  TestUpdateKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519")) {}
  ~TestUpdateKey() { EVP_PKEY_free(key_); }
  // The destructor frees the key, so a copied object would free the same one twice.
  TestUpdateKey(const TestUpdateKey&) = delete;
  TestUpdateKey& operator=(const TestUpdateKey&) = delete;

  std::string PublicHex() const {
    unsigned char raw[32];
    // Goes in as the size of the buffer and comes back as the number of bytes written.
    size_t n = sizeof raw;
    if (!key_ || EVP_PKEY_get_raw_public_key(key_, raw, &n) != 1) return {};
    return Hex(raw, n);
  }

  std::string PrivatePem() const {
    BIO* bio = BIO_new(BIO_s_mem());
    std::string pem;
    if (bio && key_ && PEM_write_bio_PrivateKey(bio, key_, nullptr, nullptr, 0, nullptr, nullptr) == 1) {
      char* data = nullptr;
      const long n = BIO_get_mem_data(bio, &data);
      // The data belongs to the BIO, so it is copied before BIO_free releases it.
      pem.assign(data, static_cast<size_t>(n));
    }
    BIO_free(bio);
    return pem;
  }

  std::string SignHex(std::string_view bytes) const {
    unsigned char sig[64];
    size_t n = sizeof sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // No digest is named because Ed25519 does its own hashing; OpenSSL signs with it in a single
    // call over the whole message, not in pieces.
    const bool ok = ctx && key_ && EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, key_) == 1 &&
                    EVP_DigestSign(ctx, sig, &n, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok ? Hex(sig, n) : std::string();
  }

 private:
  static std::string Hex(const unsigned char* p, size_t n) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
      // High half first: the byte 0xA5 becomes "a5".
      out += kDigits[p[i] >> 4];
      out += kDigits[p[i] & 15];
    }
    return out;
  }

  EVP_PKEY* key_;
};

}  // namespace velmora::testing
