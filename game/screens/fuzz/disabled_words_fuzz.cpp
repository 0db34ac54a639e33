// Arbitrary bytes as the name entry's rejected-word file: every word taken
// must be 2 to 6 of "A" to "Z", "4", "6" and "9"; the filter then runs over
// names made of the input's bytes, and the name rules keep every name
// terminated within its 4 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/screens/NameEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ne = nameentry;
  const char* text = reinterpret_cast<const char*>(data);
  auto words = ne::parseDisabledWords(text, size);
  for (const std::string& w : words) {
    if (w.size() < ne::kWordMin || w.size() > ne::kWordMax) std::abort();
    for (char c : w) {
      if (!((c >= 'A' && c <= 'Z') || c == '4' || c == '6' || c == '9')) std::abort();
    }
  }
  ne::setDisabledWords(std::move(words));
  char name[2][4] = {};
  s32 count[2] = {};
  for (size_t i = 0; i < size && i < 64; ++i) {
    const int player = static_cast<int>(i & 1);
    ne::takeLetter(name[player], &count[player], data[i] % (ne::kLetters + 4) - 2);
    if (name[player][3] != '\0' || count[player] < 0 || count[player] > ne::kNameLength ||
        std::strlen(name[player]) != static_cast<size_t>(count[player])) {
      std::abort();
    }
  }
  ne::checkName(name[0], &count[0], 0);
  ne::checkName(name[1], &count[1], 1);
  ne::checkJoinedNames(name[0], &count[0], name[1], &count[1]);
  if (name[0][3] != '\0' || name[1][3] != '\0') std::abort();
  ne::setDisabledWords({});
  return 0;
}
