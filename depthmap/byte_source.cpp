// Reading an input with a look at its first bytes.
#include "depthmap/byte_source.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

int ByteSourceOpen(ByteSource& source, const std::string& path) {
  // The reset forgets an earlier file without closing it, so a source already in use goes through
  // ByteSourceClose first.
  source = ByteSource{};
  if (path.empty() || path == "-") {
    source.file = stdin;
    return 0;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return errno;
  struct stat st;
  // On POSIX systems fopen can succeed on a directory and only the reads fail, so the type is
  // checked before the file is accepted.
  if (fstat(fileno(file), &st) != 0 || S_ISDIR(st.st_mode)) {
    std::fclose(file);
    return EISDIR;
  }
  source.file = file;
  source.owns_file = true;
  return 0;
}

void ByteSourceAttach(ByteSource& source, std::FILE* file) {
  source = ByteSource{};
  source.file = file;
}

void ByteSourceClose(ByteSource& source) {
  // Standard input and attached files are not owned and stay open.
  if (source.owns_file && source.file != nullptr) std::fclose(source.file);
  source.file = nullptr;
  source.owns_file = false;
}

size_t ByteSourcePeek(ByteSource& source) {
  // Once some bytes are held, a further peek returns the same ones without touching the file.
  if (source.peeked_length == 0 && source.file != nullptr) {
    source.peeked_length = std::fread(source.peeked, 1, sizeof(source.peeked), source.file);
    if (source.peeked_length < sizeof(source.peeked) && std::ferror(source.file)) {
      source.read_error = errno != 0 ? errno : EIO;
    }
  }
  return source.peeked_length;
}

size_t ByteSourceRead(ByteSource& source, void* buffer, size_t size) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  // Peeked bytes go out first: after a full peek of 32, a read of 100 copies those 32 and asks the
  // file for 68.
  if (source.peeked_position < source.peeked_length) {
    size_t n = source.peeked_length - source.peeked_position;
    if (n > size) n = size;
    std::memcpy(out, source.peeked + source.peeked_position, n);
    source.peeked_position += n;
    done = n;
  }
  if (done < size && source.file != nullptr) {
    size_t n = std::fread(out + done, 1, size - done, source.file);
    if (n < size - done && std::ferror(source.file)) source.read_error = errno != 0 ? errno : EIO;
    done += n;
  }
  return done;
}
