// The command line: names, options, defaults and validation; number entry.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include "support/test_program.h"
#include "support/text.h"

namespace {

// With no arguments at all, the program must already hold usable settings: both names are filled
// in, and charset 1 and palette 1 are already built, with 9 characters and 8 colours. The option
// tests below rely on these same values to show that a refused option changed nothing.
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
  // One command line and the settings it must leave behind. The expected fields stand in the order
  // palette, view width, save width, charset number, charset length, fusion marks, so a row that
  // differs from 1, 79, 79, 1, 9, false shows exactly what its options changed.
  struct Case {
    std::vector<std::string> arguments;
    int palette, view, save, charset, charset_count;
    bool fusion;
  };
  // Rows come in pairs on either side of a limit. A palette outside 1 to 14 keeps the default; a
  // view width of 29 is refused and 30 taken, 80 taken and 100 refused; a save width runs from 25
  // to 255. Charsets differ: 0 keeps the default, but 13 and 99 are brought down to 12. A -c
  // message becomes charset 13, cut to 80 characters, and the later of -c and -t wins. Fusion can
  // only be switched on: -fno after -fyes leaves it true. Numbers wrap before the range check:
  // 65566 - 65536 = 30 is taken, 65536 gives 0 and is refused.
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
    // Each row starts with two names because options are looked for only from the third argument
    // on. A fresh program for each row keeps one row's options from reaching the next.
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
  // The characters are compared by an explicit length of 5, so the check does not depend on a
  // terminator after the message.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(t.program.charset.chars), 5), "HELLO");
  // This has to be an ASSERT: the lines below index the palette up to colours[2], which is its
  // last entry only if the count is 3.
  ASSERT_EQ(t.program.palette.count, 3);
  EXPECT_EQ(t.program.palette.colours[0], 15);
  EXPECT_EQ(t.program.palette.colours[2], 8);
}

// Each name is held twice: the name form is upper-cased for display, while the path form keeps the
// typed case, since on a case-sensitive file system IN.RAW and in.raw are different files.
TEST(CommandLine, NamesAreUpperCasedForShowAndKeptAsTyped) {
  TestProgram t({"in.raw", "out.3d"});
  EXPECT_EQ(t.program.settings.input_name, "IN.RAW");
  EXPECT_EQ(t.program.settings.output_name, "OUT.3D");
  EXPECT_EQ(t.program.settings.input_path, "in.raw");
  EXPECT_EQ(t.program.settings.output_path, "out.3d");
  // Options written first are names; the third argument is looked at as an option.
  TestProgram u({"-p3", "in.raw", "out.3d"});
  // The first two arguments are taken by position, whatever they look like, so -p3 turns into the
  // map's name and in.raw into the output's. That leaves out.3d in the option place, where it sets
  // nothing, and the palette stays 1.
  EXPECT_EQ(u.program.settings.input_name, "-P3");
  EXPECT_EQ(u.program.settings.output_name, "IN.RAW");
  EXPECT_EQ(u.program.settings.palette_number, 1);
  // A single argument fills only the input name; the output name falls back to its default.
  TestProgram one({"-H"});
  EXPECT_EQ(one.program.settings.input_name, "-H");
  EXPECT_EQ(one.program.settings.output_name, "DEFAULT.3D");
}

TEST(NumberEntry, ReadInteger) {
  // `number`: whether the text is a number at all (ReadsAsInteger), rather
  // than a text that only reads as 0.
  struct Case {
    const char* text;
    int value;
    bool number;
  };
  // The text is read as a 32-bit number, then only its low 16 bits are kept as a signed value:
  // 32768 gives -32768, 65537 gives 1, 2147483647 (0x7FFFFFFF) gives -1 and -2147483648 gives 0.
  // Decimal stops at 2147483647, but hexadecimal after $ may use all 32 bits, so $FFFFFFFF is -1
  // while $100000000 is refused. Spaces may lead but not trail, and a sign goes before the $.
  const Case cases[] = {
      {"", 0, false},           {"12", 12, true},         {"  12", 12, true},        {"+7", 7, true},
      {"-5", -5, true},         {"$A", 10, true},         {"$ff", 255, true},        {"-$10", -16, true},
      {"12 ", 0, false},        {"1x", 0, false},         {"x", 0, false},           {"-", 0, false},
      {"$", 0, false},          {" ", 0, false},          {"2147483647", -1, true},  {"2147483648", 0, false},
      {"-2147483648", 0, true}, {"65536", 0, true},       {"65537", 1, true},        {"32768", -32768, true},
      {"$FFFFFFFF", -1, true},  {"$100000000", 0, false}, {"99999999999", 0, false}, {"007", 7, true},
      {"0", 0, true},           {"$0", 0, true},          {"-0", 0, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInteger(c.text), c.value) << '"' << c.text << '"';
    // 99 is a marker that no row expects as a value. If it is still there after a failed read, the
    // function left its output alone, which lets a caller keep a default in the variable.
    int16_t value = 99;
    EXPECT_EQ(ReadsAsInteger(c.text, value), c.number) << '"' << c.text << '"';
    EXPECT_EQ(value, c.number ? c.value : 99) << '"' << c.text << '"';
  }
}

