// A custom message is outside text: UTF-8 turned into code page 437 letters
// (the same conversion as a SAUCE title's), upper-cased with the capitals
// code page 437 has, counted in letters, and never a control byte in a
// cell: refused on the command line, left out by the set, not taken by
// the menu's field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "console/line_editor.h"
#include "generation/settings.h"
#include "generation/stereogram.h"
#include "sauce/sauce.h"
#include "support/cp437.h"
#include "support/recording_backend.h"
#include "support/test_program.h"

namespace {

TEST(MessageText, Utf8BecomesCodePage437Letters) {
  struct Case {
    std::string text, expected;
  };
  const Case cases[] = {
      {"", ""},
      {"plain ASCII ~", "plain ASCII ~"},
      {"caf\xc3\xa9", "caf\x82"},  // é
      {"Stra\xc3\x9f"
       "e",
       "Stra\xe1"
       "e"},  // ß
      {"\xc3\xb1"
       "and\xc3\xba",
       "\xa4"
       "and\xa3"},                                               // ñ, ú
      {"\xe2\x95\x9a\xe2\x95\x90\xe2\x96\x88", "\xc8\xcd\xdb"},  // box corner, double line, full block
      {"\xcf\x83\xce\xa3", "\xe5\xe4"},                          // σ Σ
      {"\xe2\x82\xac", "?"},                                     // the euro: code page 437 has none
      {"\xe4\xb8\xad\xf0\x9f\x98\x80", "??"},                    // a CJK letter and an emoji
      // The glyphs of the control positions, the smiling face, an arrow, the
      // house of 127, and the C1 control NEL would be control bytes.
      {"\xe2\x98\xba\xe2\x86\x90\xe2\x8c\x82\xc2\x85", "????"},
      // Control characters themselves are kept, for the caller to refuse.
      {"a\x1b[2J\r\n\x1a\x7f", "a\x1b[2J\r\n\x1a\x7f"},
      // Not UTF-8 (Latin-1, a cut sequence, a surrogate, an over-long
      // form, a code point past U+10FFFF): taken as code page 437 already,
      // byte for byte.
      {"caf\xe9", "caf\xe9"},
      {"ab\xc3", "ab\xc3"},
      {"\xed\xa0\x80\xc3\xa9", "\xed\xa0\x80\xc3\xa9"},
      {"\xc0\xaf\xc3\xa9", "\xc0\xaf\xc3\xa9"},
      {"\xf4\x90\x80\x80\xc3\xa9", "\xf4\x90\x80\x80\xc3\xa9"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437FromUtf8(c.text), c.expected) << c.text;
}

TEST(MessageText, UpperCaseTakesTheCapitalsCodePage437Has) {
  // é ü ç å ä ö ñ æ σ φ and their capitals É Ü Ç Å Ä Ö Ñ Æ Σ Φ.
  EXPECT_EQ(Cp437UpperCase("az\x82\x81\x87\x86\x84\x94\xa4\x91\xe5\xed"), "AZ\x90\x9a\x80\x8f\x8e\x99\xa5\x92\xe4\xe8");
  // Without a capital in code page 437: ß á à â ÿ µ π, and capitals,
  // digits, signs and control bytes, stay as they are.
  const std::string unchanged =
      "\xe1\xa0\x85\x83\x98\xe6\xe3\x90\x9a"
      "AZ09@[`{\x1b\x7f";
  EXPECT_EQ(Cp437UpperCase(unchanged), unchanged);
}

TEST(MessageText, CommandLineMessageIsEightyUpperCaseLetters) {
  EXPECT_EQ(CommandLineMessage("caf\xc3\xa9"), "CAF\x90");
  EXPECT_EQ(CommandLineMessage("gr\xc3\xbc\xc3\x9f"
                               "e"),
            "GR\x9a\xe1"
            "E");
  EXPECT_EQ(CommandLineMessage("hello77"), "HELLO77");
  // 90 é are 180 bytes: the message is their first 80 letters, none cut
  // in half.
  std::string many;
  for (int i = 0; i < 90; ++i) many += "\xc3\xa9";
  EXPECT_EQ(CommandLineMessage(many), std::string(80, '\x90'));
}

// The SAUCE title goes through the same conversion.
TEST(MessageText, SauceTitleIsConvertedAlike) {
  SauceFields f{"caf\xc3\xa9 \xe2\x98\xba", "", "", "20260101", 0, 80, 1};
  const std::string record = SauceAppendix(f).substr(1);
  EXPECT_EQ(record.substr(7, 6), "caf\x82 ?");
}

std::string RefusalOf(const std::vector<std::string>& options) {
  std::vector<const char*> argv{"zemta", "in.raw", "out.3d"};
  for (const std::string& o : options) argv.push_back(o.c_str());
  return RefusedMessage(static_cast<int>(argv.size()), argv.data());
}

TEST(MessageText, ControlCharactersInAMessageAreRefused) {
  struct Case {
    std::string argument, byte;
  };
  const Case cases[] = {
      {"-cAB\x1b[2JC", "\\x1b"},
      {"-cAB\rC", "\\x0d"},
      {"-cAB\nC", "\\x0a"},
      {"-CAB\x1a"
       "C",
       "\\x1a"},
      {"-cAB\x7f"
       "C",
       "\\x7f"},
      {"-c\x01", "\\x01"},
      {"-c\tx", "\\x09"},
      // Past the 80 letters that are kept: still a mistake in the value.
      {"-c" + std::string(90, 'a') + "\x1b", "\\x1b"},
  };
  for (const Case& c : cases) {
    const std::string refused = RefusalOf({"-w60", c.argument});
    EXPECT_NE(refused.find("a message cannot hold the control character " + c.byte), std::string::npos) << refused;
    // The argument is named, escaped: the line itself holds no control byte.
    EXPECT_EQ(refused.rfind("'-", 0), 0u) << refused;
    EXPECT_EQ(FindControl(refused), -1) << refused;
  }
  // Letters, UTF-8 included, and control bytes in other options are no
  // message mistakes.
  EXPECT_EQ(RefusalOf({"-ccaf\xc3\xa9", "-c\xe2\x82\xac", "-c", "-w\x1b", "--title=\x1b"}), "");
  // The options start after the two names.
  const char* names[] = {"zemta", "-c\x1b", "out.3d"};
  EXPECT_EQ(RefusedMessage(3, names), "");
}

TEST(MessageText, Utf8MessageLengthCountsLetters) {
  TestProgram t({"in", "out", "-ccaf\xc3\xa9"});
  EXPECT_EQ(t.program.settings.charset_number, kCustomCharacterSet);
  ASSERT_EQ(t.program.charset.count, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.program.charset.chars), 4), "CAF\x90");
  EXPECT_EQ(StartSeparation(true, t.program.charset.count), 4);
}

