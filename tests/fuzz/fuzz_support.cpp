// Shared pieces of the fuzz targets.
#include "fuzz_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

constexpr const char* kSandboxMap = "YIN_YANG.RAW";

// Empty until the first FuzzEnterSandbox call, which makes this double as the mark that the
// one-time set-up is done.
std::string g_sandbox;
int g_outside = -1;  // the directory current before the run

void RemoveSandbox() {
  if (g_sandbox.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(g_sandbox, ignored);
}

void PointAtDevNull(int fd, int flags) {
  int null = open("/dev/null", flags);
  if (null < 0) return;
  dup2(null, fd);
  close(null);
}

// The stream is a temporary, so the file is flushed and closed before this returns. Opening it
// truncates whatever a run left under that name.
void WriteSandboxMap(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "0000\r\n0110\r\n0220\r\n0000\r\n";
}

}  // namespace

Key FuzzKeys::WaitForKey(const Screen&) {
  if (position_ < keys_.size()) {
    uint8_t code = static_cast<uint8_t>(keys_[position_++]);
    if (code != 0) return Key{code, 0};
    // A 0 as the very last byte has no scan code after it and plays as code 0, scan 0.
    uint8_t scan = position_ < keys_.size() ? static_cast<uint8_t>(keys_[position_++]) : 0;
    return Key{0, scan};
  }
  // Each menu pass, field and key wait ends within two of these keys; a
  // picture waits twice, an error box once, a usage page once.
  if (++extra_ > 10000) {
    std::fprintf(stderr, "fuzz keys: the program kept reading after Enter and Q\n");
    std::abort();
  }
  return Key{static_cast<uint8_t>(extra_ % 2 == 1 ? 13 : 'Q'), 0};
}

const std::string& FuzzEnterSandbox() {
  if (g_sandbox.empty()) {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/zemta-fuzz-XXXXXX";
    // mkdtemp writes the final name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) {
      std::perror("fuzz sandbox");
      std::abort();
    }
    g_sandbox = buffer.data();
    std::atexit(RemoveSandbox);
    WriteSandboxMap(g_sandbox + "/" + kSandboxMap);
    PointAtDevNull(STDIN_FILENO, O_RDONLY);
    PointAtDevNull(STDOUT_FILENO, O_WRONLY);
  }
  // Opened anew on every call and closed by FuzzLeaveSandbox, so the two must be called in pairs.
  g_outside = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (g_outside < 0 || chdir(g_sandbox.c_str()) != 0) {
    std::perror("fuzz sandbox");
    std::abort();
  }
  return g_sandbox;
}

void FuzzLeaveSandbox() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(g_sandbox, error)) {
    if (entry.path().filename() == kSandboxMap) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
  // A run may have replaced the map or changed it.
  WriteSandboxMap(g_sandbox + "/" + kSandboxMap);
  if (fchdir(g_outside) != 0) {
    std::perror("fuzz sandbox");
    std::abort();
  }
  close(g_outside);
  g_outside = -1;
}

std::string SandboxedText(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (char& c : text) {
    if (c == '/') c = '_';
  }
  return text;
}

std::string FuzzBytes::Take(size_t count) {
  // Comparing with what is left, not adding count to position, keeps a huge count from wrapping
  // round.
  size_t left = size - position;
  if (count > left) count = left;
  std::string text(reinterpret_cast<const char*>(data + position), count);
  position += count;
  return text;
}

int16_t FuzzWidth(FuzzBytes& bytes, int low, int high) {
  uint8_t choice = bytes.Byte();
  // For 30..80 a byte of 100 gives 30 + 100 % 51 = 79. A range of more than 240 values would never
  // reach its top here.
  if (choice < 0xF0) return static_cast<int16_t>(low + choice % (high - low + 1));
  static const int16_t kFar[12] = {-32768, -1000, -80, -1, 0, 1, 2, 5, 10, 256, 1000, 32767};
  // The low four bits of 0xF0..0xFF choose: 0 to 11 index kFar, so 0xF3 gives -1, and 12 to 15 are
  // taken by the cases before the array is read.
  switch (choice & 15) {
    case 12: return static_cast<int16_t>(low - 1);
    case 13: return static_cast<int16_t>(high + 1);
    case 14: return static_cast<int16_t>(bytes.Word());
    // With high 80 this spans 81 to 336.
    case 15: return static_cast<int16_t>(high + 1 + bytes.Byte());
    default: return kFar[choice & 15];
  }
}
