// zemta's --seed and its SAUCE options, on the built program: a seed makes
// a picture again byte for byte; the record comes after the unchanged
// picture, field by field as archives read it, and only when asked for.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "sauce/sauce.h"
#include "support/view_test_support.h"

namespace {

class SeedAndRecord : public testing::Test {
 protected:
  void SetUp() override { WriteBytes(dir_.File("map.raw"), TestDepthMap(9)); }

  // The picture zemta makes with these options.
  std::string Make(const std::string& name, const std::vector<std::string>& options) {
    MakePicture(dir_.File("map.raw"), dir_.File(name), options);
    return ReadBytes(dir_.File(name));
  }

  ScratchDir dir_;
};

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof(text), "%Y%m%d", &local);
  return text;
}

TEST_F(SeedAndRecord, SameSeedSameBytesOtherSeedOtherPicture) {
  for (const std::vector<std::string>& settings :
       {std::vector<std::string>{}, {"-w80", "-s25", "-fy"}, {"-cHELLO77", "-p6", "-w30"}}) {
    std::vector<std::string> a = settings, b = settings, c = settings, d = settings;
    a.insert(a.end(), {"--seed", "42"});
    b.insert(b.end(), {"--seed=42"});
    c.insert(c.end(), {"--seed", "43"});
    d.insert(d.end(), {"--seed", "4294967295"});
    std::string first = Make("a.3D", a);
    EXPECT_EQ(Make("b.3D", b), first);
    EXPECT_EQ(Make("a2.3D", a), first);
    EXPECT_NE(Make("c.3D", c), first);
    EXPECT_NE(Make("d.3D", d), first);
    // Without the record options nothing follows the picture.
    EXPECT_EQ(first.find('\x1a'), std::string::npos);
    EXPECT_EQ(first.substr(first.size() - 2), "\r\n");
  }
}

TEST_F(SeedAndRecord, UnusableSeedIsIgnoredLikeAnUnknownOption) {
  // The clock seeds these: two runs differ (the clock has moved on).
  for (const char* seed : {"-1", "4294967296", "12x", ""}) {
    std::string a = Make("a.3D", {"--seed", seed, "--frobnicate"});
    std::string b = Make("b.3D", {"--seed", seed});
    EXPECT_NE(a, b) << "seed '" << seed << "'";
  }
}

