#include "engine/text/FontConvert.h"

#include "engine/text/tesmir/CodeUtils.h"

namespace ov::fontconv {

namespace {

using tesmir::CodeUtils;

Converted fromSJIS(u16* dst, const char* text, u32 room) {
  const int n = CodeUtils::convertStrSJIStoUCS2(dst, text, static_cast<int>(room));
  if (n >= 0) return {static_cast<u32>(n) + 1, false};
  return {static_cast<u32>(CodeUtils::wstrlen(dst)) + 1, true};
}

}  // namespace

Converted convert(u16* dst, const char* text, u32 room, s32 encoding) {
  if (room == 0 || dst == nullptr) return {0, text != nullptr && *text != 0};
  room = room > 0x3FFFFFFFu ? 0x3FFFFFFFu : room;
  const u32 bytes = static_cast<u32>(CodeUtils::strlen(text));
  switch (encoding) {
    case 0: {
      // The decoder writes no terminator when it stops early: the result is
      // terminated here, in the last unit of the room when it is full.
      const int srcBytes = bytes < 0x7FFFFFFEu ? static_cast<int>(bytes) + 1 : 0x7FFFFFFF;
      const u32 written = static_cast<u32>(CodeUtils::decodeStrUTF8toUCS2(dst, text, srcBytes, room * 2)) / 2;
      if (written > 0 && dst[written - 1] == 0) return {written, false};
      if (written >= room) {
        dst[room - 1] = 0;
        return {room, true};
      }
      dst[written] = 0;
      // One unit short of the room: a surrogate pair that did not fit. Further
      // back: a malformed sequence, where the text ends.
      return {written + 1, written + 1 >= room};
    }
    case 2: {
      char sjis[kEucWorkSize];
      const int limit = bytes + 1 < kEucWorkSize ? static_cast<int>(bytes) + 1 : static_cast<int>(kEucWorkSize);
      if (CodeUtils::convertStrEUCtoSJIS(sjis, text, limit) <= 0) {
        dst[0] = 0;
        return {1, bytes > 0};
      }
      return fromSJIS(dst, sjis, room);
    }
    case 1:
    default:
      return fromSJIS(dst, text, room);
  }
}

}  // namespace ov::fontconv
