// The UV kinds: an offset (U, V) a frame added to what the leaf maps its
// texture through, on a texture leaf to the edges of its UV rectangle, on a
// leaf with a model to the UV offset of one texture layer of the model. The
// leaf sets the rectangle and layer 0 back every frame, so an offset counts
// for its frame; layer 1 is never set back, so offsets given to it add up.
//
//  303 UvSet  the sums of what senders sent it this frame: channels 0 and 1
//             the U and V offsets, 2 and 3 those of the far corner (the U
//             and V ends of a texture leaf's rectangle, used when the far
//             corner flag is set; else the ends move by channels 0 and 1)
//
// Block of 303: the model UV layer (0 or 1; another layer moves nothing),
// the far-corner flag. Main thread only.
#pragma once

#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmCommon.h"

// Adds (du, dv) to the leaf's start corner and (dU, dV) to its far corner
// on a texture leaf, or (du, dv) to the model's UV offset of the layer on a
// leaf with a model; nothing on other leaves.
void _fnmAddUv(_fnkLeafStatus* leaf, s32 layer, f32 du, f32 dv, f32 farU, f32 farV);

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
