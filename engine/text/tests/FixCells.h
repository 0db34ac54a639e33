// What the debug overlay holds this frame, read back in cells (8 x 16
// pixels) with the text narrowed to ASCII: the record tests compare against
// what their code put. Header only.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "engine/text/Fix.h"

namespace vrtest {

struct FixCellText {
  s32 column, row;
  u32 color;
  std::string text;
  bool operator==(const FixCellText&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FixCellText& s) {
  return out << "(" << s.column << "," << s.row << " c" << s.color << " \"" << s.text << "\")";
}

// The queued strings in drawing order.
inline std::vector<FixCellText> fixCells() {
  std::vector<FixCellText> out;
  for (const ov::_sFix::FIX_STRING* s = ov::_sFix::getStringList(); s != nullptr; s = s->pNext) {
    std::string text;
    for (const u16* p = s->pwstrText; *p != 0; ++p) text += static_cast<char>(*p);
    out.push_back({s->slX / ov::_sFix::kCellWidth, s->slY / ov::_sFix::kCellHeight, s->ulColor, text});
  }
  return out;
}

}  // namespace vrtest
