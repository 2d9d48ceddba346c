// zemta-map as a program: its options read as zemta reads them, in any
// order, apart or joined; every kind of bad input refused with one line
// naming the file and the reason, exit status 1, and -o MAP left as it was;
// an unknown option or a missing value refused with status 2 and the usage
// line; --help and --version.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "depthmap/map_command_line.h"
#include "depthmap_test_support.h"
#include "image_fixtures.h"

namespace {

// Runs the parser in this process, with the program's name put in front as argv[0]. The command is
// returned even when the expectation fails, because EXPECT_EQ records the failure and goes on, so
// the caller's checks still run.
MapCommand Parse(std::vector<std::string> arguments, bool expect_ok = true) {
  arguments.insert(arguments.begin(), "zemta-map");
  std::vector<const char*> argv;
  // The pointers lead into the strings of arguments, so the program's name has to be inserted
  // before this loop: an insertion afterwards would move the strings and leave the pointers
  // dangling. They last only until this function returns.
  for (const auto& a : arguments) argv.push_back(a.c_str());
  MapCommand command;
  std::string error;
  // The parser returns 0 for a command line it accepts. Any other value counts as a refusal here,
  // and error then goes into the failure message.
  bool ok = ParseMapCommandLine(static_cast<int>(argv.size()), argv.data(), command, error) == 0;
  EXPECT_EQ(ok, expect_ok) << arguments.back() << ": " << error;
  return command;
}

// The expected columns are view width - S - 1. With the defaults, width 79 and S = 12, that is 79
// - 12 - 1 = 66; "-w40" gives 40 - 12 - 1 = 27, and "-chello77" gives 79 - 7 - 1 = 71.
TEST(MapCommandLine, PictureOptionsAreReadAsZemtaReadsThem) {
  struct Case {
    std::vector<std::string> arguments;
    int columns, levels;
  };
  // Without --levels, the expected levels are S - 2, held between 2 and 6: S = 12 gives 6, S = 7
  // gives 5, S = 5 gives 3, and S = 4, 2 or 1 gives 2. A width that is out of range falls back to
  // 79 instead of being refused, while 65616 wraps to 65616 - 65536 = 80 and so gives 80 - 12 - 1
  // = 67.
  const Case cases[] = {
      {{"in.png"}, 66, 6},  // depths 0..5
      {{"in.png", "-w40"}, 27, 6},
      {{"in.png", "-W40"}, 27, 6},
      {{"in.png", "-w$32"}, 37, 6},  // hex 50
      {{"in.png", "-w100"}, 66, 6},  // out of range: 79
      {{"in.png", "-w29"}, 66, 6},
      {{"in.png", "-w"}, 66, 6},
      {{"in.png", "-wabc"}, 66, 6},
      {{"in.png", "-w80", "-w30"}, 17, 6},  // the last one counts
      {{"in.png", "-chello77"}, 71, 5},     // S = 7
      {{"in.png", "-Chello77", "-w40"}, 32, 5},
      {{"in.png", "-c" + std::string(25, 'x')}, 58, 6},  // S = 20 at most
      {{"in.png", "-chello77", "-t3"}, 66, 6},           // a character set after it: S = 12 again
      {{"in.png", "-t3", "-chello"}, 73, 3},             // S = 5: levels 0..2
      {{"in.png", "-cab"}, 76, 2},                       // S = 2: still two levels
      {{"in.png", "-c"}, 77, 2},                         // an empty message: S = 1, as zemta draws it
      {{"in.png", "-ccaf\xc3\xa9"}, 74, 2},              // S = 4 code page 437 letters, not 5 bytes
      {{"in.png", "-w65616"}, 67, 6},                    // zemta keeps 16 bits: 80
      {{"in.png", "-w 40"}, 27, 6},                      // blanks before the number
      {{"in.png", "-w4x"}, 66, 6},                       // not a number: 0, out of range
      {{"in.png", "-p3", "-s40", "-fy"}, 66, 6},         // zemta's other options change nothing
      {{"in.png", "--columns", "20", "-w40"}, 20, 6},
      {{"in.png", "--columns=$14", "--levels", "4"}, 20, 4},
      {{"in.png", "--levels", "10"}, 66, 10},  // more than the default 0..5
      // A value apart from its option, when it does not begin with "-".
      {{"in.png", "-w", "40"}, 27, 6},
      {{"in.png", "-c", "hello77", "-W", "40"}, 32, 5},
      {{"in.png", "-c", "-w40"}, 38, 2},       // "-c" alone: the empty message
      {{"in.png", "-w", "-chello77"}, 71, 5},  // "-w" alone: 0, out of range
      {{"in.png", "-w", ""}, 66, 6},
      // Options before the picture, and long options shortened.
      {{"-w40", "-chello77", "in.png"}, 32, 5},
      {{"--col", "20", "--lev=4", "in.png"}, 20, 4},
  };
  for (const Case& c : cases) {
    MapCommand command = Parse(c.arguments);
    EXPECT_EQ(MapColumns(command.sizing), c.columns) << c.arguments.back();
    EXPECT_EQ(MapLevels(command.sizing), c.levels) << c.arguments.back();
    // Shows that no option and no separate value was taken for a picture: "40" in {"-w", "40"}
    // must not turn up as a second name.
    EXPECT_EQ(command.images, std::vector<std::string>{"in.png"});
  }
  // After "--" everything is a name.
  EXPECT_EQ(Parse({"-w40", "--", "-w60.png"}).images, std::vector<std::string>{"-w60.png"});
  // An option before "--" still counts, and "-w60.png" after it must not change the width: 40 - 12
  // - 1 = 27.
  EXPECT_EQ(MapColumns(Parse({"-w40", "--", "-w60.png"}).sizing), 27);
  // Words take the place of a picture here, so no image is named. Each value stands apart from its
  // option, and "HI there" must come through as one value with its blank.
  MapCommand text = Parse({"--text", "HI there", "--font", "standard.flf", "-o", "OUT.RAW", "--rows", "9", "--invert"});
  EXPECT_TRUE(text.have_text);
  EXPECT_EQ(text.text, "HI there");
  EXPECT_EQ(text.font, "standard.flf");
  EXPECT_EQ(text.output, "OUT.RAW");
  EXPECT_EQ(text.sizing.rows, 9);
  EXPECT_TRUE(text.sizing.invert);
}

// Runs the program twice with the same bad input, first without -o and then with it, and holds
// both runs to the same rules. The arguments must not be empty, since the messages below read
// arguments[0]. A failed ASSERT leaves only this function, so a caller's loop goes on to its next
// case.
void ExpectRefused(const std::vector<std::string>& arguments, const std::string& names, const std::string& reason) {
  // With -o, a map already there must stay as it was, and nothing else may
  // be left beside it.
  const std::string directory = ScratchDirectory() + "/refused";
  // Starting from an empty directory is what lets the count at the end be exactly 1. Only this
  // subdirectory is cleared, so pictures that Picture wrote directly into the scratch directory
  // are still there for the program to read.
  std::filesystem::remove_all(directory);
  std::filesystem::create_directory(directory);
  const std::string kept = directory + "/KEPT.RAW";
  WriteBytes(kept, "0123\r\n");
  for (bool to_file : {false, true}) {
    std::vector<std::string> with = arguments;
    if (to_file) {
      // Appending is possible because no case used here ends in an option still waiting for its
      // value, which might otherwise take "-o" for it.
      with.push_back("-o");
      with.push_back(kept);
    }
    RunResult run = RunMap(with);
    EXPECT_EQ(run.status, 1) << arguments[0] << " " << (arguments.size() > 1 ? arguments[1] : "");
    EXPECT_TRUE(run.out.empty()) << run.out;
    // This has to come before the check for one line. On empty text find gives npos and size() - 1
    // wraps to the same value, so that check would pass with nothing printed.
    ASSERT_FALSE(run.err.empty());
    // The first line feed must also be the last character, which rules out both a second line and
    // a missing line end.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
    // rfind with position 0 can match only at the very start, so this tests for a prefix without
    // searching the rest.
    EXPECT_EQ(run.err.rfind("zemta-map: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(names), std::string::npos) << "names " << names << ": " << run.err;
    EXPECT_NE(run.err.find(reason), std::string::npos) << "says " << reason << ": " << run.err;
    EXPECT_EQ(ReadBytes(kept), "0123\r\n");
    // KEPT.RAW must be the only entry; a temporary file left behind by the failed run would make
    // the count 2.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(directory), std::filesystem::directory_iterator()), 1);
  }
}

// The CRC that PNG chunks carry, worked out bit by bit with the lowest bit first, starting from
// all ones and inverted at the end. The nine characters "123456789" give 0xCBF43926. Reading the
// bytes as unsigned char keeps values above 0x7F from being sign-extended into the upper bits.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // 0u - (crc & 1u) is all ones when the lowest bit is set and zero otherwise, so the polynomial
    // is applied just when a 1 is shifted out, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// PNG stores its numbers with the highest byte first: 100000 is 0x000186A0 and becomes 00 01 86
// A0. The braces build the string from four characters, so zero bytes are kept and the length is
// always 4.
std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// A PNG that is only a signature and a header chunk of the given size.
std::string PngHeaderOnly(uint32_t width, uint32_t height) {
  // The explicit length 5 is needed because a plain C string would end at the first zero byte.
  // Width, height and these five bytes make 4 + 4 + 5 = 13, the chunk length written below; the
  // type "IHDR" is not part of that count.
  std::string body = "IHDR" + BigEndian(width) + BigEndian(height) + std::string("\x08\x00\x00\x00\x00", 5);
  // The checksum covers the chunk's type and data but not its length, which is why body begins
  // with "IHDR". With a matching checksum, the size is what the reader has to object to.
  return std::string("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + body + BigEndian(Crc32(body));
}

// Writes the bytes under the given name in the scratch directory and returns the path. The bytes
// need not be a picture, and the name matters because ExpectRefused looks for it in the error
// line.
std::string Picture(const std::string& name, const std::string& bytes) {
  std::string path = ScratchDirectory() + "/" + name;
  WriteBytes(path, bytes);
  return path;
}

// Rises from 0 at x = 0 to 1 at x = 63, so it fits images 64 pixels wide; the second argument has
// no effect.
double Ramp(int x, int) { return x / 63.0; }

// The good pictures are encoded once, and the damaged ones are cut or altered copies of them, so
// each differs from a readable file only by its damage.
TEST(MapProgram, BadPicturesAreRefusedWithTheirNameAndReason) {
  const std::string png = EncodePng(MakeImage(64, 64, 1, Ramp), PNG_COLOR_TYPE_GRAY, 8, false);
  const std::string jpeg = EncodeJpeg(MakeImage(64, 64, 3, Ramp), true, 90);
  const std::string pgm = EncodeNetpbm(MakeImage(64, 64, 1, Ramp), 5, 255);
  std::string corrupt_png = png;
  corrupt_png[png.size() / 2] ^= 0x55;  // inside the image data: its CRC no longer matches
  // The length stays the same, 400 + (size - 402) + 2, and the file still ends in the end-of-image
  // marker FF D9, so the damage is in the contents and not a cut. The JPEG must be at least 402
  // bytes long, or the fill count would wrap around.
  std::string corrupt_jpeg = jpeg.substr(0, 400) + std::string(jpeg.size() - 402, '\x07') + "\xFF\xD9";
  struct Case {
    std::string name;
    std::string bytes;
    std::string reason;
  };
  // Some cases differ by one detail. WIDE.PNG has one side too long, while MANY.PNG has shorter
  // sides but 30000 x 30000 = 900 million pixels. SHORT.PAM needs 4 x 4 x 2 samples of two bytes,
  // 64 bytes, and has 10. CMYK.PAM has all its 2 x 4 = 8 bytes, so only its tuple type can be
  // refused. ESCAPE.PAM expects control characters to be printed as visible text such as \x1b.
  const std::vector<Case> cases = {
      {"EMPTY.PNG", "", "empty"},
      {"TEXT.PNG", "0000\r\n0550\r\n", "not an image"},
      {"HALF.PNG", png.substr(0, png.size() / 2), "truncated"},
      {"NOEND.PNG", png.substr(0, png.size() - 12), "truncated"},
      {"SIGNATURE.PNG", png.substr(0, 8), "truncated"},
      {"CORRUPT.PNG", corrupt_png, "corrupt"},
      {"HUGE.PNG", PngHeaderOnly(100000, 100000), "past the limit"},
      {"WIDE.PNG", PngHeaderOnly(65536, 1), "past the limit"},
      {"MANY.PNG", PngHeaderOnly(30000, 30000), "past the limit"},
      {"ZERO.PNG", PngHeaderOnly(0, 10), "no pixels"},
      {"HALF.JPG", jpeg.substr(0, jpeg.size() / 2), "truncated"},
      {"HEADER.JPG", jpeg.substr(0, 20), "truncated"},
      {"CORRUPT.JPG", corrupt_jpeg, "corrupt"},
      {"HALF.PGM", pgm.substr(0, pgm.size() / 2), "truncated"},
      {"HEAD.PGM", "P5\n64 64\n", "truncated"},
      {"HUGE.PGM", "P5\n100000 100000\n255\n", "past the limit"},
      {"ZERO.PGM", "P5\n0 5\n255\n", "no pixels"},
      {"MAXVAL.PGM", "P2\n2 1\n70000\n0 1\n", "maxval"},
      {"ABOVE.PGM", "P2\n2 1\n10\n0 11\n", "maxval"},
      {"LETTERS.PGM", "P2\n2 1\n10\n0 x\n", "corrupt"},
      {"SHORT.PBM", "P1\n3 2\n0 1 0\n1", "truncated"},
      {"CMYK.PAM", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE CMYK\nENDHDR\n01234567",
       "not supported (PAM tuple type CMYK"},
      {"ESCAPE.PAM", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE \x1b]0;x\x07\nENDHDR\n0",
       "tuple type \\x1b]0;x\\x07"},
      {"DEPTH.PAM", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nTUPLTYPE RGB\nENDHDR\n01", "corrupt PAM header"},
      {"DEPTH5.PAM", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 5\nMAXVAL 255\nENDHDR\n01234", "not supported"},
      {"NOEND.PAM", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\n", "truncated"},
      {"NOWIDTH.PAM", "P7\nHEIGHT 1\nDEPTH 1\nMAXVAL 255\nENDHDR\n0", "no WIDTH"},
      {"SHORT.PAM", "P7\nWIDTH 4\nHEIGHT 4\nDEPTH 2\nMAXVAL 65535\nENDHDR\n0123456789", "truncated"},
      {"MAXVAL.PAM", "P7\nWIDTH 1\nHEIGHT 1\nDEPTH 1\nMAXVAL 70000\nENDHDR\n00", "MAXVAL"},
      {"ABOVE.PAM", "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 1\nMAXVAL 10\nENDHDR\n\x05\x0b", "past the MAXVAL"},
      {"HUGE.PAM", "P7\nWIDTH 100000\nHEIGHT 100000\nDEPTH 1\nMAXVAL 255\nENDHDR\n", "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectRefused({Picture(c.name, c.bytes)}, c.name, c.reason);
  }
  // These two have no contents to judge: a path that does not exist, and a directory given where a
  // file is expected.
  ExpectRefused({ScratchDirectory() + "/NO-SUCH.PNG"}, "NO-SUCH.PNG", "No such file");
  ExpectRefused({ScratchDirectory()}, ScratchDirectory(), "directory");
}

TEST(MapProgram, BadWordsFontsAndOptionsAreRefused) {
  // A picture that can be read, so that a refusal in the cases using it comes from the option
  // beside it.
  const std::string png = Picture("GOOD.PNG", EncodePng(MakeImage(64, 64, 1, Ramp), PNG_COLOR_TYPE_GRAY, 8, false));
  const std::string not_a_font = Picture("NOTAFONT.TTF", "just some text\n");
  struct Case {
    std::vector<std::string> arguments;
    std::string names, reason;
  };
  // The numbers lie just outside what is accepted: levels 1 and 11 are refused here, while 10 is
  // accepted in the parser test. A joined value is reported with a blank, "--rows=10001" as
  // "--rows 10001". The message ending in CR LF must be shown escaped, or the error would no
  // longer be one line.
  const std::vector<Case> cases = {
      {{"--text", ""}, "--text", "empty"},
      {{"--text", "  "}, "--text", "empty"},
      {{"--text", std::string(300, 'M')}, "--text", "fit"},
      {{"--text", "HI", "--font", not_a_font}, "NOTAFONT.TTF", "cannot be loaded"},
      {{"--text", "HI", "--font", "nosuchfont.flf"}, "nosuchfont.flf", "figlet"},
      {{"--text", "HI", "--font", "No Such Family"}, "No Such Family", "no installed font"},
      {{"--text", "HI", "--font", ScratchDirectory() + "/missing.ttf"}, "missing.ttf", "no such font file"},
      {{png, "--columns", "0"}, "--columns 0", "out of range"},
      {{png, "--columns", "256"}, "--columns 256", "out of range"},
      {{png, "--columns", "ten"}, "--columns ten", "not a number"},
      {{png, "--rows", "0"}, "--rows 0", "out of range"},
      {{png, "--rows=10001"}, "--rows 10001", "out of range"},
      {{png, "--levels", "1"}, "--levels 1", "out of range"},
      {{png, "--levels", "11"}, "--levels 11", "out of range"},
      {{png, "--levels="}, "--levels", "not a number"},
      {{png, "--text", "HI"}, "--text", "not both"},
      {{"-w40"}, "picture", "no picture"},
      {{png, "-cAB\x1b[2JC"}, "-c AB\\x1b[2JC", "control character \\x1b"},
      {{png, "-c", "AB\r\n"}, "-c AB\\x0d\\x0a", "control character \\x0d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0] + " " + (c.arguments.size() > 1 ? c.arguments[1] : ""));
    ExpectRefused(c.arguments, c.names, c.reason);
  }
}

// zemta-map makes the map for zemta's picture: both count a UTF-8
// message's code page 437 letters, so the map is view width - S - 1 wide,
// S being the separation zemta's picture starts with (its fusion line
// puts the first X in column S).
TEST(MapProgram, ZemtaAndZemtaMapAgreeOnAUtf8MessagesLength) {
  // Each turn adds one letter, é, that takes two bytes in UTF-8, so a count of bytes and a count
  // of letters come apart.
  std::string thirty;
  for (int i = 0; i < 30; ++i) thirty += "\xc3\xa9";
  struct Case {
    std::string message;
    int separation;
  };
  // The "e" after \x9f is a literal of its own because a hex escape takes in every hex digit that
  // follows and would otherwise read \x9fe. Blanks count as letters too: the fourth message has 3
  // + 1 + 1 + 1 + 6 = 12.
  const Case cases[] = {
      {"caf\xc3\xa9", 4},
      {"gr\xc3\xbc\xc3\x9f"
       "e",
       5},
      {"\xe2\x82\xac"
       "uro \xe2\x98\xba",
       6},  // the euro and the smiling face are "?"
      {"\xc3\xa9t\xc3\xa9 \xc3\xa0 Z\xc3\xbcrich", 12},
      {thirty, 20},  // 60 bytes, 30 letters: S is 20 at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    RunResult map = RunMap({"--text", "HI", "-w40", "-c" + c.message});
    ASSERT_EQ(map.status, 0) << map.err;
    // The first row's length, without its line end, is the number of columns in the map.
    const size_t first_line = map.out.find("\r\n");
    ASSERT_NE(first_line, std::string::npos);
    // For four letters that is 40 - 4 - 1 = 35 columns; for the thirty letters, held to S = 20, it
    // is 40 - 20 - 1 = 19.
    EXPECT_EQ(static_cast<int>(first_line), 40 - c.separation - 1);

    const std::string map_path = Picture("AGREE.RAW", map.out);
    const std::string picture_path = ScratchDirectory() + "/AGREE.3D";
    // zemta gets the map just made, with the same width and message, so its separation can be
    // compared with the one the map's width implies.
    BoundedRun zemta = RunBounded(ZEMTA_BINARY, {map_path, picture_path, "-w40", "-fy", "-c" + c.message}, 512, 60);
    ASSERT_EQ(zemta.status, 0) << zemta.err;
    const std::string picture = ReadBytes(picture_path);
    // The header line, then the fusion line: its marks S apart.
    const size_t fusion = picture.find("\r\n") + 2;
    // The search starts after the header line, so that an X in the header cannot be taken for a
    // mark.
    const size_t first_mark = picture.find('X', fusion);
    EXPECT_EQ(static_cast<int>(picture.find('X', first_mark + 1) - first_mark), c.separation);
  }
}

// The map printed on the standard output is the reference; the one written to a file and the one
// made from piped bytes must both equal it byte for byte.
TEST(MapProgram, TheMapGoesToTheOutputFileWhole) {
  const std::string png = Picture("RAMP.PNG", EncodePng(MakeImage(64, 64, 1, Ramp), PNG_COLOR_TYPE_GRAY, 8, false));
  RunResult to_stdout = RunMap({png, "-w40"});
  ASSERT_EQ(to_stdout.status, 0) << to_stdout.err;
  EXPECT_TRUE(to_stdout.err.empty());
  const std::string out = ScratchDirectory() + "/OUT.RAW";
  // The old contents are made longer on purpose: if the new map were written over them without
  // shortening the file, the old tail would remain and the comparison below would fail.
  WriteBytes(out, "an older map, longer than the new one will be " + std::string(10000, 'x'));
  RunResult to_file = RunMap({png, "-o", out, "-w40"});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_TRUE(to_file.out.empty());
  EXPECT_EQ(ReadBytes(out), to_stdout.out);
  struct stat st;
  ASSERT_EQ(stat(out.c_str(), &st), 0);
  // 0044 is the read bit for the group and for others, and either one is enough. A file created by
  // mkstemp has mode 0600 and would fail here if it were put in place unchanged.
  EXPECT_NE(st.st_mode & 0044, 0u) << "readable like any new file, not private like a temporary one";
  // The standard input is read as well ("-"), by content.
  RunResult piped = RunMap({"-", "-w40"}, png);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, to_stdout.out);
  RunResult empty = RunMap({"-", "-w40", "-o", out});
  EXPECT_EQ(empty.status, 1) << "an empty standard input is no picture";
  EXPECT_NE(empty.err.find("standard input"), std::string::npos) << empty.err;
  // The refused run must leave the map from the earlier successful run, not an empty or partial
  // file.
  EXPECT_EQ(ReadBytes(out), to_stdout.out);
}

// The project's version, as CMakeLists.txt gives it.
std::string ProjectVersion() {
  const std::string cmake = ReadBytes(std::string(ZEMTA_SOURCE_DIR) + "/CMakeLists.txt");
  const std::string marker = "project(zemta VERSION ";
  const size_t at = cmake.find(marker);
  // This text takes the version's place in the expected output, so the version test fails with a
  // message that tells the cause.
  if (at == std::string::npos) return "no version in CMakeLists.txt";
  const size_t start = at + marker.size();
  // The version ends at the next blank or closing bracket, whichever comes first. The second
  // argument of substr is a length, hence the subtraction of start.
  return cmake.substr(start, cmake.find_first_of(" )", start) - start);
}

TEST(MapProgram, UnknownOptionsAndMissingValuesAreStatusTwoWithTheUsageLine) {
  const std::string png = Picture("USAGE.PNG", EncodePng(MakeImage(64, 64, 1, Ramp), PNG_COLOR_TYPE_GRAY, 8, false));
  // Compared in full, so a change to the program's usage line has to be made here as well.
  const std::string usage = "usage: zemta-map IMAGE|--text WORDS [-o MAP] [options] (--help lists them)\n";
  struct Case {
    std::vector<std::string> arguments;
    std::string line;  // the first line on the standard error
  };
  // An unknown option is named without its value, and of a group like "-xw40" only the first
  // letter is named. A shortened option is reported as it was typed, "--lev" and not "--levels".
  const std::vector<Case> cases = {
      {{png, "--sharpen"}, "zemta-map: unknown option '--sharpen'"},
      {{png, "--sharpen=3"}, "zemta-map: unknown option '--sharpen'"},
      {{png, "-x1"}, "zemta-map: unknown option '-x'"},
      {{png, "-H"}, "zemta-map: unknown option '-H'"},
      {{png, "-xw40"}, "zemta-map: unknown option '-x'"},
      {{png, "--invert=yes"}, "zemta-map: option '--invert' takes no value"},
      {{png, "--text"}, "zemta-map: option '--text' needs a value"},
      {{png, "--columns"}, "zemta-map: option '--columns' needs a value"},
      {{png, "--rows", "4", "--lev"}, "zemta-map: option '--lev' needs a value"},
      {{png, "-o"}, "zemta-map: option '-o' needs a value"},
      {{png, "--\x1b]0;T\x07"}, "zemta-map: unknown option '--\\x1b]0;T\\x07'"},
      {{png, "-\x1b"}, "zemta-map: unknown option '-\\x1b'"},
      // A mistake before --help is still a mistake.
      {{"--bogus", "--help"}, "zemta-map: unknown option '--bogus'"},
  };
  const std::string kept = ScratchDirectory() + "/USAGE.RAW";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.back());
    WriteBytes(kept, "0123\r\n");
    std::vector<std::string> with = c.arguments;
    // The output option goes in front because several cases end in an option whose value is
    // missing; anything placed after it could be taken as that value.
    with.insert(with.begin(), {"-o", kept});
    RunResult run = RunMap(with);
    EXPECT_EQ(run.status, 2);
    // The whole text is compared, which also shows that nothing else is printed, not even a second
    // complaint.
    EXPECT_EQ(run.err, c.line + "\n" + usage);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(ReadBytes(kept), "0123\r\n");
  }
}

TEST(MapProgram, HelpAndVersionOnTheStandardOutput) {
  const std::string version = "zemta-map " + ProjectVersion() + "\n";
  struct Case {
    std::vector<std::string> arguments;
    bool help;  // the help, or else the version
  };
  // Whichever comes first decides: "--help" before "--bogus" succeeds, while the reverse order is
  // a mistake in the test above. The picture names show that no picture is opened, as
  // "no-such.png" does not stop --version.
  const std::vector<Case> cases = {
      {{"--help"}, true},
      {{"-h"}, true},
      {{"--he"}, true},
      {{"in.png", "-w40", "--help"}, true},
      {{"--help", "--bogus", "a.png", "b.png"}, true},  // nothing after it is looked at
      {{"--version"}, false},
      {{"--vers", "-x"}, false},
      {{"no-such.png", "--version"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[0]);
    RunResult run = RunMap(c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.err.empty()) << run.err;
    if (c.help) {
      EXPECT_EQ(run.out.rfind("usage: zemta-map IMAGE", 0), 0u) << run.out;
      for (const char* option : {"-o MAP", "-w", "-t", "-c", "--columns", "--rows", "--levels", "--invert", "--text",
                                 "--font", "--output", "--help", "--version"}) {
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
      }
    } else {
      EXPECT_EQ(run.out, version);
    }
  }
  // Written to a full disk, the help fails.
  if (access("/dev/full", W_OK) == 0) {
    // The shell does the redirection, and the single quotes keep a program path with blanks in it
    // together as one word.
    const std::string command = std::string("'") + ZEMTA_MAP_BINARY + "' --help >/dev/full 2>/dev/null";
    // std::system returns a wait status, not the exit code, so it has to be taken apart with
    // WIFEXITED and WEXITSTATUS. An exit code of 0 would mean that the lost output went unnoticed.
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  }
}

TEST(MapProgram, HelpAndWordsToAFile) {
  RunResult help = RunMap({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--text"), std::string::npos);
  const std::string out = ScratchDirectory() + "/WORDS.RAW";
  RunResult words = RunMap({"--text", "HELLO", "-o", out});
  ASSERT_EQ(words.status, 0) << words.err;
  std::string map = ReadBytes(out);
  // Nothing but digits and line ends may be in the file, so a message or a stray byte mixed into
  // the map is caught.
  EXPECT_EQ(map.find_first_not_of("0123456789\r\n"), std::string::npos);
  EXPECT_EQ(map.substr(map.size() - 2), "\r\n");
  // With no width or message given, the map has 79 - 12 - 1 = 66 columns. Its first row must be
  // exactly that many zeros, so the words do not touch the top edge.
  EXPECT_EQ(map.find(std::string(66, '0') + "\r\n"), 0u);
}

}  // namespace
