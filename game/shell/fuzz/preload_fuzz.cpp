// Arbitrary bytes read as the preload list file: every entry kept must be a
// list id 0-39 with a name of 1-254 characters, no NUL, no line break and no
// blanks at either end, at most 254 entries a list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/shell/LoadRequest.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  LoadRequestTable table;
  parseLoadRequestLists(reinterpret_cast<const char*>(data), size, &table);
  for (const auto& list : table) {
    if (list.size() > static_cast<size_t>(kLoadRequestListSize)) std::abort();
    for (const LoadRequestEntry& entry : list) {
      const std::string& name = entry.name;
      if (name.empty() || name.size() > 254 || entry.bank != -1 || entry.index != -1) std::abort();
      if (name.find('\0') != std::string::npos || name.find('\n') != std::string::npos) std::abort();
      if (name.front() == ' ' || name.back() == ' ' || name.back() == '\r' || name.front() == '\t') std::abort();
    }
  }
  return 0;
}
