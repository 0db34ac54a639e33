// The placement family: kinds that spread the leaves one leaf control made
// together (its make count n, each leaf's index i from 0) over a shape.
// They post-multiply the leaf matrix, which the leaf rebuilds every frame,
// in ExecCallingNow only, so a leaf is placed while the window lasts.
//
// Kind 60, the fan: the copies on an arc (or, with equal start and end
// angles, the whole circle split into n) about one axis, at a radius
// scaled by the frame's time step, so a paused trunk (step 0) keeps every
// copy at the leaf's origin.
#pragma once

#include "layout/modules/FnmCommon.h"

class _fnmPlaceFanShaped : public _fnmApplyingBase {
 public:
  _fnmPlaceFanShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmPlaceFanShaped>(t, b, l);
  }
  static u32 GetId() { return 60; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;

  // The copy's angle in 1/65536 turn: 0 until a window entry computes it
  // for more than one copy.
  s32 angle() const { return m_angle; }

 private:
  s32 m_axis = 0;  // 0 X, 1 Y, 2 Z
  s32 m_start = 0, m_end = 0;
  f32 m_radius = 0.0f;
  bool m_offsetInPlane = true;  // form 0; else turned about the axis and pushed out
  s32 m_angle = 0;
};
