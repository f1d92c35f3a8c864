// velmora-probe: see tools/probe.h and --help.
#include <iostream>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "tools/probe.h"

int main(int argc, char** argv) {
#ifdef _WIN32
  // Payloads, downloaded files and DATA read from standard input are bytes:
  // no newline translation.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#endif
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status = velmora::RunProbe(args, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
