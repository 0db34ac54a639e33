// Kind 600 _fnmThunder: a lightning bolt. A Kochanek-Bartels spline through
// the block's control points (in the leaf's space, on a node of the
// branch's coordinate object, at a world position or offset from the leaf)
// is sampled into segment count + 1 nodes, each node displaced by a random
// jitter, and a camera-facing ribbon of varying width and colour is laid
// through them, drawn in strips that share their last node and step through
// the surfaces of the leaf's texture resource. The control points and the
// nodes are drawn anew once at the start or at fixed intervals, so the bolt
// flickers.
//
// Units: positions in the leaf's space (the ribbon is drawn under the leaf
// matrix); colours 0 to 1; intervals in time units of the trunk.
//
// What makes it inert (disabled at construction, no message): a short
// block, fewer than 2 nodes or control points, an entry that is missing,
// and a failed allocation (what was made is freed). A strip count of 0 is
// taken as 1, a placement outside -1 to 2 as 0 (the leaf's space), a
// gradient length of 0 gives no colour step, and a texture resource without
// surfaces draws with surface 0. A frame without a current camera keeps the
// last vertices. Main thread only.
#pragma once

#include <memory>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/math/ZvInterpolation.h"
#include "layout/render/QvPrimLow.h"

class _fnmThunder : public _fnkMomBase {
 public:
  // The module's own flags, in the low byte of its state word.
  static constexpr u32 TF_BUILT = 0x01;
  static constexpr u32 TF_RANDOM_START = 0x02;
  static constexpr u32 TF_RANDOM_MIDDLE = 0x04;
  static constexpr u32 TF_RANDOM_END = 0x08;
  static constexpr u32 TF_RANDOM_WIDTH = 0x10;
  static constexpr u32 TF_REFRESH_POINTS = 0x20;
  static constexpr u32 TF_REFRESH_NODES = 0x40;

  // One node record: position jitter, then each colour channel and its
  // jitter.
  struct Record {
    KfVector jitter{};
    QvColorReal base{}, spread{}, current{};
  };
  struct ControlPoint {
    f32 time = 0;
    s32 placement = 0, node = 0;
    f32 x = 0, dx = 0, y = 0, dy = 0, z = 0, dz = 0;
    f32 tension = 0, continuity = 0, bias = 0, easeIn = 0, easeOut = 0;
  };
  struct Node {
    KfVector base{}, offset{}, drawn{};
    f32 halfWidth = 0;
    QvColorReal colour{};
    u32 record = 0;    // 0 start, 1 middle, 2 end
    s32 gradient = 0;  // -1 start gradient, 1 end gradient, 0 none
  };

  _fnmThunder(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l);
  ~_fnmThunder() override;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<_fnmThunder>(t, b, l);
  }
  static u32 GetId() { return 600; }
  void ExecCalling1st(ZvMatrix* m, float step) override;
  void ExecCallingNow(ZvMatrix* m, float step) override;
  void ExecCallingAfter(ZvMatrix* m, float step) override;
  void DrawCallingNow(ZvMatrix* m, float step) override;

  bool isDisabled() const { return (flags & FLAG_FAILED) != 0; }
  u32 ownFlags() const { return m_own; }
  u32 nodeCount() const { return m_nodeCount; }
  u32 nodesPerStrip() const { return m_perStrip; }
  u32 stripCount() const { return m_strips; }
  const Node& node(u32 i) const { return m_nodes[i]; }
  const QvTextureVertex* vertices() const { return m_vertices.get(); }
  const Record& record(u32 r) const { return m_record[r]; }
  const KfVector& controlPoint(u32 i) const { return m_points[i]; }
  // The surfaces the strips drew with in the last draw, strip by strip.
  s32 drawnSurface(u32 strip) const { return strip < kSurfacesKept ? m_drawnSurface[strip] : -1; }

 private:
  static constexpr u32 kSurfacesKept = 16;

  void _RefreshCenterPos(const ZvMatrix* leaf, bool jitter);
  void _RefreshPolyLine();
  void _Refresh(const ZvMatrix* leaf);
  static void _SetRandomColor(QvColorReal* out, const QvColorReal& base, const QvColorReal& jitter);
  void _release();

  u32 m_nodeCount = 0, m_perStrip = 0, m_strips = 0;
  bool m_approach = false;
  f32 m_approachDistance = 0;
  s32 m_blend = 0, m_colourBlend = 0;
  f32 m_halfWidth = 0, m_widthJitter = 0;
  Record m_record[3];
  f32 m_intervalPoints = 0, m_intervalNodes = 0, m_timerPoints = 0, m_timerNodes = 0;
  f32 m_gradient1 = 0, m_gradient2 = 0, m_vLength = 0;
  u32 m_own = 0;
  std::unique_ptr<ControlPoint[]> m_control;
  u32 m_controlCount = 0;
  ZvInterpolationKBSpline m_spline;
  std::unique_ptr<ZvInterpolationKBSpline::Key[]> m_keys;
  std::unique_ptr<KfVector[]> m_points;
  std::unique_ptr<Node[]> m_nodes;
  std::unique_ptr<QvTextureVertex[]> m_vertices;
  ZvMatrix m_inverse{};
  KfVector m_middle{}, m_approachOffset{};
  s32 m_drawnSurface[kSurfacesKept] = {};
};
