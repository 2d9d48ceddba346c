// Tells the picture formats apart by their first bytes, never by a name.
#pragma once

#include <cstddef>

enum class ImageFormat { kNone, kPng, kJpeg, kNetpbm, kGif };

// PNG: its 8-byte signature. JPEG: FF D8 FF. Netpbm: "P1".."P6" and a
// blank, a line end or "#"; PAM (read by the Netpbm reader): "P7" and a
// line feed. GIF: "GIF87a" or "GIF89a".
ImageFormat DetectImageFormat(const unsigned char* bytes, size_t size);

// For bytes that arrive a few at a time (a pipe): whether the first `size`
// bytes already tell. kMaybe: they begin like a picture's signature, which
// is not complete yet.
enum class ImageVerdict { kNo, kYes, kMaybe };
ImageVerdict SniffImage(const unsigned char* bytes, size_t size);