TEST(MessageText, CustomSetLeavesOutControlBytes) {
  CharacterSet set{};
  SetCustomCharacters(set, std::string("\x1b[0m\r\n\a\x7f"
                                       "A\0B\x1a\x82\xff",
                                       14));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(set.chars), static_cast<size_t>(set.count)), "[0mAB\x82\xff");
  // A message of nothing but control bytes is the empty message.
  SetCustomCharacters(set, "\r\n");
  EXPECT_EQ(set.count, 0);
}

// The message's field takes every code page 437 letter, as the key decoder
// delivers a typed UTF-8 letter, and no control key; the other fields keep
// to printable ASCII.
TEST(MessageText, LetterFieldTakesCodePage437LettersOnly) {
  const std::string keys = "a\x01\t\x82\x1a\x7f\xe1\n\x1f\xc8\r";
  for (FieldKeys field : {FieldKeys::kLetters, FieldKeys::kAscii}) {
    RecordingBackend backend;
    Console console;
    ConsoleInit(console, &backend);
    backend.Type(keys);
    const std::string text = EditLine(console, 47, 23, 20, "", field);
    EXPECT_EQ(text, field == FieldKeys::kLetters ? "a\x82\xe1\xc8" : "a");
    for (size_t i = 0; i < text.size(); ++i)
      EXPECT_EQ(ScreenCharAt(console.screen, 47 + static_cast<int>(i), 23), static_cast<uint8_t>(text[i]));
    EXPECT_EQ(backend.bells(), 0);
  }
}

}  // namespace
