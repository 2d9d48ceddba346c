// Font lookup through the file system and fontconfig.
#include "depthmap/font_lookup.h"

#include <fontconfig/fontconfig.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

namespace {

// Resolves a font name to a file and lists substitutes for letters that a font lacks. FindFont
// tries the name as a path, then in figlet's directory, then through fontconfig, and the first hit
// wins. FindFallbackFonts sorts the installed fonts by likeness to one file and serves each letter
// from that single sorted list. Fontconfig is started and shut down within each lookup, so its
// strings are copied into std::string before their pattern or font set is destroyed.
constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// stat follows symbolic links, so a link to a regular file counts; a directory or a missing path
// does not.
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
  // A file shorter than five bytes fails on the count, before its partly filled buffer is
  // compared.
  return n == sizeof(head) && std::memcmp(head, "flf2a", 5) == 0;
}

bool EndsWithFlf(const std::string& name) {
  // The length test keeps the pointer inside the string, and a bare ".flf" does not count as a
  // name with an ending.
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".flf") == 0;
}

// Letters only, lower-cased: "DejaVu Sans" and "dejavusans" name one family.
std::string FamilyKey(const char* family) {
  std::string key;
  for (const char* p = family; *p != '\0'; ++p) {
    if (*p == ' ' || *p == '-' || *p == '_') continue;
    // Only ASCII capitals are folded; digits and the bytes of UTF-8 names pass through unchanged.
    key += static_cast<char>(*p >= 'A' && *p <= 'Z' ? *p - 'A' + 'a' : *p);
  }
  return key;
}

// Generic names are aliases that fontconfig resolves to a real family, so comparing them with the
// match would refuse good answers.
bool IsGenericFamily(const std::string& key) {
  return key == "sans" || key == "sansserif" || key == "serif" || key == "monospace" || key == "mono";
}

// The file of the installed font that fontconfig matches to `name`, when
// the match really is of the family asked for (fontconfig always offers
// some font, usually another one).
std::string MatchInstalledFont(const std::string& name) {
  if (!FcInit()) return {};
  std::string path;
  // The parser splits "DejaVu Sans:bold" into the family "DejaVu Sans" and a bold weight.
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(name.c_str()));
  if (pattern == nullptr) {
    FcFini();
    return {};
  }
  FcChar8* wanted = nullptr;
  std::string wanted_key;
  // The family must be read before FcConfigSubstitute, which may add other families to the
  // pattern. The key is a copy, since `wanted` points into the pattern.
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &wanted) == FcResultMatch) {
    wanted_key = FamilyKey(reinterpret_cast<const char*>(wanted));
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match != nullptr) {
    // A name with properties but no family, such as ":bold", leaves the key empty and accepts
    // whatever font matches.
    bool same_family = wanted_key.empty() || IsGenericFamily(wanted_key);
    FcChar8* family = nullptr;
    // A font may carry several family names, for instance in different languages; one equal key is
    // enough.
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
    // This one check covers both the fontconfig match and the fixed path that stands in when there
    // was none.
    if (!IsFile(choice.path)) {
      error = "the default font DejaVu Sans Bold is not installed (Debian's fonts-dejavu-core)";
      return false;
    }
    return true;
  }
  // An existing file wins over an installed font of the same name, and its content, not its
  // ending, decides whether it is a FIGlet font.
  if (IsFile(name)) {
    choice.path = name;
    choice.figlet = StartsWithFigletSignature(name);
    return true;
  }
  const bool has_directory = name.find('/') != std::string::npos;
  // A name with a slash or the .flf ending is settled here and never reaches fontconfig; one with
  // a slash is not tried in figlet's directory either.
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

namespace {

// The family, weight, slant and width of the font in the file, as a
// pattern to sort the installed fonts by; a plain sans-serif when
// fontconfig cannot read the file.
FcPattern* LikenessPattern(const std::string& font_path) {
  // The caller owns the returned pattern and must destroy it; it is null only when it cannot be
  // created.
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return nullptr;
  int count = 0;
  FcPattern* query = FcFreeTypeQuery(reinterpret_cast<const FcChar8*>(font_path.c_str()), 0, nullptr, &count);
  bool family = false;
  if (query != nullptr) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(query, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
      // The string is copied into the new pattern, so destroying `query` later does no harm. One
      // name added is enough to skip the sans-serif default.
      family |= FcPatternAddString(pattern, FC_FAMILY, name) != 0;
    }
    for (const char* object : {FC_WEIGHT, FC_SLANT, FC_WIDTH}) {
      int value = 0;
      if (FcPatternGetInteger(query, object, 0, &value) == FcResultMatch) FcPatternAddInteger(pattern, object, value);
    }
    FcPatternDestroy(query);
  }
  if (!family) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The two properties default in opposite ways: a font that does not state an outline is refused,
// one that does not mention colour is accepted.
bool Usable(FcPattern* font) {
  FcBool outline = FcFalse, colour = FcFalse;
  if (FcPatternGetBool(font, FC_OUTLINE, 0, &outline) != FcResultMatch || !outline) return false;
  return FcPatternGetBool(font, FC_COLOR, 0, &colour) != FcResultMatch || !colour;
}

}  // namespace

std::vector<FallbackFont> FindFallbackFonts(const std::string& font_path, const std::vector<char32_t>& letters,
                                            size_t per_letter) {
  std::vector<FallbackFont> found;
  // Empty `letters` returns before FcInit runs, so this exit owes no FcFini.
  if (letters.empty() || !FcInit()) return found;
  FcPattern* pattern = LikenessPattern(font_path);
  FcFontSet* fonts = nullptr;
  if (pattern != nullptr) {
    FcResult result = FcResultNoMatch;
    // Trimming is off (FcFalse): it would drop fonts that add no characters to those sorted before
    // them, though they may be the second or third choice for a letter.
    fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  }
  for (char32_t letter : letters) {
    size_t taken = 0;
    // Results stay grouped in the order of `letters`: for A and B with `per_letter` 2, up to two
    // fonts for A come first, then up to two for B.
    for (int i = 0; fonts != nullptr && i < fonts->nfont && taken < per_letter; ++i) {
      FcPattern* font = fonts->fonts[i];
      FcCharSet* charset = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
          !FcCharSetHasChar(charset, static_cast<FcChar32>(letter)) || !Usable(font) ||
          FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
        continue;
      }
      if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
      const std::string path = reinterpret_cast<const char*>(file);
      // The chosen font's own file is no substitute for itself; the test is on the path alone, so
      // other faces in the same file are skipped too.
      if (path == font_path) continue;
      found.push_back({letter, path, index});
      ++taken;
    }
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  if (pattern != nullptr) FcPatternDestroy(pattern);
  FcFini();
  return found;
}
