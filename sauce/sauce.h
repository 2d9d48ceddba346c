// SAUCE: the 128-byte record that ANSI art archives and viewers read after
// a picture (behind character 26): title, author, group, date, size, the
// kind of file and, for character pictures, their width in columns. This
// file reads one from the end of a file and makes one for a new picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kSauceRecordSize = 128;
// The most bytes a record takes at the end of a file: the record, a comment
// block of up to 255 lines of 64 bytes behind its "COMNT", and the
// character 26 in front of them. SauceRead needs at most these.
constexpr size_t kSauceLongestTail = kSauceRecordSize + 5 + 64 * 255 + 1;
constexpr uint8_t kSauceDataTypeCharacter = 1;
constexpr uint8_t kSauceFileTypeAnsi = 1;
constexpr uint8_t kSauceFileTypeAnsimation = 2;  // frames drawn one over another

struct SauceRecord {
  std::string title;   // at most 35 bytes, code page 437, trailing blanks removed
  std::string author;  // at most 20
  std::string group;   // at most 20
  std::string date;    // CCYYMMDD as stored
  uint32_t file_size;  // the picture's size before the record
  uint8_t data_type;
  uint8_t file_type;
  uint16_t tinfo[4];  // for character pictures: columns, lines, -, -
  uint8_t comments;   // comment lines in a block before the record
  uint8_t flags;
  std::string font;  // at most 22 bytes
};

// Reads the record from the last bytes of a file of `file_size` bytes, of
// which `tail` holds the last `tail_size` (at least 128 to find a record).
// Returns false when the file ends in no record. On success `content_size`
// is where the picture ends: before the record, its comment block (when
// the tail holds it) and the character 26 in front of them.
bool SauceRead(const uint8_t* tail, size_t tail_size, uint64_t file_size, SauceRecord* record, uint64_t* content_size);

// The width a record gives a character picture (1..80; wider ones are
// shown 80 wide), or 0 when it gives none.
int SauceColumns(const SauceRecord& record);

// The fields a new picture's record takes.
struct SauceFields {
  std::string title;  // UTF-8 or code page 437 (Cp437FromUtf8); cut to its field
  std::string author;
  std::string group;
  std::string date;    // CCYYMMDD
  uint32_t file_size;  // the picture's bytes before the character 26
  uint16_t columns;
  uint16_t lines;  // of an ANSiMation: the lines of one frame
  uint8_t file_type = kSauceFileTypeAnsi;
};

// Character 26 and the 128-byte record for a character picture of type
// ANSi (or ANSiMation, as `file_type` says) in the IBM VGA font.
std::string SauceAppendix(const SauceFields& fields);
