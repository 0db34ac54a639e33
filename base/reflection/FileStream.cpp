#include "base/reflection/FileStream.h"

namespace palvoren {

FileStream::~FileStream() { close(); }

bool FileStream::open(const char* path, STREAM_MODE requested) {
  close();
  if (requested != MODE_READ && requested != MODE_WRITE) {
    state = STATE_FAILED;
    return false;
  }
  if (path != nullptr) {
    file = std::fopen(path, requested == MODE_READ ? "rb" : "wb");
    if (requested == MODE_READ) size = getFileSize(path);
  }
  mode = requested;
  state = file != nullptr ? STATE_READY : STATE_FAILED;
  return file != nullptr;
}

void FileStream::close() {
  if (file != nullptr) std::fclose(file);
  file = nullptr;
  mode = MODE_NONE;
  state = STATE_CLOSED;
}

bool FileStream::isTerminated() const {
  if (!isAvailable()) return true;
  return std::feof(file) != 0;
}

// A stream belongs to one thread (Stream.h), so its file is read without
// the standard library's lock: readers that take a byte at a time, as the
// expanders do over a file, spent most of their time taking it.
u32 FileStream::_read(unsigned char* data, u32 len) {
  if (file == nullptr) return 0;
  if (len == 1) {
    const int c = getc_unlocked(file);
    if (c == EOF) return 0;
    data[0] = static_cast<unsigned char>(c);
    return 1;
  }
  return static_cast<u32>(fread_unlocked(data, 1, len, file));
}

u32 FileStream::_write(const unsigned char* data, u32 len) {
  if (file == nullptr) return 0;
  u32 written = static_cast<u32>(std::fwrite(data, 1, len, file));
  if (written != len) state = STATE_FAILED;
  return written;
}

void FileStream::_flush() {
  if (file != nullptr && std::fflush(file) != 0) state = STATE_FAILED;
}

}  // namespace palvoren
