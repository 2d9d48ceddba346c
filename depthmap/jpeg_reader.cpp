// JPEG through libjpeg-turbo, a few scanlines at a time. The decoder
// gives luminance itself (the Y of YCbCr, so the colour planes are never
// made); a picture much larger than the map is decoded at 1/2, 1/4 or 1/8
// of its size by the DCT scaling, whose pixels are block averages. The
// EXIF orientation is applied as the rows arrive, so the map lies as image
// viewers show the photo.
//
// libjpeg's errors end in a longjmp. The one function that calls setjmp,
// Decode, and the callbacks libjpeg calls hold only plain C values; every
// step with C++ objects (reasons as strings, vectors, the accumulator) is in
// a function of its own that libjpeg never jumps out of.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "depthmap/image_readers.h"

namespace {

constexpr size_t kInputBufferSize = 1 << 16;
// A progressive (or multi-scan) picture keeps every coefficient of the
// picture at its full size until its last scan, whatever scale it is
// decoded at: 128 bytes a block. More than this is refused before any of
// it is set aside; a 24-megapixel colour photo needs 72 MB (4:2:0) or
// 144 MB (4:4:4).
constexpr uint64_t kMaxCoefficientBytes = uint64_t{256} << 20;
// The decoder's own memory cap: the coefficients and its working buffers,
// so that a picture under the limit above never asks for a backing store.
constexpr long kMaxDecoderMemory = static_cast<long>(kMaxCoefficientBytes + (uint64_t{64} << 20));
// A progressive file may hold very many scans, each decoding its blocks
// again. Both the scans and the blocks decoded in all the scans together
// are bounded; an ordinary progressive photo has about ten scans, and a
// 24-megapixel one decodes about 3 million blocks in all.
constexpr int kMaxScans = 1000;
constexpr uint64_t kMaxScanBlocks = uint64_t{1} << 25;
// An APP1 marker's content is at most 65533 bytes.
constexpr size_t kMaxExifBytes = 65533;

struct JpegJob {
  jpeg_error_mgr error;  // first, so that the library's pointer is the job's
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  ByteSource* input;
  const MapSizing* sizing;
  CellAccumulator* acc;
  char message[JMSG_LENGTH_MAX + 160];
  JOCTET buffer[kInputBufferSize];
  // The first APP1 marker that is an Exif one, as stored.
  bool exif_seen;
  size_t exif_length;
  unsigned char exif[kMaxExifBytes];
  // The work of the scans so far.
  int last_scan;
  uint64_t scan_blocks;
  // Set up by PlanDecoding and StartRows.
  int orientation;  // EXIF 1..8
  int columns, rows;
  bool cmyk, inverted;
  std::vector<JSAMPLE> row;
  std::vector<uint16_t> luminance, turned;
};

JpegJob* JobOf(j_common_ptr cinfo) { return reinterpret_cast<JpegJob*>(cinfo->err); }

bool IsLosslessProcess(int marker) { return marker == 0xC3 || marker == 0xC7 || marker == 0xCB || marker == 0xCF; }

// The reason for one of libjpeg's errors: what it says about the file.
void DescribeError(j_common_ptr cinfo, char* out, size_t size) {
  const jpeg_error_mgr* err = cinfo->err;
  switch (err->msg_code) {
    case JERR_OUT_OF_MEMORY: std::snprintf(out, size, "out of memory"); return;
    case JERR_NO_BACKING_STORE: std::snprintf(out, size, "too large for the decoder's memory"); return;
    default: break;
  }
  char text[JMSG_LENGTH_MAX];
  (*err->format_message)(cinfo, text);
  switch (err->msg_code) {
    case JERR_IMAGE_TOO_BIG:
    case JERR_WIDTH_OVERFLOW: std::snprintf(out, size, "too large (libjpeg: %s)", text); return;
    case JERR_BAD_PRECISION: std::snprintf(out, size, "not supported (%d-bit JPEG)", err->msg_parm.i[0]); return;
    case JERR_SOF_UNSUPPORTED:
      if (IsLosslessProcess(err->msg_parm.i[0])) {
        std::snprintf(out, size, "not supported (lossless JPEG)");
      } else {
        std::snprintf(out, size, "not supported (hierarchical JPEG, SOF%d)", err->msg_parm.i[0] - 0xC0);
      }
      return;
    case JERR_ARITH_NOTIMPL: std::snprintf(out, size, "not supported (arithmetic-coded JPEG)"); return;
    default: break;
  }
  std::snprintf(out, size, "corrupt JPEG (libjpeg: %s)", text);
}

[[noreturn]] void OnErrorExit(j_common_ptr cinfo) {
  JpegJob* job = JobOf(cinfo);
  if (job->message[0] == '\0') DescribeError(cinfo, job->message, sizeof(job->message));
  std::longjmp(job->jump, 1);
}

// Warnings that mean the data is damaged or cut short stop the decoding;
// the decoder would otherwise fill the rest of the picture with grey.
void OnMessage(j_common_ptr cinfo, int level) {
  if (level >= 0) return;
  switch (cinfo->err->msg_code) {
    case JWRN_JPEG_EOF:
      std::snprintf(JobOf(cinfo)->message, sizeof(JobOf(cinfo)->message),
                    "truncated: the file ends before the picture does");
      OnErrorExit(cinfo);
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_HUFF_BAD_CODE: OnErrorExit(cinfo);
    default: break;
  }
}

// Called before each step of the input: a row of blocks of a scan, or the
// markers up to the next scan. A scan's blocks are counted when it starts,
// before any of them is decoded.
void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  JpegJob* job = JobOf(cinfo);
  if (d->input_scan_number == job->last_scan) return;
  job->last_scan = d->input_scan_number;
  if (d->input_scan_number > kMaxScans) {
    std::snprintf(job->message, sizeof(job->message), "too much work: more than %d scans", kMaxScans);
    OnErrorExit(cinfo);
  }
  job->scan_blocks += uint64_t{d->MCUs_per_row} * d->MCU_rows_in_scan * static_cast<uint64_t>(d->blocks_in_MCU);
  if (job->scan_blocks > kMaxScanBlocks) {
    std::snprintf(job->message, sizeof(job->message),
                  "too much work: %d scans of a %u x %u picture decode more than %llu blocks in all",
                  d->input_scan_number, d->image_width, d->image_height,
                  static_cast<unsigned long long>(kMaxScanBlocks));
    OnErrorExit(cinfo);
  }
}

