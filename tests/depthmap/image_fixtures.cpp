// Test picture encoders.
#include "image_fixtures.h"

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// Maps a sample 0..1 to the nearest of the integers 0..top, halves away from zero: 0.5 at top 255
// is 127.5 and gives 128, 1/3 at top 3 gives 1. A negative v has no place here, as the result is
// unsigned.
uint32_t Quantize(double v, uint32_t top) { return static_cast<uint32_t>(std::lround(v * top)); }

// libpng hands over the encoded bytes piece by piece; the io pointer is the std::string given to
// png_set_write_fn, so the pieces collect there in order.
void PngWrite(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
void PngFlush(png_structp) {}
// libpng requires that its error handler does not return; throwing meets that without a setjmp in
// the encoder.
void PngError(png_structp, png_const_charp message) { throw std::runtime_error(message); }

}  // namespace

// Calls value once per pixel and repeats the result for R, G and B, so a colour picture made here
// is still grey. Alpha, where the layout has one, is opaque.
TestImage MakeImage(int width, int height, int channels, const std::function<double(int, int)>& value) {
  TestImage image{width, height, channels, {}};
  image.samples.reserve(static_cast<size_t>(width) * height * channels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double v = value(x, y);
      int colours = channels >= 3 ? 3 : 1;
      for (int c = 0; c < colours; ++c) image.samples.push_back(v);
      if (channels == 2 || channels == 4) image.samples.push_back(1.0);
    }
  }
  return image;
}

