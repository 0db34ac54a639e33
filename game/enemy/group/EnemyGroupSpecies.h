// What the species of enemy groups share: following their own sequence and
// frame from one frame to the next (so a frame of an animation counts once,
// whatever the speed), undoing last frame's turn of the model before the new
// one is put in, and joining and leaving their group in the registry.
//
//   VRBGroupFrameTrack track;
//   track.update(so);                        // first thing in the AI hook
//   if (track.crossed(SEQ_ATTACK, 20)) ...   // the attack's frame 20 came
//   vrbGroupTurnModel(so, m_matRot, m_vecAngle);
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEnemySOModule;

// The current and previous sequence and animation frame. After a sequence
// change the previous frame is -1, so frame 0 of a new sequence is crossed
// in its first frame.
struct VRBGroupFrameTrack {
  int m_iSeqPrev = -1;
  float m_fFramePrev = -1.0f;
  int m_iSeqNow = -1;
  float m_fFrameNow = -1.0f;

  // Both back to "nothing seen yet".
  void reset() { *this = VRBGroupFrameTrack{}; }
  // Moves now to previous and reads the module's sequence and frame.
  void update(const VRBEnemySOModule& so);
  // Frame f of the sequence was passed in the last update: previous < f <= now.
  bool crossed(int sequence, float f) const {
    return m_iSeqNow == sequence && m_fFramePrev < f && f <= m_fFrameNow;
  }
};

// Rotation about y by angle.y, then x, then z (Ry * Rx * Rz), radians, no
// translation.
ov::_sSerial::_sMatrix34 vrbGroupRotation(const ov::_sSerial::_sVector3d& angle);

// The model's turn of last frame (matRot) taken out of its world matrix and
// the turn of the angles put in: world = Rnew * (Rold^-1 * world), its
// translation kept where it was. A singular Rold (determinant not above
// 2^-23) is undone as the identity.
// matRot becomes Rnew. Without a model only matRot changes.
void vrbGroupTurnModel(VRBEnemySOModule& so, ov::_sSerial::_sMatrix34& matRot, const ov::_sSerial::_sVector3d& angle);

// Membership in the registry (group_root): the member number, or -1 when
// there is no registry or no free slot.
int vrbGroupJoin(int group, int kind);
// Leaves once: with a member number of 0 or more and a registry the group
// loses a member and memberNo becomes -1; otherwise nothing changes.
void vrbGroupLeave(int group, int kind, int& memberNo);
