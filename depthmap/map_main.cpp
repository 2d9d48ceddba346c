// zemta-map: a depth map for zemta from a picture or from words.
#include <cstdio>
#include <string>

#include "depthmap/image_map.h"
#include "depthmap/map_command_line.h"
#include "depthmap/map_output.h"
#include "depthmap/text_map.h"

namespace {

int Fail(const std::string& what, const std::string& reason) {
  std::fprintf(stderr, "zemta-map: %s%s%s\n", what.c_str(), what.empty() ? "" : ": ", reason.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  MapCommand command;
  std::string error;
  if (!ParseMapCommandLine(argc, argv, command, error)) {
    Fail("", error + " (zemta-map --help shows the usage)");
    return 1;
  }
  if (command.help) {
    std::fputs(MapUsage(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  DepthGrid grid;
  if (command.have_text) {
    bool font_failed = false;
    if (!TextToMap(command.text, command.font, command.sizing, grid, error, font_failed)) {
      if (font_failed) {
        return Fail("font '" + (command.font.empty() ? std::string("DejaVu Sans:bold") : command.font) + "'", error);
      }
      return Fail("--text", error);
    }
  } else if (!ImageFileToMap(command.image, command.sizing, grid, error)) {
    return Fail(command.image == "-" ? "standard input" : command.image, error);
  }
  const std::string text = DigitMapText(grid);
  // "-o -" is the standard output, as no -o is.
  if (command.have_output && command.output != "-") {
    if (!WriteFileReplacing(command.output, text, error)) return Fail(command.output, error);
    return 0;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    return Fail("standard output", "the map could not be written");
  }
  return 0;
}
