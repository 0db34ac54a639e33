#include "game/object/ArrangeObject.h"

#include "engine/database/Bone.h"
#include "game/shell/util/StandInLog.h"

void new_VRBArrangeObjectManagerHarrok() {}
void delete_VRBArrangeObjectManagerHarrok() {}

void gHarrokCreateArrangeObject(ov::_sSerial::_sBone* bone, ov::_sSerial::_sMatrix34* matrix) {
  // A null bone, or one whose name is null, is logged as "null".
  const char* name = bone != nullptr && bone->name.c_str() != nullptr ? bone->name.c_str() : "null";
  // Without a matrix the unit matrix is used; the logged numbers are the fourth column, the
  // translation.
  const ov::_sSerial::_sMatrix34& m = matrix != nullptr ? *matrix : ov::_sSerial::_sMatrix34::unit;
  g_standInLog.add(bone, "gHarrokCreateArrangeObject(%s, %g, %g, %g)", name, static_cast<double>(m.m[0][3]),
                   static_cast<double>(m.m[1][3]), static_cast<double>(m.m[2][3]));
}
void gHarrokCreateArrangeObjectDone() { g_standInLog.add(nullptr, "gHarrokCreateArrangeObjectDone()"); }
void gHarrokDeleteArrangeObject() { g_standInLog.add(nullptr, "gHarrokDeleteArrangeObject()"); }

namespace {
float g_fFrameSpeedTimes = 1.0f;
}  // namespace

void VRBArrangeObject_setFrameSpeedTimes(float times) { g_fFrameSpeedTimes = times; }
float VRBArrangeObject_getFrameSpeedTimes() { return g_fFrameSpeedTimes; }
