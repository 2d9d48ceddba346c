// JPEG through libjpeg-turbo, a few scanlines at a time. The decoder
// gives luminance itself (the Y of YCbCr, so the colour planes are never
// made); a picture much larger than the map is decoded at 1/2, 1/4 or 1/8
// of its size by the DCT scaling, whose pixels are block averages.
#include <jerror.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include "depthmap/image_readers.h"

namespace {

constexpr size_t kInputBufferSize = 1 << 16;
// A progressive picture keeps all its coefficients; more memory than this
// is refused rather than asked of the system.
constexpr long kMaxDecoderMemory = 512l << 20;
// A progressive file may hold very many tiny scans; past this many it is
// taken for a broken one.
constexpr int kMaxScans = 1000;

struct JpegJob {
  jpeg_error_mgr error;  // first, so that the library's pointer is the job's
  jpeg_source_mgr source;
  jpeg_progress_mgr progress;
  std::jmp_buf jump;
  ByteSource* input;
  const MapSizing* sizing;
  CellAccumulator* acc;
  char message[JMSG_LENGTH_MAX + 64];
  JOCTET buffer[kInputBufferSize];
  std::vector<JSAMPLE> row;
  std::vector<uint16_t> luminance;
};

JpegJob* JobOf(j_common_ptr cinfo) { return reinterpret_cast<JpegJob*>(cinfo->err); }

[[noreturn]] void OnErrorExit(j_common_ptr cinfo) {
  JpegJob* job = JobOf(cinfo);
  if (job->message[0] == '\0') {
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    std::snprintf(job->message, sizeof(job->message), "corrupt JPEG (libjpeg: %s)", text);
  }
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
    case JWRN_HUFF_BAD_CODE:
      OnErrorExit(cinfo);
    default:
      break;
  }
}

void OnProgress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    std::snprintf(JobOf(cinfo)->message, sizeof(JobOf(cinfo)->message),
                  "corrupt JPEG: more than %d scans", kMaxScans);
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

// The largest of 1/8, 1/4, 1/2 that leaves at least four decoded pixels
// per cell each way, so the cells still average many pixels.
unsigned int ScaleDenominator(uint32_t width, uint32_t height, int columns, int rows) {
  for (unsigned int d = 8; d > 1; d /= 2) {
    if ((width + d - 1) / d >= 4u * columns && (height + d - 1) / d >= 4u * rows) return d;
  }
  return 1;
}

bool Decode(JpegJob& job, jpeg_decompress_struct& cinfo) {
  if (setjmp(job.jump)) return false;
  jpeg_create_decompress(&cinfo);
  cinfo.mem->max_memory_to_use = kMaxDecoderMemory;
  cinfo.src = &job.source;
  cinfo.progress = &job.progress;
  jpeg_read_header(&cinfo, TRUE);
  std::string too_big = CheckImageSize(cinfo.image_width, cinfo.image_height);
  if (!too_big.empty()) {
    std::snprintf(job.message, sizeof(job.message), "%s", too_big.c_str());
    return false;
  }
  int columns = 0, rows = 0;
  GridForImage(*job.sizing, cinfo.image_width, cinfo.image_height, columns, rows);
  // CMYK has no luminance plane of its own: it is decoded as it is stored.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_GRAYSCALE;
  cinfo.scale_num = 1;
  cinfo.scale_denom = ScaleDenominator(cinfo.image_width, cinfo.image_height, columns, rows);
  jpeg_start_decompress(&cinfo);
  const uint32_t width = cinfo.output_width;
  const int channels = cinfo.output_components;
  AccumulatorStart(*job.acc, width, cinfo.output_height, columns, rows, false);
  job.row.resize(size_t{width} * static_cast<size_t>(channels));
  job.luminance.resize(width);
  // Adobe's CMYK files store the inks inverted.
  const bool inverted = cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const uint32_t y = cinfo.output_scanline;
    JSAMPROW row = job.row.data();
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) continue;
    uint16_t* lum = job.luminance.data();
    if (!cmyk) {
      for (uint32_t x = 0; x < width; ++x) lum[x] = static_cast<uint16_t>(row[x] * 257u);
    } else {
      for (uint32_t x = 0; x < width; ++x) {
        const JSAMPLE* p = row + 4 * x;
        uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
        if (!inverted) c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
        // Light left after each ink, in 16 bits.
        uint32_t r = c * k * 257u / 255u, g = m * k * 257u / 255u, b = ye * k * 257u / 255u;
        lum[x] = Luma16(r, g, b);
      }
    }
    AccumulatorAddRow(*job.acc, y, lum, nullptr);
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

}  // namespace

bool ReadJpeg(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error) {
  auto job = std::make_unique<JpegJob>();
  job->input = &source;
  job->sizing = &sizing;
  job->acc = &acc;
  job->message[0] = '\0';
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
  bool ok = Decode(*job, cinfo);
  jpeg_destroy_decompress(&cinfo);
  if (!ok) error = job->message[0] != '\0' ? job->message : "corrupt JPEG";
  return ok;
}
