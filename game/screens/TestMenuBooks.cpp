// The test menu's pages over the bookkeeping of the statistics image:
// BOOKKEEPING (three pages) and BACKUP DATA CLEAR.
#include <cstdint>
#include <cstdio>

#include "game/screens/TestMenu.h"
#include "game/screens/TestMenuText.h"
#include "platform/arcade/game/Backup.h"
#include "platform/arcade/input/InterfaceJvs.h"
#include "platform/arcade/lib/am_credit.h"

using testmenu::kCentre;
using testmenu::kRight;
using testmenu::put;
using testmenu::putf;

namespace {

using testmenu::kWhite;

// Counts are shown within five digits.
constexpr s32 kCountModulo = 99999;
constexpr int kSecondsPerDay = 86400;

// A value of the statistics image shown on a page.
enum class Book { kCount, kDays, kPlayLength, kAverage };

// One page row: value reads a single word from the statistics image and shown selects how
// putBookValue prints it. The two are separate because the same word can be printed in two ways,
// as PLAY TIME and AVERAGE PLAY TIME do with totalPlayTime.
struct BookRow {
  int y;
  const char* label;
  s32 (*value)(const VrbStatsImage&);
  Book shown;
};

// The totals are words of the image in their own right, not sums made here, so TOTAL COINS need
// not equal COIN1 plus COIN2. The step from 240 to 300 leaves one blank line between coins and
// credits.
constexpr BookRow kCoinRows[] = {
    {180, "COIN1", [](const VrbStatsImage& s) { return s.bookkeeping[0]; }, Book::kCount},
    {210, "COIN2", [](const VrbStatsImage& s) { return s.bookkeeping[1]; }, Book::kCount},
    {240, "TOTAL COINS", [](const VrbStatsImage& s) { return s.bookkeeping[4]; }, Book::kCount},
    {300, "COIN CREDITS", [](const VrbStatsImage& s) { return s.bookkeeping[5]; }, Book::kCount},
    {330, "SERVICE CREDITS", [](const VrbStatsImage& s) { return s.bookkeeping[6]; }, Book::kCount},
    {360, "TOTAL CREDITS", [](const VrbStatsImage& s) { return s.bookkeeping[7]; }, Book::kCount},
};

// AVERAGE PLAY TIME hands over the total play time; the division by the number of games happens in
// putBookValue.
constexpr BookRow kPlayRows[] = {
    {180, "NUMBER OF GAMES", [](const VrbStatsImage& s) { return s.gameCount; }, Book::kCount},
    {210, "NUMBER OF STOPPED GAMES", [](const VrbStatsImage& s) { return s.stopCount; }, Book::kCount},
    {240, "TOTAL TIME", [](const VrbStatsImage& s) { return s.operatingTime; }, Book::kDays},
    {270, "PLAY TIME", [](const VrbStatsImage& s) { return s.totalPlayTime; }, Book::kDays},
    {300, "AVERAGE PLAY TIME", [](const VrbStatsImage& s) { return s.totalPlayTime; }, Book::kAverage},
    {330, "LONGEST PLAY TIME", [](const VrbStatsImage& s) { return s.longestPlayTime; }, Book::kPlayLength},
    {360, "SHORTEST PLAY TIME", [](const VrbStatsImage& s) { return s.shortestPlayTime; }, Book::kPlayLength},
};

// With the right edge at 1360 + x, the coin values end at 1360 - 520 = 840 and the play values at
// 1000, which leaves room for the longer day counts.
struct PageLayout {
  int labelX;
  int valueX;  // anchor 2: the right edge at 1360 + x
};
constexpr PageLayout kCoinLayout{520, -520};
constexpr PageLayout kPlayLayout{380, -360};

// The remainder keeps the column narrow: 99998 prints as it is and 100000 prints as 1. A negative
// count keeps its sign.
s32 count(s32 value) { return value % kCountModulo; }

// Whole days are dropped and the minutes are not split into hours, so 3725 seconds read "62 M  05
// S".
void putPlayLength(int x, int y, s32 seconds) {
  const s32 s = seconds % kSecondsPerDay;
  putf(x, y, kWhite, kRight, "%d M  %02d S", s / 60, s % 60);
}

// The caller has already read value through the row; image is passed as well because the average
// needs the number of games.
void putBookValue(const BookRow& row, const VrbStatsImage& image, s32 value, int x) {
  switch (row.shown) {
    case Book::kCount:
      putf(x, row.y, kWhite, kRight, "%d", count(value));
      break;
    case Book::kDays: {
      int days = 0, hours = 0, minutes = 0, seconds = 0;
      TestMenu::getTimeInfo(value, days, hours, minutes, seconds);
      putf(x, row.y, kWhite, kRight, "%d D  %02d H  %02d M  %02d S", days, hours, minutes, seconds);
      break;
    }
    case Book::kPlayLength:
      putPlayLength(x, row.y, value);
      break;
    case Book::kAverage:
      // Only a count above 0 divides: a damaged count of games must not.
      putPlayLength(x, row.y, image.gameCount > 0 ? value / image.gameCount : 0);
      break;
  }
}

// Step 3 of the clear: frames "COMPLETED" stays.
constexpr int kClearFrames = 120;
constexpr unsigned long kGunButton = 0x800000;

}  // namespace

