// Netpbm PBM, PGM and PPM, plain (P1, P2, P3) and raw (P4, P5, P6), with
// comments and any maxval up to 65535, and PAM (P7) of grey or colour with
// or without alpha, read row by row.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "depthmap/image_readers.h"
#include "support/text.h"

namespace {

constexpr size_t kBufferSize = 1 << 16;

struct Reader {
  ByteSource* source;
  unsigned char buffer[kBufferSize];
  size_t position = 0;
  size_t length = 0;

  int Get() {
    if (position == length) {
      length = ByteSourceRead(*source, buffer, kBufferSize);
      position = 0;
      if (length == 0) return -1;
    }
    return buffer[position++];
  }
  // Exactly `size` bytes, or false at the end of the file.
  bool Take(unsigned char* out, size_t size) {
    while (size > 0) {
      if (position == length) {
        length = ByteSourceRead(*source, buffer, kBufferSize);
        position = 0;
        if (length == 0) return false;
      }
      size_t n = length - position < size ? length - position : size;
      std::memcpy(out, buffer + position, n);
      position += n;
      out += n;
      size -= n;
    }
    return true;
  }
};

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The next character that is neither a blank nor inside a comment.
int SkipBlanks(Reader& r) {
  int c = r.Get();
  for (;;) {
    if (c == '#') {
      while (c != -1 && c != '\n' && c != '\r') c = r.Get();
    } else if (IsBlank(c)) {
      c = r.Get();
    } else {
      return c;
    }
  }
}

enum class Number { kOk, kEnd, kBad };

// A decimal number after blanks and comments. `last` gets the character
// that ended it (the one blank a raw raster starts after).
Number ReadNumber(Reader& r, uint64_t limit, uint64_t& value, int& last) {
  int c = SkipBlanks(r);
  if (c == -1) return Number::kEnd;
  if (c < '0' || c > '9') return Number::kBad;
  value = 0;
  while (c >= '0' && c <= '9') {
    value = value * 10 + static_cast<uint64_t>(c - '0');
    if (value > limit) return Number::kBad;
    c = r.Get();
  }
  last = c;
  if (c != -1 && !IsBlank(c) && c != '#') return Number::kBad;
  if (c == '#') {
    while (c != -1 && c != '\n' && c != '\r') c = r.Get();
    last = '\n';
  }
  return Number::kOk;
}

uint16_t To16(uint32_t v, uint32_t maxval) {
  return static_cast<uint16_t>((uint64_t{v} * 65535u + maxval / 2) / maxval);
}

struct NetpbmJob {
  Reader reader;
  std::vector<unsigned char> raw;
  std::vector<uint16_t> luminance, alpha;
};

constexpr const char* kTruncated = "truncated: the file ends before the picture does";

// One raw row of `channels` samples a pixel (grey, grey + alpha, RGB,
// RGB + alpha), each one or two bytes, big-endian, to 16-bit luminance
// and alpha. False when a sample is past the maxval.
bool ConvertRawRow(NetpbmJob& job, uint32_t width, int channels, uint32_t maxval) {
  const size_t bytes_per_sample = maxval > 255 ? 2 : 1;
  const unsigned char* p = job.raw.data();
  uint16_t* lum = job.luminance.data();
  uint16_t* alpha = job.alpha.data();
  uint32_t samples[4];
  for (uint32_t x = 0; x < width; ++x) {
    for (int k = 0; k < channels; ++k) {
      uint32_t v = bytes_per_sample == 2 ? (uint32_t{p[0]} << 8) | p[1] : p[0];
      p += bytes_per_sample;
      if (v > maxval) return false;
      samples[k] = v;
    }
    const bool colour = channels >= 3;
    lum[x] = colour ? Luma16(To16(samples[0], maxval), To16(samples[1], maxval), To16(samples[2], maxval))
                    : To16(samples[0], maxval);
    if (channels == 2 || channels == 4) alpha[x] = To16(samples[channels - 1], maxval);
  }
  return true;
}

// One line of a PAM header: at most `size` - 1 characters are kept (a
// longer line is marked by `too_long`). False at the end of the file.
bool ReadHeaderLine(Reader& r, char* line, size_t size, bool& too_long) {
  size_t n = 0;
  too_long = false;
  int c = r.Get();
  if (c == -1) return false;
  while (c != -1 && c != '\n') {
    if (n + 1 < size) {
      line[n++] = static_cast<char>(c);
    } else {
      too_long = true;
    }
    c = r.Get();
  }
  while (n > 0 && IsBlank(static_cast<unsigned char>(line[n - 1]))) --n;
  line[n] = '\0';
  return true;
}

bool ParseField(const char* text, uint64_t limit, uint64_t& value) {
  while (IsBlank(static_cast<unsigned char>(*text))) ++text;
  if (*text < '0' || *text > '9') return false;
  value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + static_cast<uint64_t>(*text - '0');
    if (value > limit) return false;
  }
  return *text == '\0';
}

