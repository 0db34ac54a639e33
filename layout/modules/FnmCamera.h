// The camera kinds that take what senders send them, acting on the current
// layout camera of the render environment in every frame of their window;
// in a frame without a current camera they do nothing.
//
//  450 CameraPosition     the eye at the leaf matrix's position, or (relative)
//                         the eye captured as the window opens moved by the
//                         leaf matrix
//  451 CameraTarget       the target at the leaf matrix's position, or
//                         (relative) the camera's target of the frame moved
//                         by the leaf matrix
//  452 CameraRoll         the roll from channel 0's sum in degrees (in
//                         1/65536 turns, truncated), added to the camera's
//                         roll when the block's relative word is not 0
//  550 ScreenPerspective  the field of view from channel 0's sum in degrees,
//                         the camera's aspect and depth range kept; a frame
//                         without a sender asks for a field of view of 0,
//                         which the engine camera refuses, keeping its
//                         projection
//  150 TurnCamera         the leaf matrix turned towards the camera's eye:
//                         mode 0 the shortest turn taking the leaf's +Z
//                         onto the eye's direction (a half turn about Y
//                         when it points exactly away), 1 the rotation
//                         columns set to side, the camera's up and the
//                         direction to the eye (scale dropped), 2 a turn
//                         about one axis of the leaf; then, with a non-zero
//                         approach, the leaf moved that far towards the eye
//
// Blocks of 450, 451 and 452: the relative word; 550 has none; 150 mode,
// approach (float), axis of mode 2 (0 X, 1 Y, 2 Z). A leaf standing on the
// eye has no direction to it and is left as it is. Main thread only.
#pragma once

#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmCommon.h"

class QvCamera;

// The current camera of the current render environment, or null.
QvCamera* _fnmCurrentCamera();

class _fnmCameraPosition : public _fnmApplyingBase {
 public:
  _fnmCameraPosition(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmCameraPosition>(t, b, l);
  }
  static u32 GetId() { return 450; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* m, float) override;

 private:
  bool m_relative = false;
  KfVector m_captured{};
};

class _fnmCameraTarget : public _fnmApplyingBase {
 public:
  _fnmCameraTarget(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmCameraTarget>(t, b, l);
  }
  static u32 GetId() { return 451; }
  void ExecCallingNow(ZvMatrix* m, float) override;

 private:
  bool m_relative = false;
};

class _fnmCameraRoll : public _fnmApplyingBase {
 public:
  _fnmCameraRoll(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmCameraRoll>(t, b, l);
  }
  static u32 GetId() { return 452; }
  void ExecCallingNow(ZvMatrix*, float) override;
  void SetExternControlParam(u32 channel, float v) override { m_received.add(channel, v); }
  void ClearExternControlParam() override { m_received.clear(); }

 private:
  FnmReceived<1> m_received;
  bool m_relative = false;
};

class _fnmScreenPerspective : public _fnmApplyingBase {
 public:
  using _fnmApplyingBase::_fnmApplyingBase;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmScreenPerspective>(t, b, l);
  }
  static u32 GetId() { return 550; }
  void ExecCallingNow(ZvMatrix*, float) override;
  void SetExternControlParam(u32 channel, float v) override { m_received.add(channel, v); }
  void ClearExternControlParam() override { m_received.clear(); }

 private:
  FnmReceived<1> m_received;
};

class _fnmTurnCamera : public _fnmApplyingBase {
 public:
  _fnmTurnCamera(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmTurnCamera>(t, b, l);
  }
  static u32 GetId() { return 150; }
  void ExecCallingNow(ZvMatrix* m, float) override;

  // out = the rotation taking the unit vector `from` onto the unit vector
  // `to`, no translation: 1, or 0 with the identity when they are (nearly)
  // opposite and no single arc is defined.
  static s32 _RotationArc(ZvMatrix* out, const KfVector* from, const KfVector* to);

 private:
  void _TurnRotateOnly(ZvMatrix* m, const KfVector& d);
  void _TurnSameUpVec(ZvMatrix* m, const KfVector& d);
  void _TurnFixAxis(ZvMatrix* m, const KfVector& d);

  s32 m_mode = 0;
  f32 m_approach = 0.0f;
  s32 m_axis = 0;
};
