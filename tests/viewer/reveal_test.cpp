// zemta-view --reveal: the depth read back from a stereogram's file alone,
// checked against the map the picture was made from. zemta's pictures at
// their settings and aa3d's text must give the map's depths on at least 98%
// of the cells they carry away from a depth edge; the reveal shows shaded,
// as a PNG and a page, and its map is one zemta reads.
#include "viewer/reveal.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "support/depth_compare.h"
#include "support/terminal_model.h"
#include "support/view_test_support.h"

namespace {

// A raised rectangle: depth 4 on the far plane.
std::string PlateauMap() {
  return MakeMap(20, 60, [](int r, int c) { return r >= 4 && r < 16 && c >= 10 && c < 50 ? 4 : 0; });
}

// Steps four columns wide rising from 0 to 5, a level top, then a drop to 0.
std::string RampMap() {
  return MakeMap(20, 60, [](int, int c) { return c >= 6 && c < 54 ? std::min((c - 6) / 4, 5) : 0; });
}

// A grey picture, white in the middle fading to black at the edge of a
// circle, as a PNG file.
void WriteRadialGradient(const std::string& path, int width, int height) {
  std::vector<uint8_t> grey(static_cast<size_t>(width) * height);
  const double radius = std::min(width, height) / 2.0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double d = std::hypot(x + 0.5 - width / 2.0, y + 0.5 - height / 2.0) / radius;
      grey[static_cast<size_t>(y) * width + x] = static_cast<uint8_t>(std::lround(255 * std::max(0.0, 1.0 - d)));
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_GRAY;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, grey.data(), 0, nullptr)) << image.message;
}

// zemta-map, built beside zemta.
std::string MapProgram() {
  std::string zemta = ZemtaPath();
  return zemta.substr(0, zemta.rfind('/') + 1) + "zemta-map";
}

// The maps of the table, made once: the bundled map, a plateau, a ramp and
// a dome made by zemta-map from a radial gradient (its default depths,
// 0..5). Every row starts on the far plane.
struct Maps {
  ScratchDir dir;
  std::vector<std::pair<std::string, std::string>> files;  // name, path
  Maps() {
    files.emplace_back("yin_yang", ZEMTA_SOURCE_DIR "/data/YIN_YANG.RAW");
    WriteBytes(dir.File("plateau.raw"), PlateauMap());
    files.emplace_back("plateau", dir.File("plateau.raw"));
    WriteBytes(dir.File("ramp.raw"), RampMap());
    files.emplace_back("ramp", dir.File("ramp.raw"));
    WriteRadialGradient(dir.File("dome.png"), 400, 300);
    RunResult made = RunProgram({MapProgram(), dir.File("dome.png"), "-o", dir.File("dome.raw")});
    EXPECT_EQ(made.status, 0) << made.err;
    files.emplace_back("dome", dir.File("dome.raw"));
  }
};

// Kept until the test program ends, whose exit removes the folder.
Maps& TheMaps() {
  static Maps maps;
  return maps;
}

// The reveal of a picture as a map, read into rows.
std::vector<std::string> RevealMap(const std::string& picture, const std::vector<std::string>& options = {}) {
  std::vector<std::string> argv{ViewPath(), picture, "--reveal=map"};
  argv.insert(argv.end(), options.begin(), options.end());
  RunResult r = RunProgram(argv);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  return MapRows(r.out);
}

// The option's number after its two letters, or `otherwise`.
int OptionValue(const std::vector<std::string>& options, const std::string& name, int otherwise) {
  for (const std::string& o : options)
    if (o.rfind(name, 0) == 0) return std::atoi(o.c_str() + name.size());
  return otherwise;
}

// The starting separation of zemta's picture: 12, or the message's length
// up to 20.
int StartSeparation(const std::vector<std::string>& options) {
  int separation = 12;
  for (const std::string& o : options)
    if (o.rfind("-c", 0) == 0) separation = std::min<int>(static_cast<int>(o.size()) - 2, 20);
  return separation;
}

// The map columns a picture of zemta carries: its view width less the
// starting separation.
int Carried(const std::vector<std::string>& options) {
  return OptionValue(options, "-w", 79) - StartSeparation(options);
}

