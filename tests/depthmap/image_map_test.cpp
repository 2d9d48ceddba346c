// Pictures to maps: the same small pictures in every format and bit depth
// against the grids they must give, the sizing and level rules, and
// transparency.
#include "depthmap/image_map.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "depthmap/image_readers.h"
#include "depthmap_test_support.h"
#include "image_fixtures.h"

namespace {

// 64 x 64 pixels into 8 columns: the rows follow from the shape, 4; all ten
// levels, so that a grid shows a picture's values finely.
constexpr int kSide = 64;

MapSizing EightColumns() {
  MapSizing s;
  s.columns = 8;
  s.levels = 10;
  return s;
}

double FlatFar(int, int) { return 0.0; }
double FlatNear(int, int) { return 1.0; }
// Four bands left to right, 0, 1/3, 2/3 and 1: exact at every bit depth from 2 on.
double Bands(int x, int) { return (x / 16) / 3.0; }
bool InDisc(int x, int y) {
  double dx = x + 0.5 - 32, dy = y + 0.5 - 32;
  return dx * dx + dy * dy <= 400.0;
}
double Disc(int x, int y) { return InDisc(x, y) ? 1.0 : 0.0; }

// The disc's grid worked out directly: each cell is 8 x 16 pixels, its level
// the share of them inside the disc times 9, and column 0 far.
std::vector<std::string> DiscGrid() {
  std::vector<std::string> rows;
  for (int r = 0; r < 4; ++r) {
    std::string row;
    for (int c = 0; c < 8; ++c) {
      int inside = 0;
      for (int y = 16 * r; y < 16 * r + 16; ++y) {
        for (int x = 8 * c; x < 8 * c + 8; ++x) inside += InDisc(x, y);
      }
      row += c == 0 ? '0' : static_cast<char>('0' + static_cast<int>(std::floor(inside * 9.0 / 128 + 0.5)));
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> Same(const std::string& row) { return {row, row, row, row}; }

struct Pattern {
  const char* name;
  double (*value)(int, int);
  std::vector<std::string> expected;
  bool two_levels;  // drawable with black and white alone
};

std::vector<Pattern> Patterns() {
  return {{"flat far", FlatFar, Same("00000000"), true},
          {"flat near", FlatNear, Same("09999999"), true},
          {"ramp", Bands, Same("00336699"), false},
          {"disc", Disc, DiscGrid(), true}};
}

struct Format {
  std::string name;
  std::function<std::string(double (*)(int, int))> encode;
  bool two_levels_only;  // 1-bit formats
  int tolerance;         // levels a lossy format may be off by
};

std::vector<Format> Formats() {
  std::vector<Format> formats;
  struct PngKind {
    int type;
    const char* name;
    int channels;
    std::vector<int> depths;
  };
  const std::vector<PngKind> kinds = {{PNG_COLOR_TYPE_GRAY, "grey", 1, {1, 2, 4, 8, 16}},
                                      {PNG_COLOR_TYPE_GRAY_ALPHA, "grey+alpha", 2, {8, 16}},
                                      {PNG_COLOR_TYPE_RGB, "RGB", 3, {8, 16}},
                                      {PNG_COLOR_TYPE_RGB_ALPHA, "RGBA", 4, {8, 16}},
                                      {PNG_COLOR_TYPE_PALETTE, "palette", 1, {1, 2, 4, 8}}};
  for (const auto& kind : kinds) {
    for (int depth : kind.depths) {
      for (bool interlaced : {false, true}) {
        formats.push_back(
            {"PNG " + std::string(kind.name) + " " + std::to_string(depth) + "-bit" + (interlaced ? " interlaced" : ""),
             [kind, depth, interlaced](double (*f)(int, int)) {
               return EncodePng(MakeImage(kSide, kSide, kind.channels, f), kind.type, depth, interlaced);
             },
             depth == 1, 0});
      }
    }
  }
  for (int kind : {1, 4}) {
    formats.push_back({"P" + std::to_string(kind),
                       [kind](double (*f)(int, int)) { return EncodeNetpbm(MakeImage(kSide, kSide, 1, f), kind, 1); },
                       true, 0});
  }
  for (int kind : {2, 3, 5, 6}) {
    for (int maxval : {3, 255, 1000, 65535}) {
      formats.push_back({"P" + std::to_string(kind) + " maxval " + std::to_string(maxval),
                         [kind, maxval](double (*f)(int, int)) {
                           return EncodeNetpbm(MakeImage(kSide, kSide, kind == 3 || kind == 6 ? 3 : 1, f), kind,
                                               maxval);
                         },
                         false, 0});
    }
  }
  // PAM: every tuple type, and none (the depth tells), at 8 and 16 bits.
  const std::vector<std::pair<const char*, int>> tuple_types = {
      {"GRAYSCALE", 1}, {"GRAYSCALE_ALPHA", 2}, {"RGB", 3}, {"RGB_ALPHA", 4}, {"", 1}, {"", 2}, {"", 3}, {"", 4}};
  for (const auto& [type, channels] : tuple_types) {
    for (int maxval : {255, 65535}) {
      formats.push_back({"PAM " + std::string(*type != '\0' ? type : "without a type") + " depth " +
                             std::to_string(channels) + " maxval " + std::to_string(maxval),
                         [type = std::string(type), channels = channels, maxval](double (*f)(int, int)) {
                           return EncodePam(MakeImage(kSide, kSide, channels, f), maxval, type);
                         },
                         false, 0});
    }
  }
  formats.push_back({"PAM BLACKANDWHITE",
                     [](double (*f)(int, int)) { return EncodePam(MakeImage(kSide, kSide, 1, f), 1, "BLACKANDWHITE"); },
                     true, 0});
  for (bool colour : {false, true}) {
    formats.push_back(
        {colour ? "JPEG colour" : "JPEG grey",
         [colour](double (*f)(int, int)) { return EncodeJpeg(MakeImage(kSide, kSide, colour ? 3 : 1, f), colour, 95); },
         false, 1});
  }
  return formats;
}

bool WithinTolerance(const std::vector<std::string>& got, const std::vector<std::string>& want, int tolerance) {
  if (got.size() != want.size()) return false;
  for (size_t r = 0; r < got.size(); ++r) {
    if (got[r].size() != want[r].size()) return false;
    for (size_t c = 0; c < got[r].size(); ++c) {
      if (std::abs(got[r][c] - want[r][c]) > tolerance) return false;
    }
  }
  return true;
}

TEST(ImageMap, EveryFormatAndDepthGivesThePatternsGrids) {
  int checked = 0;
  for (const Format& format : Formats()) {
    for (const Pattern& pattern : Patterns()) {
      if (format.two_levels_only && !pattern.two_levels) continue;
      std::string error;
      std::vector<std::string> got = MapOfBytes(format.encode(pattern.value), EightColumns(), &error);
      EXPECT_TRUE(WithinTolerance(got, pattern.expected, format.tolerance))
          << format.name << ", " << pattern.name << ": " << error
          << "\n got: " << (got.empty() ? std::string("nothing") : got[0] + " " + got[1] + " " + got[2] + " " + got[3])
          << "\nwant: " << pattern.expected[0] << " " << pattern.expected[1] << " " << pattern.expected[2] << " "
          << pattern.expected[3];
      ++checked;
    }
  }
  EXPECT_GT(checked, 100);
}

// A picture with soft edges: values that land between levels show any
// difference in how the samples are read.
double SoftDisc(int x, int y) {
  double d = std::hypot(x + 0.5 - 37, y + 0.5 - 29);
  return std::clamp((26.0 - d) / 9.0, 0.0, 1.0);
}

TEST(ImageMap, EightAndSixteenBitPicturesOfTheSameValuesGiveTheSameMap) {
  // 8-bit samples, and the same as 16-bit (v * 257): a reader that bent
  // either through a gamma or sRGB curve would part them.
  TestImage image = MakeImage(75, 61, 1, [](int x, int y) { return std::round(SoftDisc(x, y) * 255) / 255; });
  for (int columns : {7, 33, 66}) {
    MapSizing sizing;
    sizing.columns = columns;
    for (int type : {PNG_COLOR_TYPE_GRAY, PNG_COLOR_TYPE_RGB}) {
      TestImage typed = image;
      if (type == PNG_COLOR_TYPE_RGB) {
        typed = MakeImage(75, 61, 3, [](int x, int y) { return std::round(SoftDisc(x, y) * 255) / 255; });
      }
      auto eight = MapOfBytes(EncodePng(typed, type, 8, false), sizing);
      auto sixteen = MapOfBytes(EncodePng(typed, type, 16, false), sizing);
      ASSERT_FALSE(eight.empty());
      EXPECT_EQ(eight, sixteen) << "columns " << columns << ", colour type " << type;
      // And the soft edge really does reach levels between far and near.
      bool between = false;
      for (const auto& row : eight) between |= row.find_first_of("2345678") != std::string::npos;
      EXPECT_TRUE(between);
    }
    EXPECT_EQ(MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_GRAY, 8, false), sizing),
              MapOfBytes(EncodeNetpbm(image, 5, 65535), sizing));
  }
}

TEST(ImageMap, InterlacedPassesAverageLikeThePlainPicture) {
  // Noise, with alpha, at odd sizes; made smaller and made larger than the
  // picture, so that the passes' pixels must each land in their own cells.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  TestImage image{37, 23, 4, {}};
  for (int i = 0; i < 37 * 23 * 4; ++i) image.samples.push_back(unit(random));
  for (int columns : {5, 36, 37, 80}) {
    for (int rows : {3, 23, 50}) {
      MapSizing sizing;
      sizing.columns = columns;
      sizing.rows = rows;
      for (int depth : {8, 16}) {
        auto plain = MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, depth, false), sizing);
        auto interlaced = MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, depth, true), sizing);
        ASSERT_EQ(plain.size(), static_cast<size_t>(rows));
        EXPECT_EQ(plain, interlaced) << columns << " x " << rows << ", " << depth << "-bit";
      }
    }
  }
}