void InitSource(j_decompress_ptr) {}

boolean FillInput(j_decompress_ptr cinfo) {
  JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  size_t n = ByteSourceRead(*job->input, job->buffer, kInputBufferSize);
  if (n == 0) {
    if (job->input->read_error != 0) {
      std::snprintf(job->message, sizeof(job->message), "read error: %s", std::strerror(job->input->read_error));
      OnErrorExit(reinterpret_cast<j_common_ptr>(cinfo));
    }
    // The usual end of the data: a made-up end marker, and the warning
    // that turns it into an error above.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    job->buffer[0] = 0xFF;
    job->buffer[1] = JPEG_EOI;
    n = 2;
  }
  job->source.next_input_byte = job->buffer;
  job->source.bytes_in_buffer = n;
  return TRUE;
}

void SkipInput(j_decompress_ptr cinfo, long count) {
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    FillInput(cinfo);
  }
  if (count > 0) {
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<size_t>(count);
  }
}

void TermSource(j_decompress_ptr) {}

// The source never suspends: a byte is always there (at the end, the
// made-up end marker's).
unsigned NextByte(j_decompress_ptr cinfo) {
  jpeg_source_mgr* src = cinfo->src;
  if (src->bytes_in_buffer == 0) (*src->fill_input_buffer)(cinfo);
  --src->bytes_in_buffer;
  return *src->next_input_byte++;
}

// APP1 markers: the first Exif one is kept (in the job's fixed buffer),
// every other is skipped unread, so that a file of many markers never
// makes the decoder hold more memory.
boolean ReadApp1(j_decompress_ptr cinfo) {
  JpegJob* job = JobOf(reinterpret_cast<j_common_ptr>(cinfo));
  long length = static_cast<long>(NextByte(cinfo) << 8);
  length += static_cast<long>(NextByte(cinfo));
  length -= 2;
  if (length <= 0) return TRUE;
  if (job->exif_seen) {
    SkipInput(cinfo, length);
    return TRUE;
  }
  static const unsigned char kExif[6] = {'E', 'x', 'i', 'f', 0, 0};
  size_t n = 0;
  while (length > 0 && n < sizeof(kExif)) {
    job->exif[n] = static_cast<unsigned char>(NextByte(cinfo));
    --length;
    if (job->exif[n] != kExif[n]) {
      SkipInput(cinfo, length);
      return TRUE;
    }
    ++n;
  }
  while (length > 0 && n < kMaxExifBytes) {
    job->exif[n++] = static_cast<unsigned char>(NextByte(cinfo));
    --length;
  }
  if (length > 0) SkipInput(cinfo, length);
  job->exif_seen = n >= sizeof(kExif);
  job->exif_length = n;
  return TRUE;
}