// Makes the picture of `map` with `options` (and a fixed seed), reveals it
// and compares: the share, and the reveal's rows. Wall-eyed, a depth of S0
// or more has no separation within its row (zemta copies there what an
// earlier row left), so no reader can tell it: those cells are not compared.
DepthAgreement MakeAndReveal(const std::string& map, const std::vector<std::string>& options,
                             const std::string& picture, std::vector<std::string>* revealed = nullptr) {
  std::vector<std::string> all = options;
  all.insert(all.end(), {"--seed", "7"});
  MakePicture(map, picture, all);
  const bool cross_eyed = std::find(options.begin(), options.end(), "--cross-eyed") != options.end();
  std::vector<std::string> rows =
      RevealMap(picture, cross_eyed ? std::vector<std::string>{"--cross-eyed"} : std::vector<std::string>{});
  const std::vector<std::string> want = MapRows(ReadBytes(map));
  EXPECT_EQ(rows.size(), want.size()) << "one map row per picture row, the marks and the blank line left out";
  if (revealed) *revealed = rows;
  return CompareDepths(want, rows, Carried(options), 0, cross_eyed ? 10 : StartSeparation(options));
}

struct Setting {
  const char* name;
  std::vector<std::string> options;
};

// zemta's settings across the table: widths, a message, the largest set,
// the fusion marks and a SAUCE record, and the fewest characters and
// colours (Numeric in Smoke), where chance repeats are commonest.
const Setting kSettings[] = {
    {"default", {}},
    {"message", {"-cZEMTAREVEAL"}},
    {"set12", {"-t12", "-p12"}},
    {"width30", {"-w30"}},
    {"width55", {"-w55", "-p4"}},
    {"width80_marks", {"-w80", "-fy"}},
    {"record_marks", {"-fy", "--title", "Depth", "-s25"}},
    {"numeric_smoke", {"-t5", "-p6"}},
};

TEST(Reveal, MapsAtZemtasSettingsComeBack) {
  ScratchDir dir;
  for (const auto& [name, path] : TheMaps().files) {
    for (const Setting& s : kSettings) {
      SCOPED_TRACE(name + " " + s.name);
      DepthAgreement a = MakeAndReveal(path, s.options, dir.File(name + "-" + s.name + ".3D"));
      std::printf("reveal %-8s %-14s %s\n", name.c_str(), s.name, a.Describe().c_str());
      EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
      EXPECT_GT(a.cells, 200);
    }
  }
}

// Crossed eyes with a message: the message's length is S0, so that with
// fewer than ten letters some depths' separations are multiples of it or
// S0 plus another depth, and the background repeats within the reach of
// the depths' separations.
TEST(Reveal, CrossEyedWithAMessage) {
  ScratchDir dir;
  for (const auto& [name, path] : TheMaps().files) {
    for (const char* message : {"-cHELLO77", "-cABCD", "-cABCDEFGHIJKLMNOPQRST", "-cSTEREOGRAM"}) {
      SCOPED_TRACE(name + " " + message);
      DepthAgreement a = MakeAndReveal(path, {"--cross-eyed", message}, dir.File(name + ".3D"));
      std::printf("reveal %-8s cross-eyed %-23s %s\n", name.c_str(), message, a.Describe().c_str());
      EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
      EXPECT_GT(a.cells, 200);
    }
  }
}

// Plateaus of every depth, from 3 columns wide, with crossed eyes. Where
// the surface falls back nothing is drawn afresh, and over a raised
// shape's first S0 + d columns its cells repeat the background moved
// along by d, which repeats every S0 columns: a shape narrower than that,
// or the last few columns of a deep one, give the same cells as one that
// stops S0 columns after it rises, and with a message shorter than ten
// letters depths that differ by S0 look alike there. Those columns may
// be read at the far plane or at the other depth; the rest come back.
TEST(Reveal, CrossEyedPlateausOfEveryDepth) {
  ScratchDir dir;
  AgreementTally all;
  for (const char* message : {"-cHELLO77", "-cABCD", "-cABCDEFGHIJKLMNOPQRST", "-t1"}) {
    for (int width : {3, 6, 10, 20, 40}) {
      for (int depth = 1; depth <= 9; ++depth) {
        SCOPED_TRACE(std::string(message) + " width " + std::to_string(width) + " depth " + std::to_string(depth));
        WriteBytes(dir.File("plateau.raw"), MakeMap(20, 60, [&](int r, int c) {
                     return r >= 4 && r < 16 && c >= 10 && c < 10 + width ? depth : 0;
                   }));
        DepthAgreement a = MakeAndReveal(dir.File("plateau.raw"), {"--cross-eyed", message}, dir.File("plateau.3D"));
        EXPECT_GE(a.Share(), 0.95) << a.Describe();
        all.Add(a);
      }
    }
  }
  std::printf("reveal cross-eyed plateaus: %d of %d cells (%.2f%%)\n", all.agreeing, all.cells, 100.0 * all.Share());
  EXPECT_GE(all.Share(), 0.99);
}

