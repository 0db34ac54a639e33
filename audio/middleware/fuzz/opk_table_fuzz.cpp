// Loads arbitrary bytes as an OPK archive's table, from a memory file, in
// pieces of one to four sectors, in normal or long mode, then looks up the
// first, a middle and the last entry of a table that loaded.
//
// Byte 0 of the input chooses the piece size (bits 0-1: 1 + n sectors) and
// the mode (bit 2: long); the rest is the archive.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "audio/middleware/opk_fmt.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqf.h"
#include "testkit/FileLayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vrtest::FileLayer layer;
  if (!layer.isReady() || size < 1) return 0;
  const s32 piece_sct = 1 + (data[0] & 3);
  const bool long_mode = (data[0] & 4) != 0;
  std::vector<u8> archive(data + 1, data + size);
  char name[64];
  std::snprintf(name, sizeof name, "MFS:%llx.%zx", (unsigned long long)(uintptr_t)archive.data(), archive.size());

  // A record large enough for the largest table the loader accepts.
  static std::vector<u8> record((size_t)opk::PtInfoSize(opk::kMaxFiles, opk::MODE_LONG));
  std::vector<u8> buf((size_t)piece_sct * opk::kSectorSize);
  s32 r = long_mode ? OSQF_LoadPtFmgLongNwEx(0, name, 0, record.data(), buf.data(), (s32)buf.size())
                    : OSQF_LoadPtNwEx(0, name, 0, record.data(), buf.data(), (s32)buf.size());
  if (r != 0) return 0;
  s32 st = OSQF_PTSTAT_LOADING;
  for (int i = 0; i < 100000 && st == OSQF_PTSTAT_LOADING; i++) st = OSQF_GetPtStat(0);
  if (st == OSQF_PTSTAT_LOADING) __builtin_trap();  // a load must end
  if (st != OSQF_PTSTAT_LOADED) return 0;
  s32 n = OSQF_GetNumFilesFromPt(0);
  for (s32 k : {0, n / 2, n - 1}) {
    s32 start, nsct;
    OSQF_GetFnameRange(0, k, nullptr, &start, &nsct);
    OSQF_GetFileSizeFromPt(0, k);
  }
  return 0;
}