TEST(ImageMap, ColumnsAndRowsFollowTheViewWidthTheSeparationAndTheShape) {
  struct Case {
    int width, height, view_width, separation, columns, rows;
    int want_columns, want_rows;
  };
  const Case cases[] = {
      {200, 100, 79, 12, 0, 0, 66, 17},  // 66 * 100 / 200 / 2 = 16.5, rounded up
      {100, 200, 79, 12, 0, 0, 66, 66},  // tall: twice as many rows as a square would get
      {64, 64, 79, 12, 0, 0, 66, 33},   {200, 100, 40, 7, 0, 0, 32, 8},  // -w40 -chello77
      {200, 100, 80, 20, 0, 0, 59, 15},                                  // a message of 20 or more letters
      {1000, 1, 79, 12, 0, 0, 66, 1},                                    // never fewer than one row
      {200, 100, 79, 12, 20, 0, 20, 5},                                  // --columns: rows still from the shape
      {200, 100, 79, 12, 0, 3, 66, 3},                                   // --rows alone
      {200, 100, 79, 12, 9, 40, 9, 40},
  };
  for (const Case& c : cases) {
    MapSizing sizing;
    sizing.view_width = c.view_width;
    sizing.separation = c.separation;
    sizing.columns = c.columns;
    sizing.rows = c.rows;
    auto rows = MapOfBytes(EncodeNetpbm(MakeImage(c.width, c.height, 1, Bands), 5, 255), sizing);
    ASSERT_EQ(rows.size(), static_cast<size_t>(c.want_rows)) << c.width << "x" << c.height;
    EXPECT_EQ(rows[0].size(), static_cast<size_t>(c.want_columns)) << c.width << "x" << c.height;
  }
}