// Wall-eyed pictures with messages of 4 to 20 letters. The far plane just
// past a shape of depth d copies the shape's cells, which repeat every
// S0 - d columns, so over its first d columns it repeats at d as well as
// at S0; a long message moves the maps' shapes so near the row's end that
// the run at S0 is no longer than that. A short one leaves depths of S0
// and more, which the picture cannot show.
const char* const kMessages[] = {"-cABCD", "-cHELLO77", "-cZEMTAREVEAL", "-cABCDEFGHIJKLMNOP",
                                 "-cABCDEFGHIJKLMNOPQRST"};

TEST(Reveal, WallEyedWithAMessage) {
  ScratchDir dir;
  AgreementTally all;
  for (const auto& [name, path] : TheMaps().files) {
    for (const char* message : kMessages) {
      SCOPED_TRACE(name + " " + message);
      DepthAgreement a = MakeAndReveal(path, {message}, dir.File(name + ".3D"));
      std::printf("reveal %-8s %-23s %s\n", name.c_str(), message, a.Describe().c_str());
      EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
      EXPECT_GT(a.cells, 200);
      all.Add(a);
    }
  }
  std::printf("reveal wall-eyed messages: %d of %d cells (%.2f%%), the least %.2f%%\n", all.agreeing, all.cells,
              100.0 * all.Share(), 100.0 * all.least);
}

// Wall-eyed plateaus 3 to 40 columns wide at every depth a message leaves
// (below its length), and with the default set.
TEST(Reveal, WallEyedPlateausOfEveryDepth) {
  ScratchDir dir;
  AgreementTally all;
  std::vector<std::string> options(std::begin(kMessages), std::end(kMessages));
  options.push_back("-t1");
  for (const std::string& option : options) {
    const int separation = StartSeparation({option});
    for (int width : {3, 6, 10, 20, 40}) {
      for (int depth = 1; depth <= 9 && depth < separation; ++depth) {
        SCOPED_TRACE(option + " width " + std::to_string(width) + " depth " + std::to_string(depth));
        WriteBytes(dir.File("plateau.raw"), MakeMap(20, 60, [&](int r, int c) {
                     return r >= 4 && r < 16 && c >= 10 && c < 10 + width ? depth : 0;
                   }));
        DepthAgreement a = MakeAndReveal(dir.File("plateau.raw"), {option}, dir.File("plateau.3D"));
        EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
        all.Add(a);
      }
    }
  }
  std::printf("reveal wall-eyed plateaus: %d of %d cells (%.2f%%), the least %.2f%%\n", all.agreeing, all.cells,
              100.0 * all.Share(), 100.0 * all.least);
}

