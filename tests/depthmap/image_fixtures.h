// Small pictures made by the tests themselves, in every format the
// converter reads: a picture is given as samples 0..1 and written as PNG
// (any colour type, bit depth, interlaced or not) with libpng, as JPEG with
// libjpeg, or as Netpbm bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct TestImage {
  int width = 0;
  int height = 0;
  int channels = 1;             // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
  std::vector<double> samples;  // row by row, `channels` per pixel, each 0..1

  double at(int x, int y, int c) const { return samples[(static_cast<size_t>(y) * width + x) * channels + c]; }
};

// A grey picture (with the given channel layout: a colour picture repeats
// the grey in R, G and B; alpha is 1) from value(x, y).
TestImage MakeImage(int width, int height, int channels, const std::function<double(int, int)>& value);

// Colour types: PNG_COLOR_TYPE_GRAY etc. A palette picture holds at most
// 2^depth distinct colours (alpha through tRNS).
std::string EncodePng(const TestImage& image, int colour_type, int bit_depth, bool interlaced);
std::string EncodeJpeg(const TestImage& image, bool colour, int quality);

// A JPEG with more of the encoder's choices.
struct JpegScan {
  int component;  // -1: every component in one scan (DC scans only)
  int ss, se, ah, al;
};
struct JpegOptions {
  bool colour = false;
  int quality = 90;
  bool progressive = false;     // libjpeg's own progression
  std::vector<JpegScan> scans;  // or this scan script (progressive)
  bool full_chroma = false;     // 4:4:4 instead of 4:2:0
  int orientation = 0;          // an APP1 Exif marker with this orientation; 0: none
  bool little_endian = false;   // the Exif marker's byte order
};
std::string EncodeJpegWith(const TestImage& image, const JpegOptions& options);
// The same from sample(x, y, channel) row by row, for pictures too large
// to hold as a TestImage.
std::string EncodeJpegRows(int width, int height, const JpegOptions& options,
                           const std::function<double(int, int, int)>& sample);

// The APP1 Exif content (from "Exif") for an orientation, a second entry
// before it so that the directory must be walked.
std::string ExifWithOrientation(int orientation, bool little_endian);

// A progressive scan script of very many scans: the DC, then each AC
// coefficient alone, first at its coarsest bit and refined bit by bit:
// 1 + 63 x 11 scans.
std::vector<JpegScan> ManyScans();

// The bytes with the width and height of their first frame header (SOF)
// changed.
std::string WithJpegSize(std::string jpeg, int width, int height);

// The picture as the EXIF orientation shows it (1..8).
TestImage Oriented(const TestImage& image, int orientation);

// PAM (P7) of the picture's channels: grey, grey + alpha, RGB or RGB +
// alpha, with the tuple type given (empty: none written).
std::string EncodePam(const TestImage& image, int maxval, const std::string& tuple_type);
// kind 1..6 is P1..P6; maxval is ignored for P1 and P4.
std::string EncodeNetpbm(const TestImage& image, int kind, int maxval);

// One image of a GIF: its rectangle on the canvas, its colour indices row
// by row, and what its graphic control extension says.
struct GifImage {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<unsigned char> pixels;   // width x height indices
  int disposal = 0;                    // 0 unspecified, 1 keep, 2 background, 3 previous
  int transparent = -1;                // the transparent index, or -1
  std::vector<unsigned char> palette;  // a local colour map (RGB triples); empty: the global one
  bool interlaced = false;             // the rows stored in the four passes
};
// A GIF89a through giflib's encoder: a canvas of width x height with the
// global colour map `palette` (RGB triples, 2..256 colours; empty: none),
// then the images in order.
std::string EncodeGif(int width, int height, const std::vector<unsigned char>& palette,
                      const std::vector<GifImage>& images);

// Writes bytes to a file; returns false on failure.
bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
