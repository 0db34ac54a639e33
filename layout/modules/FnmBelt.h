// The history ribbons: kind 120 _fnmBlurBelt, a textured belt between two
// points riding on nodes of the branch's coordinate object (the two ends of
// a swinging blade), and kind 122 _fnmBillboardTail, a camera-facing ribbon
// behind one point; and kind 121 _fnmNodeBelt (below), a ribbon along a
// chain of nodes, which shares their vertices and draw. Both record where their points were into history slots
// on a belt clock and rebuild a triangle strip from that history every
// frame; FnmBeltHistory is that record, shared with its timing, fade and
// texture-coordinate steps.
//
// Units: positions are world positions (both draw under the identity
// matrix); times are on the module's time source (the module counter, or
// the coordinate object's motion frame); alphas and colours are 0 to 1 in
// the block and bytes in the vertices.
//
// What makes a module inert (disabled at its start, no message): a short
// block, a fade duration of 0 or below, a history length or segment word
// below its least or above kFnmBeltMaxSlots, frame-buffer UVs without a leaf
// texture, for 122 no leaf texture or a segment word below 1, and any failed
// allocation. A frame without a current camera skips the approach and the
// frame-buffer UVs.
//
// The history arrays start zeroed, and a slot the slot rule skips (time
// steps above 1) takes the point of the slot before it, with a key time
// between its neighbours', so the spline never reads an empty slot.
//
// Ownership: the module owns every buffer. Main thread only.
#pragma once

#include <memory>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/math/ZvInterpolation.h"
#include "layout/render/QvPrimLow.h"

class QvTexture;
class QvObject3D;
class FnkMomParam;

// The most slots or vertex pairs a block may ask for.
inline constexpr s32 kFnmBeltMaxSlots = 1024;

// The slots of one or two edges: a point, a spline key and a key time per
// slot, a filled flag per slot, and the belt clock.
class FnmBeltHistory {
 public:
  // Zeroed arrays for `slots` slots of `edges` edges (1 or 2), with spline
  // keys when `spline`; false when memory runs out.
  bool allocate(u32 slots, u32 edges, bool spline);
  // Slot 0, the clock at `start`, every slot empty and zero.
  void reset(f32 start);
  // Stores the points (one per edge) and key time in slot i; `fill` marks
  // it filled, and empty slots below it take the slot before each.
  void store(u32 i, f32 time, const KfVector* points, bool fill);
  // Slot i takes slot i + 1 for every slot but the last.
  void shift();
  // Fits each edge's spline through slots 0 to `last`; false when they
  // cannot make one (then the splines keep their last shape).
  bool fit(u32 last);
  KfVector at(u32 edge, f32 time) const;

  u32 slotCount() const { return m_slots; }
  bool filled(u32 i) const { return i < m_slots && m_filled[i] != 0; }
  const KfVector& point(u32 edge, u32 i) const { return m_points[edge][i]; }
  f32 keyTime(u32 i) const { return m_times[i]; }

  u32 slot = 0;      // the current slot
  f32 clock = 0.0f;  // the belt clock

 private:
  u32 m_slots = 0, m_edges = 0;
  bool m_spline = false;
  std::unique_ptr<KfVector[]> m_points[2];
  std::unique_ptr<ZvInterpolationKBSpline::Key[]> m_keys[2];
  std::unique_ptr<f32[]> m_times;
  std::unique_ptr<u8[]> m_filled;
  ZvInterpolationKBSpline m_curve[2];
};

// What the two kinds share beyond the history: the block's frame-buffer
// rectangle, the window, the leaf texture and the draw.
class _fnmBeltBase : public _fnkMomBase {
 public:
  enum UV_MODE : s32 { UV_FIXED = 0, UV_LEAF = 1, UV_FRAME_BUFFER = 2 };

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  const QvTextureVertex* vertices() const { return m_vertices.get(); }
  u32 pairs() const { return m_pairs; }
  const FnmBeltHistory& history() const { return m_history; }

