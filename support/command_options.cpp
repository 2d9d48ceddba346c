// getopt_long in order, its complaints put in the program's own words.
#include "support/command_options.h"

#include <cstring>
#include <string>
#include <vector>

#include "support/text.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + EscapeControls(text) + "'"; }

// The complaint about the option in `element` (the argument getopt_long was
// reading) after it returned `result` ('?' or ':') with `code` as optopt.
std::string Complaint(int result, int code, const std::string& element, const option* longs) {
  if (element.rfind("--", 0) != 0) {
    // A short option, possibly one of several in one argument.
    const std::string name = std::string("-") + static_cast<char>(code);
    return result == ':' ? "option " + Quoted(name) + " needs a value" : "unknown option " + Quoted(name);
  }
  const std::string name = element.substr(0, element.find('='));
  if (result == ':') return "option " + Quoted(name) + " needs a value";
  if (code != 0) return "option " + Quoted(name) + " takes no value";
  std::string matches;
  int count = 0;
  for (const option* o = longs; o->name != nullptr; ++o) {
    if (std::string("--").append(o->name).rfind(name, 0) == 0) {
      matches += (count++ > 0 ? ", --" : "--") + std::string(o->name);
    }
  }
  if (count > 1) return "ambiguous option " + Quoted(name) + " (" + matches + ")";
  return "unknown option " + Quoted(name);
}

// Whether `shorts` gives the short option `code` a value that may be left
// out ("c::").
bool ValueMayBeLeftOut(const char* shorts, int code) {
  if (code <= 0 || code > 255 || code == ':') return false;
  const char* at = std::strchr(shorts, code);
  return at != nullptr && at[1] == ':' && at[2] == ':';
}

}  // namespace

bool ReadCommandItems(int argc, const char* const* argv, const char* shorts, const option* longs,
                      std::vector<CommandItem>& items, std::string& error) {
  items.clear();
  // getopt_long takes a writable array; in order ("-") it moves nothing.
  std::vector<char*> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(const_cast<char*>(argv[i]));
  arguments.push_back(nullptr);
  // "-": operands come in order as kOperand; ":": a missing value is told
  // from an unknown option, and getopt_long prints nothing itself.
  const std::string options = std::string("-:") + shorts;
  optind = 0;  // a fresh start, whatever an earlier reading left
  opterr = 0;
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int result = getopt_long(argc, arguments.data(), options.c_str(), longs, nullptr);
    if (result == -1) break;
    if (result == '?' || result == ':') {
      // getopt_long has moved past the argument unless more short options
      // follow in it.
      const int at = optind > before ? optind - 1 : before;
      error = Complaint(result, optopt, at < argc ? argv[at] : "", longs);
      return false;
    }
    std::string value = optarg != nullptr ? optarg : "";
    if (optarg == nullptr && ValueMayBeLeftOut(shorts, result) && optind < argc && argv[optind][0] != '-') {
      value = argv[optind++];
    }
    items.push_back({result, value});
  }
  // After "--" everything is an operand.
  for (int i = optind; i < argc; ++i) items.push_back({kOperand, argv[i]});
  return true;
}
