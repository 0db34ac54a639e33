// The ranking rows' texts: place and score fields, validated names and the
// icon glyphs of the ranking font.
#include <cstdio>
#include <cstring>

#include "game/screens/Rank.h"
#include "platform/arcade/game/System.h"

namespace {

// Icons by stage 0 to 7 (0 is never stored), grade 0 (S) to 5 (E) and
// teamwork band 0 to 4.
constexpr char stage_icon_list[8] = {'x', 'v', 'w', 'x', 'v', 'y', 'z', 'z'};
constexpr char grade_icon_list[6] = {'s', 'a', 'b', 'c', 'd', 'e'};
constexpr char heart_icon_list[5] = {'j', 'k', 'l', 'm', 'n'};
static_assert(sizeof stage_icon_list == 8 && sizeof grade_icon_list == 6 && sizeof heart_icon_list == 5);

// The upper bound of each teamwork band but the last.
constexpr int kHeartBands[4] = {24, 49, 74, 89};

constexpr char kEmptyDigit = 'o';
constexpr char kEmptySeparator = '<';
constexpr int kNameLength = 3;
constexpr int kScoreMax = 99999999;

char stageIcon(int stage) { return stage >= 1 && stage <= 7 ? stage_icon_list[stage] : stage_icon_list[1]; }
char gradeIcon(int grade) { return grade >= 0 && grade <= 5 ? grade_icon_list[grade] : grade_icon_list[5]; }
char heartIcon(int teamwork) {
  int band = 0;
  while (band < 4 && teamwork > kHeartBands[band]) ++band;
  return heart_icon_list[band];
}

bool nameCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '!' || c == '?' || c == '*';
}

bool wideScreen() { return g_iScreenMode == 0; }

// A name as it shows: itself, or "..." when it is longer than three or
// holds a character the ranking does not take. Read within 4 bytes.
const char* shownName(const char* name) {
  if (name == nullptr) return "...";
  const size_t length = strnlen(name, kNameLength + 1);
  if (length > kNameLength) return "...";
  for (size_t i = 0; i < length; ++i) {
    if (!nameCharacter(name[i])) return "...";
  }
  return name;
}

// Appends to a text of `size` bytes, cutting what does not fit; the text
// stays terminated.
class Text {
 public:
  Text(char* out, size_t size) : m_out(out), m_size(size) {
    if (m_size > 0) m_out[0] = '\0';
  }
  void add(const char* s) {
    for (; *s != '\0'; ++s) add(*s);
  }
  void add(char c) {
    if (m_length + 1 >= m_size) return;
    m_out[m_length++] = c;
    m_out[m_length] = '\0';
  }
  // A name in three positions, "o" filling the rest before or after it.
  void name(const char* stored, bool rightAligned) {
    const char* shown = shownName(stored);
    const int pad = kNameLength - static_cast<int>(std::strlen(shown));
    if (rightAligned) pad_(pad);
    add(shown);
    if (!rightAligned) pad_(pad);
  }

 private:
  void pad_(int n) {
    for (int i = 0; i < n; ++i) add(kEmptyDigit);
  }
  char* m_out;
  size_t m_size;
  size_t m_length = 0;
};

}  // namespace

void acpRank::make_rank_string(char* out, size_t size, int place) {
  Text text(out, size);
  if (place < 1 || place > kPlaces) return;
  char digits[kFieldText];
  std::snprintf(digits, sizeof digits, "%2d", place);
  for (char* c = digits; *c != '\0'; ++c) text.add(*c == ' ' ? kEmptyDigit : *c);
  char suffix = 'i';
  if (place % 10 == 1 && place != 11) suffix = 'f';
  if (place % 10 == 2 && place != 12) suffix = 'g';
  if (place % 10 == 3 && place != 13) suffix = 'h';
  text.add(wideScreen() ? suffix : ' ');
}

void acpRank::make_score_string(char* out, size_t size, int score) {
  // Eight digit positions with a separator after the second and the fifth,
  // written from the right.
  static constexpr char kLayout[] = "dd,ddd,ddd";
  constexpr int kWidth = sizeof kLayout - 1;
  char field[kWidth + 1];
  field[kWidth] = '\0';
  int value = score < 0 ? 0 : (score > kScoreMax ? kScoreMax : score);
  for (int i = kWidth - 1; i >= 0; --i) {
    if (kLayout[i] == ',') {
      field[i] = value > 0 ? ',' : kEmptySeparator;
    } else {
      field[i] = value > 0 || i == kWidth - 1 ? static_cast<char>('0' + value % 10) : kEmptyDigit;
      value /= 10;
    }
  }
  Text text(out, size);
  text.add(field);
}

void acpRank::make_ranking_string_1P(char* out, size_t size, int place, int stage, int grade, const char* name,
                                     int score, int side) {
  char field[kFieldText];
  Text text(out, size);
  text.add("$c3");
  make_rank_string(field, sizeof field, place);
  text.add(field);
  text.add("$c0");
  if (wideScreen()) text.add(stageIcon(stage));
  text.add(kEmptySeparator);
  text.add(gradeIcon(grade));
  text.add(side == 0 ? "$c1" : "$c2");
  text.name(name, false);
  text.add("$c0");
  text.add(kEmptySeparator);
  make_score_string(field, sizeof field, score);
  text.add(field);
}

void acpRank::make_ranking_string_2P(char* out, size_t size, int place, int stage, int grade1, const char* name1,
                                     int grade2, const char* name2, int teamwork, int score) {
  char field[kFieldText];
  Text text(out, size);
  text.add("$c3");
  make_rank_string(field, sizeof field, place);
  text.add(field);
  text.add("$c0");
  if (wideScreen()) text.add(stageIcon(stage));
  text.add(kEmptySeparator);
  text.add(gradeIcon(grade1));
  text.add("$c1");
  text.name(name1, true);
  text.add("$c0");
  text.add(heartIcon(teamwork));
  text.add("$c2");
  text.name(name2, false);
  text.add("$c0");
  text.add(gradeIcon(grade2));
  text.add(kEmptySeparator);
  make_score_string(field, sizeof field, score);
  text.add(field);
}