// Each unit is the total divided down, then reduced by the next larger one. 93784 seconds give 1
// day, 26 % 24 = 2 hours, 1563 % 60 = 3 minutes and 4 seconds. Days have no upper limit.
void TestMenu::getTimeInfo(int total, int& days, int& hours, int& minutes, int& seconds) {
  if (total < 0) total = 0;  // a damaged word: shown as nothing yet
  days = total / kSecondsPerDay;
  hours = total / 3600 % 24;
  minutes = total / 60 % 60;
  seconds = total % 60;
}

// Buckets are half a minute wide, and the last one is open-ended. Bucket 5 gives "02M 30S - 02M
// 59S".
void TestMenu::histogramLabel(int bucket, char* out, int size) {
  if (bucket >= VrbStatsImage::kGameTimeBuckets - 1) {
    std::snprintf(out, static_cast<size_t>(size), "OVER   12M 00S");
    return;
  }
  // An even bucket is the first half of its minute and an odd one the second, so adding 29 ends
  // the range at 29 or 59 seconds.
  const int from = bucket % 2 == 0 ? 0 : 30;
  std::snprintf(out, static_cast<size_t>(size), "%02dM %02dS - %02dM %02dS", bucket / 2, from, bucket / 2, from + 29);
}

// ---------------------------------------------------------------- BOOKKEEPING

void TestMenu::execBookkeeping() {
  if (!checkTestButton()) return;
  // The page counter serves as the page number, 0 to 2, and drawBookkeeping picks its screen by
  // it. It has to be 0 when the page starts, as nothing here resets it.
  if (m_iPageCounter < 2) {
    ++m_iPageCounter;
  } else {
    m_iState = STATE_ENTER;
  }
}

