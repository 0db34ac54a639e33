// Decoding of the cabinet's NVRAM image files for inspection: the main
// board's EEPROM ("mb_eeprom.bin"), the base board's SRAM
// ("basebd_sram.bin") and its flash configuration sector
// ("basebd_flash.bin"), as the emulated boards keep them in the NVRAM
// directory.
//
// For every record the state of both copies is given (good, CRC error, or
// another unique id) with the record's verdict, decided by the rule the
// program reads it with:
//   good      both copies good (", copies differ" when a write was cut
//             between the mirror and the primary: the primary is read);
//   repaired  a good mirror the program reads, rewriting the primary;
//   mirror damaged, the record's next write rewrites it
//             a good primary the program reads; nothing rewrites the mirror
//             until the record is written again;
//   broken    no copy the program takes: it starts from the defaults;
//   not written (...)
//             both copies erased, for a record the program never writes
//             (the board's factory record), with what the program uses.
// The copy the program reads is then decoded: system data, credit
// configuration, credit records and bookkeeping, the game's settings, its
// statistics with the histograms, the daily records and both rankings. The
// flash sector has no records and is decoded as it is.
//
// The output is text, one "key = value" line per item, grouped under a
// "# file" line per image; keys are stable (scripts read them), strings are
// quoted with every byte that is not printable shown as '?'. An image that
// cannot be read (missing, unreadable, of the wrong size) gives one line
// "# <file>: error: <why>" and nothing else of that image.
//
// The files are opened read-only and never locked, so a running game can be
// watched; a record written while it is read shows as a torn copy.
//
// Thread rules: none shared; every call works on its own buffers.
#pragma once

#include <cstddef>
#include <string>

#include "base/platform/Types.h"
#include "platform/arcade/lib/am_backup.h"

enum VrbNvramImage : int {
  VRB_NVRAM_EEPROM = 0,
  VRB_NVRAM_SRAM = 1,
  VRB_NVRAM_FLASH = 2,
  VRB_NVRAM_IMAGES = 3,
};

struct VrbNvramImageFile {
  const char* file;  // name in the NVRAM directory
  u32 size;          // bytes
};
extern const VrbNvramImageFile kVrbNvramImageFiles[VRB_NVRAM_IMAGES];

// The game's records as the arcade layer places them (each the first user
// region of its memory), primary then mirror.
extern const AM_BACKUP_RECORD kVrbSettingsRecord[2];
extern const AM_BACKUP_RECORD kVrbStatisticsRecord[2];

namespace nvram_detail {
class Text;
}

// The records the decoders know, in the order they are shown.
struct VrbNvramRecord {
  const char* key;  // the record's name in the text
  VrbNvramImage image;
  const AM_BACKUP_RECORD* pair;  // primary, mirror
  // The program reads the record with the rule that takes another id on the
  // primary as final (the game's settings), so a good mirror does not help.
  bool idMismatchFinal;
  // Writes the items of a good copy (all its bytes); null: nothing beyond
  // the record's state.
  void (*decode)(nvram_detail::Text& text, const u8* record);
  // What the program does when both copies are erased, never written (the
  // factory's record on a board that has none); null: such a record is
  // broken like any other.
  const char* unwritten;
};
extern const VrbNvramRecord kVrbNvramRecords[];
extern const int kVrbNvramRecordCount;

// Appends the decoded text of one image's bytes to out. Returns false, with
// the error line, when size is not the image's size.
bool vrbNvramInspectImage(VrbNvramImage image, const u8* bytes, size_t size, std::string& out);

// Reads the three files of the directory and appends the text of each (its
// error line when it cannot be read). Returns false when any file could not
// be read.
bool vrbNvramInspectDirectory(const std::string& directory, std::string& out);
