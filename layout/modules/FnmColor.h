// The material colour kinds 200 to 206: each frame one colour M (red,
// green, blue, alpha; neither clamped nor wrapped) combined into one of the
// two colours the leaf carries for its frame: the leaf colour, which the
// leaf itself is drawn with (setting the leaf's colour flag), or the vertex
// colour, which text and screen quads on the leaf take. The leaf sets both
// back every frame (to the trunk's colour and to opaque white), so a colour
// counts for the frame whose Exec applies it, and several colour modules on
// one leaf combine in chain order.
//
//  200 Normal         a constant colour, taken when the window opens
//  201 Sin            per channel a sine of a counter from trough to crest
//  202 RandomNormal   a drawn colour; mode 3 draws again every frame that
//                     takes time (the first colour from the first frame)
//  203 RandomSin      201 with drawn period, crests, troughs and phase
//  204 Goal           four channel tracks through goal keys, set up again
//                     at every window entry
//  205 RandomGoal     four channel tracks through drawn goal keys, set up
//                     once at construction
//  206 SetByCamDist   interpolated from distance keys by the distance of
//                     the leaf from the current camera's eye
//
// Every block ends (206: starts) with the target (0 the leaf colour, else
// the vertex colour) and the blend mode (0 M × L, 1 M + L, 2 L − M, any
// other leaves L). A track of 204 or 205 that comes round its keys without
// any time stops at its goal while the others go on; an unknown
// interpolation blends fully to the goal. A counter word outside 0 to 3, a
// sine period of 0, an empty key list of any track and an empty distance
// list disable the module. Main thread only.
#pragma once

#include <array>

#include "layout/kernel/FnkMomKinds.h"
#include "layout/modules/FnmAnimator.h"

// The family policy of the colour kinds: four channels from white, a sine
// from trough (extreme B) to crest (extreme A), and the sink of the target
// and blend words.
struct FnmColorFamily : FnmFloatValues {
  static constexpr u32 N = 4;
  static constexpr u32 kSinkWords = 2;
  static constexpr f32 kUnit = 1.0f;
  static constexpr bool kSignedSine = true;
  struct Sink {
    bool vertex = false;  // the vertex colour, not the leaf colour
    s32 blend = 0;
  };
  static void readSink(Sink& s, const FnkMomParam& p, u32 word) {
    s.vertex = p.u(word) != 0;
    s.blend = p.s(word + 1);
  }
  static bool drawTime(const Sink&) { return false; }
  static void apply(const _fnkMomBase* m, ZvMatrix*, const Sink& s, const FnmValue<4>& v);
  static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<4>&) {}
};

struct FnmColorRows {
  static constexpr u32 kMarkerBit0 = 0x1;
  static constexpr FnmAnimRow kPlain{.unknownEase = 1.0f};                               // 200, 201, 206
  static constexpr FnmAnimRow kRandom{.firstMarker = kMarkerBit0, .unknownEase = 1.0f};  // 202, 203, 205
};

// The shared body of the hand-written kinds: the colour M, applied by the
// family's sink while applying.
class _fnmColorBase : public _fnmAnimator<FnmColorFamily> {
 public:
  const Value& colour() const { return value(); }

 protected:
  _fnmColorBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : _fnmAnimator(t, b, l, row) {}
};

class _fnmMaterialColorNormal : public _fnmColorBase {
 public:
  _fnmMaterialColorNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMaterialColorNormal>(t, b, l);
  }
  static u32 GetId() { return 200; }
  void ExecCalling1st(ZvMatrix* m, float s) override;

 private:
  Value m_param{};
};

FNM_FAMILY_KIND(_fnmMaterialColorSin, _fnmSin, FnmColorFamily, FnmColorRows::kPlain, 201)

class _fnmMaterialColorRandomNormal : public _fnmColorBase {
 public:
  _fnmMaterialColorRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMaterialColorRandomNormal>(t, b, l);
  }
  static u32 GetId() { return 202; }
  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix*, float step) override;

 private:
  // Red (table index 0), green (1), blue (2), alpha (3).
  void drawColour();
  Value m_min{}, m_max{};
};

FNM_FAMILY_KIND(_fnmMaterialColorRandomSin, _fnmRandomSin, FnmColorFamily, FnmColorRows::kRandom, 203)

// One channel of 204 or 205 moving through its own key list.
struct FnmColorTrack {
  bool active = false;  // has a current key; false once it stopped for good
  f32 value = 1.0f, start = 1.0f, goal = 1.0f;
  f32 duration = 0.0f, exponent = 0.0f;
  FnmGoalState state;
};

// Kind 204. ControlCallback(code, argument): bits 0 to 3 of the argument
// choose the tracks (red, green, blue, alpha); code 0 jumps each chosen
// track with a current key to its key's jump index, code 1 to key
// (argument >> 16, unsigned); an index outside a track's list is ignored.
class _fnmMaterialColorGoal : public _fnmColorBase {
  using L = FnmKeyList<FnmKeyWords<1>::kWords>;

 public:
  _fnmMaterialColorGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMaterialColorGoal>(t, b, l);
  }
  static u32 GetId() { return 204; }
  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix*, float step) override;
  void ControlCallback(s32 code, s32 argument) override;

  const FnmColorTrack& track(u32 c) const { return m_tracks[c]; }

 private:
  struct Keys;
  // Makes key k of track c current from the track's goal; true when it
  // takes time.
  bool take(u32 c, u32 k);

  std::array<L, 4> m_keys;
  std::array<FnmColorTrack, 4> m_tracks;
  // Every track read its keys: a seek clears the disabled flag, not the
  // want of keys.
  bool m_ready = false;
};

class _fnmMaterialColorRandomGoal : public _fnmColorBase {
  using L = FnmKeyList<FnmRandomKeyWords<1>::kWords>;

 public:
  _fnmMaterialColorRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMaterialColorRandomGoal>(t, b, l);
  }
  static u32 GetId() { return 205; }
  void ExecCalling1st(ZvMatrix* m, float s) override;
  void ExecCallingNow(ZvMatrix*, float step) override;

  const FnmColorTrack& track(u32 c) const { return m_tracks[c]; }

 private:
  struct Keys;
  // Makes key k of track c current from the track's goal, drawing its
  // duration too when asked (table indices c, c + 1 and c + 2 for the
  // duration, goal and exponent); true when the key may take time.
  bool take(u32 c, u32 k, bool drawDuration);

  std::array<L, 4> m_keys;
  std::array<FnmColorTrack, 4> m_tracks;
};

// Words of a distance key of 206.
enum FNM_DISTANCE_KEY : u32 { FNM_DK_DISTANCE, FNM_DK_RED, FNM_DK_GREEN, FNM_DK_BLUE, FNM_DK_ALPHA, FNM_DK_WORDS };

class _fnmMaterialColorSetByCamDist : public _fnmColorBase {
  using L = FnmKeyList<FNM_DK_WORDS>;

 public:
  _fnmMaterialColorSetByCamDist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmMaterialColorSetByCamDist>(t, b, l);
  }
  static u32 GetId() { return 206; }
  void ExecCallingNow(ZvMatrix* m, float) override;

  // The colour of the keys at distance d: the first key's up to its
  // distance, the last key's past its own, else the blend of the two keys
  // around d.
  Value colourAt(f32 d) const;

 private:
  L m_keys;
};
