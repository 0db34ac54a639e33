/*
 * Draws a ribbon that travels along a chain of keys, each tied to a node of the branch's model.
 * _addFrame moves the head a step further and shifts the older entries back by one, so the entries
 * are a trail of past head positions. _execPolygonMode turns each entry into two vertices, and
 * DrawCallingNow draws what was last built. The constructor loads the keys and ExecCalling1st
 * makes the entries and vertices; if either fails, the module is disabled and later calls do
 * nothing.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/runtime/Camera.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmBelt.h"
#include "layout/modules/FnmCommon.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvObject3D.h"

namespace {

constexpr u32 kNodeBeltWords = 6;
constexpr u32 kNodeKeyWords = 9;
constexpr f32 kFlat = 1.1920929e-7f;

KfVector unitOr(const KfVector& v, const KfVector& otherwise) {
  const f32 sq = v.x * v.x + v.y * v.y + v.z * v.z;
  // The limit is held against the squared length, so vectors shorter than about 0.00035 count as
  // having no direction. Written as a negation, the test also turns away NaN.
  if (!(sq > kFlat)) return otherwise;
  const f32 k = 1.0f / std::sqrt(sq);
  return {v.x * k, v.y * k, v.z * k, 0.0f};
}

f32 wordF(u32 w) {
  f32 v;
  std::memcpy(&v, &w, sizeof v);
  return v;
}

}  // namespace

_fnmNodeBelt::_fnmNodeBelt(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmBeltBase(t, b, l) {
  const FnkMomParam p(this);
  const s32 pairs = p.s(0);
  m_keyCount = p.listCount(5);
  // A chain of fewer than two keys has no key after the head's to reach.
  if (p.count() < kNodeBeltWords || pairs < 1 || pairs > kFnmBeltMaxSlots || m_keyCount < 2 ||
      m_keyCount > static_cast<u32>(kFnmBeltMaxSlots)) {
    disable();
    return;
  }
  m_pairs = static_cast<u32>(pairs);
  m_duration = p.s(1);
  m_approach = p.f(2);
  m_preRun = p.s(3);
  m_blend = p.s(4);
  m_keys.reset(new (std::nothrow) Key[m_keyCount]());
  if (m_keys == nullptr) {
    disable();
    return;
  }
  for (u32 k = 0; k < m_keyCount; ++k) {
    const u32* w = p.listData(5, k, kNodeKeyWords);
    if (w == nullptr) {
      disable();
      return;
    }
    Key& key = m_keys[k];
    key.node = static_cast<s32>(w[0]);
    // The ribbon reaches this far to each side of its centre line, so a width of 3 is kept as 1.5.
    key.halfWidth = wordF(w[1]) * 0.5f;
    key.offset = {wordF(w[2]), wordF(w[3]), wordF(w[4]), 0.0f};
    key.alpha = wordF(w[5]);
    key.r = wordF(w[6]);
    key.g = wordF(w[7]);
    key.b = wordF(w[8]);
  }
}

void _fnmNodeBelt::ExecCalling1st(ZvMatrix* m, float step) {
  if (isDisabled()) return;
  m_texture = _pLeafStatus->GetTexturePtr();
  m_entries.reset(new (std::nothrow) Entry[m_pairs]());
  if (m_texture == nullptr || m_entries == nullptr || !allocateVertices(m_pairs)) {
    disable();
    return;
  }
  for (u32 i = 0; i < m_pairs; ++i) resetUv(i);
  restart();
  // The pre-run at a step of 0 would divide by it; it would also never move.
  if (step != 0.0f) {
    // Fills the trail before anything is drawn; restart has to come first, since it wipes the
    // entries.
    for (s32 f = 0; f < m_preRun; ++f) _addFrame(m, step);
  }
}

void _fnmNodeBelt::restart() {
  m_key = 0;
  m_counter = 0;
  m_finished = false;
  for (u32 i = 0; i < m_pairs; ++i) m_entries[i] = {};
}

s32 _fnmNodeBelt::framesPerKey(f32 step) const {
  // A duration of 30 takes 60 calls per key at a step of 0.5. The floor of 1 keeps _addFrame from
  // dividing by 0, and the step itself must not be 0.
  return std::max(_fnmTruncS32(static_cast<f32>(m_duration) * (1.0f / step)), 1);
}

void _fnmNodeBelt::_addFrame(const ZvMatrix*, f32 step) {
  const s32 frames = framesPerKey(step);
  s32 c = m_counter + 1;
  if (c >= frames) {
    ++m_key;
    c = 0;
    // m_key can run on during the wait; m_finished stops it from starting the wait again. With
    // four pairs the head stands still for three calls while the trail shrinks onto the end, and
    // the fourth call restarts at the first key.
    if (!m_finished && m_key >= static_cast<s32>(m_keyCount) - 1) {
      m_finished = true;
      m_wait = static_cast<s32>(m_pairs);
    }
  }
  bool head = true;
  bool count = true;
  if (m_wait > 0) {
    --m_wait;
    // The head rests on the key after its own while the body catches up.
    m_entries[0].fraction = 1.0f;
    head = false;
    if (m_wait == 0) {
      restart();
      // restart has set the counter to 0, and the value worked out above must not replace it.
      count = false;
      head = true;
    }
  }
  if (count) m_counter = c;
  // Runs from the tail up, so that each entry takes its neighbour's old value; the other way round
  // the head would be copied into all of them.
  for (u32 i = m_pairs; i-- > 1;) m_entries[i] = m_entries[i - 1];
  if (head) m_entries[0] = {m_key, static_cast<f32>(m_counter) / static_cast<f32>(frames)};
}

void _fnmNodeBelt::ExecCallingNow(ZvMatrix* m, float step) {
  // A step of 0 leaves the trail and the vertices as they were, and DrawCallingNow draws the same
  // belt again.
  if (isDisabled() || step == 0.0f) return;
  _addFrame(m, step);
  _execPolygonMode(m);
}

void _fnmNodeBelt::GetNodeWorldOffPos(const QvObject3D* object, const ZvMatrix* base, s32 node, const KfVector* offset,
                                      KfVector* out) {
  // With no model the offset is taken from the base matrix itself.
  ZvMatrix m = *base;
  if (object != nullptr) object->GetNodeConverted(&m, base, node);
  ZvMatrixCalcPoint(out, &m, offset);
  out->w = 0.0f;
}

void _fnmNodeBelt::GetNodeWorldPos(const QvObject3D* object, const ZvMatrix* base, s32 node, KfVector* out) {
  const KfVector zero{};
  GetNodeWorldOffPos(object, base, node, &zero, out);
}

void _fnmNodeBelt::_execPolygonMode(const ZvMatrix* leaf) {
  const QvCamera* camera = g_pEnv != nullptr ? g_pEnv->_pCurrentCamera : nullptr;
  if (camera == nullptr || camera->_pCamera == nullptr) return;
  const auto& e = camera->_pCamera->vPosition;
  const auto& target = camera->_pCamera->vTarget;
  const KfVector eye{e.x, e.y, e.z, 0.0f};
  ZvMatrix inverse;
  ZvMatrixInvert(&inverse, leaf);
  const KfVector look{target.x - e.x, target.y - e.y, target.z - e.z, 0.0f};
  KfVector view;
  ZvMatrixCalcVector(&view, &inverse, &look);
  view = unitOr(view, {0.0f, 1.0f, 0.0f, 0.0f});

  // Every entry's key has a successor: the wait keeps the head below the
  // last key, and the clamp keeps it so whatever the run did.
  const s32 last = static_cast<s32>(m_keyCount) - 2;
  auto keyOf = [&](const Entry& en) { return std::clamp(en.key, 0, last); };
  const Entry& head = m_entries[0];
  const Key& h0 = m_keys[keyOf(head)];
  const Key& h1 = m_keys[keyOf(head) + 1];
  const f32 f = head.fraction;
  // Only the head's place between its keys sets the colour, so the whole belt changes colour
  // together.
  const QvColorReal colour{_fnmBlend(h0.r, h1.r, f), _fnmBlend(h0.g, h1.g, f), _fnmBlend(h0.b, h1.b, f),
                           _fnmBlend(h0.alpha, h1.alpha, f)};
  const ov::_sSerial::_sColor8 packed(_fnmPackColorWrapped(colour));

  const QvObject3D* object = _pBranchStatus->_pCoordinateObject;
  const _fndBranchControl* branch = _pDataInst->getCurrentBranch();
  ZvMatrix base;
  const bool onNodes =
      _fnmNodeBase(FNM_NODE_BASE_TRUNK_LEAF_ZERO, branch != nullptr ? static_cast<s32>(branch->coordinateMode) : 0,
                   _pTrunkStatus, *leaf, &base) &&
      object != nullptr;
  for (u32 i = 0; i < m_pairs; ++i) {
    const Entry& en = m_entries[i];
    const Key& k0 = m_keys[keyOf(en)];
    const Key& k1 = m_keys[keyOf(en) + 1];
    // Without a node base or a model both points stay 0, and every centre lies at the origin.
    KfVector a{}, b{};
    if (onNodes) {
      GetNodeWorldOffPos(object, &base, k0.node, &k0.offset, &a);
      GetNodeWorldOffPos(object, &base, k1.node, &k1.offset, &b);
    }
    const f32 r = en.fraction;
    const KfVector p{_fnmBlend(a.x, b.x, r), _fnmBlend(a.y, b.y, r), _fnmBlend(a.z, b.z, r), 0.0f};
    const KfVector side =
        _fnmRibbonSide(view, {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}, _fnmBlend(k0.halfWidth, k1.halfWidth, r));
    KfVector toward{};
    if (m_approach != 0.0f) {
      toward = unitOr({eye.x - p.x, eye.y - p.y, eye.z - p.z, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f});
      toward = {toward.x * m_approach, toward.y * m_approach, toward.z * m_approach, 0.0f};
    }
    QvTextureVertex* v = &m_vertices[2 * i];
    // The last pair is set to 1 so that the texture is used to its edge: four pairs get 0, 0.25,
    // 0.5 and 1.
    const f32 u = i + 1 == m_pairs ? 1.0f : static_cast<f32>(i) / static_cast<f32>(m_pairs);
    v[0] = {p.x + side.x + toward.x, p.y + side.y + toward.y, p.z + side.z + toward.z, u, 0.0f, packed};
    v[1] = {p.x - side.x + toward.x, p.y - side.y + toward.y, p.z - side.z + toward.z, u, 1.0f, packed};
  }
}

void _fnmNodeBelt::DrawCallingNow(ZvMatrix*, float) {
  if (isDisabled() || m_vertices == nullptr) return;
  drawStrip();
}

FNK_BIND_MOMENTUM_KIND(121, _fnmNodeBelt, GetId)