// Wall-eyed shapes that end a few columns before the row does. The far
// plane past a shape of depth d copies the shape's cells, which repeat
// every p = S0 - d columns, so its first S0 - k * p columns have the cells
// of depth k * p as well. Where the row ends within d columns of the shape
// and p is at most 9, nothing tells those last cells from that depth: they
// must read 0 or such a depth, and the rest of the picture must come back.
// Where it ends later, the whole picture must. The row's last cell, the
// only one past a fresh cell, repeats at no neighbour and takes the depth
// to its left.
TEST(Reveal, WallEyedShapesEndingNearTheRowsEnd) {
  ScratchDir dir;
  int told = 0, untold = 0;
  AgreementTally all;
  for (const char* option : {"-t1", "-cHELLO77", "-cZEMTAREVEAL", "-cABCDEFGHIJKLMNOP", "-cABCDEFGHIJKLMNOPQRST"}) {
    const int separation = StartSeparation({option});
    const int carried = Carried({option});
    for (int depth = 1; depth <= 9 && depth < separation; ++depth) {
      for (int left : {2, 4, 6, 9}) {
        SCOPED_TRACE(std::string(option) + " depth " + std::to_string(depth) + ", " + std::to_string(left) +
                     " columns left");
        // The shape ends at map column `end`: the far plane from there on.
        const int end = carried - left;
        const std::string map = MakeMap(
            20, carried, [&](int r, int c) { return r >= 4 && r < 16 && c >= end - 20 && c < end ? depth : 0; });
        WriteBytes(dir.File("end.raw"), map);
        std::vector<std::string> revealed;
        const DepthAgreement whole = MakeAndReveal(dir.File("end.raw"), {option}, dir.File("end.3D"), &revealed);
        const int period = separation - depth;
        if (period > 9 || left > depth) {
          EXPECT_GE(whole.Share(), kLeastShare) << whole.Describe();
          ++told;
          all.Add(whole);
          continue;
        }
        ++untold;
        const DepthAgreement rest = CompareDepths(MapRows(map), revealed, end);
        EXPECT_GE(rest.Share(), kLeastShare) << rest.Describe();
        all.Add(rest);
        ASSERT_EQ(revealed.size(), 20u);
        for (int r = 4; r < 16; ++r) {
          ASSERT_EQ(revealed[r].size(), static_cast<size_t>(carried));
          for (int c = end + 1; c < carried; ++c) {
            const int read = revealed[r][c] - '0';
            // A row's last cell beside a fresh one repeats at no
            // neighbour: it takes the depth to its left.
            const bool alone = left == 2 && c == carried - 1 && read == depth;
            const bool alike = alone || read == 0 || (read % period == 0 && read <= 9 && left <= separation - read);
            EXPECT_TRUE(alike) << "row " << r << " column " << c << " read as " << revealed[r][c];
          }
        }
      }
    }
  }
  std::printf(
      "reveal wall-eyed shapes near the row's end: %d told, %d with the last columns untold; %d of %d cells (%.2f%%)\n",
      told, untold, all.agreeing, all.cells, 100.0 * all.Share());
}

// The figure for every character set and a message on each map, and for
// every palette on the bundled map with the fewest characters.
TEST(Reveal, EveryCharacterSetAndPalette) {
  ScratchDir dir;
  AgreementTally all;
  auto add = [&](const std::string& what, const DepthAgreement& a) {
    SCOPED_TRACE(what);
    EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
    all.Add(a);
  };
  for (const auto& [name, path] : TheMaps().files) {
    for (int set = 1; set <= 13; ++set) {
      std::vector<std::string> options{set <= 12 ? "-t" + std::to_string(set) : "-cSTEREOGRAM"};
      DepthAgreement a = MakeAndReveal(path, options, dir.File("set.3D"));
      std::printf("reveal %-8s %-13s %s\n", name.c_str(), options[0].c_str(), a.Describe().c_str());
      add(name + " " + options[0], a);
    }
  }
  for (int palette = 1; palette <= 14; ++palette) {
    std::vector<std::string> options{"-t5", "-p" + std::to_string(palette)};
    DepthAgreement a = MakeAndReveal(TheMaps().files[0].second, options, dir.File("palette.3D"));
    add("palette " + std::to_string(palette), a);
  }
  std::printf("reveal overall: %d of %d cells (%.2f%%), the least %.2f%%\n", all.agreeing, all.cells,
              100.0 * all.Share(), 100.0 * all.least);
}