// Works in two stages: every pixel becomes whole-number samples in rows, then those are packed to
// the bit depth. The palette is gathered in the first stage, so it is complete before the header
// is written. The colour type need not match the picture's channels: a grey picture is repeated
// into RGB, and a missing alpha is taken as opaque.
std::string EncodePng(const TestImage& image, int colour_type, int bit_depth, bool interlaced) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngError, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWrite, PngFlush);
  png_set_IHDR(png, info, image.width, image.height, bit_depth, colour_type,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  const bool has_alpha = image.channels == 2 || image.channels == 4;
  // The largest sample of the depth: 1 at 1 bit, 15 at 4 bits, 65535 at 16 bits.
  const uint32_t top = (1u << bit_depth) - 1;
  std::vector<std::vector<uint32_t>> rows(static_cast<size_t>(image.height));
  int out_channels = 0;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    // Each distinct (grey, alpha) pair gets an entry.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> index;
    std::vector<png_color> palette;
    std::vector<png_byte> alpha;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        // Palette entries have 8 bits per colour whatever the index depth, hence 255 and not top.
        // Channel 0 alone is read, so a picture with differing colours would keep just its first
        // one.
        uint32_t g = Quantize(image.at(x, y, 0), 255);
        uint32_t a = has_alpha ? Quantize(image.at(x, y, image.channels - 1), 255) : 255;
        // The palette's size before the push is the new entry's index; a pair met before keeps its
        // old index and adds nothing. For greys 0, 85, 0 the row becomes 0, 1, 0 and the palette
        // has two entries.
        auto [it, fresh] = index.try_emplace({g, a}, static_cast<uint32_t>(palette.size()));
        if (fresh) {
          palette.push_back({static_cast<png_byte>(g), static_cast<png_byte>(g), static_cast<png_byte>(g)});
          alpha.push_back(static_cast<png_byte>(a));
        }
        rows[static_cast<size_t>(y)].push_back(it->second);
      }
    }
    // An index beyond the depth would spill into its neighbour's bits when packed: at 2 bits, four
    // entries fit and a fifth throws.
    if (palette.size() > (1u << bit_depth)) throw std::runtime_error("too many colours for the palette");
    png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
    // tRNS gives alpha by palette position, which is why alpha is pushed together with the colour.
    if (has_alpha) png_set_tRNS(png, info, alpha.data(), static_cast<int>(alpha.size()), nullptr);
    out_channels = 1;
  } else {
    out_channels = (colour_type & PNG_COLOR_MASK_COLOR ? 3 : 1) + (colour_type & PNG_COLOR_MASK_ALPHA ? 1 : 0);
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        double grey = image.at(x, y, 0);
        double a = has_alpha ? image.at(x, y, image.channels - 1) : 1.0;
        int colours = colour_type & PNG_COLOR_MASK_COLOR ? 3 : 1;
        for (int c = 0; c < colours; ++c) {
          double v = image.channels >= 3 ? image.at(x, y, c) : grey;
          rows[static_cast<size_t>(y)].push_back(Quantize(v, top));
        }
        if (colour_type & PNG_COLOR_MASK_ALPHA) rows[static_cast<size_t>(y)].push_back(Quantize(a, top));
      }
    }
  }
  // This writes the chunks that come before the pixels, so the palette and its transparency must
  // be set by now.
  png_write_info(png, info);
  // Samples packed to the bit depth, most significant first.
  std::vector<std::vector<png_byte>> packed(static_cast<size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    auto& bytes = packed[static_cast<size_t>(y)];
    const auto& samples = rows[static_cast<size_t>(y)];
    if (bit_depth == 16) {
      for (uint32_t s : samples) {
        // PNG stores 16-bit samples high byte first, whatever the machine's own order.
        bytes.push_back(static_cast<png_byte>(s >> 8));
        bytes.push_back(static_cast<png_byte>(s & 0xFF));
      }
    } else {
      size_t bits = samples.size() * static_cast<size_t>(bit_depth);
      // Each row is rounded up to whole bytes: five 2-bit samples are 10 bits and take 2 bytes.
      // The zeros matter, since samples are OR-ed in and the unused bits at the end stay 0.
      bytes.assign((bits + 7) / 8, 0);
      for (size_t i = 0; i < samples.size(); ++i) {
        size_t bit = i * static_cast<size_t>(bit_depth);
        // At 2 bits, sample 1 starts at bit 2 and is shifted left by 8 - 2 - 2 = 4, into the
        // second-highest pair. Depths 1, 2, 4 and 8 divide 8, so no sample crosses a byte.
        bytes[bit / 8] |= static_cast<png_byte>(samples[i] << (8 - bit_depth - bit % 8));
      }
    }
  }
  (void)out_channels;
  std::vector<png_bytep> pointers;
  // libpng wants pointers to all rows at once, as Adam7 goes over the picture several times. They
  // point into packed, which must not change until the image is written.
  for (auto& row : packed) pointers.push_back(row.data());
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Feeds libjpeg one row of 8-bit samples at a time. The standard error handler ends the process on
// a fatal error, so there is no failure result for a caller to test.
std::string EncodeJpeg(const TestImage& image, bool colour, int quality) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // With a null buffer libjpeg allocates the output itself and sets buffer and size; the final
  // values are there only after jpeg_finish_compress.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(image.width);
  cinfo.image_height = static_cast<JDIMENSION>(image.height);
  cinfo.input_components = colour ? 3 : 1;
  // jpeg_set_defaults chooses the stored colour space and sampling from this field, so it has to
  // be set first.
  cinfo.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<JSAMPLE> row(static_cast<size_t>(image.width) * cinfo.input_components);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      for (int c = 0; c < cinfo.input_components; ++c) {
        int source = image.channels >= 3 ? c : 0;
        row[static_cast<size_t>(x) * cinfo.input_components + c] =
            static_cast<JSAMPLE>(Quantize(image.at(x, y, source), 255));
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  // Destroying the compressor does not release the memory destination's buffer; it is freed here,
  // after the copy into out.
  free(buffer);
  return out;
}

// Builds 44 bytes: the 6-byte Exif prefix, an 8-byte TIFF header, a 2-byte entry count, two
// 12-byte entries and a 4-byte next-directory offset. The orientation is not checked, so values
// outside 1..8 can be written too.
std::string ExifWithOrientation(int orientation, bool little) {
  // Writes the low byte first or last as the order asks: 0x0112 is 12 01 when little, 01 12 when
  // big.
  auto u16 = [&](uint32_t v) {
    std::string b(2, '\0');
    b[little ? 0 : 1] = static_cast<char>(v & 0xFF);
    b[little ? 1 : 0] = static_cast<char>(v >> 8);
    return b;
  };
  auto u32 = [&](uint32_t v) { return little ? u16(v & 0xFFFF) + u16(v >> 16) : u16(v >> 16) + u16(v & 0xFFFF); };
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  std::string exif("Exif\0\0", 6);
  exif += little ? "II" : "MM";
  // 42 is TIFF's fixed mark. The offset 8 counts from the byte-order letters, not from the Exif
  // prefix, so it points just behind this header.
  exif += u16(42) + u32(8);
  // IFD0: the maker (ASCII, three letters and a zero, inline), then the
  // orientation (SHORT, one), then no next directory.
  exif += u16(2);
  exif += u16(0x010F) + u16(2) + u32(4) + std::string("ACM\0", 4);
  // A SHORT fills the first two bytes of the four-byte value field in either byte order; the zero
  // pads the entry to its 12 bytes.
  exif += u16(0x0112) + u16(3) + u32(1) + u16(static_cast<uint32_t>(orientation)) + u16(0);
  exif += u32(0);
  return exif;
}

