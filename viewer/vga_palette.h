// The 16 colours of the VGA text mode, in PC colour order (support/pc_colours.h),
// as 0xRRGGBB: what the viewer's pictures and pages are drawn in.
#pragma once

#include <cstdint>

constexpr uint32_t kVgaPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
