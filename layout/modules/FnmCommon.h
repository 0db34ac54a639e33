// What the effect module kinds share: the applying convention, the receiver
// of sent values, the checks every kind makes of its parameter block, and
// the value procedures of the animating families (the random draw, the
// quantised sine and cosine, the easing of a goal leg), the colour packers,
// the node position and the side step of a ribbon.
//
// Conventions the helpers keep, which the kinds rely on:
// - angles in layout data are degrees; a whole angle is trunc(d × 182.04445)
//   units of 1/65536 turn, with no wrap (720° is 131072), and back to
//   radians × 9.58738e-5;
// - a float from the layout is not trusted: every conversion to an integer
//   saturates, and NaN gives 0;
// - a module that cannot work sets its disabled flag and stays inert; no
//   helper reports.
//
// Main thread only, as the modules.
#pragma once

#include <cstring>

#include "base/platform/Types.h"
#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/kernel/FnkStatus.h"
#include "layout/math/ZvMatrix.h"

class QvObject3D;

// Word i of a block already followed, as a float.
inline f32 _fnmFloatWord(const u32* words, u32 i) {
  f32 v;
  std::memcpy(&v, &words[i], sizeof v);
  return v;
}

// trunc(v) as a signed 32-bit integer; values outside saturate, NaN gives 0.
s32 _fnmTruncS32(f32 v);

// A colour as 0xAARRGGBB, each channel trunc(x × 255) clamped to 0..255.
u32 _fnmPackColorClamped(const QvColorReal& c);
// The same with each channel's integer wrapped to its low 8 bits (1.5 packs
// as 382 & 0xFF): the packing of the colour kinds' vertex colours.
u32 _fnmPackColorWrapped(const QvColorReal& c);
// The leaf vertex colour (the status's second colour), clamped.
u32 _fnkPackLeafColor(const _fnkLeafStatus* leaf);

inline constexpr f32 kFnmDegreesToAngle = 182.04445f;   // 65536 / 360
inline constexpr f32 kFnmAngleToRadians = 9.58738e-5f;  // 2π / 65536

// trunc(degrees × 182.04445), saturating; no wrap.
s32 _fnmAngleOfDegrees(f32 degrees);
// sinf and cosf of the whole angle of `degrees`.
f32 _fnmQuantisedSin(f32 degrees);
f32 _fnmQuantisedCos(f32 degrees);

enum FNM_RANDOM_MODE : s32 {
  FNM_RANDOM_TABLE_OWN = 0,     // the table at the own counter + leaf index + k
  FNM_RANDOM_TABLE_BRANCH = 1,  // the table at the branch counter + leaf index + k
  FNM_RANDOM_GENERATOR = 2,     // the program's generator, at the start
  FNM_RANDOM_EVERY_FRAME = 3,   // the generator, drawn again while the window lasts
};

// One value between min and max with table index k for the module, in the
// given mode. Modes 0 and 1: leaves made together by one control read
// consecutive table entries, and a leaf reads the same entry while the
// whole part of its counter stays. Modes 2 and 3: min when |max − min| is
// below the float epsilon, with no draw; else one draw of the generator.
// Other modes: 0.
f32 _fnmRandomDraw(const _fnkMomBase* module, s32 mode, f32 min, f32 max, u32 k);

enum FNM_INTERPOLATION : s32 {
  FNM_INTERPOLATION_LINEAR = 0,
  FNM_INTERPOLATION_QUARTER_WAVE = 1,  // sine in (selector 0) or cosine out
  FNM_INTERPOLATION_POWER = 2,         // 1 − (1 − r)^e (selector 0) or r^e
};

// The blend factor of a leg of `duration` with `remaining` time left, r =
// (duration − remaining) / duration, by the key's interpolation word and
// ease selector; `unknown` for any other interpolation (each family says
// which: 0 for most).
f32 _fnmEase(s32 interpolation, s32 easeSelector, f32 exponent, f32 duration, f32 remaining, f32 unknown = 0.0f);
// start + (goal − start) × f.
inline f32 _fnmBlend(f32 start, f32 goal, f32 f) { return start + (goal - start) * f; }

// A counter word names one of the four time counters (0 to 3). A module
// whose counter word names none is disabled at construction: it must never
// animate on a counter of 0.
inline bool _fnmCounterUsable(s32 word) { return word >= _fnkMomBase::GT_MY && word <= _fnkMomBase::GT_MOMENTUM; }

// The base of the kinds that animate inside their window: ExecCalling1st
// sets applying (the started flag); Exec and Draw act only while applying
// is set and the module is not disabled; ExecCallingAfter clears applying
// unless the record keeps affection. So with keep calling and keep
// affection the module goes on applying its last state after the window;
// with keep calling alone it stops in the first frame after it; without
// keep calling nothing runs after it.
class _fnmApplyingBase : public _fnkMomBase {
 public:
  void ExecCalling1st(ZvMatrix*, float) override { flags |= FLAG_STARTED; }
  void ExecCallingAfter(ZvMatrix*, float) override {
    if (_isKeepAffection() == 0) flags &= ~FLAG_STARTED;
  }
  bool isApplying() const { return (flags & (FLAG_STARTED | FLAG_FAILED)) == FLAG_STARTED; }
  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }

 protected:
  using _fnkMomBase::_fnkMomBase;
  void disable() { flags |= FLAG_FAILED; }
  // Disables the module unless its block holds `words` words: a block
  // shorter than the kind reads is unusable, and is never read past.
  bool requireWords(const FnkMomParam& p, u32 words) {
    if (p.count() >= words) return true;
    disable();
    return false;
  }
};

// What the senders before a receiving module sent it this frame: channel c
// (below N) adds up, other channels are ignored; cleared after every frame
// by the receiver's ClearExternControlParam.
template <u32 N>
struct FnmReceived {
  f32 value[N] = {};
  void add(u32 channel, f32 v) {
    if (channel < N) value[channel] += v;
  }
  void clear() {
    for (f32& v : value) v = 0.0f;
  }
};

// The position of `node` of the object on the base matrix (null: the
// identity), plus the offset: false (out the offset alone) without an
// object.
bool _fnmNodePosition(const QvObject3D* object, s32 node, const ZvMatrix* base, const KfVector& offset, KfVector* out);

// How a kind picks the base matrix of its node positions from its
// coordinate mode.
enum FNM_NODE_BASE : s32 {
  FNM_NODE_BASE_TRUNK_LEAF_UNIT,  // mode 1 the trunk's coordinate, 2 the leaf, else the identity
  FNM_NODE_BASE_TRUNK_ELSE_LEAF,  // mode 1 the trunk's coordinate, else the leaf
  FNM_NODE_BASE_TRUNK_LEAF_ZERO,  // mode 1 the trunk's coordinate, 2 the leaf, else no node: the zero point
};
// The base of the rule for the mode into out; false when the rule gives the
// zero point instead of a node.
bool _fnmNodeBase(FNM_NODE_BASE rule, s32 mode, const _fnkTrunkStatus* trunk, const ZvMatrix& leaf, ZvMatrix* out);

// The side vector of a ribbon point: normalise(view × tangent) × half width
// (tangent × view when `viewFirst` is false); (0, half width, 0) when the
// cross product has no length.
KfVector _fnmRibbonSide(const KfVector& view, const KfVector& tangent, f32 halfWidth, bool viewFirst = true);
