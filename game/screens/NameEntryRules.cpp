// The name entry's tables, its rejected-word list and the name rules.
#include "game/screens/NameEntry.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/files/File.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"

namespace nameentry {

// The position is the letter number, so the order must match entry_char_model_string: 0 to 25 are
// the letters, 29 is the heart, written "*", and digit d is 30 + d.
const char entry_char_ascii[kLetters + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ.?!*0123456789#$";

// Rows of the wall, top to bottom.
// clang-format off
const int name_entry_disp_char_list[kSlots] = {
    0,  1,  2,  3,  4,  5,  6,  7,  8,  9,
    10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
    20, 21, 22, 23, 24, 25, 26, 27, 28, 29,
    30, 31, 32, 33, 34, 35, 36, 37, 38, 39,
    -1, -1, -1, -1, -1, -1, kLetterDelete, kSlotEndPart, kLetterEnd, kSlotEndPart,
};
// clang-format on

const char* const entry_char_model_string[kLetters] = {
    "ny_alphabet_a__a",
    "ny_alphabet_b__b",
    "ny_alphabet_c__c",
    "ny_alphabet_d__d",
    "ny_alphabet_e__e",
    "ny_alphabet_f__f",
    "ny_alphabet_g__g",
    "ny_alphabet_h__h",
    "ny_alphabet_i__i",
    "ny_alphabet_j__j",
    "ny_alphabet_k__k",
    "ny_alphabet_l__l",
    "ny_alphabet_m__m",
    "ny_alphabet_n__n",
    "ny_alphabet_o__o",
    "ny_alphabet_p__p",
    "ny_alphabet_q__q",
    "ny_alphabet_r__r",
    "ny_alphabet_s__s",
    "ny_alphabet_t__t",
    "ny_alphabet_u__u",
    "ny_alphabet_v__v",
    "ny_alphabet_w__w",
    "ny_alphabet_x__x",
    "ny_alphabet_y__y",
    "ny_alphabet_z__z",
    "ny_alphabet_dot__dot",
    "ny_alphabet_question__question",
    "ny_alphabet_exclamation__exclamation",
    "ny_alphabet_heart",
    "ny_alphabet_num0__num0",
    "ny_alphabet_num1__num1",
    "ny_alphabet_num2__num2",
    "ny_alphabet_num3__num3",
    "ny_alphabet_num4__num4",
    "ny_alphabet_num5__num5",
    "ny_alphabet_num6__num6",
    "ny_alphabet_num7__num7",
    "ny_alphabet_num8__num8",
    "ny_alphabet_num9__num9",
    "ny_alphabet_arrow",
    "ny_gascylinder",
};

namespace {

// Built on first use, so it does not depend on the order in which static objects are initialised.
std::vector<std::string>& words() {
  static std::vector<std::string> s_words;
  return s_words;
}

bool wordChar(char c) { return (c >= 'A' && c <= 'Z') || c == '4' || c == '6' || c == '9'; }

// Clearing all four bytes first and copying at most three keeps the name terminated.
void setName(char name[4], const char* text) {
  std::memset(name, 0, 4);
  std::memcpy(name, text, std::min<size_t>(std::strlen(text), kNameLength));
}

}  // namespace

// Rows go downwards, so y falls as the slot rises. Slot 48 is column 8, row 4: x = -28 + 8 x 6.2 =
// 21.6 and y = 11 - 4 x 4.6 = -7.4. The slot is not range-checked.
ov::_sSerial::_sVector3d slotHome(int slot) {
  const int column = slot % kColumns;
  const int row = slot / kColumns;
  return {char_a_pos.x + static_cast<f32>(column) * char_h_distance,
          char_a_pos.y - static_cast<f32>(row) * char_v_distance, char_a_pos.z};
}

std::vector<std::string> parseDisabledWords(const char* text, size_t size) {
  std::vector<std::string> out;
  size_t at = 0;
  int line = 0;
  while (text != nullptr && at < size) {
    size_t end = at;
    while (end < size && text[end] != '\n') ++end;
    // Counted before blank lines are passed over, so the number in the warning matches the line in
    // the file.
    ++line;
    size_t last = end;
    // Drops the carriage return of a CR LF ending, which would otherwise fail wordChar and cost
    // the whole word.
    if (last > at && text[last - 1] == '\r') --last;
    const std::string word(text + at, last - at);
    // Steps over the newline; after a last line without one this lands past size and ends the
    // loop.
    at = end + 1;
    if (word.empty()) continue;
    // Nothing is trimmed or converted, so lower case or a trailing space makes the line bad.
    const bool ok =
        word.size() >= kWordMin && word.size() <= kWordMax && std::all_of(word.begin(), word.end(), wordChar);
    if (ok) {
      out.push_back(word);
    } else {
      g_dbgConsole.printf("warning: %s line %d is not a word of 2 to 6 of A-Z, 4, 6 and 9: skipped\n", kWordFile, line);
    }
  }
  return out;
}

void loadDisabledWords() {
  // Cleared first, so a failed load leaves an empty list and not the previous one.
  words().clear();
  brevo::File* file = g_pBankManager != nullptr ? g_pBankManager->getFileHandle() : nullptr;
  if (file == nullptr || !file->loadAuto(kWordFile)) {
    g_dbgConsole.printf("warning: cannot read [ %s ]: no name is rejected\n", kWordFile);
    return;
  }
  // The words are copied into strings here, so the file's buffer can be released straight after.
  words() = parseDisabledWords(static_cast<const char*>(file->getBuffer()), static_cast<size_t>(file->getRealSize()));
  file->freeAutoBuffer();
}

// Takes the words unchecked, unlike parseDisabledWords. They must not be empty: strstr finds an
// empty word in every name.
void setDisabledWords(std::vector<std::string> list) { words() = std::move(list); }

const std::vector<std::string>& disabledWords() { return words(); }

int check_disable_word(const char* name) {
  if (name == nullptr) return 0;
  for (const std::string& w : words()) {
    if (std::strstr(name, w.c_str()) != nullptr) return 1;
  }
  return 0;
}

// The count must match the name's length on entry, since it is the index written to. Deleting from
// an empty name changes nothing but still answers true.
bool takeLetter(char name[4], s32* count, int letter) {
  if (letter == kLetterDelete) {
    *count = std::max(*count - 1, 0);
    name[*count] = '\0';
    return true;
  }
  if (letter < 0 || letter >= kLetterDelete) return false;
  const char c = entry_char_ascii[letter];
  if (*count < kNameLength) {
    name[*count] = c;
    ++*count;
  } else {
    // A full name drops its first character: "ABC" and then "D" gives "BCD".
    name[0] = name[1];
    name[1] = name[2];
    name[2] = c;
    *count = kNameLength;
  }
  name[*count] = '\0';
  name[3] = '\0';
  return true;
}

void checkName(char name[4], s32* count, int player) {
  // Terminated before the check, because check_disable_word reads up to the zero byte.
  name[3] = '\0';
  if (name[0] == '\0' || check_disable_word(name) != 0) {
    setName(name, kDefaultName[player != 0 ? 1 : 0]);
    *count = kNameLength;
  }
}

// Catches a word split across the two names, which checkName cannot see: "XAB" and "CDX" each pass
// a list holding "ABCD", but joined they contain it.
void checkJoinedNames(char name1[4], s32* count1, char name2[4], s32* count2) {
  // Two names of three characters and the terminator need 7 bytes, so both appends fit.
  char joined[8] = {};
  name1[3] = name2[3] = '\0';
  std::strcat(joined, name1);
  std::strcat(joined, name2);
  if (check_disable_word(joined) == 0) return;
  setName(name1, kDefaultName[0]);
  setName(name2, kDefaultName[1]);
  *count1 = *count2 = kNameLength;
}

}  // namespace nameentry