TEST_F(SeedAndRecord, RecordAfterTheUnchangedPicture) {
  std::string plain = Make("plain.3D", {"--seed", "7", "-fy"});
  std::string with = Make("with.3D", {"--seed", "7", "-fy", "--title", "Yin \xe2\x96\x91 Yang", "--author", "A. Maker",
                                      "--group=Depth Crew"});
  ASSERT_EQ(with.size(), plain.size() + 129);
  EXPECT_EQ(with.substr(0, plain.size()), plain);
  std::string r = with.substr(plain.size());
  EXPECT_EQ(r[0], '\x1a');
  r = r.substr(1);
  EXPECT_EQ(r.substr(0, 7), "SAUCE00");
  EXPECT_EQ(r.substr(7, 35), "Yin \xb0 Yang" + std::string(25, ' '));
  EXPECT_EQ(r.substr(42, 20), "A. Maker" + std::string(12, ' '));
  EXPECT_EQ(r.substr(62, 20), "Depth Crew" + std::string(10, ' '));
  EXPECT_EQ(r.substr(82, 8), Today());
  uint32_t size = plain.size();
  EXPECT_EQ(r.substr(90, 4), std::string({static_cast<char>(size & 0xFF), static_cast<char>((size >> 8) & 0xFF),
                                          static_cast<char>((size >> 16) & 0xFF), static_cast<char>(size >> 24)}));
  EXPECT_EQ(r[94], 1);
  EXPECT_EQ(r[95], 1);
  // 80 columns; the lines are those the picture takes on the console: the
  // header's blank line, the marks and the nine rows.
  size_t lines = ReplayBytes(plain).chars.size();
  ASSERT_EQ(lines, 11u);
  EXPECT_EQ(r.substr(96, 8), std::string("\x50\x00\x0b\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(r.substr(104, 2), std::string(2, '\0'));
  EXPECT_EQ(r.substr(106, 22), "IBM VGA" + std::string(15, '\0'));

  // Read back by the viewer's reader, and not shown by the viewer.
  SauceRecord record;
  uint64_t content = 0;
  ASSERT_TRUE(SauceRead(reinterpret_cast<const uint8_t*>(with.data()), with.size(), with.size(), &record, &content));
  EXPECT_EQ(content, plain.size());
  EXPECT_EQ(record.title, "Yin \xb0 Yang");
  EXPECT_EQ(record.author, "A. Maker");
  EXPECT_EQ(record.group, "Depth Crew");
  EXPECT_EQ(RunProgram({ViewPath(), dir_.File("with.3D")}).out, RunProgram({ViewPath(), dir_.File("plain.3D")}).out);
}

TEST_F(SeedAndRecord, AnyOneOptionTurnsTheRecordOn) {
  std::string plain = Make("plain.3D", {"--seed", "9"});
  std::string author = Make("author.3D", {"--seed", "9", "--author", "Me"});
  ASSERT_EQ(author.size(), plain.size() + 129);
  EXPECT_EQ(author.substr(plain.size() + 1 + 7, 35), std::string(35, ' '));  // no title: blanks
  EXPECT_EQ(author.substr(plain.size() + 1 + 42, 20), "Me" + std::string(18, ' '));
  std::string group = Make("group.3D", {"--seed", "9", "--group", "G"});
  EXPECT_EQ(group.size(), plain.size() + 129);
}

TEST_F(SeedAndRecord, AnsiloveReadsTheRecord) {
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0 &&
      std::system("bash " ZEMTA_SOURCE_DIR "/scripts/setup.sh ansilove >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ansilove is not installed and cannot be";
  Make("art.3D", {"--seed", "5", "-w80", "--title", "Cube", "--author", "Someone", "--group", "Crew"});
  RunResult r = RunProgram({"/usr/bin/env", "ansilove", "-s", dir_.File("art.3D")});
  ASSERT_EQ(r.status, 0) << r.err;
  for (const std::string& line :
       std::vector<std::string>{"Id: SAUCE v00", "Title: Cube", "Author: Someone", "Group: Crew", "Date: " + Today(),
                                "Datatype: 1", "Filetype: 1", "Tinfo1: 80", "Tinfo2: 10", "Tinfos: IBM VGA"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " not in:\n" << r.out;
}

}  // namespace

// A picture sent down a pipe has its record too, with the size of what went
// down before it; a picture that cannot be written fails with its record.
TEST(SeedAndRecordStreams, ThePipedPictureCountsItsBytesAndAFailedOneLeavesNothing) {
  ScratchDir dir;
  WriteBytes(dir.File("map.raw"), TestDepthMap(9));
  const std::string command = "setsid '" + ZemtaPath() + "' '" + dir.File("map.raw") +
                              "' /dev/stdout --seed 5 --title Piped </dev/null 2>/dev/null";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string bytes;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) bytes.append(buffer, n);
  ASSERT_EQ(pclose(pipe), 0);
  ASSERT_GT(bytes.size(), 129u);
  const std::string record = bytes.substr(bytes.size() - 128);
  EXPECT_EQ(record.substr(0, 7), "SAUCE00");
  const uint32_t picture = static_cast<uint32_t>(bytes.size() - 129);
  uint32_t size = 0;
  for (int i = 3; i >= 0; --i) size = size << 8 | static_cast<uint8_t>(record[90 + i]);
  EXPECT_EQ(size, picture);

  const std::string full =
      "setsid '" + ZemtaPath() + "' '" + dir.File("map.raw") + "' /dev/full --title T " + "</dev/null >/dev/null 2>&1";
  EXPECT_NE(std::system(full.c_str()), 0);
}