struct PamHeader {
  uint64_t width = 0, height = 0, depth = 0, maxval = 0;
  bool have_width = false, have_height = false, have_depth = false, have_maxval = false;
  std::string tuple_type;
};

// The header after "P7\n", up to and with its ENDHDR line. Empty when it
// is whole and usable; otherwise the reason.
std::string ReadPamHeader(Reader& r, PamHeader& h) {
  char line[256];
  for (;;) {
    bool too_long = false;
    if (!ReadHeaderLine(r, line, sizeof(line), too_long)) return kTruncated;
    const char* p = line;
    while (IsBlank(static_cast<unsigned char>(*p))) ++p;
    if (*p == '#' || *p == '\0') continue;
    if (too_long) return "corrupt PAM header: a line longer than 255 characters";
    size_t key_length = std::strcspn(p, " \t\r\v\f");
    std::string key(p, key_length);
    const char* value = p + key_length;
    while (IsBlank(static_cast<unsigned char>(*value))) ++value;
    if (key == "ENDHDR") break;
    // Dimensions are read up to one past the limit so that the reason names them.
    const uint64_t kReadLimit = uint64_t{1} << 40;
    bool ok = true;
    if (key == "WIDTH") {
      ok = ParseField(value, kReadLimit, h.width);
      h.have_width = true;
    } else if (key == "HEIGHT") {
      ok = ParseField(value, kReadLimit, h.height);
      h.have_height = true;
    } else if (key == "DEPTH") {
      ok = ParseField(value, kReadLimit, h.depth);
      h.have_depth = true;
    } else if (key == "MAXVAL") {
      ok = ParseField(value, 65535, h.maxval) && h.maxval >= 1;
      if (!ok) return "corrupt PAM header: the MAXVAL must be 1 to 65535";
      h.have_maxval = true;
    } else if (key == "TUPLTYPE") {
      // Several TUPLTYPE lines make one type, joined by blanks.
      if (!h.tuple_type.empty()) h.tuple_type += ' ';
      h.tuple_type += value;
      if (h.tuple_type.size() > 255) return "corrupt PAM header: a TUPLTYPE longer than 255 characters";
    } else {
      return "corrupt PAM header: an unknown line " + EscapeControls(std::string(p));
    }
    if (!ok) return "corrupt PAM header: " + key + " must be a number";
  }
  if (!h.have_width || !h.have_height || !h.have_depth || !h.have_maxval) {
    return std::string("corrupt PAM header: no ") + (!h.have_width    ? "WIDTH"
                                                     : !h.have_height ? "HEIGHT"
                                                     : !h.have_depth  ? "DEPTH"
                                                                      : "MAXVAL");
  }
  return {};
}

// The channels a PAM's tuple type and depth make: 1 grey, 2 grey + alpha,
// 3 RGB, 4 RGB + alpha. Empty when they are usable; otherwise the reason.
std::string PamChannels(const PamHeader& h, int& channels) {
  struct Type {
    const char* name;
    int channels;
  };
  static const Type kTypes[] = {{"GRAYSCALE", 1}, {"GRAYSCALE_ALPHA", 2}, {"RGB", 3},
                                {"RGB_ALPHA", 4}, {"BLACKANDWHITE", 1},   {"BLACKANDWHITE_ALPHA", 2}};
  if (h.tuple_type.empty()) {
    // No tuple type: the depth alone tells.
    if (h.depth < 1 || h.depth > 4) {
      return "not supported (a PAM of depth " + std::to_string(h.depth) + " without a TUPLTYPE)";
    }
    channels = static_cast<int>(h.depth);
    return {};
  }
  for (const Type& type : kTypes) {
    if (h.tuple_type != type.name) continue;
    if (h.depth != static_cast<uint64_t>(type.channels)) {
      return "corrupt PAM header: TUPLTYPE " + h.tuple_type + " has DEPTH " + std::to_string(type.channels) + ", not " +
             std::to_string(h.depth);
    }
    channels = type.channels;
    return {};
  }
  return "not supported (PAM tuple type " + EscapeControls(h.tuple_type) +
         "; GRAYSCALE, GRAYSCALE_ALPHA, RGB and RGB_ALPHA are read)";
}