// The largest of 1/8, 1/4, 1/2 that leaves at least four decoded pixels
// per cell each way, so the cells still average many pixels.
unsigned int ScaleDenominator(uint32_t width, uint32_t height, int columns, int rows) {
  for (unsigned int d = 8; d > 1; d /= 2) {
    if ((width + d - 1) / d >= 4u * columns && (height + d - 1) / d >= 4u * rows) return d;
  }
  return 1;
}

bool Transposes(int orientation) { return orientation >= 5; }

void SetMessage(JpegJob& job, const std::string& text) {
  std::snprintf(job.message, sizeof(job.message), "%s", text.c_str());
}

// After the header: whether the picture can be decoded within the limits,
// and how (colour space, scale, the map's grid).
bool PlanDecoding(JpegJob& job, jpeg_decompress_struct& cinfo, bool multiple_scans) {
  std::string too_big = CheckImageSize(cinfo.image_width, cinfo.image_height);
  if (!too_big.empty()) {
    SetMessage(job, too_big);
    return false;
  }
  if (cinfo.data_precision != 8) {
    SetMessage(job, "not supported (" + std::to_string(cinfo.data_precision) + "-bit JPEG)");
    return false;
  }
  if (multiple_scans) {
    uint64_t bytes = 0;
    for (int c = 0; c < cinfo.num_components; ++c) {
      const jpeg_component_info& comp = cinfo.comp_info[c];
      const uint64_t h = static_cast<uint64_t>(comp.h_samp_factor), v = static_cast<uint64_t>(comp.v_samp_factor);
      const uint64_t across = (comp.width_in_blocks + h - 1) / h * h, down = (comp.height_in_blocks + v - 1) / v * v;
      bytes += across * down * sizeof(JBLOCK);
    }
    if (bytes > kMaxCoefficientBytes) {
      SetMessage(job, "too large: a progressive JPEG of " + std::to_string(cinfo.image_width) + " x " +
                          std::to_string(cinfo.image_height) + " pixels holds " + std::to_string(bytes >> 20) +
                          " MB of coefficients while it is decoded (at most " +
                          std::to_string(kMaxCoefficientBytes >> 20) + " MB)");
      return false;
    }
  }
  job.orientation = job.exif_seen ? ExifOrientation(job.exif, job.exif_length) : 1;
  const bool turned = Transposes(job.orientation);
  const uint32_t shown_width = turned ? cinfo.image_height : cinfo.image_width;
  const uint32_t shown_height = turned ? cinfo.image_width : cinfo.image_height;
  GridForImage(*job.sizing, shown_width, shown_height, job.columns, job.rows);
  // CMYK has no luminance plane of its own: it is decoded as it is stored.
  job.cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = job.cmyk ? JCS_CMYK : JCS_GRAYSCALE;
  cinfo.scale_num = 1;
  cinfo.scale_denom = ScaleDenominator(shown_width, shown_height, job.columns, job.rows);
  return true;
}

// After the decoder has started: the buffers and the grid over the picture
// as it is shown.
void StartRows(JpegJob& job, const jpeg_decompress_struct& cinfo) {
  const uint32_t width = cinfo.output_width, height = cinfo.output_height;
  const bool turned = Transposes(job.orientation);
  AccumulatorStart(*job.acc, turned ? height : width, turned ? width : height, job.columns, job.rows, false);
  job.row.resize(size_t{width} * static_cast<size_t>(cinfo.output_components));
  job.luminance.resize(width);
  job.turned.resize(width);
  // Adobe's CMYK files store the inks inverted.
  job.inverted = cinfo.saw_Adobe_marker;
}

