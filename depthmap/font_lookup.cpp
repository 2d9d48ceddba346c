// Font lookup through the file system and fontconfig.
#include "depthmap/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool StartsWithFigletSignature(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return false;
  char head[5] = {0};
  size_t n = std::fread(head, 1, sizeof(head), f);
  std::fclose(f);
  return n == sizeof(head) && std::memcmp(head, "flf2a", 5) == 0;
}

bool EndsWithFlf(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".flf") == 0;
}

// Letters only, lower-cased: "DejaVu Sans" and "dejavusans" name one family.
std::string FamilyKey(const char* family) {
  std::string key;
  for (const char* p = family; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '-' || *p == '_') continue;
    key += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  return key;
}

bool IsGenericFamily(const std::string& key) {
  return key == "sans" || key == "sansserif" || key == "serif" || key == "monospace" || key == "mono";
}

// The file of the installed font that fontconfig matches to `name`, when
// the match really is of the family asked for (fontconfig always offers
// some font, usually another one).
std::string MatchInstalledFont(const std::string& name) {
  if (!FcInit()) return {};
  std::string path;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) {
    FcFini();
    return {};
  }
  FcChar8* wanted = nullptr;
  std::string wanted_key;
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch) {
    wanted_key = FamilyKey(reinterpret_cast<const char*>(wanted));
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    bool same_family = wanted_key.empty() || IsGenericFamily(wanted_key);
    FcChar8* family = nullptr;
    for (int i = 0; !same_family && FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
      same_family = FamilyKey(reinterpret_cast<const char*>(family)) == wanted_key;
    }
    FcChar8* file = nullptr;
    if (same_family && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  // One lookup a run: fontconfig's configuration and caches are let go at
  // once (they would otherwise stay allocated to the end).
  FcFini();
  return path;
}

}  // namespace

bool FindFont(const std::string& name, FontChoice& choice, std::string& error) {
  choice = FontChoice{};
  if (name.empty()) {
    choice.path = MatchInstalledFont(kDefaultFontName);
    if (choice.path.empty()) choice.path = kDefaultFontFile;
    if (!IsFile(choice.path)) {
      error = "the default font DejaVu Sans Bold is not installed (Debian's fonts-dejavu-core)";
      return false;
    }
    return true;
  }
  if (IsFile(name)) {
    choice.path = name;
    choice.figlet = StartsWithFigletSignature(name);
    return true;
  }
  const bool has_directory = name.find('/') != std::string::npos;
  if (EndsWithFlf(name) || has_directory) {
    std::string in_figlet = std::string(kFigletDirectory) + "/" + name;
    if (!has_directory && IsFile(in_figlet)) {
      choice.path = in_figlet;
      choice.figlet = true;
      return true;
    }
    error = has_directory ? "no such font file"
                          : std::string("no such FIGlet font here or in ") + kFigletDirectory +
                                " (figlet's fonts come with Debian's figlet package)";
    return false;
  }
  choice.path = MatchInstalledFont(name);
  if (!choice.path.empty()) return true;
  // A FIGlet font may also be named without its ending.
  std::string in_figlet = std::string(kFigletDirectory) + "/" + name + ".flf";
  if (IsFile(in_figlet)) {
    choice.path = in_figlet;
    choice.figlet = true;
    return true;
  }
  error = "no installed font of that name (fc-list shows the installed ones)";
  return false;
}
