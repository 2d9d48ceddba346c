// Picture format detection by signature.
#include "depthmap/image_format.h"

#include <cstring>

// Compares the leading bytes with fixed signatures, testing the length before each read.
// DetectImageFormat judges the bytes at hand; SniffImage asks it first, then checks whether a
// short input is still the beginning of a signature, so that a caller reading a pipe knows to wait
// for more.
ImageFormat DetectImageFormat(const unsigned char* b, size_t n) {
  static const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (n >= 8 && std::memcmp(b, kPngSignature, 8) == 0) return ImageFormat::kPng;
  if (n >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageFormat::kJpeg;
  if (n >= 3 && b[0] == 'P' && b[1] >= '1' && b[1] <= '6' &&
      (b[2] == ' ' || b[2] == '\t' || b[2] == '\r' || b[2] == '\n' || b[2] == '#')) {
    return ImageFormat::kNetpbm;
  }
  if (n >= 6 && (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0)) return ImageFormat::kGif;
  // PAM: "P7" alone on its line ("P7 332" is another program's thumbnail).
  if (n >= 3 && b[0] == 'P' && b[1] == '7' && b[2] == '\n') return ImageFormat::kNetpbm;
  return ImageFormat::kNone;
}

ImageVerdict SniffImage(const unsigned char* b, size_t n) {
  if (DetectImageFormat(b, n) != ImageFormat::kNone) return ImageVerdict::kYes;
  // Could more bytes still make one of the signatures?
  static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  static const unsigned char kJpeg[3] = {0xFF, 0xD8, 0xFF};
  const size_t png = n < 8 ? n : 8, jpeg = n < 3 ? n : 3;
  // With no bytes the comparison covers nothing and succeeds, so empty input gives kMaybe. From
  // eight bytes on, the detection above has settled PNG.
  if (n < 8 && std::memcmp(b, kPng, png) == 0) return ImageVerdict::kMaybe;
  if (n < 3 && std::memcmp(b, kJpeg, jpeg) == 0) return ImageVerdict::kMaybe;
  if (n < 6 && (std::memcmp(b, "GIF87a", n) == 0 || std::memcmp(b, "GIF89a", n) == 0)) return ImageVerdict::kMaybe;
  // "P7" is still kMaybe; a third byte decides it, a line feed giving kYes and a space kNo.
  if (n < 3 && (n == 0 || b[0] == 'P') && (n < 2 || (b[1] >= '1' && b[1] <= '7'))) return ImageVerdict::kMaybe;
  return ImageVerdict::kNo;
}
