// Reading and writing SAUCE records.
#include "sauce/sauce.h"

#include <algorithm>
#include <cstring>

#include "support/cp437.h"

namespace {

constexpr size_t kTitleOffset = 7, kTitleSize = 35;
constexpr size_t kAuthorOffset = 42, kAuthorSize = 20;
constexpr size_t kGroupOffset = 62, kGroupSize = 20;
constexpr size_t kDateOffset = 82, kDateSize = 8;
constexpr size_t kFileSizeOffset = 90;
constexpr size_t kDataTypeOffset = 94;
constexpr size_t kFileTypeOffset = 95;
constexpr size_t kTinfoOffset = 96;
constexpr size_t kCommentsOffset = 104;
constexpr size_t kFlagsOffset = 105;
constexpr size_t kFontOffset = 106, kFontSize = 22;
constexpr size_t kCommentLineSize = 64;

// A field's text without the blanks or zeros that pad it.
std::string Field(const uint8_t* record, size_t offset, size_t size) {
  const char* text = reinterpret_cast<const char*>(record + offset);
  size_t length = size;
  const void* zero = std::memchr(text, 0, size);
  if (zero) length = static_cast<size_t>(static_cast<const char*>(zero) - text);
  while (length > 0 && text[length - 1] == ' ') --length;
  return std::string(text, length);
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

void PutWord(std::string& out, size_t offset, uint16_t value) {
  out[offset] = static_cast<char>(value & 0xFF);
  out[offset + 1] = static_cast<char>(value >> 8);
}

void PutField(std::string& out, size_t offset, size_t size, const std::string& text) {
  std::string field = Cp437FromUtf8(text).substr(0, size);
  field.resize(size, ' ');
  out.replace(offset, size, field);
}

}  // namespace

bool SauceRead(const uint8_t* tail, size_t tail_size, uint64_t file_size, SauceRecord* record, uint64_t* content_size) {
  if (tail_size < kSauceRecordSize || file_size < tail_size) return false;
  const uint8_t* r = tail + tail_size - kSauceRecordSize;
  if (std::memcmp(r, "SAUCE00", 7) != 0) return false;
  record->title = Field(r, kTitleOffset, kTitleSize);
  record->author = Field(r, kAuthorOffset, kAuthorSize);
  record->group = Field(r, kGroupOffset, kGroupSize);
  record->date = Field(r, kDateOffset, kDateSize);
  record->file_size =
      static_cast<uint32_t>(r[kFileSizeOffset] | (r[kFileSizeOffset + 1] << 8) | (r[kFileSizeOffset + 2] << 16)) |
      (static_cast<uint32_t>(r[kFileSizeOffset + 3]) << 24);
  record->data_type = r[kDataTypeOffset];
  record->file_type = r[kFileTypeOffset];
  for (int i = 0; i < 4; ++i) record->tinfo[i] = Word(r + kTinfoOffset + 2 * i);
  record->comments = r[kCommentsOffset];
  record->flags = r[kFlagsOffset];
  record->font = Field(r, kFontOffset, kFontSize);

  // The picture ends before the record, and before the comment block when
  // one stands in front of it.
  uint64_t end = file_size - kSauceRecordSize;
  size_t before = tail_size - kSauceRecordSize;  // bytes of the tail in front of the record
  size_t block = 5 + kCommentLineSize * record->comments;
  if (record->comments > 0 && before >= block && std::memcmp(tail + before - block, "COMNT", 5) == 0) {
    end -= block;
    before -= block;
  }
  if (before > 0 && tail[before - 1] == 26) --end;
  *content_size = end;
  return true;
}

int SauceColumns(const SauceRecord& record) {
  // Character pictures: ASCII, ANSi and ANSiMation give their columns.
  if (record.data_type != kSauceDataTypeCharacter || record.file_type > 2) return 0;
  if (record.tinfo[0] == 0) return 0;
  return std::min<int>(record.tinfo[0], 80);
}

std::string SauceAppendix(const SauceFields& f) {
  std::string record(kSauceRecordSize, '\0');
  record.replace(0, 7, "SAUCE00");
  PutField(record, kTitleOffset, kTitleSize, f.title);
  PutField(record, kAuthorOffset, kAuthorSize, f.author);
  PutField(record, kGroupOffset, kGroupSize, f.group);
  std::string date = f.date.substr(0, kDateSize);
  date.resize(kDateSize, ' ');
  record.replace(kDateOffset, kDateSize, date);
  for (int i = 0; i < 4; ++i) record[kFileSizeOffset + i] = static_cast<char>((f.file_size >> (8 * i)) & 0xFF);
  record[kDataTypeOffset] = static_cast<char>(kSauceDataTypeCharacter);
  record[kFileTypeOffset] = static_cast<char>(f.file_type);
  PutWord(record, kTinfoOffset, f.columns);
  PutWord(record, kTinfoOffset + 2, f.lines);
  const char kFont[] = "IBM VGA";
  std::memcpy(&record[kFontOffset], kFont, sizeof(kFont) - 1);
  return std::string(1, '\x1a') + record;
}
