// _sSkeleton: the bones of one model hierarchy of a scene database, owned
// (element 0 is the root), and how many blend matrices its skinned shapes
// use.
//
// Stored fields, in file order (then the named base's):
//   bone             strong links to _sBone
//   blendBoneNumber  u32, required: the number of blend matrices
//
// Lookups walk the bones from index 0 and return the first match: null
// entries are skipped, and a bone whose compared name holds no characters at
// all (read from a file so) never matches, while a fresh bone's empty name
// matches "". A null name finds nothing.
#pragma once

#include "engine/database/Bone.h"
#include "engine/database/Resource.h"

namespace ov {

namespace _sSerial {

class _sSkeleton : public _sResource {
  PALVOREN_CLASS(_sSkeleton, _sResource)
 public:
  palvoren::ObjectVector<_sBone, true> bone;
  u32 blendBoneNumber;

  // Replaces the bones by n new, empty ones (each held by the array only).
  void createBone(vud::ULong n);
  // Does nothing: bones go with the array.
  void destroyBone() {}
  _sBone* getBoneByName(const char* name) const;
  _sBone* getBoneByFullName(const char* name) const;

  s32 getBoneNumber() const { return bone.getSize(); }
  _sBone* getBone(s32 i) const { return bone[i]; }
};

}  // namespace _sSerial

}  // namespace ov
