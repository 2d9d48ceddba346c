// PNG through libpng, row by row: every colour type and bit depth,
// interlaced pictures pass by pass. Samples are taken as they are stored,
// with no gamma or sRGB curve applied, so 8-bit and 16-bit pictures of the
// same values read alike.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "depthmap/image_readers.h"

namespace {

struct PngJob {
  ByteSource* source;
  const MapSizing* sizing;
  CellAccumulator* acc;
  char message[256];
  std::vector<unsigned char> row;
  std::vector<uint16_t> luminance, alpha;
};

void OnError(png_structp png, png_const_charp message) {
  auto* job = static_cast<PngJob*>(png_get_error_ptr(png));
  if (job->message[0] == '\0') {
    // libpng says "Out of memory" or "insufficient memory" when an
    // allocation fails, and names a row too long to set aside; everything
    // else it refuses is damage.
    if (strcasestr(message, "out of memory") != nullptr || strcasestr(message, "insufficient memory") != nullptr) {
      std::snprintf(job->message, sizeof(job->message), "out of memory");
    } else if (strcasestr(message, "too many bytes") != nullptr || strcasestr(message, "memory limit") != nullptr) {
      std::snprintf(job->message, sizeof(job->message), "too large (libpng: %s)", message);
    } else {
      std::snprintf(job->message, sizeof(job->message), "corrupt PNG (libpng: %s)", message);
    }
  }
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

void OnRead(png_structp png, png_bytep data, png_size_t length) {
  auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
  if (ByteSourceRead(*job->source, data, length) != length) {
    if (job->source->read_error != 0) {
      std::snprintf(job->message, sizeof(job->message), "read error: %s", std::strerror(job->source->read_error));
    } else {
      std::snprintf(job->message, sizeof(job->message), "truncated: the file ends before the picture does");
    }
    png_error(png, job->message);
  }
}

// One decoded row of `count` pixels to 16-bit luminance and alpha.
void ConvertRow(PngJob& job, uint32_t count, int channels, int depth) {
  const unsigned char* p = job.row.data();
  auto sample = [&](uint32_t i) -> uint32_t {
    return depth == 16 ? (uint32_t{p[2 * i]} << 8) | p[2 * i + 1] : uint32_t{p[i]} * 257u;
  };
  uint16_t* lum = job.luminance.data();
  uint16_t* alpha = job.alpha.data();
  for (uint32_t x = 0; x < count; ++x) {
    uint32_t base = x * static_cast<uint32_t>(channels);
    switch (channels) {
      case 1: lum[x] = static_cast<uint16_t>(sample(base)); break;
      case 2:
        lum[x] = static_cast<uint16_t>(sample(base));
        alpha[x] = static_cast<uint16_t>(sample(base + 1));
        break;
      case 3: lum[x] = Luma16(sample(base), sample(base + 1), sample(base + 2)); break;
      default:
        lum[x] = Luma16(sample(base), sample(base + 1), sample(base + 2));
        alpha[x] = static_cast<uint16_t>(sample(base + 3));
        break;
    }
  }
}

// After the header: whether the picture is within the limits.
bool CheckHeader(PngJob& job, png_uint_32 width, png_uint_32 height) {
  std::string too_big = CheckImageSize(width, height);
  if (!too_big.empty()) {
    std::snprintf(job.message, sizeof(job.message), "%s", too_big.c_str());
    return false;
  }
  return true;
}

// The row buffers and the grid, once libpng has said how rows will come.
bool StartRows(PngJob& job, size_t row_bytes, png_uint_32 width, png_uint_32 height, int channels, int depth) {
  if ((depth != 8 && depth != 16) || channels < 1 || channels > 4) {
    std::snprintf(job.message, sizeof(job.message), "not supported (a PNG layout of %d channels of %d bits)", channels,
                  depth);
    return false;
  }
  job.row.resize(row_bytes);
  job.luminance.resize(width);
  job.alpha.resize(width);
  int columns = 0, rows = 0;
  GridForImage(*job.sizing, width, height, columns, rows);
  AccumulatorStart(*job.acc, width, height, columns, rows, channels == 2 || channels == 4);
  return true;
}

// Everything libpng may jump out of: plain locals only, so that the jump
// skips no destructor; the C++ work is in the functions above.
bool Decode(PngJob& job, png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &job, OnRead);
  // The size limits are this program's own, tested below with a reason.
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  // Of the chunks beside the image only the transparency matters here; the
  // others (text, colour profiles, ...) are skipped unread, so that a chunk
  // claiming a huge length never makes libpng set memory aside for it.
  static const png_byte kKept[] = "tRNS";
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_AS_DEFAULT, kKept, 1);
  png_set_chunk_malloc_max(png, 1 << 20);
  png_read_info(png, info);
  png_uint_32 width = 0, height = 0;
  int bit_depth = 0, colour_type = 0, interlace = 0;
  png_get_IHDR(png, info, &width, &height, &bit_depth, &colour_type, &interlace, nullptr, nullptr);
  if (!CheckHeader(job, width, height)) return false;
  // Palettes become RGB, greys under 8 bits become 8 bits, a transparent
  // colour becomes an alpha channel.
  png_set_expand(png);
  png_read_update_info(png, info);
  const int channels = png_get_channels(png, info);
  const int depth = png_get_bit_depth(png, info);
  if (!StartRows(job, png_get_rowbytes(png, info), width, height, channels, depth)) return false;
  const uint16_t* alpha = job.acc->has_alpha ? job.alpha.data() : nullptr;
  if (interlace == PNG_INTERLACE_ADAM7) {
    // Without libpng's interlace handling each pass arrives as its own
    // small picture; its pixels are averaged in where they belong, so no
    // whole-picture buffer is needed. libpng skips the passes that are empty.
    for (int pass = 0; pass < 7; ++pass) {
      png_uint_32 pass_width = PNG_PASS_COLS(width, pass);
      png_uint_32 pass_height = PNG_PASS_ROWS(height, pass);
      if (pass_width == 0 || pass_height == 0) continue;
      for (png_uint_32 j = 0; j < pass_height; ++j) {
        png_read_row(png, job.row.data(), nullptr);
        ConvertRow(job, pass_width, channels, depth);
        AccumulatorAddPixels(*job.acc, PNG_ROW_FROM_PASS_ROW(j, pass), PNG_PASS_START_COL(pass),
                             1u << PNG_PASS_COL_SHIFT(pass), pass_width, job.luminance.data(), alpha);
      }
    }
  } else {
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, job.row.data(), nullptr);
      ConvertRow(job, width, channels, depth);
      AccumulatorAddRow(*job.acc, y, job.luminance.data(), alpha);
    }
  }
  png_read_end(png, nullptr);
  return true;
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool ReadPng(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  // The header chunk comes first: a picture past the limits is refused from
  // it with a plain reason, before libpng looks at it.
  const size_t peeked = ByteSourcePeek(source);
  const unsigned char* head = ByteSourcePeeked(source);
  if (peeked >= 24 && std::memcmp(head + 12, "IHDR", 4) == 0) {
    std::string too_big = CheckImageSize(BigEndian32(head + 16), BigEndian32(head + 20));
    if (!too_big.empty()) {
      error = too_big;
      return false;
    }
  }
  PngJob job{&source, &sizing, &acc, {0}, {}, {}, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnError, OnWarning);
  if (png == nullptr) {
    error = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (info == nullptr) {
    std::snprintf(job.message, sizeof(job.message), "out of memory");
  } else {
    try {
      ok = Decode(job, png, info);
    } catch (const std::bad_alloc&) {
      std::snprintf(job.message, sizeof(job.message), "out of memory");
    }
  }
  png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
  if (!ok) error = job.message[0] != '\0' ? job.message : "corrupt PNG";
  return ok;
}
