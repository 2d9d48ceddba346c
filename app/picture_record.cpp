// The SAUCE record that follows a finished picture.
#include "app/picture_record.h"

#include <ctime>

#include "sauce/sauce.h"

namespace {

std::string Today() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof(text), "%Y%m%d", &local);
  return text;
}

}  // namespace

std::string PictureRecordBytes(const PictureRecord& record, uint64_t picture_bytes, int lines, int frames) {
  SauceFields fields;
  fields.title = record.title;
  fields.author = record.author;
  fields.group = record.group;
  fields.date = Today();
  // The record's size field has 32 bits; a larger picture says the most it can.
  fields.file_size = static_cast<uint32_t>(picture_bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : picture_bytes);
  fields.columns = 80;
  fields.lines = static_cast<uint16_t>(lines < 0 ? 0 : lines > 65535 ? 65535 : lines);
  fields.file_type = frames > 1 ? kSauceFileTypeAnsimation : kSauceFileTypeAnsi;
  return SauceAppendix(fields);
}