// One decoded row y (of `height`) into the grid, where the orientation
// puts it: 2 mirrors it, 3 turns it half round, 4 flips it; 5 to 8 make it
// a column (5 transposes, 6 turns a quarter clockwise, 7 transverses, 8
// turns a quarter anticlockwise).
void AddDecodedRow(JpegJob& job, uint32_t y, uint32_t width, uint32_t height) {
  const JSAMPLE* row = job.row.data();
  uint16_t* lum = job.luminance.data();
  if (!job.cmyk) {
    for (uint32_t x = 0; x < width; ++x) lum[x] = static_cast<uint16_t>(row[x] * 257u);
  } else {
    for (uint32_t x = 0; x < width; ++x) {
      const JSAMPLE* p = row + 4 * x;
      uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
      if (!job.inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
      // Light left after each ink, in 16 bits.
      uint32_t r = c * k * 257u / 255u, g = m * k * 257u / 255u, b = ye * k * 257u / 255u;
      lum[x] = Luma16(r, g, b);
    }
  }
  const int o = job.orientation;
  const bool reversed = o == 2 || o == 3 || o == 7 || o == 8;
  if (reversed) {
    for (uint32_t x = 0; x < width; ++x) job.turned[x] = lum[width - 1 - x];
    lum = job.turned.data();
  }
  switch (o) {
    case 3:
    case 4: AccumulatorAddRow(*job.acc, height - 1 - y, lum, nullptr); break;
    case 5:
    case 8: AccumulatorAddColumn(*job.acc, y, lum, nullptr); break;
    case 6:
    case 7: AccumulatorAddColumn(*job.acc, height - 1 - y, lum, nullptr); break;
    default: AccumulatorAddRow(*job.acc, y, lum, nullptr); break;
  }
}

// Everything libjpeg may jump out of. Plain locals only (see the top).
bool Decode(JpegJob& job, jpeg_decompress_struct& cinfo) {
  if (setjmp(job.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  cinfo.src = &job.source;
  cinfo.progress = &job.progress;
  jpeg_set_marker_processor(&cinfo, JPEG_APP0 + 1, ReadApp1);
  jpeg_read_header(&cinfo, TRUE);
  const bool multiple_scans = jpeg_has_multiple_scans(&cinfo);
  if (!PlanDecoding(job, cinfo, multiple_scans)) return false;
  jpeg_start_decompress(&cinfo);
  StartRows(job, cinfo);
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION y = cinfo.output_scanline;
    JSAMPROW row = job.row.data();
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) continue;
    AddDecodedRow(job, y, cinfo.output_width, cinfo.output_height);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

uint32_t Read16(const unsigned char* p, bool little) {
  return little ? uint32_t{p[0]} | uint32_t{p[1]} << 8 : uint32_t{p[0]} << 8 | p[1];
}

uint32_t Read32(const unsigned char* p, bool little) {
  return little ? Read16(p, true) | Read16(p + 2, true) << 16 : Read16(p, false) << 16 | Read16(p + 2, false);
}

}  // namespace

int ExifOrientation(const unsigned char* exif, size_t size) {
  // "Exif" and two zeros, then a TIFF file: its byte order, 42, and where
  // its first directory (IFD0) starts.
  if (size < 6 + 8 || std::memcmp(exif, "Exif\0\0", 6) != 0) return 1;
  const unsigned char* tiff = exif + 6;
  const size_t length = size - 6;
  bool little = false;
  if (tiff[0] == 'I' && tiff[1] == 'I') {
    little = true;
  } else if (!(tiff[0] == 'M' && tiff[1] == 'M')) {
    return 1;
  }
  if (Read16(tiff + 2, little) != 42) return 1;
  const uint64_t directory = Read32(tiff + 4, little);
  if (directory + 2 > length) return 1;
  const uint32_t entries = Read16(tiff + directory, little);
  for (uint32_t i = 0; i < entries; ++i) {
    const uint64_t at = directory + 2 + uint64_t{12} * i;
    if (at + 12 > length) break;
    const unsigned char* entry = tiff + at;
    if (Read16(entry, little) != 0x0112) continue;
    // A SHORT (type 3), one of them, its value in the entry itself.
    if (Read16(entry + 2, little) != 3 || Read32(entry + 4, little) < 1) return 1;
    const uint32_t value = Read16(entry + 8, little);
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

bool ReadJpeg(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  std::unique_ptr<JpegJob> job(new (std::nothrow) JpegJob);
  if (job == nullptr) {
    error = "out of memory";
    return false;
  }
  job->input = &source;
  job->sizing = &sizing;
  job->acc = &acc;
  job->message[0] = '\0';
  job->exif_seen = false;
  job->exif_length = 0;
  job->last_scan = 0;
  job->scan_blocks = 0;
  job->orientation = 1;
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = jpeg_std_error(&job->error);
  job->error.error_exit = OnErrorExit;
  job->error.emit_message = OnMessage;
  job->source.init_source = InitSource;
  job->source.fill_input_buffer = FillInput;
  job->source.skip_input_data = SkipInput;
  job->source.resync_to_restart = jpeg_resync_to_restart;
  job->source.term_source = TermSource;
  job->source.bytes_in_buffer = 0;
  job->source.next_input_byte = nullptr;
  job->progress.progress_monitor = OnProgress;
  bool ok = false;
  try {
    ok = Decode(*job, cinfo);
  } catch (const std::bad_alloc&) {
    SetMessage(*job, "out of memory");
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) error = job->message[0] != '\0' ? job->message : "corrupt JPEG";
  return ok;
}
