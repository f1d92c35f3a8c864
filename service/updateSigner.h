#pragma once
// Signs the update the service serves with the publisher's Ed25519 private
// key, so that a client built with the matching public key can tell the build
// came from whoever holds that key.
#include <string>

namespace velmora {

// The detached signature of updateFile's bytes as 128 hexadecimal digits,
// made with the PEM private key in keyFile; "" with the reason in error. A
// key file other users may read is refused; the key never goes into a
// message.
std::string SignUpdateFile(const std::string& keyFile, const std::string& updateFile, std::string& error);

}  // namespace velmora
