/*
 * Creates a skeleton's bones and finds them by short or full name, both lookups sharing one linear
 * search.
 */
#include "engine/database/Skeleton.h"

#include <cstring>

#include "engine/database/RecordArrays.h"

namespace ov {

namespace _sSerial {

PALVOREN_DEFINE_CLASS(_sSkeleton, "_sSerial::_sSkeleton", Lib_sSerial,
                      PALVOREN_LINKS(bone, "_sBone", 0),
                      PALVOREN_VALUE(blendBoneNumber, "u32", 1, 0u))

namespace {

// The member pointer selects which name is compared. The result is borrowed: the array still owns
// the bone, and createBone replaces it.
_sBone* findBone(const palvoren::ObjectVector<_sBone, true>& bones, const char* name,
                 palvoren::String _sResource::*member) {
  if (name == nullptr) return nullptr;
  for (s32 i = 0; i < bones.getSize(); ++i) {
    _sBone* b = bones[i];
    if (b == nullptr) continue;
    const char* text = (b->*member).c_str();
    if (text != nullptr && std::strcmp(text, name) == 0) return b;
  }
  return nullptr;
}

}  // namespace

// A count too large for a signed 32-bit integer makes zero bones.
void _sSkeleton::createBone(vud::ULong n) { createRecords(bone, n <= 0x7FFFFFFFu ? static_cast<s32>(n) : 0); }

_sBone* _sSkeleton::getBoneByName(const char* text) const { return findBone(bone, text, &_sResource::name); }

_sBone* _sSkeleton::getBoneByFullName(const char* text) const {
  return findBone(bone, text, &_sResource::fullName);
}

}  // namespace _sSerial

}  // namespace ov
