// The reveal of pictures whose rows do not start on the far plane: a
// plateau touching the left edge, a ramp each row of which starts higher,
// half a dome whose middle stands at the left edge, each made
// wall-eyed and cross-eyed, with a message and with the largest set, at
// widths 30, 55 and 80. zemta draws every depth at its own separation
// wherever it stands in its row, so the reveal, which knows nothing of how
// the picture was made, gives the map's depths there as on any map. For
// crossed eyes a row raised by d at its start has a strip S0 + d wide, over
// its first d map columns, which carry no depth: those columns (up to 4
// here) are left out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/depth_compare.h"
#include "support/view_test_support.h"

namespace {

struct Map {
  const char* name;
  std::string text;
};

// Each map keeps the far plane in every row, as the reveal needs to tell
// it: the background's separation is the largest it finds in most rows.
std::vector<Map> Maps() {
  return {
      {"plateau", MakeMap(15, 66, [](int r, int c) { return r >= 4 && r < 12 && c < 10 ? 3 : 0; })},
      // Each row starts one step higher than the one above, up to 3, and
      // falls a step every four columns.
      {"ramp", MakeMap(9, 66, [](int r, int c) { return std::max(0, 1 + r % 3 - c / 4); })},
      // Half a dome, its middle at the left edge: every row starts on it.
      {"dome", MakeMap(21, 66,
                       [](int r, int c) {
                         const double dx = c / 12.0, dy = (r - 10) / 10.0;
                         return static_cast<int>(std::lround(4 * std::sqrt(std::max(0.0, 1 - dx * dx - dy * dy))));
                       })},
  };
}

struct Setting {
  const char* name;
  std::vector<std::string> options;
  int separation;
  bool cross_eyed;
};

TEST(RevealTrueDepth, RowsThatStartRaisedComeBackAtTheirDepths) {
  const Setting settings[] = {
      {"default", {}, 12, false},
      {"cross-eyed", {"--cross-eyed"}, 12, true},
      {"message", {"-cHELLO77"}, 7, false},
      {"set 12", {"-t12"}, 12, false},
      {"cross-eyed, a message", {"--cross-eyed", "-cHELLO77"}, 7, true},
  };
  ScratchDir dir;
  for (const Map& m : Maps()) {
    WriteBytes(dir.File("map.raw"), m.text);
    for (const Setting& s : settings) {
      for (int width : {30, 55, 80}) {
        SCOPED_TRACE(std::string(m.name) + ", " + s.name + ", width " + std::to_string(width));
        std::vector<std::string> options = s.options;
        options.insert(options.end(), {"-w" + std::to_string(width), "--seed", "5"});
        MakePicture(dir.File("map.raw"), dir.File("out.3d"), options);
        std::vector<std::string> argv{ViewPath(), dir.File("out.3d"), "--reveal=map"};
        if (s.cross_eyed) argv.push_back("--cross-eyed");
        const RunResult revealed = RunProgram(argv);
        ASSERT_EQ(revealed.status, 0) << revealed.err;
        const int skipped = s.cross_eyed ? 5 : 0;
        auto from_skipped = [skipped](std::vector<std::string> rows) {
          for (std::string& row : rows) row.erase(0, std::min(row.size(), static_cast<size_t>(skipped)));
          return rows;
        };
        const DepthAgreement a = CompareDepths(from_skipped(MapRows(m.text)), from_skipped(MapRows(revealed.out)),
                                               width - s.separation - skipped);
        EXPECT_GE(a.Share(), kLeastShare) << a.Describe();
        EXPECT_GT(a.cells, 50);
      }
    }
  }
}

}  // namespace
