// Untrusted files: whatever a file holds, zemta-view writes nothing to the
// terminal but glyphs and its own colour sequences, and it finishes in
// bounded time and memory.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "support/terminal_model.h"
#include "support/view_test_support.h"

namespace {

struct HostileCase {
  const char* name;
  std::string (*make)();
  const char* hidden;  // text of the file that must not appear, or nullptr
};

// Tests are named by their case.
void PrintTo(const HostileCase& c, std::ostream* out) { *out << c.name; }

std::string Repeat(const std::string& s, size_t times) {
  std::string out;
  out.reserve(s.size() * times);
  for (size_t i = 0; i < times; ++i) out += s;
  return out;
}

const HostileCase kHostile[] = {
    {"osc_title", [] { return std::string("A\x1b]0;PWNED-TITLE\aB\x1b]2;PWNED-TITLE\x1b\\C"); }, "PWNED"},
    {"osc_clipboard", [] { return std::string("A\x1b]52;c;cm0gLXJmIH4K\aB"); }, "cm0gLXJmIH4K"},
    {"dcs_and_friends",
     [] { return std::string("A\x1bP+q544e\x1b\\B\x1b_APC-TEXT\x1b\\C\x1b^PM-TEXT\x1b\\D\x1bXSOS-TEXT\x1b\\"); },
     "TEXT"},
    {"device_queries",
     [] { return std::string("\x1b[6n\x1b[c\x1b[>c\x1b[=c\x1b[5n\x1b[?6n\x1b[18t\x1b[21t\x1b[?1049h\x1b[?25l\x1bZ"); },
     nullptr},
    {"huge_parameters",
     [] { return Repeat("\x1b[999999999C\x1b[999999999A\x1b[999999999;999999999H\x1b[99999999999999999999mX", 20000); },
     nullptr},
    {"endless_parameters", [] { return "\x1b[" + std::string(3000000, '9') + "CX\x1b[" + Repeat("1;", 500000) + "m"; },
     nullptr},
    {"unterminated_at_the_end", [] { return std::string("AB\x1b[12;"); }, nullptr},
    {"eight_bit_controls",
     [] {
       return std::string(
           "\x9b"
           "6n\x9d"
           "0;T\x07\x90q\x9c\x85\x84");
     },
     nullptr},
    {"every_byte",
     [] {
       std::string s;
       for (int i = 0; i < 256; ++i)
         if (i != 26) s += static_cast<char>(i);
       return s;
     },
     nullptr},
    {"random_bytes",
     [] {
       std::mt19937 random(1234);
       std::string s(1 << 20, '\0');
       for (char& c : s) c = static_cast<char>(random() & 0xFF);
       for (char& c : s)
         if (c == 26) c = 27;  // keep the whole file in the picture
       return s;
     },
     nullptr},
    {"random_escapes",
     [] {
       std::mt19937 random(99);
       const char alphabet[] = "\x1b[];?0123456789mCAJHP\\\a\r\n\x9b\x7f\tX";
       std::string s(1 << 20, '\0');
       for (char& c : s) c = alphabet[random() % (sizeof(alphabet) - 1)];
       return s;
     },
     nullptr},
    {"many_line_ends", [] { return std::string(200000, '\n') + "Z"; }, nullptr},
};

class Hostile : public testing::TestWithParam<HostileCase> {};

TEST_P(Hostile, OnlyGlyphsAndColoursReachTheTerminal) {
  ScratchDir dir;
  std::string path = dir.File("hostile.ans");
  std::string bytes = GetParam().make();
  WriteBytes(path, bytes);
  RunResult r = RunProgram({ViewPath(), path}, 60);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out.find('\r'), std::string::npos);
  TerminalModel t;
  TerminalFeed(t, r.out, true);
  EXPECT_EQ(t.error, "");
  if (GetParam().hidden) {
    EXPECT_EQ(r.out.find(GetParam().hidden), std::string::npos);
  }
  // Time and memory do not follow the numbers in the file: a few seconds
  // at most even under the sanitizers, and the memory of a small program.
  EXPECT_LT(r.seconds, 20.0);
  EXPECT_LT(r.peak_kb, 150 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Files, Hostile, testing::ValuesIn(kHostile),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
