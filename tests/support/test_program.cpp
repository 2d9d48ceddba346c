// Test helpers.
#include "support/test_program.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TestProgram::TestProgram(const std::vector<std::string>& arguments, std::vector<int> random_values)
    : random(std::move(random_values)) {
  // The header declares keys and random ahead of program, so both are built before it and outlive
  // it.
  ConsoleInit(program.console, &keys);
  ProgramStartUp(program, &random);
  // The pointers borrow from the caller's strings, so argv is good only during this constructor.
  std::vector<const char*> argv{"zemta"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  ParseCommandLine(program, static_cast<int>(argv.size()), argv.data());
}

TempDir::TempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/zemta-test-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) std::abort();
  path = buffer.data();
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Gives the owner access again in case a test took it away, since removal needs it. Errors go to
  // a code because a destructor must not throw.
  std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path, ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string; FileExists tells the two apart.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Fixture(const std::string& name) { return ReadFile(std::string(ZEMTA_TEST_DATA) + "/" + name); }

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string Visible(const std::string& bytes) {
  std::string out;
  // Unsigned, so that bytes from 128 up reach the hex branch as positive values: 219 shows as
  // \xDB.
  for (unsigned char c : bytes) {
    if (c == 27) {
      out += "\\e";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n\n";
    } else if (c < 32 || c >= 127) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}
