// SAUCE records: the one made for a new picture, byte by byte; reading
// records back, with and without comments; and how zemta-view uses them.
#include "sauce/sauce.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "support/view_test_support.h"

namespace {

// Each text here is shorter than its field in the record, so the tests see padding unless they
// replace it. The file size is a fixed 123456 that matches no picture below; tests that check the
// size set their own.
SauceFields Sample() {
  SauceFields f;
  f.title = "Yin and Yang";
  f.author = "A. Maker";
  f.group = "Depth Crew";
  f.date = "20261225";
  f.file_size = 123456;
  f.columns = 80;
  f.lines = 27;
  return f;
}

// The text must not be longer than size: the subtraction is unsigned and would wrap to a huge
// count, which std::string refuses by throwing.
std::string Padded(const std::string& s, size_t size) { return s + std::string(size - s.size(), ' '); }

TEST(SauceAppendix, ByteByByte) {
  std::string a = SauceAppendix(Sample());
  // One byte 0x1A plus the 128 bytes of the record. Dropping that first byte makes the offsets
  // below count from the record's own start.
  ASSERT_EQ(a.size(), 129u);
  EXPECT_EQ(a[0], '\x1a');
  std::string r = a.substr(1);
  EXPECT_EQ(r.substr(0, 7), "SAUCE00");
  EXPECT_EQ(r.substr(7, 35), Padded("Yin and Yang", 35));
  EXPECT_EQ(r.substr(42, 20), Padded("A. Maker", 20));
  EXPECT_EQ(r.substr(62, 20), Padded("Depth Crew", 20));
  EXPECT_EQ(r.substr(82, 8), "20261225");
  // The length is given because the literal ends in a zero byte, where a plain C string would stop
  // short. 123456 is 0x0001E240, so its low byte 0x40 comes first.
  EXPECT_EQ(r.substr(90, 4), std::string("\x40\xe2\x01\x00", 4));  // 123456 little-endian
  EXPECT_EQ(r[94], 1);                                             // character
  EXPECT_EQ(r[95], 1);                                             // ANSi
  // Four 16-bit numbers, low byte first: 80 columns is 50 00, 27 lines is 1b 00, and the last two
  // stay zero.
  EXPECT_EQ(r.substr(96, 8), std::string("\x50\x00\x1b\x00\x00\x00\x00\x00", 8));
  EXPECT_EQ(r[104], 0);  // no comments
  EXPECT_EQ(r[105], 0);  // no flags
  // The font name is filled up with zero bytes, not with blanks like the title, author and group.
  // 7 + 15 = 22 bytes end the record at 128.
  EXPECT_EQ(r.substr(106, 22), std::string("IBM VGA") + std::string(15, '\0'));
}

TEST(SauceAppendix, TextsInCodePage437CutToTheirFields) {
  SauceFields f = Sample();
  f.title = "Caf\xc3\xa9 \xe2\x96\x91 \xe2\x82\xac " + std::string(40, 'x');  // é, light shade, euro
  f.author = "\x82\xb0 cp437 already";                                        // not UTF-8
  f.group = std::string(30, 'g');
  std::string r = SauceAppendix(f).substr(1);
  // The cut to 35 comes after the conversion. The text before the x's shrinks from 14 UTF-8 bytes
  // to 9 characters, which leaves room for 26 of them; the euro has no place in code page 437 and
  // becomes a question mark.
  EXPECT_EQ(r.substr(7, 35), "Caf\x82 \xb0 ? " + std::string(26, 'x'));
  EXPECT_EQ(r.substr(42, 20), Padded("\x82\xb0 cp437 already", 20));
  EXPECT_EQ(r.substr(62, 20), std::string(20, 'g'));
}

TEST(SauceRead, RecordReadBack) {
  std::string picture = "\x1b[40m\x1b[2J\x1b[1m\r\nhello\r\n";
  SauceFields f = Sample();
  f.file_size = static_cast<uint32_t>(picture.size());
  std::string file = picture + SauceAppendix(f);
  SauceRecord record;
  uint64_t content = 0;
  ASSERT_TRUE(SauceRead(reinterpret_cast<const uint8_t*>(file.data()), file.size(), file.size(), &record, &content));
  // The picture ends before the 0x1A, so that byte does not count as content.
  EXPECT_EQ(content, picture.size());
  EXPECT_EQ(record.title, "Yin and Yang");
  EXPECT_EQ(record.author, "A. Maker");
  EXPECT_EQ(record.group, "Depth Crew");
  EXPECT_EQ(record.date, "20261225");
  EXPECT_EQ(record.file_size, picture.size());
  EXPECT_EQ(record.data_type, 1);
  EXPECT_EQ(record.file_type, 1);
  EXPECT_EQ(record.tinfo[0], 80);
  EXPECT_EQ(record.tinfo[1], 27);
  EXPECT_EQ(record.font, "IBM VGA");
  EXPECT_EQ(SauceColumns(record), 80);
}

TEST(SauceRead, CommentBlockIsNotPartOfThePicture) {
  std::string picture = "art";
  std::string record = SauceAppendix(Sample()).substr(1);
  // The count must agree with the block built below: two comments of 64 bytes are the 128 c's
  // after COMNT.
  record[104] = 2;
  std::string file = picture + "\x1a" + "COMNT" + std::string(128, 'c') + record;
  SauceRecord r;
  uint64_t content = 0;
  // Only the last bytes of a long file are at hand.
  std::string tail = file.substr(1);
  // The tail holds 264 of the file's 265 bytes, and both sizes are passed. The content size is
  // still expected as 3, measured from the start of the file and not from the start of the tail.
  ASSERT_TRUE(SauceRead(reinterpret_cast<const uint8_t*>(tail.data()), tail.size(), file.size(), &r, &content));
  EXPECT_EQ(r.comments, 2);
  EXPECT_EQ(content, picture.size());
}

TEST(SauceRead, NoRecord) {
  SauceRecord r;
  uint64_t content = 0;
  std::string plain(200, 'x');
  EXPECT_FALSE(SauceRead(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), plain.size(), &r, &content));
  // It starts like a record but has only 107 bytes, fewer than the 128 a record takes.
  std::string shorter = "SAUCE00" + std::string(100, ' ');
  EXPECT_FALSE(
      SauceRead(reinterpret_cast<const uint8_t*>(shorter.data()), shorter.size(), shorter.size(), &r, &content));
  // 7 + 121 = 128, so SAUCE01 stands exactly where a record of this file would begin, and only the
  // version can be the reason to refuse it.
  std::string other_version = std::string(10, 'x') + "SAUCE01" + std::string(121, ' ');
  EXPECT_FALSE(SauceRead(reinterpret_cast<const uint8_t*>(other_version.data()), other_version.size(),
                         other_version.size(), &r, &content));
}

