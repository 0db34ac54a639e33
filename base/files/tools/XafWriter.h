// Packs a directory tree of host files into an "xaf" archive (layout in
// base/files/XafFormat.h): every entry of the directory becomes a record, in
// depth-first order with the names of each directory sorted bytewise, and
// every file's data starts at a sector boundary. The archive reader of the
// file library (brevo::VolumeXAF) reads what this writes.
//
// Used by the xaftool command and by tests that need fixture archives.
#pragma once

#include <cstddef>

#include "base/platform/Types.h"

namespace brevo::xaf {

struct PackOptions {
  bool bigEndian = false;
  // Store every file as an LZW-compressed stream, except those the stream
  // would not make smaller, which are stored plainly (their kind words say
  // which).
  bool lzw = false;
  // Data bytes per volume file; when the next file's data would pass the
  // limit it goes to the next sub-volume file. 0: one file.
  u64 volumeLimit = 0;
};

// Writes the archive at `archivePath` and, with a volume limit, its
// sub-volume files beside it. The directory must hold at least one
// directory and one file. False with a message in `error` ("[xaftool] err:
// ...") on any failure; files already written are then not valid archives.
bool packDirectory(const char* directory, const char* archivePath, const PackOptions& options, char* error,
                   size_t errorSize);

}  // namespace brevo::xaf