TEST(ImageMap, LevelsStretchAndInvert) {
  struct Case {
    double (*value)(int, int);
    int levels;
    bool invert;
    int separation;
    const char* row;
  };
  auto narrow = [](int x, int) { return 0.25 + (x / 16) / 12.0; };  // 0.25 .. 0.5: stretched to the full range
  auto grey = [](int, int) { return 0.5; };                         // flat: keeps its own brightness
  // clang-format off
  const Case cases[] = {
      {Bands, 0, false, 12, "00223355"},  // unless set, depths 0..5 (5/3 and 10/3 rounded)
      {Bands, 10, false, 12, "00336699"},
      {Bands, 2, false, 12, "00001111"},
      {Bands, 4, false, 12, "00112233"},
      {Bands, 0, true, 12, "05332200"},
      {Bands, 10, true, 12, "09663300"},
      {Bands, 0, false, 7, "00113344"},  // S = 7: nearest level 4 (4/3 and 8/3 rounded)
      {Bands, 0, false, 2, "00001111"},  // S = 2: still two levels
      {narrow, 0, false, 12, "00223355"},
      {grey, 0, false, 12, "03333333"},  // 2.5 rounded up
      {FlatNear, 0, true, 12, "00000000"},
      {FlatFar, 0, true, 12, "05555555"},
  };
  // clang-format on
  for (const Case& c : cases) {
    MapSizing sizing = EightColumns();
    sizing.levels = c.levels;
    sizing.invert = c.invert;
    sizing.separation = c.separation;
    EXPECT_EQ(MapOfBytes(EncodeNetpbm(MakeImage(kSide, kSide, 1, c.value), 5, 255), sizing), Same(c.row))
        << c.row << " levels " << c.levels << (c.invert ? " inverted" : "");
  }
}

