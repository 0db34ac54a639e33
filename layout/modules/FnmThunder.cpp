/*
 * Builds a jagged, camera-facing ribbon from a spline and draws it as textured triangle strips.
 * The constructor turns the parameter words into control points, colour records and intervals, and
 * ExecCalling1st allocates the working arrays. ExecCallingNow then places the control points in
 * leaf space, samples the spline into node bases, redraws the random offsets when their timer is
 * due, and widens the nodes into vertex pairs. DrawCallingNow submits those vertices once TF_BUILT
 * is set, and ExecCallingAfter frees the arrays. Positions stay in leaf space throughout, so
 * m_inverse must match the current leaf matrix before the ribbon is built.
 */
#include "layout/modules/FnmThunder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "engine/runtime/Camera.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvMatrix.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"

namespace {

constexpr u32 kThunderWords = 13;
constexpr u32 kThunderRecordWords = 11;
constexpr u32 kThunderControlWords = 14;
constexpr u32 kThunderTextureLeaf = 8;
// Compared with a squared length, so vectors shorter than about 0.000345 count as having no
// direction.
constexpr f32 kThunderFlat = 1.1920929e-7f;

// Rescales a draw r to 2r - 1, so 0.5 gives no change and 0.75 gives half the jitter; values can
// fall on either side of the base.
f32 thunderRandom() { return 2.0f * ov::_sRandom::getRandMT_F32() - 1.0f; }

KfVector thunderUnit(const KfVector& v, const KfVector& otherwise) {
  const f32 sq = v.x * v.x + v.y * v.y + v.z * v.z;
  // Written as a negation so that a NaN length also takes the fallback instead of reaching the
  // square root.
  if (!(sq > kThunderFlat)) return otherwise;
  const f32 k = 1.0f / std::sqrt(sq);
  return {v.x * k, v.y * k, v.z * k, 0.0f};
}

KfVector thunderCross(const KfVector& a, const KfVector& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A channel's jitter stays within its base below and within 1 above.
f32 thunderJitterLimit(f32 base, f32 jitter) {
  // With base 0.8 and jitter 0.5 the sum 1.3 passes 1, so the jitter becomes 0.2 and the channel
  // varies between 0.6 and 1.
  jitter = std::min(jitter, base);
  if (base + jitter > 1.0f) jitter = 1.0f - base;
  return jitter;
}

// Clamped before the conversion: a channel far out of range (or NaN) from a
// file's colours and steps has no integer to convert to.
u8 thunderChannel(f32 c) {
  if (!(c > 0.0f)) return 0;
  if (c >= 1.0f) return 255;
  return static_cast<u8>(c * 255.0f);
}

QvColorReal thunderStep(const QvColorReal& a, const QvColorReal& b, f32 over) {
  // A zero node count would divide by zero; a zero step leaves the running colour unchanged.
  if (over == 0.0f) return {0, 0, 0, 0};
  return {(a.r - b.r) / over, (a.g - b.g) / over, (a.b - b.b) / over, (a.a - b.a) / over};
}

void thunderAdd(QvColorReal* c, const QvColorReal& d) {
  c->r += d.r;
  c->g += d.g;
  c->b += d.b;
  c->a += d.a;
}

}  // namespace

_fnmThunder::_fnmThunder(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  const u32 segments = p.u(0);
  // The word count is checked first, because the control point list is the last of the 13 words.
  m_controlCount = p.count() >= kThunderWords ? p.listCount(12) : 0;
  const u32* width = p.listData(6, 0, 2);
  const u32* records[3] = {p.listData(7, 0, kThunderRecordWords), p.listData(8, 0, kThunderRecordWords),
                           p.listData(9, 0, kThunderRecordWords)};
  const u32* intervals = p.listData(10, 0, 2);
  const u32* gradients = p.listData(11, 0, 2);
  // The sum segments + 1 is the node count: the test rejects 0 segments and also 0xFFFFFFFF, which
  // wraps to 0. At least two nodes and two control points are therefore certain below, which keeps
  // the divisions by the last node index valid.
  if (p.count() < kThunderWords || segments + 1 <= 1 || segments >= 0x10000 || m_controlCount <= 1 ||
      m_controlCount > 0x10000 || width == nullptr || records[0] == nullptr || records[1] == nullptr ||
      records[2] == nullptr || intervals == nullptr || gradients == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  m_nodeCount = segments + 1;
  m_approachDistance = p.f(1);
  m_approach = m_approachDistance != 0.0f;
  m_strips = std::max(p.u(2), 1u);
  // Rounded down, with the remainder left to the last strip. 10 segments in 3 strips give 3 a
  // strip: the strips start at nodes 0, 3 and 6, and the last covers nodes 6 to 10.
  m_perStrip = segments / m_strips;
  // More strips than segments: fall back to one segment a strip. The strip count then equals the
  // node count, and the drawing loop stops at the final node, which starts no segment.
  if (m_perStrip == 0) {
    m_strips = m_nodeCount;
    m_perStrip = 1;
  }
  m_vLength = static_cast<f32>(p.s(3));
  m_blend = p.s(4);
  m_colourBlend = p.s(5);
  // Copies the bits of a word into a float; a cast would convert the integer value instead.
  const auto real = [](const u32* w, u32 i) {
    f32 v;
    std::memcpy(&v, &w[i], sizeof v);
    return v;
  };
  for (u32 r = 0; r < 3; ++r) {
    const u32* w = records[r];
    Record& rec = m_record[r];
    rec.jitter = {real(w, 0), real(w, 1), real(w, 2), 0.0f};
    // Base and jitter alternate per channel in words 3 to 10, so the bases sit at the odd words
    // and the jitters at the even ones.
    rec.base = {real(w, 3), real(w, 5), real(w, 7), real(w, 9)};
    rec.spread = {thunderJitterLimit(rec.base.r, real(w, 4)), thunderJitterLimit(rec.base.g, real(w, 6)),
                  thunderJitterLimit(rec.base.b, real(w, 8)), thunderJitterLimit(rec.base.a, real(w, 10))};
    const bool random = rec.spread.r != 0.0f || rec.spread.g != 0.0f || rec.spread.b != 0.0f || rec.spread.a != 0.0f;
    rec.current = rec.base;
    // One bit per record, counted up from TF_RANDOM_START; _RefreshPolyLine tests the same shift,
    // so these three bits must stay adjacent and unshared.
    if (random) m_own |= TF_RANDOM_START << r;
  }
  m_halfWidth = real(width, 0);
  m_widthJitter = real(width, 1);
  if (m_widthJitter != 0.0f) m_own |= TF_RANDOM_WIDTH;
  m_intervalPoints = real(intervals, 0);
  m_intervalNodes = real(intervals, 1);
  m_gradient1 = static_cast<f32>(gradients[0]);
  m_gradient2 = static_cast<f32>(gradients[1]);
  m_control.reset(new (std::nothrow) ControlPoint[m_controlCount]);
  if (m_control == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  for (u32 i = 0; i < m_controlCount; ++i) {
    const u32* w = p.listData(12, i, kThunderControlWords);
    if (w == nullptr) {
      _release();
      flags |= FLAG_FAILED;
      return;
    }
    ControlPoint& c = m_control[i];
    c.time = real(w, 0);
    c.placement = static_cast<s32>(w[1]);
    // An unknown placement becomes 0, which takes the point as already in leaf space.
    if (c.placement < -1 || c.placement > 2) c.placement = 0;
    c.node = static_cast<s32>(w[2]);
    c.x = real(w, 3);
    c.dx = real(w, 4);
    c.y = real(w, 5);
    c.dy = real(w, 6);
    c.z = real(w, 7);
    c.dz = real(w, 8);
    c.tension = real(w, 9);
    c.continuity = real(w, 10);
    c.bias = real(w, 11);
    c.easeIn = real(w, 12);
    c.easeOut = real(w, 13);
  }
}

_fnmThunder::~_fnmThunder() { _release(); }

void _fnmThunder::_release() {
  m_keys.reset();
  m_points.reset();
  m_nodes.reset();
  m_vertices.reset();
  // Marks the arrays as gone, so that ExecCallingAfter does not release them a second time. The
  // resets themselves can be repeated, as the destructor does.
  flags |= FLAG_ENDED;
}

void _fnmThunder::ExecCalling1st(ZvMatrix* m, float) {
  if (isDisabled()) return;
  m_keys.reset(new (std::nothrow) ZvInterpolationKBSpline::Key[m_controlCount]());
  m_points.reset(new (std::nothrow) KfVector[m_controlCount]());
  m_nodes.reset(new (std::nothrow) Node[m_nodeCount]());
  m_vertices.reset(new (std::nothrow) QvTextureVertex[2 * m_nodeCount]());
  if (m_keys == nullptr || m_points == nullptr || m_nodes == nullptr || m_vertices == nullptr) {
    _release();
    flags |= FLAG_FAILED;
    return;
  }
  const f32 last = static_cast<f32>(m_nodeCount) - 1.0f;
  for (u32 i = 0; i < m_nodeCount; ++i) {
    Node& n = m_nodes[i];
    // The end nodes have records of their own, so their jitter can differ from the middle's; zero
    // jitter in records 0 and 2 pins both ends to the spline.
    n.record = i == 0 ? 0 : i == m_nodeCount - 1 ? 2 : 1;
    const f32 fi = static_cast<f32>(i);
    // Marks the nodes after which the colour steps. With 11 nodes and gradients 3 and 2, nodes 0
    // to 2 get -1 and nodes 8 to 10 get 1.
    n.gradient = fi < m_gradient1 ? -1 : fi >= last - m_gradient2 ? 1 : 0;
    // A fixed width is written once here; a random one is drawn in _RefreshPolyLine.
    if ((m_own & TF_RANDOM_WIDTH) == 0) n.halfWidth = m_halfWidth;
  }
  // The texture's v along each strip; the last strip takes the rest.
  for (u32 strip = 0; strip < m_strips; ++strip) {
    const u32 start = strip * m_perStrip;
    if (start >= m_nodeCount) break;
    const bool lastStrip = strip + 1 == m_strips;
    const u32 k = lastStrip ? m_nodeCount - start : m_perStrip;
    // A strip before the last ends on the next strip's first node, so its k nodes span k steps;
    // the last strip owns its end node and spans k - 1. With 3 nodes a strip and length 1, v runs
    // 0, 1/3, 2/3, and drawing sets the shared node to 1.
    const f32 over = lastStrip ? static_cast<f32>(k) - 1.0f : static_cast<f32>(k);
    for (u32 j = 0; j < k; ++j) {
      QvTextureVertex* v = &m_vertices[2 * (start + j)];
      v[0].u = 0.0f;
      v[1].u = 1.0f;
      v[0].v = v[1].v = over > 0.0f ? static_cast<f32>(j) * m_vLength / over : 0.0f;
    }
  }
  // Without a positive interval the control points are jittered once, here, and keep those values;
  // otherwise ExecCallingNow's timer draws them.
  if (m_intervalPoints > 0.0f) {
    m_own |= TF_REFRESH_POINTS;
  } else {
    _RefreshCenterPos(m, true);
  }
  if (m_intervalNodes > 0.0f) {
    m_own |= TF_REFRESH_NODES;
  } else {
    _RefreshPolyLine();
  }
}

void _fnmThunder::_RefreshCenterPos(const ZvMatrix* leaf, bool jitter) {
  // Inverted here as well, because ExecCalling1st calls this before ExecCallingNow has set
  // m_inverse.
  ZvMatrixInvert(&m_inverse, leaf);
  for (u32 i = 0; i < m_controlCount; ++i) {
    const ControlPoint& c = m_control[i];
    if (jitter) {
      KfVector q{c.x, c.y, c.z, 1.0f};
      if (c.dx != 0.0f || c.dy != 0.0f || c.dz != 0.0f) {
        q.x += thunderRandom() * c.dx;
        q.y += thunderRandom() * c.dy;
        q.z += thunderRandom() * c.dz;
      }
      // The jittered point is kept in its own placement space, so later calls without jitter can
      // convert it again with the leaf's new matrix without changing its random part.
      m_points[i] = q;
    }
    KfVector p = m_points[i];
    p.w = 1.0f;
    switch (c.placement) {
      // Relative to a node of the branch's coordinate object: out to world space by the node's
      // matrix, then into leaf space. Without an object the point is used as leaf space.
      case -1: {
        QvObject3D* object = _pBranchStatus->_pCoordinateObject;
        if (object == nullptr) break;
        ZvMatrix node{};
        object->GetNodeConverted(&node, leaf, c.node);
        KfVector world{};
        ZvMatrixCalcPoint(&world, &node, &p);
        ZvMatrixCalcPoint(&p, &m_inverse, &world);
        break;
      }
      // A fixed world position; converting it every frame cancels the leaf's own movement.
      case 1: {
        const KfVector world = p;
        ZvMatrixCalcPoint(&p, &m_inverse, &world);
        break;
      }
      // An offset along the world axes from the leaf's position: it follows the leaf's translation
      // but not its rotation or scale.
      case 2: {
        KfVector at{};
        ZvMatrixGetTranslate(&at, leaf);
        const KfVector world{at.x + p.x, at.y + p.y, at.z + p.z, 1.0f};
        ZvMatrixCalcPoint(&p, &m_inverse, &world);
        break;
      }
      default:
        break;
    }
    ZvInterpolationKBSpline::SetKey(m_keys[i], c.time, p.x, p.y, p.z, c.tension, c.continuity, c.bias, c.easeIn,
                                    c.easeOut);
  }
  m_spline.Create(m_keys.get(), m_controlCount);
  const f32 last = static_cast<f32>(m_nodeCount - 1);
  for (u32 j = 0; j < m_nodeCount; ++j) {
    // Nodes are spaced evenly in spline time, not in length: 5 nodes sample 0, 0.25, 0.5, 0.75 and
    // 1. The minimum guards the upper end.
    m_spline.GetPosition(m_nodes[j].base, std::min(static_cast<f32>(j) / last, 1.0f));
  }
  if (m_approach) m_spline.GetPosition(m_middle, 0.5f);
}

void _fnmThunder::_SetRandomColor(QvColorReal* out, const QvColorReal& base, const QvColorReal& jitter) {
  out->r = base.r + thunderRandom() * jitter.r;
  out->g = base.g + thunderRandom() * jitter.g;
  out->b = base.b + thunderRandom() * jitter.b;
  out->a = base.a + thunderRandom() * jitter.a;
}

void _fnmThunder::_RefreshPolyLine() {
  for (u32 r = 0; r < 3; ++r) {
    // A record without spread keeps the current colour the constructor set to its base.
    if ((m_own & (TF_RANDOM_START << r)) != 0) _SetRandomColor(&m_record[r].current, m_record[r].base, m_record[r].spread);
  }
  // A gradient of no nodes takes no step.
  const QvColorReal d1 = thunderStep(m_record[1].current, m_record[0].current, m_gradient1);
  const QvColorReal d2 = thunderStep(m_record[2].current, m_record[1].current, m_gradient2);
  // The running colour is stored before its step is added. With 11 nodes and gradients 3 and 2,
  // node 3 reaches the middle colour, nodes 3 to 8 hold it, and node 10 reaches the end colour.
  QvColorReal c = m_record[0].current;
  for (u32 i = 0; i < m_nodeCount; ++i) {
    Node& n = m_nodes[i];
    if ((m_own & TF_RANDOM_WIDTH) != 0) n.halfWidth = m_halfWidth + thunderRandom() * m_widthJitter;
    // Offsets are stored apart from the bases, so the bases can follow the leaf every frame while
    // the jagged shape holds until the next refresh.
    const KfVector& j = m_record[n.record].jitter;
    if (j.x != 0.0f || j.y != 0.0f || j.z != 0.0f) {
      n.offset.x = thunderRandom() * j.x;
      n.offset.y = thunderRandom() * j.y;
      n.offset.z = thunderRandom() * j.z;
    } else {
      n.offset = {};
    }
    n.colour = c;
    if (n.gradient == -1) thunderAdd(&c, d1);
    if (n.gradient == 1) thunderAdd(&c, d2);
  }
}

void _fnmThunder::ExecCallingNow(ZvMatrix* m, float step) {
  if (isDisabled() || m_nodes == nullptr) return;
  ZvMatrixInvert(&m_inverse, m);
  if ((m_own & TF_REFRESH_POINTS) == 0) {
    _RefreshCenterPos(m, false);
  } else {
    // Once due, the timer restarts at the full interval and this frame's step is taken off at
    // once: interval 3 with step 1 refreshes every third frame. Time beyond the interval is
    // dropped, so a long step causes one refresh, not several.
    const bool due = !(m_timerPoints > 0.0f);
    _RefreshCenterPos(m, due);
    if (due) m_timerPoints = m_intervalPoints;
    m_timerPoints -= step;
  }
  if ((m_own & TF_REFRESH_NODES) != 0) {
    if (!(m_timerNodes > 0.0f)) {
      _RefreshPolyLine();
      m_timerNodes = m_intervalNodes;
    }
    m_timerNodes -= step;
  }
  // A zero step keeps the built vertices, but building is still tried until a first build has
  // succeeded.
  if ((m_own & TF_BUILT) == 0 || step != 0.0f) _Refresh(m);
}

void _fnmThunder::_Refresh(const ZvMatrix*) {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  // Leaves TF_BUILT as it was: nothing is drawn before a first build, and later the previous
  // vertices remain in use.
  if (camera == nullptr || camera->_pCamera == nullptr) return;
  const auto& e = camera->_pCamera->vPosition;
  const auto& t = camera->_pCamera->vTarget;
  const KfVector look{t.x - e.x, t.y - e.y, t.z - e.z, 0.0f};
  KfVector view{};
  ZvMatrixCalcVector(&view, &m_inverse, &look);
  view = thunderUnit(view, {0.0f, 1.0f, 0.0f, 0.0f});
  // The shift towards the eye is measured from the spline's middle in leaf space and kept apart
  // from the vertices; DrawCallingNow applies it as a translation, moving the whole ribbon without
  // bending it.
  if (m_approach) {
    const KfVector eyeWorld{e.x, e.y, e.z, 1.0f};
    KfVector eye{};
    ZvMatrixCalcPoint(&eye, &m_inverse, &eyeWorld);
    const KfVector d = thunderUnit({eye.x - m_middle.x, eye.y - m_middle.y, eye.z - m_middle.z, 0.0f}, {0, 1, 0, 0});
    m_approachOffset = {d.x * m_approachDistance, d.y * m_approachDistance, d.z * m_approachDistance, 0.0f};
  }
  const bool leafColour = (_pLeafStatus->_flags & _fnkLeafStatus::FLAG_COLOR_CHANGED) != 0;
  for (u32 i = 0; i < m_nodeCount; ++i) {
    Node& n = m_nodes[i];
    n.drawn = {n.base.x + n.offset.x, n.base.y + n.offset.y, n.base.z + n.offset.z, 0.0f};
    // Needs ascending order, since the previous node's drawn position must already belong to this
    // pass. Node 0 has no predecessor and looks ahead to node 1's base, because node 1's drawn
    // position is not yet updated.
    const KfVector& from = i == 0 ? n.drawn : m_nodes[i - 1].drawn;
    const KfVector& to = i == 0 ? m_nodes[1].base : n.drawn;
    const KfVector tangent{to.x - from.x, to.y - from.y, to.z - from.z, 0.0f};
    // Perpendicular to both view and segment, so the ribbon's flat side faces the camera. A
    // segment running along the view has no such direction and takes the Y axis.
    KfVector side = thunderUnit(thunderCross(view, tangent), {0.0f, 1.0f, 0.0f, 0.0f});
    side = {side.x * n.halfWidth, side.y * n.halfWidth, side.z * n.halfWidth, 0.0f};
    // Blended on a copy, so the leaf's colour does not build up in the node from frame to frame.
    QvColorReal c = n.colour;
    if (leafColour) {
      SetColor(&c, static_cast<COLOR_BLEND_MODE>(m_colourBlend), &_pLeafStatus->_color, nullptr);
      _fnkColorRealClipUnderZero(&c);
    }
    const ov::_sSerial::_sColor8 packed{thunderChannel(c.r), thunderChannel(c.g), thunderChannel(c.b), thunderChannel(c.a)};
    QvTextureVertex* v = &m_vertices[2 * i];
    v[0].x = n.drawn.x + side.x;
    v[0].y = n.drawn.y + side.y;
    v[0].z = n.drawn.z + side.z;
    v[1].x = n.drawn.x - side.x;
    v[1].y = n.drawn.y - side.y;
    v[1].z = n.drawn.z - side.z;
    v[0].color = v[1].color = packed;
  }
  m_own |= TF_BUILT;
}

void _fnmThunder::DrawCallingNow(ZvMatrix*, float) {
  if (isDisabled() || m_vertices == nullptr || (m_own & TF_BUILT) == 0) return;
  if (_pLeafStatus->_kind != kThunderTextureLeaf || _pLeafStatus->_pTexture == nullptr) return;
  QvTexture* texture = _pLeafStatus->_pTexture;
  const s32 surfaces =
      texture->_pDatabase != nullptr ? static_cast<s32>(texture->_pDatabase->getTextureNumber()) : 0;
  s32 surface = surfaces > 0 ? _pLeafStatus->_textureParam : 0;
  if (surfaces > 0 && (surface < 0 || surface >= surfaces)) surface = 0;
  if (m_approach) {
    QvMatrixPush();
    QvMatrixTranslate(&m_approachOffset);
  }
  QvPrimitiveBegin();
  QvPrimitiveSetType(QV_PRIMITIVE_STRIP_3D, 1);
  QvPrimitiveSetTextureFilterMode(KF_TEXTURE_SAMPLE_LINEAR);
  for (u32 strip = 0; strip < m_strips; ++strip) {
    const u32 start = strip * m_perStrip;
    // A strip needs two nodes; one starting on the final node has no segment to draw.
    if (start + 1 >= m_nodeCount) break;
    // A strip shares its last node with the next; the last takes the rest.
    const u32 nodes = strip + 1 == m_strips ? m_nodeCount - start : m_perStrip + 1;
    QvTextureVertex* first = &m_vertices[2 * start];
    QvTextureVertex* end = &m_vertices[2 * (start + nodes - 1)];
    // The shared node ends this strip at the V length and starts the next at
    // 0: each strip's vertices are copied when it is queued.
    first[0].v = first[1].v = 0.0f;
    end[0].v = end[1].v = m_vLength;
    QvPrimitiveSetTexture(texture, surface);
    QvPrimitiveSetBlendMode(static_cast<u32>(m_blend));
    QvPrimitiveSetTextureVertex(first, static_cast<s32>(2 * nodes), static_cast<s32>(2 * nodes), nullptr);
    // The record is limited to kSurfacesKept entries; strips beyond it are still drawn.
    if (strip < kSurfacesKept) m_drawnSurface[strip] = surface;
    // Strips step through the surfaces and wrap: starting at surface 1 of 3, they use 1, 2, 0, 1.
    if (surfaces > 0) surface = (surface + 1) % surfaces;
  }
  QvPrimitiveEnd();
  // Must mirror the push above under the same condition, or the matrix stack is left unbalanced.
  if (m_approach) QvMatrixPop();
}

void _fnmThunder::ExecCallingAfter(ZvMatrix*, float) {
  if ((flags & FLAG_ENDED) == 0) _release();
}

FNK_BIND_MOMENTUM_KIND(600, _fnmThunder, GetId)
