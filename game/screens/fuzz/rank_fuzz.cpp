// Arbitrary bytes as the ranking screen's input: the first four the scroll
// offset (little-endian), the next 3,168 the 1P and 2P tables of 99 records
// each (missing bytes zero). Both tables are drawn at that offset, with and
// without a new place and in both screen modes. No row may read outside its
// record or write past the text queue's 256 bytes, nor queue more than the
// eleven rows.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "game/screens/Rank.h"
#include "game/shell/GameFont.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupImages.h"
#include "platform/arcade/game/System.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static acpBackup* backup = new acpBackup;
  static vrbFont* queue = new vrbFont;
  static acpRank* rank = (g_pVRBFont = queue, g_pBackup = backup, new acpRank);
  s32 scroll = 0;
  if (size >= sizeof scroll) {
    std::memcpy(&scroll, data, sizeof scroll);
    data += sizeof scroll;
    size -= sizeof scroll;
  }
  constexpr size_t kTable = sizeof(VrbRankEntry) * acpRank::kPlaces;
  for (const bool two : {false, true}) {
    VrbRankEntry* table = backup->getRankDataAddr(two);
    std::memset(table, 0, kTable);
    const size_t n = size < kTable ? size : kTable;
    std::memcpy(table, data, n);
    data += n;
    size -= n;
  }
  for (const int mode : {0, 1}) {
    g_iScreenMode = mode;
    for (const bool two : {false, true}) {
      rank->m_bTwoPlayer = two ? 1 : 0;
      for (const int place : {-1, 0, 50, 98}) {
        rank->ranking_disp(place, scroll);
        if (queue->getEntryNum() > acpRank::kRows + 1) std::abort();
        for (int i = 0; i < queue->getEntryNum(); ++i) {
          if (strnlen(queue->getEntry(i).text, vrbFont::kTextSize) >= vrbFont::kTextSize) std::abort();
        }
        queue->exec();
      }
    }
  }
  g_iScreenMode = 0;
  return 0;
}
