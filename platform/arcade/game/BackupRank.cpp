// The monthly rankings of the statistics image.
#include <array>
#include <cstring>

#include "platform/arcade/game/Backup.h"
#include "platform/arcade/game/BackupLocal.h"

namespace {

constexpr int kEntries = VrbStatsImage::kRankEntries;
constexpr int kNameSize = 4;

// Default names: a consonant cluster and a vowel, three tables picked from
// the same 60 names with different steps. Columns: cluster, vowel.
constexpr const char kClusters[][3] = {"BR", "DR", "GR", "KR", "PR", "TR", "BL", "FL", "GL", "KL", "PL", "SL"};
constexpr char kVowels[] = "AEIOU";
constexpr int kClusterCount = sizeof kClusters / sizeof kClusters[0];
constexpr int kNameCount = kClusterCount * 5;

using NameTable = std::array<std::array<char, kNameSize>, kEntries>;

constexpr NameTable makeNames(int start, int step) {
  NameTable table{};
  for (int i = 0; i < kEntries; ++i) {
    const int n = (start + i * step) % kNameCount;
    table[i] = {kClusters[n / 5][0], kClusters[n / 5][1], kVowels[n % 5], 0};
  }
  return table;
}

// The one-player table, then player 1 and player 2 of the two-player table.
constexpr NameTable kDefaultNames1P = makeNames(0, 7);
constexpr NameTable kDefaultNames2P1 = makeNames(11, 13);
constexpr NameTable kDefaultNames2P2 = makeNames(29, 17);

// A name into its 4 bytes: at most 3 characters and the terminator, so a
// longer name never runs into the next field.
void copyName(char* out, const char* name) {
  std::memset(out, 0, kNameSize);
  if (name != nullptr) std::strncpy(out, name, kNameSize - 1);
}

// Opens a place for score in the table; the entry there, or null when the
// score takes no place. Entries from the place move one down and the last
// drops out; the place still holds the displaced entry's bytes.
VrbRankEntry* insertPlace(VrbRankEntry* table, int place) {
  if (place < 0) return nullptr;
  std::memmove(&table[place + 1], &table[place], sizeof(VrbRankEntry) * (kEntries - 1 - place));
  return &table[place];
}

}  // namespace

VrbRankEntry* acpBackup::getRankDataAddr(bool twoPlayer) { return twoPlayer ? m_stats.rank2P : m_stats.rank1P; }

int acpBackup::getRankIn(bool twoPlayer, s32 score) const {
  const VrbRankEntry* table = twoPlayer ? m_stats.rank2P : m_stats.rank1P;
  for (int place = 0; place < kEntries; ++place) {
    if (table[place].score < score) return place;
  }
  return -1;
}

void acpBackup::setRank1P(int stage, int side, s32 score, int grade, const char* name) {
  VrbRankEntry* entry = insertPlace(m_stats.rank1P, getRankIn(false, score));
  if (entry == nullptr) return;
  entry->stage = static_cast<u8>(stage);
  entry->sideOrTeamwork = static_cast<u8>(side);
  entry->grade1 = static_cast<u8>(grade);
  entry->score = score;
  copyName(entry->name, name);
}

void acpBackup::setRankBoth(int stage, s32 score, int teamwork, int grade1, int grade2, const char* name1,
                            const char* name2) {
  VrbRankEntry* entry = insertPlace(m_stats.rank2P, getRankIn(true, score));
  if (entry == nullptr) return;
  entry->stage = static_cast<u8>(stage);
  entry->score = score;
  entry->sideOrTeamwork = static_cast<u8>(teamwork);
  entry->grade1 = static_cast<u8>(grade1);
  entry->grade2 = static_cast<u8>(grade2);
  copyName(entry->name, name1);
  copyName(entry->name2, name2);
}

void acpBackup::InitRank() {
  const backup_detail::LocalDate date = backup_detail::today();
  m_stats.rankStamp[0] = static_cast<u8>(date.yearsSince1900 % 10);
  m_stats.rankStamp[1] = static_cast<u8>(date.month);
  m_stats.rankStamp[2] = static_cast<u8>(date.day);
  m_stats.rankStamp[3] = 0;
  for (int i = 0; i < kEntries; ++i) {
    const s32 score = 10000 - 70 * i;
    const u8 stage = static_cast<u8>(i <= 49 ? 2 + i % 2 : 1);
    const u8 grade = static_cast<u8>(i / 19);

    VrbRankEntry& one = m_stats.rank1P[i];
    std::memset(&one, 0, sizeof one);
    std::memcpy(one.name, kDefaultNames1P[i].data(), kNameSize);
    std::memcpy(one.name2, kDefaultNames1P[i].data(), kNameSize);
    one.stage = stage;
    one.sideOrTeamwork = static_cast<u8>(i % 2);
    one.grade1 = grade;
    one.score = score;

    VrbRankEntry& two = m_stats.rank2P[i];
    std::memset(&two, 0, sizeof two);
    std::memcpy(two.name, kDefaultNames2P1[i].data(), kNameSize);
    std::memcpy(two.name2, kDefaultNames2P2[i].data(), kNameSize);
    two.stage = stage;
    two.sideOrTeamwork = 50;
    two.grade1 = grade;
    two.grade2 = grade;
    two.score = score;
  }
}

bool acpBackup::MonthryCheck() const {
  const backup_detail::LocalDate date = backup_detail::today();
  return m_stats.rankStamp[0] != date.yearsSince1900 % 10 || m_stats.rankStamp[1] != date.month ||
         m_stats.rankStamp[2] > date.day;
}