// aa3d's plain text: letters only, rows ended by LF alone. Its picture
// column x holds the map's column x - S - 1, one later than zemta's.
TEST(Reveal, Aa3dText) {
  if (std::system("command -v aa3d >/dev/null 2>&1") != 0 &&
      std::system("bash " ZEMTA_SOURCE_DIR "/scripts/setup.sh aa3d >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "aa3d is not installed and cannot be";
  ScratchDir dir;
  for (const auto& [name, path] : TheMaps().files) {
    for (int step : {12, 16}) {
      SCOPED_TRACE(name + " -s " + std::to_string(step));
      std::string lf = ReadBytes(path);
      lf.erase(std::remove(lf.begin(), lf.end(), '\r'), lf.end());
      WriteBytes(dir.File("map.txt"), lf);
      const std::string text = dir.File(name + ".txt");
      const std::string command =
          "aa3d -w 79 -s " + std::to_string(step) + " <'" + dir.File("map.txt") + "' >'" + text + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      ASSERT_EQ(ReadBytes(text).find('\r'), std::string::npos) << "aa3d's lines end with LF alone";
      const std::vector<std::string> map = MapRows(ReadBytes(path));
      DepthAgreement a = CompareDepths(map, RevealMap(text), 79 - step - 1, 1);
      std::printf("reveal aa3d %-8s -s %d %s\n", name.c_str(), step, a.Describe().c_str());
      EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
    }
  }
}

// A cross-eyed picture, made here as plain text: every cell repeats the
// one S + depth to its left, a fresh letter where the separation grows.
std::string CrossEyedText(const std::vector<std::string>& map, int separation) {
  std::mt19937 random(99);
  std::string text;
  for (const std::string& depths : map) {
    std::string row;
    for (int x = 0; x < 79; ++x) {
      const int m = x - separation;
      if (m < 0) {
        row += static_cast<char>('A' + random() % 26);
        continue;
      }
      const int depth = m < static_cast<int>(depths.size()) ? depths[m] - '0' : 0;
      const int before = m > 0 && m - 1 < static_cast<int>(depths.size()) ? depths[m - 1] - '0' : 0;
      if (depth > before) {
        row += static_cast<char>('A' + random() % 26);
      } else {
        row += row[x - separation - depth];
      }
    }
    text += row + "\r\n";
  }
  return text;
}

TEST(Reveal, CrossEyed) {
  ScratchDir dir;
  for (const std::string& map_text : {PlateauMap(), RampMap()}) {
    const std::vector<std::string> map = MapRows(map_text);
    WriteBytes(dir.File("cross.txt"), CrossEyedText(map, 12));
    DepthAgreement a = CompareDepths(map, RevealMap(dir.File("cross.txt"), {"--cross-eyed"}), 79 - 12);
    EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
    // Read wall-eyed, the same picture gives other depths.
    DepthAgreement wrong = CompareDepths(map, RevealMap(dir.File("cross.txt")), 79 - 12);
    EXPECT_LT(wrong.Share(), 0.9) << wrong.Describe();
  }
}

// The reveal's map is one zemta reads, and its picture reveals the same.
TEST(Reveal, TheMapGoesBackIntoZemta) {
  ScratchDir dir;
  std::vector<std::string> revealed;
  MakeAndReveal(TheMaps().files[0].second, {"-fy"}, dir.File("first.3D"), &revealed);
  RunResult to_file = RunProgram({ViewPath(), dir.File("first.3D"), "--reveal=map", "--text", dir.File("back.raw")});
  ASSERT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_EQ(to_file.out, "");
  const std::string back = ReadBytes(dir.File("back.raw"));
  EXPECT_EQ(MapRows(back), revealed);
  for (const std::string& row : revealed) {
    EXPECT_EQ(row.size(), 79u - 12u);
    EXPECT_EQ(row.find_first_not_of("0123456789"), std::string::npos) << row;
  }
  EXPECT_NE(back.find("\r\n"), std::string::npos);
  RunResult again = RunProgram({ZemtaPath(), dir.File("back.raw"), dir.File("second.3D"), "--seed", "3"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err, "");
  DepthAgreement a = CompareDepths(revealed, RevealMap(dir.File("second.3D")), 79 - 12);
  EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
}

// The shaded view as the terminal shows it: nearer brighter, the far plane
// blank, the map's rows and columns.
TEST(Reveal, ShadedOnTheTerminal) {
  ScratchDir dir;
  MakePicture(TheMaps().files[2].second, dir.File("ramp.3D"), {"-fy", "--seed", "5"});
  RunResult shown = RunProgram({ViewPath(), dir.File("ramp.3D"), "--reveal"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  RunResult text = RunProgram({ViewPath(), dir.File("ramp.3D"), "--reveal", "--text", dir.File("ramp.txt")});
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(ReadBytes(dir.File("ramp.txt")), shown.out);
  TerminalModel t;
  TerminalFeed(t, shown.out, true);
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.rows.size(), 20u);
  const std::vector<std::string> map = MapRows(RampMap());
  // Per depth, the brightness of its cells: the share of the glyph's
  // pixels in the foreground's grey plus the rest in the background's.
  auto grey = [](int colour) { return colour == 15 ? 255 : colour == 7 ? 170 : colour == 8 ? 85 : 0; };
  auto brightness = [&](const TerminalCell& cell) {
    const int code = TerminalCellCharacter(cell), attribute = TerminalCellAttribute(cell);
    const double ink = code == 219 ? 1.0 : code == 178 ? 0.75 : code == 177 ? 0.5 : code == 176 ? 0.25 : 0.0;
    return ink * grey(attribute & 15) + (1 - ink) * grey((attribute >> 4) & 7);
  };
  std::vector<double> by_depth(6, -1);
  for (size_t r = 0; r < 20; ++r) {
    for (int c = 1; c + 1 < 60; ++c) {
      const int d = map[r][c] - '0';
      if (map[r][c - 1] != map[r][c] || map[r][c + 1] != map[r][c]) continue;
      const double b = brightness(t.rows[r][c]);
      if (by_depth[d] < 0) by_depth[d] = b;
      EXPECT_EQ(b, by_depth[d]) << "row " << r << " column " << c << ": one shade a depth";
    }
  }
  EXPECT_EQ(by_depth[0], 0.0) << "the far plane is blank";
  EXPECT_EQ(by_depth[5], 255.0) << "the nearest is white";
  for (int d = 1; d <= 5; ++d) EXPECT_GT(by_depth[d], by_depth[d - 1]) << "depth " << d;
}

// The PNG and the page of a reveal are the shaded cells, the map's columns
// wide, or 80 with --full; --reveal=map sends the digits to the standard
// output beside them.
TEST(Reveal, ShadedAsPngAndPage) {
  ScratchDir dir;
  MakePicture(TheMaps().files[1].second, dir.File("plateau.3D"), {"--seed", "2"});
  for (bool full : {false, true}) {
    std::vector<std::string> argv{ViewPath(), dir.File("plateau.3D"), "--reveal=map", "--png", dir.File("p.png"),
                                  "--html",   dir.File("p.html")};
    if (full) argv.push_back("--full");
    RunResult r = RunProgram(argv);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(MapRows(r.out).size(), 20u);
    RgbImage image;
    ASSERT_TRUE(DecodePng(ReadBytes(dir.File("p.png")), &image));
    EXPECT_EQ(image.width, (full ? 80 : 67) * 8);
    EXPECT_EQ(image.height, 20 * 16);
    // The plateau's middle white, the far plane black.
    EXPECT_EQ(image.At(30 * 8 + 3, 10 * 16 + 8), kVga[15]);
    EXPECT_EQ(image.At(3 * 8 + 3, 1 * 16 + 8), kVga[0]);
    const std::string html = ReadBytes(dir.File("p.html"));
    EXPECT_NE(html.find("<span class=\"f15 b0\">" + std::string("\u2588\u2588\u2588")), std::string::npos);
  }
}

// The reveal's own cells, through the library: the far strip carries no
// depth, cells that repeat nothing take the depth to their right, and
// rows of blanks and the focusing marks are no rows of the stereogram.
TEST(RevealDepth, RowsFillAndTheBackground) {
  RevealCells cells;
  auto add = [&](const std::string& row) {
    std::string attrs(row.size(), '\x07');
    RevealTakeRow(&cells, reinterpret_cast<const uint8_t*>(row.data()), reinterpret_cast<const uint8_t*>(attrs.data()),
                  static_cast<int>(row.size()));
  };
  // Separation 6 on the far plane; map columns 4..9 at depth 2 repeat 4
  // to their left, and where the surface falls back a fresh Z.
  const std::string flat = "ABCDEFABCDEFABCDEFABCDEF";
  add(std::string(24, ' '));
  add("     X     X     X     X");
  add(flat);
  //   the strip  depth 0  depth 2    the fall and depth 0
  add("ABCDEF"
      "ABCD"
      "ABCDAB"
      "ZBCDABZB");
  add(flat);
  RevealedDepth d;
  std::string error;
  ASSERT_TRUE(RevealDepth(cells, 24, false, &d, &error)) << error;
  EXPECT_EQ(d.separation, 6);
  EXPECT_EQ(d.columns, 18);
  ASSERT_EQ(d.rows, 3);
  EXPECT_EQ(RevealMapText(d), "000000000000000000\r\n000022222200000000\r\n000000000000000000\r\n");
  EXPECT_EQ(d.deepest, 2);
  EXPECT_EQ(d.brightest, 2);
}

// The shading is stretched to the brightest depth: a stray cell read nearer
// is as bright and leaves the rest as they are.
TEST(RevealDepth, ShadesStretchToTheBrightestDepth) {
  RevealedDepth d;
  d.separation = 12;
  d.columns = 4;
  d.rows = 1;
  d.deepest = 9;
  d.brightest = 4;
  d.depth = {-1, 2, 4, 9};
  std::vector<std::pair<std::string, std::string>> rows;
  auto take = [](void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
    static_cast<decltype(rows)*>(context)->emplace_back(std::string(chars, chars + width),
                                                        std::string(attrs, attrs + width));
  };
  RevealShadeRows(d, 6, RowSink{take, &rows});
  ASSERT_EQ(rows.size(), 1u);
  // Depth 2 of 4 is shade 5 of 9: a dark shade in light grey.
  EXPECT_EQ(rows[0].first, std::string(" \xb2\xdb\xdb  ", 6)) << "unknown and past the map blank";
  EXPECT_EQ(rows[0].second, std::string("\x07\x07\x0f\x0f\x07\x07", 6));
}

TEST(RevealDepth, NothingThatRepeatsOrTooTall) {
  RevealCells cells;
  std::string row = "QWERTYUIOPASDFGHJKLZXCVB", attrs(24, '\x07');
  RevealTakeRow(&cells, reinterpret_cast<const uint8_t*>(row.data()), reinterpret_cast<const uint8_t*>(attrs.data()),
                24);
  RevealedDepth d;
  std::string error;
  EXPECT_FALSE(RevealDepth(cells, 24, false, &d, &error));
  EXPECT_EQ(error, "no repeating pattern: the picture hides no depth that can be read");
  RevealCells empty;
  EXPECT_FALSE(RevealDepth(empty, 0, false, &d, &error));
  RevealCells tall;
  const std::string flat = "ABCDEFABCDEFABCDEF";
  for (uint64_t r = 0; r <= kRevealMaxRows; ++r)
    RevealTakeRow(&tall, reinterpret_cast<const uint8_t*>(flat.data()), reinterpret_cast<const uint8_t*>(attrs.data()),
                  18);
  EXPECT_LE(tall.chars.size(), kRevealMaxRows * kScreenColumns) << "rows past the limit are not kept";
  EXPECT_FALSE(RevealDepth(tall, 18, false, &d, &error));
  EXPECT_EQ(error, "the picture has more than 65536 rows, a reveal at most that");
}

// Untrusted bytes: the reveal ends, with a map of digits or a reason.
TEST(Reveal, AnyBytesEndWithDigitsOrAReason) {
  ScratchDir dir;
  std::mt19937 random(4321);
  for (int round = 0; round < 4; ++round) {
    std::string bytes(1 << 18, '\0');
    for (char& c : bytes) c = static_cast<char>(round % 2 ? 'A' + random() % 3 : random() & 0xFF);
    if (round >= 2)
      for (size_t i = 70; i < bytes.size(); i += 71) bytes[i] = '\n';
    WriteBytes(dir.File("noise"), bytes);
    RunResult r = RunProgram({ViewPath(), dir.File("noise"), "--reveal=map"}, 30);
    if (r.status == 0) {
      EXPECT_EQ(r.out.find_first_not_of("0123456789\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(dir.File("noise") + ": "), std::string::npos) << r.err;
    }
  }
}

}  // namespace