// Each refinement's ah must equal the al of the scan before it for that coefficient: 0/10 first,
// then 10/9, 9/8 and so on to 1/0. The AC scans name component 0 alone, since a progressive AC
// scan may hold just one component.
std::vector<JpegScan> ManyScans() {
  std::vector<JpegScan> scans{{-1, 0, 0, 0, 0}};
  for (int k = 1; k < 64; ++k) {
    scans.push_back({0, k, k, 0, 10});
    for (int a = 10; a >= 1; --a) scans.push_back({0, k, k, a, a - 1});
  }
  return scans;
}

// Adapts a stored picture to the row encoder; one with fewer than three channels answers every
// colour with its grey.
std::string EncodeJpegWith(const TestImage& image, const JpegOptions& options) {
  return EncodeJpegRows(image.width, image.height, options,
                        [&](int x, int y, int c) { return image.at(x, y, image.channels >= 3 ? c : 0); });
}

// Holds one uncompressed row at a time, asking sample for it just before it is written. The order
// is fixed: defaults, then the options that override them, then the start, the Exif marker and the
// rows.
std::string EncodeJpegRows(int width, int height, const JpegOptions& options,
                           const std::function<double(int, int, int)>& sample) {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = options.colour ? 3 : 1;
  cinfo.in_color_space = options.colour ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, options.quality, TRUE);
  // For colour the defaults sample component 0 at 2 x 2 and the others at 1 x 1. Lowering it to 1
  // x 1 makes all equal, so the chroma keeps its full size.
  if (options.colour && options.full_chroma) cinfo.comp_info[0].h_samp_factor = cinfo.comp_info[0].v_samp_factor = 1;
  // Declared outside the branch because cinfo keeps a bare pointer to its data, which must stay
  // valid until compression finishes.
  std::vector<jpeg_scan_info> script;
  // A scan script takes precedence; the progressive flag counts only when the script is empty.
  if (!options.scans.empty()) {
    for (const JpegScan& scan : options.scans) {
      jpeg_scan_info info{};
      if (scan.component < 0) {
        info.comps_in_scan = cinfo.num_components;
        for (int c = 0; c < cinfo.num_components; ++c) info.component_index[c] = c;
      } else {
        info.comps_in_scan = 1;
        info.component_index[0] = scan.component;
      }
      info.Ss = scan.ss;
      info.Se = scan.se;
      info.Ah = scan.ah;
      info.Al = scan.al;
      script.push_back(info);
    }
    cinfo.scan_info = script.data();
    cinfo.num_scans = static_cast<int>(script.size());
  } else if (options.progressive) {
    jpeg_simple_progression(&cinfo);
  }
  jpeg_start_compress(&cinfo, TRUE);
  // libjpeg accepts markers only after the start and before the first row.
  if (options.orientation != 0) {
    const std::string exif = ExifWithOrientation(options.orientation, options.little_endian);
    jpeg_write_marker(&cinfo, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.data()),
                      static_cast<unsigned int>(exif.size()));
  }
  std::vector<JSAMPLE> row(static_cast<size_t>(width) * cinfo.input_components);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < cinfo.input_components; ++c) {
        row[static_cast<size_t>(x) * cinfo.input_components + c] = static_cast<JSAMPLE>(Quantize(sample(x, y, c), 255));
      }
    }
    JSAMPROW pointer = row.data();
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  jpeg_destroy_compress(&cinfo);
  free(buffer);
  return out;
}

