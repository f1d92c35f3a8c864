#pragma once
// velmora-probe: speaks the command protocol from a terminal. Kept apart
// from main() so tests run it against a loopback service.
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace velmora {

// Exit statuses.
inline constexpr int kProbeSuccess = 0;
inline constexpr int kProbeServiceError = 1;  // the service answered with an error code
inline constexpr int kProbeTransportError = 2;  // no answer, an unreadable answer, or bad arguments

// args: the command line without the program name. The decoded payload (or,
// with --json / --store, the store it fills) goes to out; messages to err.
// DATA given as "-" is read from in (standard input when not given).
int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, std::istream& in);
int RunProbe(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace velmora
