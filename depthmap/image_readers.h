// The picture decoders. Each reads its format from a source whose first
// bytes said it is that format, sizes the map's grid from the picture's
// dimensions, and averages the rows into the grid as they are decoded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "depthmap/cell_accumulator.h"
#include "depthmap/depth_grid.h"
#include "depthmap/map_sizing.h"
#include "support/byte_source.h"

// Pictures larger than this are refused from their header, before any
// pixel memory is set aside.
constexpr uint32_t kMaxImageSide = 65535;
constexpr uint64_t kMaxImagePixels = uint64_t{1} << 28;

// Empty when width x height is within the limits; otherwise the reason.
std::string CheckImageSize(uint64_t width, uint64_t height);

// The grid for a picture of width x height pixels.
void GridForImage(const MapSizing& sizing, uint32_t width, uint32_t height, int& columns, int& rows);

// The map of the cells, once every row was added.
DepthGrid MapFromCells(const CellAccumulator& acc, const MapSizing& sizing);

// The orientation (1..8, the TIFF tag 0x0112) in the content of a JPEG's
// APP1 Exif marker ("Exif", two zeros, a TIFF header and its first
// directory), in either byte order; 1 (as stored) when there is none or the
// marker is damaged.
int ExifOrientation(const unsigned char* exif, size_t size);

// Each returns true when the whole picture was read; otherwise false with
// the reason in `error` (without the file's name).
bool ReadPng(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error);
bool ReadJpeg(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error);
bool ReadNetpbm(ByteSource& source, const MapSizing& sizing, CellAccumulator& acc, std::string& error);