// Runs CommandLineWarnings on "zemta" and the arguments.
std::vector<std::string> WarningsFor(const std::vector<std::string>& arguments) {
  // The pointers borrow from the strings in arguments, which outlive the call. No null pointer
  // ends the array, so the count passed along is the only bound.
  std::vector<const char*> argv{"zemta"};
  for (const std::string& a : arguments) argv.push_back(a.c_str());
  return CommandLineWarnings(static_cast<int>(argv.size()), argv.data());
}

TEST(CommandLine, WarnsOfEachArgumentItIgnoresOrCannotRead) {
  using Lines = std::vector<std::string>;
  // Each pair is an argument list and the exact warnings for it, in argument order. The first row
  // must stay silent: a number that can be read but is out of range, such as -w-5 or -p100, draws
  // no warning, and neither does an empty -c or an empty --group value. In the second row, -w and
  // 60 are reported separately, because a one-letter option takes only the text joined to it. That
  // is also why -width=60 counts as -w with the unreadable number idth=60.
  const std::vector<std::pair<Lines, Lines>> table = {
      {{"in",      "out",  "-p3",        "-W40",    "-s$FF",  "-t12",    "-fy",
        "-FNO",    "-fN",  "-cHELLO",    "-c",      "--seed", "0",       "--seed=4294967295",
        "--title", "T",    "--author=A", "--group", "",       "-w65616", "-p 3",
        "-w-5",    "-p100"},
       {}},
      {{"in", "out", "-x", "-w", "60", "--width=60", "--sed", "42", "-", "--", "--seedling", "out2"},
       {"ignoring '-x'", "'-w': no number; the default is used", "ignoring '60'", "ignoring '--width=60'",
        "ignoring '--sed'", "ignoring '42'", "ignoring '-'", "ignoring '--'", "ignoring '--seedling'",
        "ignoring 'out2'"}},
      // Numbers that cannot be read: the default is used.
      {{"in", "out", "-wX", "-p", "-s12 ", "-t$", "-P99999999999", "-width=60"},
       {"'-wX': not a number; the default is used", "'-p': no number; the default is used",
        "'-s12 ': not a number; the default is used", "'-t$': not a number; the default is used",
        "'-P99999999999': not a number; the default is used", "'-width=60': not a number; the default is used"}},
      // A fusion answer that is neither yes nor no changes nothing.
      {{"in", "out", "-fmaybe", "-f", "-fyess"},
       {"ignoring '-fmaybe': not yes or no", "ignoring '-f': not yes or no", "ignoring '-fyess': not yes or no"}},
      // Seeds that are no number; a long option takes the next argument,
      // whatever it is.
      {{"in", "out", "--seed", "-w60", "--seed=abc", "--seed=-1", "--seed", "4294967296", "--seed"},
       {"ignoring '--seed -w60': not a number from 0 to 4294967295",
        "ignoring '--seed=abc': not a number from 0 to 4294967295",
        "ignoring '--seed=-1': not a number from 0 to 4294967295",
        "ignoring '--seed 4294967296': not a number from 0 to 4294967295",
        "ignoring '--seed': not a number from 0 to 4294967295"}},
      // Shown escaped.
      {{"in", "out", "-x\x1b[2J", "-w\x07"}, {"ignoring '-x\\x1b[2J'", "'-w\\x07': not a number; the default is used"}},
      // The two names are never looked at as options; with none after them
      // there is nothing to say.
      {{"-x", "-y"}, {}},
      {{"-w60", "out", "-q"}, {"ignoring '-q'"}},
  };
  for (const auto& [arguments, warnings] : table) {
    // The last argument labels a failing row; back() needs a non-empty list, so a row without
    // arguments cannot be added here.
    SCOPED_TRACE(arguments.back());
    EXPECT_EQ(WarningsFor(arguments), warnings);
  }
}

