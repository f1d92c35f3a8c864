#pragma once
// The detached Ed25519 signature of a downloaded build. A client built with
// an update public key runs only a build signed by the matching private key:
// the checksum travels in the same plain answer as the file, so it catches a
// broken transfer but not a forged one. A client built without a key checks
// the checksum alone.
#include <filesystem>
#include <string>
#include <string_view>

#include "shell/langDesc.h"

namespace velmora {

// The form field that asks the update address for the build's signature
// instead of the build; clients that never send it get the build as before.
inline constexpr std::string_view kUpdateSignatureField = "&sig=1";

inline constexpr MessagePair msgUpdateSignatureRefused{
    "Update is failed. The downloaded file is not signed by the publisher of Velmora: it was deleted and nothing "
    "was installed.",
    "La mise à jour s'est interrompue. Le fichier téléchargé n'est pas signé par l'éditeur de Velmora : il a été "
    "supprimé et rien n'a été installé."};

// The raw Ed25519 public key this client was built with, as 64 hexadecimal
// digits; "" when it was built without one.
std::string_view BuiltInUpdatePublicKey();

enum class UpdateSignatureCheck {
  kNotRequired,  // no public key: the checksum is the only check
  kGood,
  kMissing,  // a key is required and no signature came
  kBad,      // not a signature of this file by this key, or unreadable
};

// signatureHex: the 64-byte signature as 128 hexadecimal digits (surrounding
// white space ignored). publicKeyHex: as BuiltInUpdatePublicKey().
UpdateSignatureCheck CheckUpdateSignature(const std::filesystem::path& file, std::string_view signatureHex,
                                          std::string_view publicKeyHex);

inline bool UpdateSignatureAccepted(UpdateSignatureCheck check) {
  return check == UpdateSignatureCheck::kNotRequired || check == UpdateSignatureCheck::kGood;
}

}  // namespace velmora
