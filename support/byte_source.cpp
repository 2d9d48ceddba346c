// Reading an input with a look at its first bytes.
#include "support/byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

int ByteSourceOpen(ByteSource& source, const std::string& path) {
  source = ByteSource{};
  if (path.empty() || path == "-") {
    source.file = stdin;
    return 0;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno;
  struct stat st;
  if (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(file);
    return EISDIR;
  }
  source.file = file;
  source.owns_file = true;
  return 0;
}

void ByteSourceAttach(ByteSource& source, std::FILE* file, bool owns, std::string prefix) {
  source = ByteSource{};
  source.file = file;
  source.owns_file = owns;
  source.prefix = std::move(prefix);
}

void ByteSourceClose(ByteSource& source) {
  if (source.owns_file && source.file != nullptr) std::fclose(source.file);
  source.file = nullptr;
  source.owns_file = false;
}

size_t ByteSourcePeek(ByteSource& source) {
  size_t have = source.prefix.size();
  if (have < kPeekLength && source.file != nullptr) {
    source.prefix.resize(kPeekLength);
    size_t n = std::fread(source.prefix.data() + have, 1, kPeekLength - have, source.file);
    if (n < kPeekLength - have && std::ferror(source.file)) source.read_error = errno != 0 ? errno : EIO;
    source.prefix.resize(have + n);
  }
  return source.prefix.size();
}

size_t ByteSourceRead(ByteSource& source, void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  if (source.prefix_position < source.prefix.size()) {
    size_t n = source.prefix.size() - source.prefix_position;
    if (n > size) n = size;
    std::memcpy(out, source.prefix.data() + source.prefix_position, n);
    source.prefix_position += n;
    done = n;
  }
  if (done < size && source.file != nullptr) {
    size_t n = std::fread(out + done, 1, size - done, source.file);
    if (n < size - done && std::ferror(source.file)) source.read_error = errno != 0 ? errno : EIO;
    done += n;
  }
  return done;
}
