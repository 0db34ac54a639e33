// The UV kinds: an offset (U, V) a frame added to what the leaf maps its
// texture through, on a texture leaf to the edges of its UV rectangle, on a
// leaf with a model to the UV offset of one texture layer of the model. The
// leaf sets the rectangle and layer 0 back every frame, so an offset counts
// for its frame; layer 1 is never set back, so offsets given to it add up.
//
//  300 ScrollByCameraDirection  from the yaw (U) and pitch (V) of a
//                    direction given in the layout camera's axes, through a
//                    list of angle ranges per axis: a running sum of
//                    (to − from) × UV per degree over the ranges passed, plus
//                    (|angle| − from) × UV per degree in the range holding
//                    |angle|, negated for a negative angle and wrapped once
//                    into 0 to 1; an angle in no range gives 0
//  301 ScrollNormal  the remainder by 1 of speed × counter, per axis (within
//                    −1 to 1, with the sign of the speed)
//  302 ScrollSin     a sine per axis between two extremes, on layer 0
//  303 UvSet  the sums of what senders sent it this frame: channels 0 and 1
//             the U and V offsets, 2 and 3 those of the far corner (the U
//             and V ends of a texture leaf's rectangle, used when the far
//             corner flag is set; else the ends move by channels 0 and 1)
//
// Blocks: 300 direction x, y, z, model UV layer, the U list and the V list
// of angle ranges (from, to in degrees, UV per degree; ascending and
// contiguous from 0), an empty list disabling; 301 U speed, V speed, model UV layer, counter; 302 period, U
// extremes A and B, V extremes A and B, phase, counter; 303 the model UV
// layer, the far-corner flag. A model UV layer other than 0 and 1 moves
// nothing; a counter word outside 0 to 3, a sine period of 0 or a short
// block disable the module. 300 computes nothing in a frame without a
// current camera, keeping its last offset. 300, 301 and 302 apply while applying (so with keep
// calling and keep affection their last offset after the window). Main
// thread only.
#pragma once

#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmAnimator.h"
#include "layout/modules/FnmCommon.h"

// Adds (du, dv) to the leaf's start corner and (dU, dV) to its far corner
// on a texture leaf, or (du, dv) to the model's UV offset of the layer on a
// leaf with a model; nothing on other leaves.
void _fnmAddUv(_fnkLeafStatus* leaf, s32 layer, f32 du, f32 dv, f32 farU, f32 farV);

// The family policy of 301 and 302: an offset (U, V), whose sink is the
// model UV layer (no block word for 302: layer 0).
struct FnmUvRows {
  static constexpr FnmAnimRow kPlain{};
};

struct FnmUvFamily : FnmFloatValues {
  static constexpr u32 N = 2;
  static constexpr u32 kSinkWords = 0;
  struct Sink {
    s32 layer = 0;
  };
  static void readSink(Sink&, const FnkMomParam&, u32) {}
  static bool drawTime(const Sink&) { return false; }
  static void apply(const _fnkMomBase* m, ZvMatrix*, const Sink& s, const FnmValue<2>& v) {
    _fnmAddUv(m->_pLeafStatus, s.layer, v[0], v[1], v[0], v[1]);
  }
  static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<2>&) {}
};

class _fnmUvScrollNormal : public _fnmAnimator<FnmUvFamily> {
 public:
  _fnmUvScrollNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmUvScrollNormal>(t, b, l);
  }
  static u32 GetId() { return 301; }
  void ExecCallingNow(ZvMatrix*, float) override;

 private:
  Value m_speed{};
};

class _fnmUvScrollByCameraDirection : public _fnmAnimator<FnmUvFamily> {
 public:
  _fnmUvScrollByCameraDirection(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmUvScrollByCameraDirection>(t, b, l);
  }
  static u32 GetId() { return 300; }
  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix*, float) override;

  // An angle range of the lists: from, to (degrees), UV per degree.
  struct Range {
    f32 from, to, perDegree;
  };
  // The offset of `degrees` through the ranges (wrapped once into 0 to 1).
  static f32 offsetOf(const std::vector<Range>& ranges, f32 degrees);

 private:
  KfVector m_direction{};
  std::vector<Range> m_ranges[2];  // U (yaw), V (pitch)
};

FNM_FAMILY_KIND(_fnmUvScrollSin, _fnmSin, FnmUvFamily, FnmUvRows::kPlain, 302)

class _fnmUvSet : public _fnmApplyingBase {
 public:
  _fnmUvSet(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmUvSet>(t, b, l);
  }
  static u32 GetId() { return 303; }

  // Every frame inside the window, with what the senders before it sent.
  void ExecCallingNow(ZvMatrix*, float) override;
  void SetExternControlParam(u32 channel, float v) override { m_received.add(channel, v); }
  void ClearExternControlParam() override { m_received.clear(); }

 private:
  FnmReceived<4> m_received;
  s32 m_layer = 0;
  bool m_farCorner = false;
};
