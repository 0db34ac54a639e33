// opkpack: writes OPK archives (opk_fmt.h) from a list of files, in normal or
// long mode. Each entry starts on a sector boundary and is padded with zeros
// to a whole sector; the table is padded to the first entry.
#pragma once

#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "audio/middleware/opk_fmt.h"

namespace opk {

// The table of an archive whose entries have the given byte sizes, laid out
// back to back from the first sector after the table. False, with the reason
// in `error` and `table` untouched, when the archive cannot be written: more
// than kMaxFiles entries, an entry of kMaxNormalSectors + 1 sectors or more in
// normal mode, an entry or an archive past 4 GiB.
bool buildTable(const std::vector<u64>& sizes, Mode mode, std::vector<u8>& table, std::string& error);

// Writes the archive of the named files to `output`. False, with the reason
// in `error`, when a file cannot be read, the table is refused or the output
// cannot be written (no partial archive is left behind).
bool pack(const std::vector<std::string>& inputs, Mode mode, const std::string& output, std::string& error);

}  // namespace opk
