// The name entry's tables and name rules, shared by acpRank's entry
// (RankNameEntry.cpp, RankNameEntryDraw.cpp) and its tests.
//
// Letters: a letter number indexes entry_char_ascii; 0 to 39 enter their
// character, kLetterDelete removes the last one, kLetterEnd ends the
// player's entry; "#" and "$" (40 and 41 of the string) never enter a name.
// The wall: 50 slots, 5 rows of 10 columns, slot = row x 10 + column, each a
// letter number, kSlotEmpty or kSlotEndPart (the end object's other cells,
// which aim as slot 48).
//
// Rejected words: a list read from the data file kWordFile, one word a
// line. A word is 2 to 6 characters of "A" to "Z", "4", "6" and "9"; a
// line longer than that or holding anything else is skipped with one
// console line saying which. A file the banks lack (or an empty one)
// rejects nothing. A name is rejected when a listed word occurs anywhere in
// it. Main thread only.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Vector.h"

namespace nameentry {

constexpr int kLetters = 42;
constexpr int kLetterDelete = 40;
constexpr int kLetterEnd = 41;
constexpr int kSlots = 50;
constexpr int kColumns = 10;  // char_horizon_num
constexpr int kSlotEmpty = -1;
constexpr int kSlotEndPart = -2;
constexpr int kSlotEnd = 48;
constexpr int kNameLength = 3;  // characters; names are 4 bytes with the terminator
constexpr size_t kWordMin = 2;
constexpr size_t kWordMax = 6;
constexpr const char* kWordFile = "system:system/other/disabled_word_list.txt";
// The defaults of an empty or rejected name, by player.
constexpr const char* kDefaultName[2] = {"RIK", "MRL"};

extern const char entry_char_ascii[kLetters + 1];
extern const int name_entry_disp_char_list[kSlots];
extern const char* const entry_char_model_string[kLetters];

// World units: the home of slot 0 and the spacing of columns and rows.
constexpr ov::_sSerial::_sVector3d char_a_pos{-28.0f, 11.0f, -46.0f};
constexpr f32 char_h_distance = 6.2f;
constexpr f32 char_v_distance = 4.6f;
// The home position of a slot (0 to 49).
ov::_sSerial::_sVector3d slotHome(int slot);

// The list the filter uses. load reads it through the bank manager's file
// handle (nothing, and an empty list, without the file); set replaces it
// (tests); parse takes the words of a text, one a line, skipping bad lines
// with a console line each.
void loadDisabledWords();
void setDisabledWords(std::vector<std::string> words);
std::vector<std::string> parseDisabledWords(const char* text, size_t size);
const std::vector<std::string>& disabledWords();

// 1 when a listed word occurs in the zero-terminated name, else 0 (0 for
// null).
int check_disable_word(const char* name);

// A letter taken by a player whose name holds count characters: letter 40
// deletes the last character (not below 0); 0 to 39 append while count is
// below 3, else the name shifts left and the new one becomes the third;
// the end letter and anything else change nothing. The name stays
// terminated within its 4 bytes. Answers whether a character was entered
// or deleted (the entry's click).
bool takeLetter(char name[4], s32* count, int letter);
// A player's end: an empty name or one holding a rejected word becomes the
// player's default (count 3).
void checkName(char name[4], s32* count, int player);
// Both players' end: when name 1 joined with name 2 holds a rejected word,
// both become their defaults.
void checkJoinedNames(char name1[4], s32* count1, char name2[4], s32* count2);

}  // namespace nameentry