TEST(ImageMap, TransparentPartsAreFar) {
  // Left half transparent white; the right half opaque, grey then white.
  TestImage image = MakeImage(kSide, kSide, 4, [](int x, int) { return x < 48 && x >= 32 ? 0.5 : 1.0; });
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < 32; ++x) image.samples[(static_cast<size_t>(y) * kSide + x) * 4 + 3] = 0.0;
  }
  for (int depth : {8, 16}) {
    EXPECT_EQ(MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, depth, false), EightColumns()), Same("00000099"));
    EXPECT_EQ(MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_PALETTE, 8, false), EightColumns()), Same("00000099"));
  }
  for (int maxval : {255, 65535}) {
    EXPECT_EQ(MapOfBytes(EncodePam(image, maxval, "RGB_ALPHA"), EightColumns()), Same("00000099")) << maxval;
    TestImage grey_alpha = MakeImage(kSide, kSide, 2, [](int x, int) { return x < 48 && x >= 32 ? 0.5 : 1.0; });
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < 32; ++x) grey_alpha.samples[(static_cast<size_t>(y) * kSide + x) * 2 + 1] = 0.0;
    }
    EXPECT_EQ(MapOfBytes(EncodePam(grey_alpha, maxval, "GRAYSCALE_ALPHA"), EightColumns()), Same("00000099"));
  }
  // Inverted, the transparent half stays far.
  MapSizing inverted = EightColumns();
  inverted.invert = true;
  EXPECT_EQ(MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, 8, false), inverted), Same("00009900"));
  // Half transparent white: half way up.
  TestImage veil = MakeImage(kSide, kSide, 2, FlatNear);
  for (size_t i = 1; i < veil.samples.size(); i += 2) veil.samples[i] = 0.5;
  EXPECT_EQ(MapOfBytes(EncodePng(veil, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false), EightColumns()), Same("05555555"));
}

// zemta reads a picture given as its map from the map's byte source.
bool DigitMapOfFile(const std::string& path, int view_width, int separation, std::string& text, std::string& error) {
  ByteSource source;
  if (int status = ByteSourceOpen(source, path); status != 0) {
    error = std::strerror(status);
    return false;
  }
  const bool ok = ImageSourceToDigitMap(source, view_width, separation, text, error);
  ByteSourceClose(source);
  return ok;
}

