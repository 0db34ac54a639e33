/*
 * Packs a host directory tree into an archive of one main volume file and, when a size limit asks
 * for it, further sub-volumes. The tree is first gathered into a flat list of entries whose
 * indexes become the record numbers. File data is then written sector by sector behind space kept
 * free for the header and record table, and each record takes its sizes and position as its data
 * goes out. The table is written last, byte-swapped for big-endian output, because those values
 * are not known earlier. A failing step leaves its message in the caller's buffer and returns
 * false up the call chain.
 */
#include "base/files/tools/XafWriter.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include "base/files/File.h"
#include "base/files/XafFormat.h"
#include "base/reflection/Extensible.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/StreamAdapterLZW.h"
#include "base/reflection/String.h"

namespace brevo::xaf {

namespace {

// The three links are indexes into the entry list, with -1 for none. They are copied unchanged
// into the records, so the order of entries must not change once they are linked.
struct Entry {
  palvoren::String name;
  palvoren::String hostPath;
  bool directory;
  s32 parent;
  s32 nextSibling;
  s32 firstChild;
};

using Entries = palvoren::Extensible<Entry, 64u>;
using Bytes = palvoren::Extensible<u8, 4096u>;

// Does the work of one packDirectory call. It keeps a reference to the options and a pointer to
// the error buffer, so both must outlive it. With an error size of 0 the buffer is not touched.
class Writer {
 public:
  Writer(const PackOptions& options, char* error, size_t errorSize)
      : m_options(options), m_error(error), m_errorSize(errorSize) {
    if (m_errorSize != 0) m_error[0] = '\0';
  }
  // Closes what an early return from pack left open. pack clears each pointer after closing it, so
  // no file is closed twice.
  ~Writer() {
    for (FILE* f : m_volumes) {
      if (f != nullptr) std::fclose(f);
    }
  }

  bool pack(const char* directory, const char* archivePath);