// Patches the size fields alone, leaving the compressed data as it was, so header and data then
// disagree on purpose of the call. Bytes with no frame header come back unchanged.
std::string WithJpegSize(std::string jpeg, int width, int height) {
  for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
    const unsigned char m = static_cast<unsigned char>(jpeg[i + 1]);
    // Frame headers are the markers C0 to CF without C4, C8 and CC, which lie in that range but
    // mean other things. The search starts at 2, behind the start-of-image marker.
    if (static_cast<unsigned char>(jpeg[i]) != 0xFF || m < 0xC0 || m > 0xCF || m == 0xC4 || m == 0xC8 || m == 0xCC) {
      continue;
    }
    // After the two marker bytes come a two-byte length and one byte of precision, so the height
    // is at i + 5 and the width at i + 7, high byte first: 300 is stored as 01 2C.
    jpeg[i + 5] = static_cast<char>(height >> 8);
    jpeg[i + 6] = static_cast<char>(height & 0xFF);
    jpeg[i + 7] = static_cast<char>(width >> 8);
    jpeg[i + 8] = static_cast<char>(width & 0xFF);
    break;
  }
  return jpeg;
}

// Goes through the stored pixels and puts each where a viewer shows it. Orientations 5 to 8 swap
// the axes, so width and height change places.
TestImage Oriented(const TestImage& image, int orientation) {
  const bool turned = orientation >= 5;
  const int w = image.width, h = image.height;
  TestImage out{turned ? h : w, turned ? w : h, image.channels, {}};
  out.samples.resize(image.samples.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      int sx = x, sy = y;  // where the stored pixel (x, y) is shown
      // For orientation 6 and a 4 x 2 picture the result is 2 x 4: stored (0, 0) goes to (1, 0)
      // and stored (3, 1) to (0, 3). Orientation 1, and any value not listed, leaves the pixel in
      // place.
      switch (orientation) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = h - 1 - y, sy = x; break;
        case 7: sx = h - 1 - y, sy = w - 1 - x; break;
        case 8: sx = y, sy = w - 1 - x; break;
        default: break;
      }
      for (int c = 0; c < image.channels; ++c) {
        // The row stride is the result's width, which differs from the source's once the axes are
        // swapped.
        out.samples[(static_cast<size_t>(sy) * out.width + sx) * image.channels + c] = image.at(x, y, c);
      }
    }
  }
  return out;
}

// The samples already lie in PAM's order, row by row with the channels interleaved, so they are
// written straight through.
std::string EncodePam(const TestImage& image, int maxval, const std::string& tuple_type) {
  std::string out = "P7\n# made by the tests\nWIDTH " + std::to_string(image.width) + "\nHEIGHT " +
                    std::to_string(image.height) + "\nDEPTH " + std::to_string(image.channels) + "\nMAXVAL " +
                    std::to_string(maxval) + "\n";
  if (!tuple_type.empty()) out += "TUPLTYPE " + tuple_type + "\n";
  out += "ENDHDR\n";
  const uint32_t top = static_cast<uint32_t>(maxval);
  for (double v : image.samples) {
    uint32_t q = Quantize(v, top);
    // A maxval over 255 makes every sample two bytes, high byte first: full brightness at 1000 is
    // 03 E8, while at 255 it is the single byte FF.
    if (maxval > 255) out += static_cast<char>(q >> 8);
    out += static_cast<char>(q & 0xFF);
  }
  return out;
}

// Kinds 1 to 3 write samples as decimal text, 4 to 6 as raw bytes after the same header. A picture
// with fewer than three channels repeats its grey in the colour kinds.
std::string EncodeNetpbm(const TestImage& image, int kind, int maxval) {
  const bool bitmap = kind == 1 || kind == 4;
  const bool colour = kind == 3 || kind == 6;
  std::string out = "P" + std::to_string(kind) + "\n# made by the tests\n" + std::to_string(image.width) + " " +
                    std::to_string(image.height) + "\n";
  if (!bitmap) out += std::to_string(maxval) + "\n";
  const uint32_t top = static_cast<uint32_t>(maxval);
  for (int y = 0; y < image.height; ++y) {
    // One P4 row, padded to whole bytes: a width of 10 takes 2 bytes. It is made anew for each
    // row, so the padding bits are 0.
    std::vector<unsigned char> bits(static_cast<size_t>(image.width + 7) / 8, 0);
    for (int x = 0; x < image.width; ++x) {
      if (bitmap) {
        // A sample of exactly 0.5 counts as white.
        bool black = image.at(x, y, 0) < 0.5;  // 1 is black
        if (kind == 1) {
          out += black ? "1" : "0";
        } else if (black) {
          // The leftmost pixel is the highest bit: x = 10 sets 0x20 in byte 1.
          bits[static_cast<size_t>(x) / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
        }
        continue;
      }
      for (int c = 0; c < (colour ? 3 : 1); ++c) {
        uint32_t v = Quantize(image.at(x, y, image.channels >= 3 ? c : 0), top);
        if (kind <= 3) {
          out += std::to_string(v) + " ";
        } else if (maxval > 255) {
          out += static_cast<char>(v >> 8);
          out += static_cast<char>(v & 0xFF);
        } else {
          out += static_cast<char>(v);
        }
      }
    }
    if (kind == 4) out.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    if (kind <= 3) out += "\n";
  }
  return out;
}

bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A path that cannot be opened also ends as false, since the stream stays failed and the write
  // does nothing.
  return static_cast<bool>(out);
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// giflib's output callback; UserData is the string passed to EGifOpen. The return value is the
// count written, and giflib takes anything else as a failure.
int AppendGifBytes(GifFileType* gif, const GifByteType* data, int size) {
  static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(data), static_cast<size_t>(size));
  return size;
}