void TestMenu::drawBookkeeping() const {
  putf(20, testmenu::kTitleY, kWhite, kCentre, "BOOKKEEPING    %d/%d", m_iPageCounter + 1, 3);
  // Without a backup object the first two pages show their labels with no values, and the
  // histogram shows zeros.
  const VrbStatsImage* image = g_pBackup != nullptr ? &g_pBackup->stats() : nullptr;
  if (m_iPageCounter == 0) {
    for (const BookRow& row : kCoinRows) {
      put(kCoinLayout.labelX, row.y, kWhite, row.label);
      if (image != nullptr) putBookValue(row, *image, row.value(*image), kCoinLayout.valueX);
    }
    put(0, testmenu::kFooterPressY, kWhite, "PRESS TEST BUTTON TO NEXT", kCentre);
  } else if (m_iPageCounter == 1) {
    for (const BookRow& row : kPlayRows) {
      put(kPlayLayout.labelX, row.y, kWhite, row.label);
      if (image != nullptr) putBookValue(row, *image, row.value(*image), kPlayLayout.valueX);
    }
    put(0, testmenu::kFooterPressY, kWhite, "PRESS TEST BUTTON TO NEXT", kCentre);
  } else {
    put(0, 120, kWhite, "GAME HISTOGRAM", kCentre);
    // The shares sum 25 words of the image: in 64 bits, so that damaged
    // counts cannot overflow it.
    int64_t sum = 0;
    if (image != nullptr) {
      for (s32 c : image->gameTimeHistogram) sum += c;
    }
    for (int j = 0; j < VrbStatsImage::kGameTimeBuckets; ++j) {
      // Buckets 0 to 11 fill the left column and 12 to 23 the right, so bucket 14 lands at 180 +
      // 30 * 2 = 240. The open-ended bucket stands apart at 570, below the right column's last row
      // at 510.
      const bool right = j >= 12;
      const int y = j == VrbStatsImage::kGameTimeBuckets - 1 ? 570 : 180 + 30 * (right ? j - 12 : j);
      char label[32];
      histogramLabel(j, label, sizeof label);
      put(right ? 120 : -380, y, kWhite, label, kCentre);
      const s32 c = image != nullptr ? image->gameTimeHistogram[j] : 0;
      // The test on the sum avoids a division by zero when no games are recorded. 3 games out of
      // 12 give 25.0.
      const double share = sum > 0 ? 100.0 * static_cast<double>(c) / static_cast<double>(sum) : 0.0;
      putf(right ? 360 : -140, y, kWhite, kCentre, "%d (%.1f%%)", c, share);
    }
    putTestButtonMoji();
  }
}

// ---------------------------------------------------------- BACKUP DATA CLEAR

void TestMenu::execBackupClear() {
  // Step 0 waits for the choice, steps 1 and 2 do one part of the clear per frame, and step 3
  // shows the result. The buttons are read for the choice in step 0 alone, so a clear that has
  // begun runs through.
  switch (m_iPageStep) {
    case 0:
      if (checkTestButton()) {
        // Cursor 0 is YES and 1 is NO, in the order drawBackupClear lists them.
        if (m_iPageCursor == 1) {
          m_iState = STATE_ENTER;
        } else {
          m_iPageStep = 1;
        }
      } else if (checkServiceButton()) {
        m_iPageCursor ^= 1;
      }
      break;
    case 1:
      amCreditClear();
      m_iPageStep = 2;
      break;
    case 2:
      if (g_pBackup != nullptr) {
        // Both gun buttons held: the daily records go too.
        if (_sInterfaceJvs::checkStsOn(1, kGunButton) && _sInterfaceJvs::checkStsOn(2, kGunButton)) {
          g_pBackup->clearSRAM();
        } else {
          // The daily records are set aside before the clear and put back after it. In any other
          // order the clear would take them along.
          g_pBackup->storeDailySRAM();
          g_pBackup->clearSRAM();
          g_pBackup->restoreDailySRAM();
        }
      }
      m_iPageStep = 3;
      // The counter is loaded here because step 3 just counts down from whatever it finds.
      m_iPageCounter = kClearFrames;
      break;
    default:
      // The decrement comes before the test, so from 120 the page leaves on its 119th pass, when
      // the counter reaches 1.
      if (--m_iPageCounter <= 1) m_iState = STATE_ENTER;
      break;
  }
}

void TestMenu::drawBackupClear() const {
  put(0, testmenu::kTitleY, kWhite, "BACKUP DATA CLEAR", kCentre);
  // The choice stays on screen during steps 1 and 2, until the clear is done.
  if (m_iPageStep < 3) {
    put(580, 120, kWhite, "YES(CLEAR)");
    put(580, 150, kWhite, "NO(CANCEL)");
    // The cursor's height must match the two labels: 30 * 4 = 120 for YES and 30 * 5 = 150 for NO.
    put(520, kLineHeight * (kBaseLine + m_iPageCursor), kWhite, kCursor);
    putButtonMoji();
    return;
  }
  // Bit 4 of the falling counter makes the text blink in spans of 16 frames: hidden from 120 down
  // to 112, shown from 111 to 96, and so on.
  if ((m_iPageCounter & 0x10) == 0) put(0, 120, kWhite, "COMPLETED", kCentre);
}