bool ReadPam(NetpbmJob& job, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  Reader& r = job.reader;
  if (r.Get() != '\n') {
    error = "corrupt PAM header: P7 must stand alone on the first line";
    return false;
  }
  PamHeader h;
  error = ReadPamHeader(r, h);
  if (!error.empty()) return false;
  error = CheckImageSize(h.width, h.height);
  if (!error.empty()) return false;
  int channels = 1;
  error = PamChannels(h, channels);
  if (!error.empty()) return false;
  const uint32_t w = static_cast<uint32_t>(h.width), height = static_cast<uint32_t>(h.height);
  const uint32_t maxval = static_cast<uint32_t>(h.maxval);
  const bool has_alpha = channels == 2 || channels == 4;
  int columns = 0, rows = 0;
  GridForImage(sizing, w, height, columns, rows);
  AccumulatorStart(acc, w, height, columns, rows, has_alpha);
  job.raw.resize(size_t{w} * static_cast<size_t>(channels) * (maxval > 255 ? 2 : 1));
  job.luminance.resize(w);
  job.alpha.resize(w);
  for (uint32_t y = 0; y < height; ++y) {
    if (!r.Take(job.raw.data(), job.raw.size())) {
      error = kTruncated;
      return false;
    }
    if (!ConvertRawRow(job, w, channels, maxval)) {
      error = "corrupt PAM data: a sample past the MAXVAL";
      return false;
    }
    AccumulatorAddRow(acc, y, job.luminance.data(), has_alpha ? job.alpha.data() : nullptr);
  }
  return true;
}

}  // namespace

bool ReadNetpbm(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  auto job = std::make_unique<NetpbmJob>();
  Reader& r = job->reader;
  r.source = &source;
  unsigned char magic[2];
  if (!r.Take(magic, 2) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '7') {
    error = "not a Netpbm file";
    return false;
  }
  if (magic[1] == '7') return ReadPam(*job, sizing, acc, error);
  const int kind = magic[1] - '0';
  const bool bitmap = kind == 1 || kind == 4;
  const bool colour = kind == 3 || kind == 6;
  const bool plain = kind <= 3;
  uint64_t width = 0, height = 0, maxval = 1;
  int last = 0;
  // Dimensions are read up to one past the limit so that the reason names them.
  const uint64_t kReadLimit = uint64_t{1} << 40;
  Number n = ReadNumber(r, kReadLimit, width, last);
  if (n == Number::kOk) n = ReadNumber(r, kReadLimit, height, last);
  if (n != Number::kOk) {
    error = n == Number::kEnd ? kTruncated : "corrupt Netpbm header";
    return false;
  }
  std::string too_big = CheckImageSize(width, height);
  if (!too_big.empty()) {
    error = too_big;
    return false;
  }
  if (!bitmap) {
    n = ReadNumber(r, 65535, maxval, last);
    if (n != Number::kOk || maxval == 0) {
      error = n == Number::kEnd ? kTruncated : "corrupt Netpbm header: the maxval must be 1 to 65535";
      return false;
    }
  }
  if (!plain && last == -1) {
    error = kTruncated;
    return false;
  }
  const uint32_t w = static_cast<uint32_t>(width), h = static_cast<uint32_t>(height);
  const uint32_t mv = static_cast<uint32_t>(maxval);
  int columns = 0, rows = 0;
  GridForImage(sizing, w, h, columns, rows);
  AccumulatorStart(acc, w, h, columns, rows, false);
  const int channels = colour ? 3 : 1;
  const size_t bytes_per_sample = mv > 255 ? 2 : 1;
  const size_t row_bytes = kind == 4 ? (w + 7) / 8 : size_t{w} * channels * bytes_per_sample;
  if (!plain) job->raw.resize(row_bytes);
  job->luminance.resize(w);
  uint16_t* lum = job->luminance.data();
  uint32_t samples[3];
  for (uint32_t y = 0; y < h; ++y) {
    if (kind == 4) {
      if (!r.Take(job->raw.data(), row_bytes)) {
        error = kTruncated;
        return false;
      }
      for (uint32_t x = 0; x < w; ++x) lum[x] = (job->raw[x / 8] >> (7 - x % 8)) & 1 ? 0 : 65535;
    } else if (kind == 1) {
      // Plain PBM digits need no blanks between them; 1 is black.
      for (uint32_t x = 0; x < w; ++x) {
        int c = SkipBlanks(r);
        if (c == -1) {
          error = kTruncated;
          return false;
        }
        if (c != '0' && c != '1') {
          error = "corrupt PBM data: a pixel other than 0 or 1";
          return false;
        }
        lum[x] = c == '1' ? 0 : 65535;
      }
    } else if (plain) {
      for (uint32_t x = 0; x < w; ++x) {
        for (int k = 0; k < channels; ++k) {
          uint64_t v = 0;
          Number got = ReadNumber(r, 65535, v, last);
          if (got != Number::kOk || v > mv) {
            error = got == Number::kEnd ? kTruncated : "corrupt Netpbm data: a sample past the maxval";
            return false;
          }
          samples[k] = static_cast<uint32_t>(v);
        }
        lum[x] =
            colour ? Luma16(To16(samples[0], mv), To16(samples[1], mv), To16(samples[2], mv)) : To16(samples[0], mv);
      }
    } else {
      if (!r.Take(job->raw.data(), row_bytes)) {
        error = kTruncated;
        return false;
      }
      if (!ConvertRawRow(*job, w, channels, mv)) {
        error = "corrupt Netpbm data: a sample past the maxval";
        return false;
      }
    }
    AccumulatorAddRow(acc, y, lum, nullptr);
  }
  return true;
}