 protected:
  _fnmBeltBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  void disable() { flags |= FLAG_FAILED; }
  // The vertex buffer of `pairs` pairs; false when memory runs out.
  bool allocateVertices(u32 pairs);
  // Pair k's reset texture coordinates: mode 0 (k ÷ (n − 1), 0) and (…, 1)
  // with the last pair at u = 1; other modes (0, 0) and (0, 1).
  void resetUv(u32 k);
  // The window and the block's rectangle (left, right, top, bottom).
  void takeScreen(f32 left, f32 right, f32 top, f32 bottom);
  // The frame-buffer texture coordinates of a world point; false without a
  // current camera or environment (nothing written).
  bool frameBufferUv(const KfVector& p, f32* u, f32* v) const;
  // The time source: the coordinate object's motion frame when the word is
  // not 0 and the branch has one, else the module counter.
  f32 timeSource(s32 word) const;
  // The strip under the identity matrix with the leaf texture and the blend
  // mode; the environment left as it was found.
  void drawStrip() const;

  FnmBeltHistory m_history;
  std::unique_ptr<QvTextureVertex[]> m_vertices;
  u32 m_pairs = 0;
  s32 m_uvMode = 0;
  s32 m_blend = 3;
  QvTexture* m_texture = nullptr;
  f32 m_windowW = 0.0f, m_windowH = 0.0f;
  f32 m_rectLeft = 0.0f, m_rectTop = 0.0f, m_rectW = 0.0f, m_rectH = 0.0f;
};

// The eye of the current camera; false without one.
bool _fnmBeltEye(KfVector* eye);
// p moved `distance` toward the eye; (0, 1, 0) when p is at the eye.
KfVector _fnmBeltApproach(const KfVector& p, const KfVector& eye, f32 distance);
// Alpha units per whole time unit of fading: the least c with
// c × fade ≥ 255, from trunc(alpha × 255 ÷ fade) up. The fade must be above
// 0.
s32 _fnmBeltAlphaStep(f32 alpha, f32 fade);

class _fnmBlurBelt : public _fnmBeltBase {
 public:
  // One edge's words of the block.
  struct Edge {
    s32 node = 0;
    KfVector offset{};
    f32 r = 0, g = 0, b = 0, alpha = 0;
    s32 revision = 0;
    f32 amount = 0, push = 0;
  };

  _fnmBlurBelt(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmBlurBelt>(t, b, l);
  }
  static u32 GetId() { return 120; }
  void ExecCalling1st(ZvMatrix* m, float step) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void ExecCallingAfter(ZvMatrix* m, float step) override;
  void DrawCallingNow(ZvMatrix* m, float step) override;

  s32 alphaStep() const { return m_alphaStep; }
  // The point a type shapes: type 1 d × (k ÷ n × amount), type 2
  // d × (m ÷ n × 2 × amount) with m rising to n ÷ 2 and falling after.
  static KfVector revise(s32 type, const KfVector& p, const KfVector& d, u32 k, u32 n, f32 amount);

 private:
  void _SetInit();
  void _UpdateVertex(f32 step, const ZvMatrix* leaf);
  void _GetNodeWorldPos2(KfVector* a, KfVector* b, const ZvMatrix* leaf) const;

  s32 m_timeSource = 0;
  f32 m_start = 0, m_end = -1, m_fade = 0;
  s32 m_historyLength = 0, m_segments = 0;
  f32 m_decrease = 0;
  Edge m_edge[2];
  f32 m_approach = 0;
  f32 m_rect[4] = {};
  s32 m_alphaStep = 0;
  f32 m_floorBefore = 0;
  std::unique_ptr<s32[]> m_alpha;  // initial alpha per vertex
};

class _fnmBillboardTail : public _fnmBeltBase {
 public:
  _fnmBillboardTail(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmBillboardTail>(t, b, l);
  }
  static u32 GetId() { return 122; }
  void ExecCalling1st(ZvMatrix* m, float step) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void ExecCallingAfter(ZvMatrix* m, float step) override;
  void DrawCallingNow(ZvMatrix* m, float step) override;