// A colour map of the triples, padded to a power of two as GIF needs.
ColorMapObject* MakeColourMap(const std::vector<unsigned char>& palette) {
  // Two is the smallest colour map a GIF can have; from there 3 triples give 4 entries and 5 give
  // 8, the added ones black.
  int colours = static_cast<int>(palette.size() / 3), size = 2;
  while (size < colours) size *= 2;
  std::vector<GifColorType> entries(static_cast<size_t>(size), GifColorType{0, 0, 0});
  for (int i = 0; i < colours; ++i) entries[i] = {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]};
  // giflib copies the entries, so the vector may go; the returned map belongs to the caller, who
  // must free it.
  return GifMakeMapObject(size, entries.data());
}

}  // namespace

// The first failed giflib call clears ok, which skips the later ones, yet the loop goes on freeing
// its maps and the file is still closed before the throw. Each image's pixels must hold width x
// height indices, as their number is not checked here.
std::string EncodeGif(int width, int height, const std::vector<unsigned char>& palette,
                      const std::vector<GifImage>& images) {
  std::string out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, AppendGifBytes, &error);
  if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
  // The version is part of the header, which goes out with the screen descriptor, so it is set
  // before that.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = palette.empty() ? nullptr : MakeColourMap(palette);
  bool ok = EGifPutScreenDesc(gif, width, height, 8, 0, global) == GIF_OK;
  // giflib has made its own copy by now; freeing a null map does nothing.
  GifFreeMapObject(global);
  for (const GifImage& image : images) {
    // The delay of 10 is in hundredths of a second. A transparent index of -1 is giflib's value
    // for none.
    GraphicsControlBlock control{image.disposal, false, 10, image.transparent};
    GifByteType extension[4];
    const size_t length = EGifGCBToExtension(&control, extension);
    // A graphic control extension applies to the image that follows it, so it is written before
    // the descriptor.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
    // giflib drops its copy of the image before's local map, unfreed, when
    // this one has none.
    GifFreeMapObject(gif->Image.ColorMap);
    // Cleared so that giflib does not free or use the map just released.
    gif->Image.ColorMap = nullptr;
    ColorMapObject* local = image.palette.empty() ? nullptr : MakeColourMap(image.palette);
    ok = ok &&
         EGifPutImageDesc(gif, image.left, image.top, image.width, image.height, image.interlaced, local) == GIF_OK;
    GifFreeMapObject(local);
    // Interlaced rows go in their passes' order: giflib writes them as given.
    std::vector<int> order;
    // The four passes' first rows and strides. For a height of 10 the order is 0, 8, then 4, then
    // 2, 6, then 1, 3, 5, 7, 9; a plain image makes one pass with stride 1.
    const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < (image.interlaced ? 4 : 1); ++pass) {
      for (int y = image.interlaced ? starts[pass] : 0; y < image.height; y += image.interlaced ? steps[pass] : 1) {
        order.push_back(y);
      }
    }
    for (int y : order) {
      auto* row = const_cast<GifPixelType*>(image.pixels.data() + static_cast<size_t>(y) * image.width);
      ok = ok && EGifPutLine(gif, row, image.width) == GIF_OK;
    }
  }
  // The close stands first in the condition so that it runs even when ok is false; it also writes
  // the GIF's trailer and releases the handle.
  if (EGifCloseFile(gif, &error) != GIF_OK || !ok) throw std::runtime_error("the GIF could not be made");
  return out;
}
