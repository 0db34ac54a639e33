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

// Kind 61, the line: the copies evenly from the start point (copy 0) to the
// end point (copy n − 1); a single copy stays at the leaf's origin.
class _fnmPlaceLineShaped : public _fnmApplyingBase {
 public:
  _fnmPlaceLineShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmPlaceLineShaped>(t, b, l);
  }
  static u32 GetId() { return 61; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;

  const KfVector& offset() const { return m_offset; }

 private:
  KfVector m_start{}, m_end{};
  KfVector m_offset{};
};

// Kind 62, select location: each copy takes one of a list of stored
// placements (translation, rotation in degrees, scale), chosen by the
// selection type: 0 by leaf index, 1 and 2 through the easy random table at
// the own or the branch counter plus the leaf index, 3 a generator draw at
// every window entry, 4 a draw again at every running frame (a paused
// trunk, step 0, holds the pick); other types take the first. It applies in
// Exec under the applying convention, so with keep calling and keep
// affection the placement holds after the window. An empty list disables it.
class _fnmPlaceSelectLocation : public _fnmApplyingBase {
 public:
  static constexpr u32 STATE_FIRST_FRAME = 0x1;  // a frame of the window has run; kept by initializeState
  static constexpr u32 kLocationWords = 9;

  _fnmPlaceSelectLocation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmPlaceSelectLocation>(t, b, l);
  }
  static u32 GetId() { return 62; }
  void ExecCalling1st(ZvMatrix* m, float step) override;
  void ExecCallingNow(ZvMatrix*, float step) override;
  void Exec(ZvMatrix* m, float) override;

  // The index of the location picked last.
  u32 picked() const { return m_picked; }

 private:
  void _SetRandomParam();

  s32 m_type = 0;
  u32 m_count = 0;
  u32 m_picked = 0;
  ZvMatrix m_location{};
  u32 m_state = 0;
};

// Kind 63, the polygon: the copies along an open polyline or a closed
// polygon of listed points, either spaced equally over the whole length or
// by each segment's own count, each turned to follow its segment by the
// turn of the segment's first point (0 keeps the leaf's orientation, 1
// aligns its Z axis with the segment and its Y axis with the normal of the
// plane through the origin, the reference axis and the segment; 2 and 3
// the same after a quarter turn about that normal one way or the other).
// Fewer than two copies, too few points or a reference axis outside 0 to
// 5 place nothing; a point array that cannot be allocated disables it.
class _fnmPlacePolygonShaped : public _fnmApplyingBase {
 public:
  struct Point {
    KfVector at;  // w 0
    s32 count;    // copies on the segment that starts here
    s32 turn;
  };

  _fnmPlacePolygonShaped(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  ~_fnmPlacePolygonShaped() override;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmPlacePolygonShaped>(t, b, l);
  }
  static u32 GetId() { return 63; }
  void ExecCalling1st(ZvMatrix*, float) override;
  void ExecCallingNow(ZvMatrix* m, float) override;

  const KfVector& position() const { return m_position; }
  const ZvRotation& rotation() const { return m_rotation; }

  // The shortest turn from `from` to `to`; when they point opposite ways a
  // half turn about `fallback` (or, without one, an axis across `from`).
  static void _TwoVectors_to_Quaternion(ZvQuaternion* out, const KfVector* from, const KfVector* to,
                                        const KfVector* fallback);
  // v turned by `angle` about the axis as given (not normalised).
  static void _ArbitraryRotation(KfVector* v, const KfVector* axis, s32 angle);
  // The rotation that takes +Y to `up` and +Z along `dir` (perpendicular to
  // it), as angles for ZvMatrixRotate.
  static ZvRotation _Establishment(const KfVector* up, const KfVector* dir);

 private:
  // The segment of copy i of n and its distance along it.
  void _Locate(u32 used, s32 n, s32 i, u32* segment, f32* distance) const;

  bool m_closed = false;
  bool m_equalSpacing = true;
  s32 m_axis = 0;
  KfVector m_position{};
  ZvRotation m_rotation{};
  KfVector m_side{}, m_normal{};
  u32 m_used = 0;
  Point* m_points = nullptr;
};