TEST(SauceColumns, OnlyCharacterPictures) {
  SauceRecord r{};
  r.data_type = 1;
  r.file_type = 1;
  r.tinfo[0] = 40;
  EXPECT_EQ(SauceColumns(r), 40);
  // A width above 80 is held to 80, while 0 stays 0.
  r.tinfo[0] = 160;
  EXPECT_EQ(SauceColumns(r), 80);
  r.tinfo[0] = 0;
  EXPECT_EQ(SauceColumns(r), 0);
  // The width goes back to 40 so that the 0 expected next can only come from the data type.
  r.tinfo[0] = 40;
  r.data_type = 5;  // binary text: its width is counted differently
  EXPECT_EQ(SauceColumns(r), 0);
}

// The record sets the width and is never shown, with or without the 26.
TEST(SauceInTheViewer, WidthUsedRecordNeverShown) {
  ScratchDir dir;
  SauceFields f = Sample();
  f.columns = 40;
  std::string picture = std::string(50, 'w');
  std::string record = SauceAppendix(f);
  for (bool with_26 : {true, false}) {
    std::string path = dir.File("art.ans");
    // The record still says 123456 bytes though the picture has 50, so the expected output does
    // not depend on that field being right.
    WriteBytes(path, picture + (with_26 ? record : record.substr(1)));
    RunResult r = RunProgram({ViewPath(), path, "--html", dir.File("art.html")});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult text = RunProgram({ViewPath(), path});
    ASSERT_EQ(text.status, 0) << text.err;
    // The 50 letters wrap at column 40: a full row, then ten letters and 30 blanks that fill the
    // second row.
    EXPECT_EQ(text.out, "\x1b[0;37;40m" + std::string(40, 'w') + "\x1b[0m\n\x1b[0;37;40m" + std::string(10, 'w') +
                            std::string(30, ' ') + "\x1b[0m\n");
    std::string html = ReadBytes(dir.File("art.html"));
    EXPECT_NE(html.find("<title>Yin and Yang</title>"), std::string::npos);
    EXPECT_EQ(html.find("SAUCE"), std::string::npos);
  }
}