 private:
  bool fail(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool collect(const char* hostDirectory, s32 parent, s32 depth);
  bool readWhole(const char* path, Bytes& out);
  bool compress(const Bytes& in, Bytes& out);
  bool openVolume(u32 number, const char* archivePath);
  bool writeAt(FILE* f, const void* data, size_t bytes);
  bool padToSector(FILE* f, u64* sectors, u64 bytes);

  const PackOptions& m_options;
  char* m_error;
  size_t m_errorSize;
  Entries m_entries;
  FILE* m_volumes[kMaxVolumeFiles] = {};
};

// Returns false in every case, so a caller can report and leave in one statement. A later call
// overwrites the earlier message, and text that does not fit is cut off.
bool Writer::fail(const char* format, ...) {
  if (m_errorSize == 0) return false;
  const int n = std::snprintf(m_error, m_errorSize, "[xaftool] err: ");
  va_list args;
  va_start(args, format);
  if (n > 0 && static_cast<size_t>(n) < m_errorSize) std::vsnprintf(m_error + n, m_errorSize - n, format, args);
  va_end(args);
  return false;
}

int compareNames(const void* a, const void* b) {
  return std::strcmp(static_cast<const palvoren::String*>(a)->c_str(), static_cast<const palvoren::String*>(b)->c_str());
}

// Appends the entries of one host directory, each followed by its own
// subtree, so that the records come out in depth-first order.
bool Writer::collect(const char* hostDirectory, s32 parent, s32 depth) {
  // stat follows symbolic links, so a link back to a parent directory would otherwise recurse on
  // and on.
  if (depth > 64) return fail("%s: directories nested too deeply", hostDirectory);
  DIR* dir = opendir(hostDirectory);
  if (dir == nullptr) return fail("cannot read directory %s", hostDirectory);
  palvoren::Extensible<palvoren::String, 16u> names;
  while (const dirent* d = readdir(dir)) {
    if (std::strcmp(d->d_name, ".") == 0 || std::strcmp(d->d_name, "..") == 0) continue;
    if (!names.append(palvoren::String(d->d_name))) {
      closedir(dir);
      return fail("out of memory");
    }
  }
  closedir(dir);
  // readdir promises no order. Sorting by byte value makes the record order depend on the names
  // alone.
  if (names.getSize() != 0) std::qsort(names.data(), names.getSize(), sizeof(palvoren::String), compareNames);

  s32 previous = -1;
  for (u32 i = 0; i < names.getSize(); ++i) {
    const char* name = names[i].c_str();
    // The limit counts the terminator. pack copies each name with its terminator into the fixed
    // field of the record and relies on this check.
    if (std::strlen(name) >= kNameSize) return fail("%s/%s: name longer than %u characters", hostDirectory, name, kNameSize - 1);
    // Readers split paths at both slashes: such a file could never be found.
    if (std::strchr(name, '\\') != nullptr) {
      return fail("%s/%s: name holds a backslash, which readers take for a path separator", hostDirectory, name);
    }
    palvoren::String path;
    path.format("%s/%s", hostDirectory, name);
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return fail("cannot read %s", path.c_str());
    const bool isDirectory = S_ISDIR(info.st_mode);
    if (!isDirectory && !S_ISREG(info.st_mode)) return fail("%s is neither a file nor a directory", path.c_str());

    const s32 index = static_cast<s32>(m_entries.getSize());
    Entry entry{palvoren::String(name), path, isDirectory, parent, -1, -1};
    if (!m_entries.append(entry)) return fail("out of memory");
    // The first entry of a directory becomes its parent's firstChild, and later ones hang on the
    // entry before. For a directory a holding x, followed by b, the indexes are a 0, x 1 and b 2:
    // a gets firstChild 1 and nextSibling 2. Top-level entries have parent -1 and are linked as
    // siblings only.
    if (previous >= 0) {
      m_entries[previous].nextSibling = index;
    } else if (parent >= 0) {
      m_entries[parent].firstChild = index;
    }
    previous = index;
    if (isDirectory && !collect(path.c_str(), index, depth + 1)) return false;
  }
  return true;
}

bool Writer::readWhole(const char* path, Bytes& out) {
  FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return fail("cannot open %s", path);
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long length = ok ? std::ftell(f) : -1;
  // The cap is checked before the length is narrowed to 32 bits for setSize.
  ok = ok && length >= 0 && length <= File::kMaxFileSize && std::fseek(f, 0, SEEK_SET) == 0;
  if (!ok) {
    std::fclose(f);
    return fail("%s: cannot read its size, or larger than %lld bytes", path, static_cast<long long>(File::kMaxFileSize));
  }
  ok = out.setSize(static_cast<u32>(length));
  ok = ok && (length == 0 || std::fread(out.data(), 1, static_cast<size_t>(length), f) == static_cast<size_t>(length));
  std::fclose(f);
  return ok ? true : fail("cannot read %s", path);
}

bool Writer::compress(const Bytes& in, Bytes& out) {
  palvoren::MemoryStream sink;
  sink.initializeWriteBuffer(in.getSize() / 2 + 64);
  {
    palvoren::StreamAdapterLZW coder;
    coder.initialize(palvoren::Stream::MODE_NONE);
    coder.attach(&sink, false);
    coder.initializeWrite();
    if (in.getSize() != 0) coder.write(in.data(), in.getSize());
  }  // the adapter ends the data when it goes
  if (sink.getWriteSize() < 4) return fail("out of memory while compressing");
  return out.copy(sink.getWriteData(), sink.getWriteSize()) ? true : fail("out of memory");
}

bool Writer::openVolume(u32 number, const char* archivePath) {
  char path[4096];
  if (number == 0) {
    std::snprintf(path, sizeof(path), "%s", archivePath);
  } else if (!subVolumePath(path, sizeof(path), archivePath, number)) {
    return fail("too many volume files (at most %u)", kMaxVolumeFiles);
  }
  m_volumes[number] = std::fopen(path, "wb");
  return m_volumes[number] != nullptr ? true : fail("cannot create %s", path);
}

// Writes at the stream's current position, so the caller has to seek first. Zero bytes succeed
// without touching data.
bool Writer::writeAt(FILE* f, const void* data, size_t bytes) {
  return bytes == 0 || std::fwrite(data, 1, bytes, f) == bytes ? true : fail("write failed");
}

// Writes zeros up to the next sector boundary after `bytes` bytes of data;
// adds the sectors used to *sectors.
bool Writer::padToSector(FILE* f, u64* sectors, u64 bytes) {
  static const u8 zeros[kSectorSize] = {};
  // Rounds up: with 2048-byte sectors, 3000 bytes use 2 sectors and get 1096 zeros. An exact
  // multiple gets none, and an empty file uses no sector at all.
  const u64 used = (bytes + kSectorSize - 1) / kSectorSize;
  *sectors += used;
  return writeAt(f, zeros, static_cast<size_t>(used * kSectorSize - bytes));
}

bool Writer::pack(const char* directory, const char* archivePath) {
  if (!collect(directory, -1, 0)) return false;
  const u32 count = m_entries.getSize();
  u32 directories = 0;
  for (u32 i = 0; i < count; ++i) directories += m_entries[i].directory ? 1u : 0u;
  // The reader refuses an archive whose header counts no directories or no files, so none is
  // written.
  if (directories == 0 || directories == count) {
    return fail("%s: an archive needs at least one directory and one file", directory);
  }
  // Top-level entries are siblings; record 0 leads them.
  palvoren::Extensible<Record, 64u> records;
  if (!records.setSize(count)) return fail("out of memory");
  std::memset(records.data(), 0, sizeof(Record) * count);

  const u64 tableBytes = kHeaderSize + static_cast<u64>(kRecordSize) * count;
  const u64 tableSectors = tableSectorsFor(count);
  if (!openVolume(0, archivePath) || std::fseek(m_volumes[0], static_cast<long>(tableSectors * kSectorSize), SEEK_SET) != 0) {
    return fail("cannot create %s", archivePath);
  }

  // Data, file by file in record order; a file whose data would pass the
  // volume limit starts the next volume file.
  u32 volume = 0;
  // Holds the next free sector of each volume file. The main file starts behind its table, the
  // others at 0 until their tag is written.
  u64 volumeSectors[kMaxVolumeFiles] = {tableSectors};
  u64 volumeDataBytes = 0;
  Bytes content;
  Bytes stored;
  for (u32 i = 0; i < count; ++i) {
    const Entry& e = m_entries[i];
    Record& r = records[i];
    std::memcpy(r.name, e.name.c_str(), e.name.length() + 1);
    r.parent = e.parent;
    r.nextSibling = e.nextSibling;
    r.firstChild = e.firstChild;
    if (e.directory) {
      r.kindWord = makeKindWord(KIND_DIRECTORY, 0, 0);
      continue;
    }
    if (!readWhole(e.hostPath.c_str(), content)) return false;
    const Bytes* data = &content;
    // An entry LZW would not make smaller is stored as it is: reading it
    // then costs a copy, not a decode of more bytes.
    if (m_options.lzw) {
      if (!compress(content, stored)) return false;
      if (stored.getSize() < content.getSize()) data = &stored;
    }
    const u64 dataBytes = (static_cast<u64>(data->getSize()) + kSectorSize - 1) / kSectorSize * kSectorSize;
    // Sizes count in whole sectors, without table or tag. With a limit of 4096, a 3000-byte file
    // fills the volume and the next file with data opens another. The test for 0 lets a file
    // larger than the limit have a volume to itself instead of leaving an empty one behind. A
    // limit of 0 means no splitting.
    if (m_options.volumeLimit != 0 && volumeDataBytes != 0 && volumeDataBytes + dataBytes > m_options.volumeLimit) {
      ++volume;
      if (volume >= kMaxVolumeFiles || !openVolume(volume, archivePath)) {
        return fail("too many volume files (at most %u)", kMaxVolumeFiles);
      }
      u8 tag[kSubVolumeTagSize];
      makeSubVolumeTag(tag, volume);
      if (!writeAt(m_volumes[volume], tag, sizeof(tag)) || !padToSector(m_volumes[volume], &volumeSectors[volume], sizeof(tag))) {
        return false;
      }
      volumeDataBytes = 0;
    }
    r.kindWord = makeKindWord(KIND_FILE, data == &stored ? METHOD_LZW : METHOD_STORED, 0);
    r.size = content.getSize();
    r.storedSize = data->getSize();
    if (volumeSectors[volume] > 0xFFFFFFFFull) return fail("archive too large");
    r.position = makePosition(static_cast<u32>(volumeSectors[volume]), volume);
    if (!writeAt(m_volumes[volume], data->data(), data->getSize()) ||
        !padToSector(m_volumes[volume], &volumeSectors[volume], data->getSize())) {
      return false;
    }
    volumeDataBytes += dataBytes;
  }

  u64 totalSectors = 0;
  for (u32 k = 0; k <= volume; ++k) totalSectors += volumeSectors[k];
  Header header = makeHeader(m_options.bigEndian, count, directories, totalSectors, volume + 1);
  // Fields are built in host order and swapped only for big-endian output, which takes a
  // little-endian host for granted. The swap comes last because the values are unreadable to this
  // code afterwards.
  if (m_options.bigEndian) {
    swapFields(&header, kHeaderFields);
    for (u32 i = 0; i < count; ++i) swapFields(&records[i], kRecordFields);
  }
  FILE* main = m_volumes[0];
  // The table's sectors are already in volumeSectors[0], so this count is dropped.
  u64 unused = 0;
  bool ok = std::fseek(main, 0, SEEK_SET) == 0 && writeAt(main, &header, sizeof(header)) &&
            writeAt(main, records.data(), sizeof(Record) * count) && padToSector(main, &unused, tableBytes);
  for (FILE*& f : m_volumes) {
    // fclose flushes buffered data, so a write error may first show here. It stands before ok in
    // the condition so that each file is closed even after a failure.
    if (f != nullptr && std::fclose(f) != 0 && ok) ok = fail("write failed");
    f = nullptr;
  }
  return ok;
}

}  // namespace

// Null paths return false before the error buffer is touched. After a later failure, volume files
// already created stay on disk.
bool packDirectory(const char* directory, const char* archivePath, const PackOptions& options, char* error,
                   size_t errorSize) {
  if (directory == nullptr || archivePath == nullptr) return false;
  Writer writer(options, error, errorSize);
  return writer.pack(directory, archivePath);
}

}  // namespace brevo::xaf
