// Netpbm PBM, PGM and PPM, plain (P1, P2, P3) and raw (P4, P5, P6), with
// comments and any maxval up to 65535, read row by row.
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "depthmap/image_readers.h"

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
  std::vector<uint16_t> luminance;
};

constexpr const char* kTruncated = "truncated: the file ends before the picture does";

}  // namespace

bool ReadNetpbm(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  auto job = std::make_unique<NetpbmJob>();
  Reader& r = job->reader;
  r.source = &source;
  unsigned char magic[2];
  if (!r.Take(magic, 2) || magic[0] != 'P' || magic[1] < '1' || magic[1] > '6') {
    error = "not a Netpbm file";
    return false;
  }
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
        lum[x] = colour ? Luma16(To16(samples[0], mv), To16(samples[1], mv), To16(samples[2], mv))
                        : To16(samples[0], mv);
      }
    } else {
      if (!r.Take(job->raw.data(), row_bytes)) {
        error = kTruncated;
        return false;
      }
      const unsigned char* p = job->raw.data();
      for (uint32_t x = 0; x < w; ++x) {
        for (int k = 0; k < channels; ++k) {
          uint32_t v = bytes_per_sample == 2 ? (uint32_t{p[0]} << 8) | p[1] : p[0];
          p += bytes_per_sample;
          if (v > mv) {
            error = "corrupt Netpbm data: a sample past the maxval";
            return false;
          }
          samples[k] = v;
        }
        lum[x] = colour ? Luma16(To16(samples[0], mv), To16(samples[1], mv), To16(samples[2], mv))
                        : To16(samples[0], mv);
      }
    }
    AccumulatorAddRow(acc, y, lum, nullptr);
  }
  return true;
}