TEST(ImageMap, TheDigitMapTextIsWhatZemtaMapWrites) {
  std::string path = ScratchDirectory() + "/disc.png";
  ASSERT_TRUE(WriteBytes(path, EncodePng(MakeImage(120, 80, 1, SoftDisc), PNG_COLOR_TYPE_GRAY, 8, false)));
  struct Case {
    std::vector<std::string> options;
    int view_width, separation;
  };
  const Case cases[] = {{{}, 79, 12}, {{"-w40", "-chello77"}, 40, 7}, {{"-w$32", "-t3"}, 50, 12}};
  for (const Case& c : cases) {
    std::string text, error;
    ASSERT_TRUE(DigitMapOfFile(path, c.view_width, c.separation, text, error)) << error;
    std::vector<std::string> arguments{path};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    RunResult run = RunMap(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, text);
    // Digits only, each line ended by CR LF, the first column far.
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos);
      std::string line = text.substr(start, end - start);
      EXPECT_EQ(line.size(), static_cast<size_t>(c.view_width - c.separation - 1));
      EXPECT_EQ(line.find_first_not_of("0123456789"), std::string::npos);
      EXPECT_EQ(line[0], '0');
      start = end + 2;
    }
  }
}

TEST(ImageMap, FormatIsToldByContentNotByName) {
  const std::string png = EncodePng(MakeImage(8, 8, 1, Disc), PNG_COLOR_TYPE_GRAY, 8, false);
  const std::string jpeg = EncodeJpeg(MakeImage(8, 8, 1, Disc), false, 90);
  const std::string pgm = EncodeNetpbm(MakeImage(8, 8, 1, Disc), 2, 255);
  const auto bytes = [](const std::string& s) { return reinterpret_cast<const unsigned char*>(s.data()); };
  EXPECT_EQ(DetectImageFormat(bytes(png), png.size()), ImageFormat::kPng);
  EXPECT_EQ(DetectImageFormat(bytes(jpeg), jpeg.size()), ImageFormat::kJpeg);
  EXPECT_EQ(DetectImageFormat(bytes(pgm), pgm.size()), ImageFormat::kNetpbm);
  const std::string pam = EncodePam(MakeImage(8, 8, 1, Disc), 255, "GRAYSCALE");
  EXPECT_EQ(DetectImageFormat(bytes(pam), pam.size()), ImageFormat::kNetpbm);
  for (const char* text : {"0000\r\n0550\r\n", "P7 332\n", "P7", "PNG", "", "P", "P1x", "P8\n", "\x89PNG\r\n"}) {
    EXPECT_EQ(DetectImageFormat(reinterpret_cast<const unsigned char*>(text), std::strlen(text)), ImageFormat::kNone)
        << text;
  }
  // A PNG named .pgm is read as the PNG it is.
  std::string path = ScratchDirectory() + "/really-a-png.pgm";
  WriteBytes(path, png);
  DepthGrid grid;
  std::string error;
  EXPECT_TRUE(ImageFileToMap(path, EightColumns(), grid, error)) << error;
}

}  // namespace

namespace {

TEST(ImageMap, ALargeJpegDecodedSmallerAveragesLikeTheFullPicture) {
  // 1600 x 1200 into 66 columns: the decoder scales the picture down by its
  // DCT before averaging; the cells must still be the picture's averages.
  auto dome = [](int x, int y) {
    double d = std::hypot((x + 0.5 - 900) / 600.0, (y + 0.5 - 560) / 450.0);
    return std::clamp(1.1 - d, 0.0, 1.0);
  };
  TestImage image = MakeImage(1600, 1200, 1, dome);
  MapSizing sizing;
  auto exact = MapOfBytes(EncodePng(image, PNG_COLOR_TYPE_GRAY, 8, false), sizing);
  auto jpeg = MapOfBytes(EncodeJpeg(image, false, 95), sizing);
  ASSERT_EQ(exact.size(), 25u);  // round(66 * 1200 / 1600 / 2) = round(24.75)
  EXPECT_TRUE(WithinTolerance(jpeg, exact, 1));
  int differing = 0;
  for (size_t r = 0; r < exact.size(); ++r) {
    for (size_t c = 0; c < exact[r].size(); ++c) differing += jpeg[r][c] != exact[r][c];
  }
  EXPECT_LT(differing, 66 * 25 / 20) << "more than one cell in twenty off by a level";
}

}  // namespace