// Through a pipe the record is found as in a file: the same text, page and
// PNG, the width of 40 used from the first row, the record never shown,
// with or without the character 26 in front of it and with comments.
TEST(SauceInTheViewer, PipedPictureShowsAsTheFile) {
  ScratchDir dir;
  SauceFields f = Sample();
  f.columns = 40;
  // Bold yellow 1;33 comes out as 93. The letters take two rows and "line two" a third; the line
  // break at the end adds no row.
  const std::string picture = "\x1b[1;33m" + std::string(50, 'w') + "\r\n\x1b[0;44mline two\r\n";
  // The cells nothing was written to are light grey on black.
  const std::string expected_text = "\x1b[0;93;40m" + std::string(40, 'w') + "\x1b[0m\n\x1b[0;93;40m" +
                                    std::string(10, 'w') + "\x1b[37m" + std::string(30, ' ') +
                                    "\x1b[0m\n\x1b[0;37;44mline two\x1b[40m" + std::string(32, ' ') + "\x1b[0m\n";
  for (bool with_26 : {true, false}) {
    for (int comments : {0, 3}) {
      SCOPED_TRACE(std::string(with_26 ? "with" : "without") + " 26, " + std::to_string(comments) + " comments");
      std::string record = SauceAppendix(f);
      // The extra 1 steps over the 0x1A still in front of the record here.
      record[1 + 104] = static_cast<char>(comments);
      const std::string block = comments ? "COMNT" + std::string(64 * comments, 'c') : "";
      const std::string path = dir.File("art.ans");
      // The record's own 0x1A is dropped and written before the comment block instead, since the
      // block has to stand directly in front of the record.
      WriteBytes(path, picture + (with_26 ? "\x1a" : "") + block + record.substr(1));

      RunResult from_file = RunProgram({ViewPath(), path});
      // After -c and its command, sh takes the next argument as $0, here the viewer, and then $1,
      // the picture. The status of a pipeline is that of its last command, so the viewer's failure
      // is seen.
      RunResult from_pipe = RunProgram({"/bin/sh", "-c", "cat \"$1\" | \"$0\" -", ViewPath(), path});
      ASSERT_EQ(from_file.status, 0) << from_file.err;
      ASSERT_EQ(from_pipe.status, 0) << from_pipe.err;
      EXPECT_EQ(from_file.out, expected_text);
      EXPECT_EQ(from_pipe.out, expected_text);

      const std::string file_html = dir.File("file.html"), file_png = dir.File("file.png");
      const std::string pipe_html = dir.File("pipe.html"), pipe_png = dir.File("pipe.png");
      ASSERT_EQ(RunProgram({ViewPath(), path, "--html", file_html, "--png", file_png}).status, 0);
      RunResult piped = RunProgram(
          {"/bin/sh", "-c", "cat \"$1\" | \"$0\" - --html \"$2\" --png \"$3\"", ViewPath(), path, pipe_html, pipe_png});
      ASSERT_EQ(piped.status, 0) << piped.err;
      EXPECT_EQ(ReadBytes(pipe_html), ReadBytes(file_html));
      EXPECT_EQ(ReadBytes(pipe_png), ReadBytes(file_png));
      EXPECT_NE(ReadBytes(pipe_html).find("<title>Yin and Yang</title>"), std::string::npos);
      // "ccc" would be the filler of the comments. The title is the one text of the record that
      // the page is checked to hold.
      for (const char* part : {"SAUCE", "COMNT", "ccc", "Depth Crew"})
        EXPECT_EQ(ReadBytes(pipe_html).find(part), std::string::npos) << part;
      RgbImage image;
      ASSERT_TRUE(DecodePng(ReadBytes(pipe_png), &image));
      // Each cell is 8 by 16 pixels, so 40 columns and three rows make 320 by 48.
      EXPECT_EQ(image.width, 40 * 8);
      EXPECT_EQ(image.height, 3 * 16);
    }
  }
}

// ansilove, the ANSI art scene's renderer, reads the record made here.
TEST(SauceInTheViewer, AnsiloveReadsTheRecord) {
  // The setup script runs only if the command is not found, and the test is skipped only if that
  // script fails too.
  if (std::system("command -v ansilove >/dev/null 2>&1") != 0 &&
      std::system("bash " ZEMTA_SOURCE_DIR "/scripts/setup.sh ansilove >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ansilove is not installed and cannot be";
  ScratchDir dir;
  std::string path = dir.File("art.ans");
  std::string picture = "\x1b[40m\x1b[2J\x1b[1m\r\n\x1b[33mhi\r\n";
  SauceFields f = Sample();
  f.file_size = static_cast<uint32_t>(picture.size());
  WriteBytes(path, picture + SauceAppendix(f));
  RunResult r = RunProgram({"/usr/bin/env", "ansilove", "-s", path});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each line is looked for anywhere in the output, so other text around it does not matter.
  for (const char* line :
       {"Id: SAUCE v00", "Title: Yin and Yang", "Author: A. Maker", "Group: Depth Crew", "Date: 20261225",
        "Datatype: 1", "Filetype: 1", "Tinfo1: 80", "Tinfo2: 27", "Tinfos: IBM VGA"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << " not in:\n" << r.out;
}

}  // namespace
