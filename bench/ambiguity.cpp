// zemta-ambiguity: how often a stereogram's cells can be fused at more than
// one depth. Each picture is replayed on the console model as zemta-view
// replays it; of the cells right of the random strip, it counts those that
// match the cell at two or more shifts in a range (3 to 12 by default):
// a cell that repeats at its own separation and at another gives the eyes
// a second depth to lock on.
//
//   zemta-ambiguity [--width N] [--strip N] [--shifts LO-HI] FILE...
//
// It prints "cells N ambiguous M share S" over all the files together. The
// first row of each picture (the blank header line zemta writes) is left
// out, and so is every cell right of the picture's width.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "viewer/replay.h"

namespace {

struct Count {
  int width = 79;  // the picture's columns
  int strip = 12;  // columns of the random strip, left out
  int lowest = 3;  // the shifts looked at
  int highest = 12;
  long long rows = 0;  // rows seen in the current file
  long long cells = 0;
  long long ambiguous = 0;
};

void CountRow(void* context, const uint8_t* chars, const uint8_t* attrs, int width) {
  Count& c = *static_cast<Count*>(context);
  if (c.rows++ == 0) return;  // the header line
  const int columns = c.width < width ? c.width : width;
  for (int x = c.strip; x < columns; ++x) {
    int matches = 0;
    for (int s = c.lowest; s <= c.highest && s <= x; ++s) {
      matches += chars[x] == chars[x - s] && attrs[x] == attrs[x - s];
    }
    ++c.cells;
    if (matches >= 2) ++c.ambiguous;
  }
}

bool CountFile(const char* name, Count& count) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::fprintf(stderr, "zemta-ambiguity: %s: %s\n", name, std::strerror(errno));
    return false;
  }
  static Replay replay;
  ReplayStart(replay, 80);
  const RowSink sink{CountRow, &count};
  count.rows = 0;
  std::vector<uint8_t> buffer(1 << 16);
  for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) != 0;) {
    if (n < 0) {
      std::fprintf(stderr, "zemta-ambiguity: %s: %s\n", name, std::strerror(errno));
      close(fd);
      return false;
    }
    ReplayFeed(replay, buffer.data(), static_cast<size_t>(n), sink);
  }
  ReplayFinish(replay, sink);
  close(fd);
  return true;
}

// A whole decimal number in 0..80.
bool ReadColumns(const char* text, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (*text == '\0' || *end != '\0' || number < 0 || number > 80) return false;
  value = static_cast<int>(number);
  return true;
}

int Usage() {
  std::fprintf(stderr, "usage: zemta-ambiguity [--width N] [--strip N] [--shifts LO-HI] FILE...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Count count;
  std::vector<const char*> files;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    const bool has_value = i + 1 < argc;
    if (argument == "--width" && has_value) {
      if (!ReadColumns(argv[++i], count.width)) return Usage();
    } else if (argument == "--strip" && has_value) {
      if (!ReadColumns(argv[++i], count.strip)) return Usage();
    } else if (argument == "--shifts" && has_value) {
      const std::string range = argv[++i];
      const size_t dash = range.find('-');
      if (dash == std::string::npos || !ReadColumns(range.substr(0, dash).c_str(), count.lowest) ||
          !ReadColumns(range.substr(dash + 1).c_str(), count.highest) || count.lowest < 1 ||
          count.lowest > count.highest) {
        return Usage();
      }
    } else if (argument.rfind("-", 0) == 0 && argument != "-") {
      return Usage();
    } else {
      files.push_back(argv[i]);
    }
  }
  if (files.empty()) return Usage();
  for (const char* name : files) {
    if (!CountFile(name, count)) return 1;
  }
  std::printf("cells %lld ambiguous %lld share %.4f\n", count.cells, count.ambiguous,
              count.cells > 0 ? static_cast<double>(count.ambiguous) / static_cast<double>(count.cells) : 0.0);
  return 0;
}