namespace {

// Four quadrants at levels far, 3, 6 and near, on a picture twice as wide
// as tall: every turn and mirror of it gives another map.
double Quadrants(int x, int y, int width, int height) {
  const int q = (x < width / 2 ? 0 : 1) + (y < height / 2 ? 0 : 2);
  static const double kLevel[4] = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
  return kLevel[q];
}

TEST(ImageMap, EveryExifOrientationShowsThePhotoAsViewersDo) {
  struct Size {
    int width, height, columns;
  };
  // Small, and large enough to be decoded at 1/8 of its size.
  for (const Size& size : {Size{96, 48, 8}, Size{1280, 640, 12}}) {
    TestImage stored =
        MakeImage(size.width, size.height, 1, [&](int x, int y) { return Quadrants(x, y, size.width, size.height); });
    MapSizing sizing;
    sizing.columns = size.columns;
    std::vector<std::vector<std::string>> shown;
    for (int orientation = 1; orientation <= 8; ++orientation) {
      // What viewers show, as a PNG that has no orientation to apply.
      const std::vector<std::string> expected =
          MapOfBytes(EncodePng(Oriented(stored, orientation), PNG_COLOR_TYPE_GRAY, 8, false), sizing);
      ASSERT_FALSE(expected.empty());
      for (bool little : {false, true}) {
        for (bool progressive : {false, true}) {
          JpegOptions options;
          options.quality = 95;
          options.orientation = orientation;
          options.little_endian = little;
          options.progressive = progressive;
          std::string error;
          const std::vector<std::string> got = MapOfBytes(EncodeJpegWith(stored, options), sizing, &error);
          EXPECT_TRUE(WithinTolerance(got, expected, 1))
              << size.width << " x " << size.height << ", orientation " << orientation
              << (little ? ", little-endian" : ", big-endian") << (progressive ? ", progressive" : "") << ": " << error
              << "\n got: " << (got.empty() ? std::string("nothing") : got[0] + " ... " + got.back())
              << "\nwant: " << expected[0] << " ... " << expected.back();
        }
      }
      shown.push_back(expected);
    }
    // The eight are eight different maps, so a wrong turn cannot pass.
    for (size_t a = 0; a < shown.size(); ++a) {
      for (size_t b = a + 1; b < shown.size(); ++b) EXPECT_NE(shown[a], shown[b]) << a + 1 << " and " << b + 1;
    }
  }
}

TEST(ImageMap, ExifOrientationIsReadWithBoundsChecks) {
  const std::string big = ExifWithOrientation(6, false), little = ExifWithOrientation(8, true);
  auto orientation = [](const std::string& exif) {
    return ExifOrientation(reinterpret_cast<const unsigned char*>(exif.data()), exif.size());
  };
  EXPECT_EQ(orientation(big), 6);
  EXPECT_EQ(orientation(little), 8);
  std::string wrong_type = big;
  wrong_type[6 + 8 + 2 + 12 + 3] = 4;  // the orientation as a LONG
  std::string no_directory = big;
  no_directory[6 + 7] = static_cast<char>(200);  // IFD0 past the end
  std::string many_entries = big;
  many_entries[6 + 8] = static_cast<char>(0x7F);  // entries past the end, the orientation still among the first
  std::string out_of_range = ExifWithOrientation(9, false);
  const std::vector<std::pair<std::string, int>> cases = {
      {big.substr(0, big.size() - 6), 1},  // cut inside the orientation's entry
      {big.substr(0, 10), 1},
      {"Exif", 1},
      {"Exif\0\0XX*\0\0\0\0\x08", 1},  // no byte order
      {wrong_type, 1},
      {no_directory, 1},
      {many_entries, 6},
      {out_of_range, 1},
      {"http://ns.adobe.com/xap/1.0/\0" + big.substr(6), 1},  // XMP, not Exif
  };
  for (const auto& [exif, want] : cases) EXPECT_EQ(orientation(exif), want) << exif.size() << " bytes";
}

}  // namespace