TEST(CommandLine, AnOptionInPlaceOfTheOutputNameIsNoName) {
  // The one-letter options count in either case and even without a value, as -W60 and -p show, but
  // -h is matched only in lower case. Long options must match whole, alone or followed by =, so
  // --sed and --seeds are not options. An unknown -x is accepted as a name.
  const struct {
    const char* argument;
    bool option;
  } cases[] = {
      {"-w60", true},     {"-W60", true},     {"-p", true},      {"-fy", true},      {"-Cmessage", true},
      {"-t3", true},      {"-s80", true},     {"--seed", true},  {"--seed=4", true}, {"--title=x", true},
      {"--author", true}, {"--group=", true}, {"-h", true},      {"--help", true},   {"--version", true},
      {"-", false},       {"", false},        {"out.3d", false}, {"-x", false},      {"-H", false},
      {"--sed", false},   {"--seeds", false}, {"-1", false},     {"--", false},      {" -w60", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsProgramOption(c.argument), c.option) << c.argument;
    // The trailing -p3 is a genuine option in its proper place, so a message can only come from
    // the argument under test.
    const char* argv[] = {"zemta", "in.raw", c.argument, "-p3"};
    const std::string missing = MissingOutputName(4, argv);
    if (c.option) {
      EXPECT_EQ(missing, "the output name is missing: '" + std::string(c.argument) +
                             "' is an option (zemta <infile> <outfile> [options])");
    } else {
      EXPECT_EQ(missing, "") << c.argument;
    }
  }
  // Only the second argument is the output name.
  const char* first[] = {"zemta", "-w60", "out.3d", "-w40"};
  // An option in the first place is left to MisplacedFirstArgument, and -w40 in the third place is
  // where options belong, so neither is reported here.
  EXPECT_EQ(MissingOutputName(4, first), "");
  EXPECT_EQ(MisplacedFirstArgument(4, first),
            "the map name is missing: '-w60' is an option (zemta <infile> <outfile> [options])");
  const char* alone[] = {"zemta", "-w60"};
  // With no second argument there is nothing misplaced; the default output name serves.
  EXPECT_EQ(MissingOutputName(2, alone), "");
  // Control characters must appear in the message as visible \x1b and \x07, so that printing it
  // cannot drive the terminal.
  const char* odd[] = {"zemta", "in", "-w\x1b]0;x\x07"};
  EXPECT_EQ(MissingOutputName(3, odd),
            "the output name is missing: '-w\\x1b]0;x\\x07' is an option (zemta <infile> <outfile> [options])");
}

TEST(CommandLine, AFirstArgumentIsTheMapsNameUnlessItIsAnOptionOrALongMistake) {
  // An empty line means the argument passes. Help and version requests pass although
  // IsProgramOption accepts them, since they may stand alone in first place. Unknown words are
  // refused only when something follows two dashes: --bogus is, but -- and -x count as names.
  struct Case {
    const char* argument;
    const char* line;
  } const cases[] = {
      {"map.raw", ""},
      {"-", ""},
      {"-x", ""},  // an odd name, but a name: its open says it is not found
      {"--", ""},
      {"-h", ""},
      {"--help", ""},
      {"--version", ""},
      {"-P3", "the map name is missing: '-P3' is an option (zemta <infile> <outfile> [options])"},
      {"--title=x", "the map name is missing: '--title=x' is an option (zemta <infile> <outfile> [options])"},
      {"--bogus", "unknown option '--bogus' (zemta <infile> <outfile> [options])"},
      {"--w\x1b[2J", "unknown option '--w\\x1b[2J' (zemta <infile> <outfile> [options])"},
  };
  for (const Case& c : cases) {
    const char* argv[] = {"zemta", c.argument, "out.3d"};
    EXPECT_EQ(MisplacedFirstArgument(3, argv), c.line) << c.argument;
  }
  // With only the program's name, the count of 1 must be checked before argv[1] is looked at, as
  // the array ends there.
  const char* none[] = {"zemta"};
  EXPECT_EQ(MisplacedFirstArgument(1, none), "");
}

TEST(NumberEntry, UpperCaseTouchesOnlyLetters) {
  EXPECT_EQ(UpperCase("c:\\pics\\cube.raw"), "C:\\PICS\\CUBE.RAW");
  // The characters @, ` and { lie directly beside the letter ranges in ASCII, so a bound that is
  // off by one would change them. The byte 0xE4 lies outside ASCII and must pass through
  // unchanged.
  EXPECT_EQ(UpperCase("\xe4z{}@`"), "\xe4Z{}@`");
}

}  // namespace
