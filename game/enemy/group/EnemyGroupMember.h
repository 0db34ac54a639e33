// What the species that live in groups of the registry (the water strider
// and the giant water bug) share: the frame-crossing tracker over their
// sequences, the yaw ease across +-pi, the rotation swap of a model that
// turns itself, and the registry membership that joins at set-up and
// leaves exactly once.
//
//   struct TFoo : ..., VRBGroupFrameTrack { ... };
//   track(so.getCurrentSequence(), so.getCurrentFrame());  // once a frame
//   if (check_frame_step_over(ATTACK_B, 10.0f)) strike();
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemySOModule;

// The previous and the current sequence and animation frame. A frame f of a
// sequence counts as crossed when that sequence is current and previous <
// f <= current; after a sequence change previous is -1, so frame 0 is
// crossed in the sequence's first frame.
struct VRBGroupFrameTrack {
  int m_iSeqPrev = -1;
  float m_fFramePrev = -1.0f;
  int m_iSeqNow = -1;
  float m_fFrameNow = -1.0f;

  // Both back to "nothing seen yet".
  void reset() { *this = VRBGroupFrameTrack{}; }
  // The frame's sequence and frame become current.
  void track(int sequence, float frame);
  // The same with the module's current sequence and frame.
  void update(const VRBEnemySOModule& so);
  bool check_frame_step_over(int sequence, float frame) const {
    return m_iSeqNow == sequence && m_fFramePrev < frame && frame <= m_fFrameNow;
  }
};

// The yaw `from` moved by a whole turn so that it lies within pi of `to`
// (the short way across +-pi): when |to - from| > pi, from - 2 pi for a
// yaw of 0 or more, from + 2 pi for a negative one.
float vrbGroupYawNear(float from, float to);

// The general inverse of a 3x4 matrix; the identity when its determinant
// is at most 1.1920929e-7.
ov::_sSerial::_sMatrix34 vrbGroupInverse34(const ov::_sSerial::_sMatrix34& m);

// The model's world matrix loses the rotation applied last frame and gets
// the new one: world = next x inverse(rot) x world; rot = next.
void vrbGroupSwapRotation(ov::_sSerial::_sMatrix34& world, ov::_sSerial::_sMatrix34& rot,
                          const ov::_sSerial::_sMatrix34& next);

// The rotation about y by the yaw (then x and z by their angles), without
// translation.
ov::_sSerial::_sMatrix34 vrbGroupRotationYXZ(float x, float y, float z);

// The same from a vector of angles (x, y, z).
inline ov::_sSerial::_sMatrix34 vrbGroupRotation(const ov::_sSerial::_sVector3d& angle) {
  return vrbGroupRotationYXZ(angle.x, angle.y, angle.z);
}

// The model's turn of last frame (matRot) taken out of its world matrix and
// the turn of the angles put in, its translation kept where it was (the
// products alone would swing it about the world origin); a singular matRot
// is undone as the identity. matRot becomes the new turn. Without a model
// only matRot changes.
void vrbGroupTurnModel(VRBEnemySOModule& so, ov::_sSerial::_sMatrix34& matRot, const ov::_sSerial::_sVector3d& angle);

// Registry membership (group_root): the member number add_member gives, or
// -1 without a registry or a free slot.
int vrbGroupJoin(int group, int kind);
// Leaves the group once: with a member number of 0 or more and a registry,
// sub_member and the number becomes -1; nothing otherwise.
void vrbGroupLeave(int group, int kind, int& memberNo);
