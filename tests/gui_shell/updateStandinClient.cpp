// Stands in for the client that an update installs: notes beside itself that
// it was started, and with which arguments.
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 1) return 1;
  std::ofstream out(std::filesystem::path(argv[0]).parent_path() / "client-started.txt");
  for (int i = 1; i < argc; ++i) out << argv[i] << (i + 1 < argc ? " " : "");
  out << "\n";
  return 0;
}
