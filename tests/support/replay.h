// Decoding a picture against its depth map. The replay follows the
// separation the map gives every column and checks each cell that must
// repeat the cell S to its left; the depth decoder reads the separations
// off the cells alone and turns them back into depths.
#pragma once

#include <string>
#include <vector>

#include "support/ansi_viewer.h"

struct ReplayResult {
  int copies_checked = 0;
  int final_separation = 0;  // S at the end of the last row
  std::string failure;       // empty when every copied column matched
};

// `first_row` is the index of the first picture row in `picture` (after the
// fusion line when there is one); `separation` is the run's starting S0;
// `message` is the custom message, or empty. Map column k stands at picture
// column S0 + k - 1, and a depth c has the separation S0 - (c - "0")
// (cross-eyed: S0 + (c - "0"), at most the view width less one) wherever it
// stands. A row starts with a random strip as wide as its first depth's
// separation (at least one cell), the message's letters there in turn, then
// copies at that separation up to column S0 - 1; from there a cell is
// fresh where the surface recedes (cross-eyed: rises) or the separation
// reaches past the row's start, and otherwise repeats the cell S to its
// left (unchecked where S is 0 or below).
ReplayResult ReplaySeparation(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                              int view_width, int separation, const std::string& message = {}, bool cross_eyed = false);

// Which cells of each row are the same drawn cell: every cell the strip
// or a fresh draw makes has an id of its own, and a copy has the id of the
// cell it repeats; a copy at a separation of 0 or below, which repeats a
// cell of an earlier row, has -1.
std::vector<std::vector<int>> CellOrigins(const std::vector<std::string>& depth_lines, int view_width, int separation,
                                          bool cross_eyed = false);

struct DecodedDepths {
  int cells_decoded = 0;
  int raised_cells = 0;  // those at a depth above 0
  std::string failure;   // empty when every decoded depth is the map's
};

// Reads the depths back from the cells alone. Where the map holds one depth
// D (0 to 9) over a stretch of a row, the separation s read at a cell of
// the stretch is the smallest period of the stretch's cells up to it; it
// must give D: S0 - s (cross-eyed: s - S0). A cell is read once three
// cells of its stretch repeat the cells D's separation to their left. The
// map is only used to say where a stretch begins.
DecodedDepths DecodeDepths(const ViewedPicture& picture, int first_row, const std::vector<std::string>& depth_lines,
                           int view_width, int separation, bool cross_eyed = false);