  // Pair k's sampled position of the last rebuild.
  const KfVector& sample(u32 k) const { return m_samples[k]; }
  f32 halfWidth(u32 k) const { return m_halfWidth - static_cast<f32>(k) * m_decrement; }

 private:
  void _SetInit();
  void _UpdateVertex(f32 step, const ZvMatrix* leaf);
  void _GetNodeWorldPos(KfVector* p, const ZvMatrix* leaf) const;
  KfVector _GetLinearPosition(u32 k) const;
  void rebuild(f32 t, f32 samplingStep);

  s32 m_timeSource = 0;
  f32 m_start = 0, m_end = -1, m_fade = 0;
  s32 m_historyLength = 0, m_segments = 0;
  f32 m_decrease = 0;
  s32 m_node = -1;
  f32 m_headWidth = 0, m_tailWidth = 0;
  s32 m_twist = 0;
  bool m_spline = true;
  KfVector m_offset{};
  f32 m_r = 0, m_g = 0, m_b = 0, m_alpha = 0;
  f32 m_approach = 0;
  f32 m_rect[4] = {};
  f32 m_halfWidth = 0, m_decrement = 0;
  std::unique_ptr<KfVector[]> m_samples;
};

// Kind 121 _fnmNodeBelt: a camera-facing ribbon along a chain of nodes of
// the branch's coordinate object. A head travels from node key to node key,
// key duration ÷ step frames a key; the n entries of the history follow it
// one frame apart; at the last key the head waits n frames while the body
// catches up, and the run starts again from key 0. The whole ribbon takes
// one colour, the keys' colours blended where the head is.
//
// Block: pair count n, key duration, approach distance, pre-run frames,
// blend mode, the node keys (a layout list; each key: node, full width,
// offset x, y, z, alpha, red, green, blue). Fewer than 2 keys, a pair count
// below 1 or above kFnmBeltMaxSlots, or no leaf texture leave it inert. A
// step of exactly 0 freezes it; a frame without a current camera keeps the
// last vertices.
class _fnmNodeBelt : public _fnmBeltBase {
 public:
  struct Key {
    s32 node = 0;
    KfVector offset{};
    f32 halfWidth = 0;
    f32 alpha = 0, r = 0, g = 0, b = 0;
  };
  struct Entry {
    s32 key = 0;
    f32 fraction = 0;
  };

  _fnmNodeBelt(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmNodeBelt>(t, b, l);
  }
  static u32 GetId() { return 121; }
  void ExecCalling1st(ZvMatrix* m, float step) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void DrawCallingNow(ZvMatrix* m, float step) override;

  // out = the translation of M + M's 3×3 part × offset, M the node's matrix
  // on the base (the base alone for a node the object lacks);
  // GetNodeWorldPos the translation alone.
  static void GetNodeWorldOffPos(const QvObject3D* object, const ZvMatrix* base, s32 node, const KfVector* offset,
                                 KfVector* out);
  static void GetNodeWorldPos(const QvObject3D* object, const ZvMatrix* base, s32 node, KfVector* out);

  const Entry& entry(u32 i) const { return m_entries[i]; }
  s32 currentKey() const { return m_key; }
  bool finished() const { return m_finished; }
  s32 waiting() const { return m_wait; }
  // The frames per key at a step: trunc(duration ÷ step), at least 1.
  s32 framesPerKey(f32 step) const;

 private:
  void _addFrame(const ZvMatrix* leaf, f32 step);
  void _execPolygonMode(const ZvMatrix* leaf);
  void restart();

  s32 m_duration = 0, m_preRun = 0;
  f32 m_approach = 0;
  std::unique_ptr<Key[]> m_keys;
  u32 m_keyCount = 0;
  std::unique_ptr<Entry[]> m_entries;
  s32 m_key = 0, m_counter = 0, m_wait = 0;
  bool m_finished = false;
};
