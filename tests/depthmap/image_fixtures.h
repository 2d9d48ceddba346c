// Small pictures made by the tests themselves, in every format the
// converter reads: a picture is given as samples 0..1 and written as PNG
// (any colour type, bit depth, interlaced or not) with libpng, as JPEG with
// libjpeg, or as Netpbm bytes.
#pragma once

#include <functional>
#include <string>

struct TestImage {
  int width = 0;
  int height = 0;
  int channels = 1;  // 1 grey, 2 grey + alpha, 3 RGB, 4 RGBA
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
// kind 1..6 is P1..P6; maxval is ignored for P1 and P4.
std::string EncodeNetpbm(const TestImage& image, int kind, int maxval);

// Writes bytes to a file; returns false on failure.
bool WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
