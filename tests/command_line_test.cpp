// The command line: names, options, defaults and validation; number entry.
#include <gtest/gtest.h>

#include "support/test_program.h"
#include "support/text.h"

namespace {

TEST(CommandLine, Defaults) {
  TestProgram t;
  const Settings& s = t.program.settings;
  EXPECT_EQ(s.input_name, "YIN_YANG.RAW");
  EXPECT_EQ(s.output_name, "DEFAULT.3D");
  EXPECT_EQ(s.palette_number, 1);
  EXPECT_EQ(s.view_width, 79);
  EXPECT_EQ(s.save_width, 79);
  EXPECT_FALSE(s.fusion_marks);
  EXPECT_EQ(s.charset_number, 1);
  EXPECT_EQ(t.program.charset.count, 9);
  EXPECT_EQ(t.program.palette.count, 8);
}

TEST(CommandLine, Options) {
  struct Case {
    std::vector<std::string> arguments;
    int palette, view, save, charset, charset_count;
    bool fusion;
  };
  const Case cases[] = {
      {{"a", "b", "-p0"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-p15"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-pX"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-p$A"}, 10, 79, 79, 1, 9, false},
      {{"a", "b", "-P14"}, 14, 79, 79, 1, 9, false},
      {{"a", "b", "-w100"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-w29"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-w"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-w30"}, 1, 30, 79, 1, 9, false},
      {{"a", "b", "-W80"}, 1, 80, 79, 1, 9, false},
      {{"a", "b", "-s256"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-s24"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-s25", "-s255"}, 1, 79, 255, 1, 9, false},
      {{"a", "b", "-t0"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-t13"}, 1, 79, 79, 12, 222, false},
      {{"a", "b", "-t99"}, 1, 79, 79, 12, 222, false},
      {{"a", "b", "-t5", "-chello"}, 1, 79, 79, 13, 5, false},
      {{"a", "b", "-cab"}, 1, 79, 79, 13, 2, false},
      {{"a", "b", "-c" + std::string(90, 'q')}, 1, 79, 79, 13, 80, false},
      {{"a", "b", "-chello", "-t2"}, 1, 79, 79, 2, 26, false},
      {{"a", "b", "-fno"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-fy"}, 1, 79, 79, 1, 9, true},
      {{"a", "b", "-FYes"}, 1, 79, 79, 1, 9, true},
      {{"a", "b", "-fyes", "-fno"}, 1, 79, 79, 1, 9, true},
      {{"a", "b", "-x5", "garbage"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-w65536"}, 1, 79, 79, 1, 9, false},
      {{"a", "b", "-w65566"}, 1, 30, 79, 1, 9, false},  // low 16 bits
  };
  for (const Case& c : cases) {
    std::string trace;
    for (const std::string& a : c.arguments) trace += a + " ";
    SCOPED_TRACE(trace);
    TestProgram t(c.arguments);
    const Settings& s = t.program.settings;
    EXPECT_EQ(s.palette_number, c.palette);
    EXPECT_EQ(s.view_width, c.view);
    EXPECT_EQ(s.save_width, c.save);
    EXPECT_EQ(s.charset_number, c.charset);
    EXPECT_EQ(t.program.charset.count, c.charset_count);
    EXPECT_EQ(s.fusion_marks, c.fusion);
  }
}

TEST(CommandLine, CustomMessageIsUpperCasedAndPaletteBuilt) {
  TestProgram t({"in", "out", "-chello", "-p6"});
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.program.charset.chars), 5), "HELLO");
  ASSERT_EQ(t.program.palette.count, 3);
  EXPECT_EQ(t.program.palette.colours[0], 15);
  EXPECT_EQ(t.program.palette.colours[2], 8);
}

TEST(CommandLine, NamesAreUpperCasedForShowAndKeptAsTyped) {
  TestProgram t({"in.raw", "out.3d"});
  EXPECT_EQ(t.program.settings.input_name, "IN.RAW");
  EXPECT_EQ(t.program.settings.output_name, "OUT.3D");
  EXPECT_EQ(t.program.settings.input_path, "in.raw");
  EXPECT_EQ(t.program.settings.output_path, "out.3d");
  // Options written first are names; the third argument is looked at as an option.
  TestProgram u({"-p3", "in.raw", "out.3d"});
  EXPECT_EQ(u.program.settings.input_name, "-P3");
  EXPECT_EQ(u.program.settings.output_name, "IN.RAW");
  EXPECT_EQ(u.program.settings.palette_number, 1);
  TestProgram one({"-H"});
  EXPECT_EQ(one.program.settings.input_name, "-H");
  EXPECT_EQ(one.program.settings.output_name, "DEFAULT.3D");
}

TEST(NumberEntry, ReadInteger) {
  struct Case {
    const char* text;
    int value;
  };
  const Case cases[] = {
      {"", 0},           {"12", 12},          {"  12", 12},        {"+7", 7},
      {"-5", -5},        {"$A", 10},          {"$ff", 255},        {"-$10", -16},
      {"12 ", 0},        {"1x", 0},           {"x", 0},            {"-", 0},
      {"$", 0},          {" ", 0},            {"2147483647", -1},  {"2147483648", 0},
      {"-2147483648", 0}, {"65536", 0},       {"65537", 1},        {"32768", -32768},
      {"$FFFFFFFF", -1}, {"$100000000", 0},   {"99999999999", 0},  {"007", 7},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInteger(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(NumberEntry, UpperCaseTouchesOnlyLetters) {
  EXPECT_EQ(UpperCase("c:\\pics\\cube.raw"), "C:\\PICS\\CUBE.RAW");
  EXPECT_EQ(UpperCase("\xe4z{}@`"), "\xe4Z{}@`");
}

}  // namespace
