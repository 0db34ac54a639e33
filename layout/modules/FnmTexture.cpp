/*
 * Steps a leaf through textures, surfaces or cells of a texture grid as time passes. The keyed
 * classes share one walk over a copied key table and differ in show() and afterStep(), while the
 * two Easy classes step through a range with one fixed duration. ExecCalling1st shows the starting
 * frame and accounts for the counter; ExecCallingNow then spends time in a loop, so one long step
 * can cross several frames. Whole laps within a step are cut away with fmod. Results go to the
 * leaf's status or its model's UV offset, and FLAG_FAILED or FLAG_ENDED stops the stepping.
 */
#include "layout/modules/FnmTexture.h"

#include <cmath>
#include <cstring>

#include "engine/database/SceneDatabase.h"
#include "engine/math/Random.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomParam.h"
#include "layout/render/QvObject3D.h"
#include "layout/render/QvResource.h"

namespace {

constexpr u32 kModelLeaf = 0;
constexpr u32 kTextureLeaf = 8;
// Shorter frames are refused by the Easy classes, which keeps the number of turns in their time
// loops bounded.
constexpr f32 kShortestFrame = 0.0001f;

bool isTextureLeaf(const _fnkMomBase* m) { return m->_pLeafStatus->_kind == kTextureLeaf; }
bool isModelLeafWithModel(const _fnkMomBase* m) {
  return m->_pLeafStatus->_kind == kModelLeaf && m->_pLeafStatus->_pObject != nullptr;
}

// The texture list of the leaf: a texture leaf's own, a model leaf's model
// texture list; null for other leaves.
const _fndResourceList* textureList(const _fnkMomBase* m) {
  if (isTextureLeaf(m)) return &m->_pLeafControl->resources[0];
  if (m->_pLeafStatus->_kind == kModelLeaf) return &m->_pLeafControl->resources[3];
  return nullptr;
}

// The texture resource of entry `index` of the list, or null.
QvTexture* textureAt(const _fnkMomBase* m, const _fndResourceList& list, s32 index) {
  // The negative test comes first, because the cast would turn a negative index into a large
  // unsigned one.
  if (index < 0 || static_cast<u32>(index) >= list.count) return nullptr;
  const s32 slot = list.refs.get()[index].get()->slot;
  // A slot can hold other kinds of resource, so the kind is checked before the cast to QvTexture.
  if (m->_pDataInst->GetResourceKind(slot) != FNK_KIND_TEXTURE) return nullptr;
  return static_cast<QvTexture*>(m->_pDataInst->GetResourcePtr(slot));
}

// The surfaces of a texture resource (a signed 16-bit count).
s32 surfaceCount(const QvTexture* t) {
  // Through the signed cast a count of 40000 becomes -25536, which callers treat as having no
  // surface.
  return t != nullptr && t->_pDatabase != nullptr ? static_cast<s16>(t->_pDatabase->getTextureNumber()) : 0;
}

void showTexture(_fnkMomBase* m, QvTexture* texture, s32 surface) {
  if (!isTextureLeaf(m)) return;
  m->_pLeafStatus->_pTexture = texture;
  m->_pLeafStatus->_textureParam = surface;
}

void applyCell(_fnkMomBase* m, const f32 uv[4]) {
  _fnkLeafStatus* leaf = m->_pLeafStatus;
  if (isTextureLeaf(m)) {
    leaf->_ua = uv[0];
    leaf->_va = uv[1];
    leaf->_ub = uv[2];
    leaf->_vb = uv[3];
  } else if (isModelLeafWithModel(m)) {
    // A model leaf takes just the corner of the cell as an offset; the far corner is not used.
    leaf->_pObject->SetUvOffset(0, uv[0], uv[1]);
  }
}

// The check of a key naming (texture index, surface) on a texture leaf or a
// model leaf with a model; a texture leaf shows it. Other leaves pass.
bool showSurface(_fnkMomBase* m, s32 index, s32 surface) {
  if (!isTextureLeaf(m) && !isModelLeafWithModel(m)) return true;
  // The dereference relies on the test above: for these two leaf kinds textureList returns a list,
  // not null.
  QvTexture* texture = textureAt(m, *textureList(m), index);
  if (texture == nullptr || surface < 0 || surface >= surfaceCount(texture)) return false;
  showTexture(m, texture, surface);
  return true;
}

}  // namespace

bool _fnmCellUv(s32 cell, s32 columns, s32 rows, f32 out[4]) {
  // Zero rows means a square grid, so 4 columns make 4 rows.
  if (rows == 0) rows = columns;
  if (columns <= 0 || rows <= 0 || cell < 0) {
    // A bad grid still leaves a usable rectangle in out, the full texture, along with the false
    // result.
    out[0] = out[1] = 0.0f;
    out[2] = out[3] = 1.0f;
    return false;
  }
  const f32 w = 1.0f / static_cast<f32>(columns), h = 1.0f / static_cast<f32>(rows);
  const s32 column = cell % columns, row = cell / columns;
  // Cell 5 of a 4 x 2 grid is column 1, row 1, which gives (0.25, 0.5) to (0.5, 1.0).
  out[0] = w * static_cast<f32>(column);
  out[1] = h * static_cast<f32>(row);
  out[2] = static_cast<f32>(column + 1) * w;
  out[3] = static_cast<f32>(row + 1) * h;
  return true;
}

_fnmTextureKeyed::_fnmTextureKeyed(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, u32 words,
                                   bool randomStart)
    : _fnkMomBase(t, b, l), m_stride(words) {
  const FnkMomParam p(this);
  const u32 n = p.listCount(u32{0});
  for (u32 k = 0; k < n; ++k) {
    const u32* data = p.listData(u32{0}, k, words);
    if (data == nullptr) {
      // One unreadable key drops the whole table, so the module fails instead of playing a part of
      // it.
      m_words.clear();
      break;
    }
    m_words.insert(m_words.end(), data, data + words);
  }
  m_count = static_cast<u32>(m_words.size() / words);
  if (m_count == 0) {
    flags |= FLAG_FAILED;
    return;
  }
  m_loop = p.u(1) != 0;
  // The modulo needs the return above, which rules out a count of zero.
  if (randomStart && p.u(2) == 1) m_key = ov::_sRandom::getRandMT_U32() % m_count;
}

f32 _fnmTextureKeyed::f(const u32* key, u32 w) const {
  f32 v;
  // The word holds the bits of a float, and memcpy reinterprets them without breaking the aliasing
  // rules.
  std::memcpy(&v, &key[w], sizeof v);
  return v;
}

// Loads key k and gives two answers: shown tells whether it could be shown, and the result whether
// it was shown and also has a nonzero duration. The walk uses the second to notice a lap that
// takes no time. A success clears FLAG_FAILED, so a restart can recover from an earlier key that
// failed; an empty table never gets this far.
bool _fnmTextureKeyed::take(u32 k, bool* shown) {
  const u32* data = key(k);
  m_remaining = f(data, 0);
  *shown = show(data);
  if (*shown) {
    flags &= ~FLAG_FAILED;
  } else {
    flags |= FLAG_FAILED;
  }
  return *shown && m_remaining != 0.0f;
}

void _fnmTextureKeyed::ExecCalling1st(ZvMatrix*, float) {
  if (m_count == 0) return;
  bool shown = false;
  take(m_key, &shown);
  // The counter becomes the time that the first ExecCallingNow spends.
  m_consume = GetMyCounter();
}

void _fnmTextureKeyed::ExecCallingNow(ZvMatrix*, float step) {
  if ((flags & (FLAG_FAILED | FLAG_ENDED)) != 0 || m_count == 0) return;
  // NaN or infinity would spoil the comparisons and the remainder that end the loop below.
  if (!std::isfinite(m_consume) || !std::isfinite(m_remaining)) {
    flags |= FLAG_FAILED;
    return;
  }
  const u32 first = m_key;
  bool timed = false, lapped = false;
  f32 cycle = 0.0f;
  u32 walked = 0;
  // Equality also moves on, so a key of zero duration is passed at once and its successor is shown
  // in the same frame.
  while (m_consume >= m_remaining) {
    if (m_key + 1 >= m_count) {
      if (!m_loop) {
        flags |= FLAG_ENDED;
        return;
      }
      m_key = 0;
    } else {
      ++m_key;
    }
    // Keys of negative durations could keep the walk going for ever.
    if (++walked > 3 * m_count + 2) {
      // A regular walk needs at most about three laps: one from the middle of a key, one measured
      // in full, and the rest after fmod. With 4 keys the limit is 14 steps.
      flags |= FLAG_FAILED;
      return;
    }
    // The old key's time is taken off before take() overwrites m_remaining with the new key's
    // duration.
    m_consume -= m_remaining;
    cycle += m_remaining;
    bool shown = false;
    // take() stands on the left of the || so that it runs even when timed is already true.
    timed = take(m_key, &shown) || timed;
    if (!shown) return;
    if (m_key != first) continue;
    // A lap of zero durations would spend nothing, and the loop would not end.
    if (!timed) {
      flags |= FLAG_FAILED;
      return;
    }
    // A whole cycle went by within the frame: only what is left after
    // whole cycles is walked.
    if (lapped) {
      // The negated comparison also catches NaN, which a plain test for zero or less would let
      // through.
      if (!(cycle > 0.0f) || !std::isfinite(cycle)) {
        flags |= FLAG_FAILED;
        return;
      }
      // With a cycle of 30 and 100 left, 10 remain to be walked.
      m_consume = std::fmod(m_consume, cycle);
    }
    lapped = true;
    cycle = 0.0f;
  }
  m_remaining -= m_consume;
  // The step is stored and spent by the next call, so playback runs one call behind the steps it
  // is given.
  m_consume = step;
  afterStep();
}

// 250: surface keys (duration, texture index, surface).
_fnmTextureSurfaceAnimation::_fnmTextureSurfaceAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureKeyed(t, b, l, 3, true) {}

bool _fnmTextureSurfaceAnimation::show(const u32* key) { return showSurface(this, s(key, 1), s(key, 2)); }

// 251: pattern keys (duration, texture index, surface, columns, rows, cell).
_fnmTexturePatternAnimation::_fnmTexturePatternAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureKeyed(t, b, l, 6, true) {}

bool _fnmTexturePatternAnimation::show(const u32* key) {
  // A grid without cells has no rectangle to show.
  return showSurface(this, s(key, 1), s(key, 2)) && _fnmCellUv(s(key, 5), s(key, 3), s(key, 4), m_cell);
}

// The leaf is written after the walk has stopped, so cells passed over within a long frame do not
// reach it.
void _fnmTexturePatternAnimation::afterStep() { applyCell(this, m_cell); }

// 255: list keys (duration, texture index), surface 0.
_fnmTextureListAnimation::_fnmTextureListAnimation(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTextureKeyed(t, b, l, 2, false) {}

bool _fnmTextureListAnimation::show(const u32* key) {
  // For a model leaf only the index range is checked, since showTexture leaves such a leaf
  // unchanged.
  if (isModelLeafWithModel(this)) {
    const s32 index = s(key, 1);
    return index >= 0 && static_cast<u32>(index) < textureList(this)->count;
  }
  // A texture leaf's resource is checked as the surface keys check theirs.
  return showSurface(this, s(key, 1), 0);
}

// 253: frame duration, first index and surface, last index and surface,
// loop flag, random start.
_fnmTextureSurfaceAnimationEasy::_fnmTextureSurfaceAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b,
                                                                 _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l) {
  const FnkMomParam p(this);
  const _fndResourceList* list = textureList(this);
  m_duration = p.f(0);
  m_first = p.s(1);
  m_firstSurface = p.s(2);
  m_last = p.s(3);
  m_lastSurface = p.s(4);
  m_loop = p.u(5) != 0;
  // The surfaces are compared only when first and last texture are the same; otherwise they belong
  // to different textures and have no order.
  const bool usable = p.count() >= 7 && list != nullptr && list->count != 0 && m_first >= 0 && m_first <= m_last &&
                      static_cast<u32>(m_last) < list->count && m_firstSurface >= 0 &&
                      (m_first != m_last || m_firstSurface <= m_lastSurface) && m_duration >= kShortestFrame;
  if (!usable) {
    flags |= FLAG_FAILED;
    return;
  }
  m_index = m_first;
  m_surface = m_firstSurface;
  if (p.u(6) == 1) {
    if (m_first != m_last)
      m_index = m_first + static_cast<s32>(ov::_sRandom::getRandMT_U32() % static_cast<u32>(m_last - m_first));
    // The texture has to be loaded first, because the random surface is drawn from its surface
    // count.
    if (!load()) return;
    const s32 m = m_index == m_last ? m_lastSurface : m_surfaces;
    m_surface = m > 0 ? static_cast<s32>(ov::_sRandom::getRandMT_U32() % static_cast<u32>(m)) : 0;
  }
  if (!load()) return;
  if (m_firstSurface >= m_surfaces) flags |= FLAG_FAILED;
}

bool _fnmTextureSurfaceAnimationEasy::load() {
  const _fndResourceList* list = textureList(this);
  // Texture and surface count are cached for m_index, so load() must follow each change of the
  // index.
  m_texture = list != nullptr ? textureAt(this, *list, m_index) : nullptr;
  m_surfaces = surfaceCount(m_texture);
  // A resource of the walk that is missing (or holds no surface) cannot be
  // shown.
  if (m_surfaces > 0) return true;
  flags |= FLAG_FAILED;
  return false;
}

void _fnmTextureSurfaceAnimationEasy::showCurrent() { showTexture(this, m_texture, m_surface); }

bool _fnmTextureSurfaceAnimationEasy::advance() {
  // Textures before the last play through to their final surface; the last one stops at
  // m_lastSurface. From texture 0, surface 1 to texture 1, surface 0, with 3 surfaces in texture
  // 0, the frames are (0,1), (0,2), (1,0). At the end the position is left as it is, and the
  // caller rewinds it or ends.
  if (m_index < m_last) {
    if (m_surface + 1 < m_surfaces) {
      ++m_surface;
    } else {
      ++m_index;
      m_surface = 0;
    }
    return true;
  }
  if (m_surface >= m_lastSurface || m_surface + 1 >= m_surfaces) return false;
  ++m_surface;
  return true;
}

void _fnmTextureSurfaceAnimationEasy::ExecCalling1st(ZvMatrix*, float) {
  if ((flags & FLAG_FAILED) != 0) return;
  m_remaining = m_duration;
  showCurrent();
  // This can go below zero when the counter exceeds the duration; the loop then adds the excess to
  // its step. A duration of 5 and a counter of 7 leave -2, so a step of 1 becomes 3.
  m_remaining -= GetMyCounter();
}

void _fnmTextureSurfaceAnimationEasy::ExecCallingNow(ZvMatrix*, float step) {
  if ((flags & (FLAG_FAILED | FLAG_ENDED)) != 0) return;
  if (!std::isfinite(step) || !std::isfinite(m_remaining)) {
    flags |= FLAG_FAILED;
    return;
  }
  bool wrapped = false;
  f32 atWrap = 0.0f;
  while (m_remaining < step) {
    step -= m_remaining;
    m_remaining = m_duration;
    if (!advance()) {
      if (!m_loop) {
        flags |= FLAG_ENDED;
        return;
      }
      m_index = m_first;
      m_surface = m_firstSurface;
      // A whole walk went by within the frame: only the rest after whole
      // walks is stepped through.
      if (wrapped && atWrap - step > 0.0f) step = std::fmod(step, atWrap - step);
      wrapped = true;
      // The drop between two wraps is the length of one walk: 100 left at the last wrap and 70 now
      // make 30, so fmod leaves 10.
      atWrap = step;
    }
    if (!load()) return;
    showCurrent();
  }
  m_remaining -= step;
}

void _fnmTextureSurfaceAnimationEasy::ExecCallingAfter(ZvMatrix*, float) {
  if ((flags & FLAG_FAILED) != 0 || _isKeepAffection() != 0) return;
  m_index = m_first;
  m_surface = m_firstSurface;
  // Only the members are rewound, so that the next start shows the first frame; the leaf keeps its
  // current texture.
  load();
}

// 254: frame duration, columns, rows, texture index, surface, first and
// last cell, loop flag, direction, random start.
_fnmTexturePatternAnimationEasy::_fnmTexturePatternAnimationEasy(_fnkTrunkStatus* t, _fnkBranchStatus* b,
                                                                 _fnkLeafStatus* l)
    : _fnkMomBase(t, b, l) {
  const FnkMomParam p(this);
  const _fndResourceList* list = textureList(this);
  m_duration = p.f(0);
  m_columns = p.s(1);
  m_rows = p.s(2) != 0 ? p.s(2) : m_columns;
  const s32 index = p.s(3);
  m_surface = p.s(4);
  m_first = p.s(5);
  m_last = p.s(6);
  m_loop = p.u(7) != 0;
  const u32 direction = p.u(8);
  // A grid larger than a 16-bit count of cells is no grid of a texture.
  const bool grid = m_columns > 0 && m_rows > 0 && m_columns <= 0xFFFF && m_rows <= 0xFFFF;
  m_count = grid ? m_columns * m_rows : 0;
  bool usable = p.count() >= 10 && grid && list != nullptr && list->count != 0 && index >= 0 &&
                static_cast<u32>(index) < list->count && m_first >= 0 && m_first < m_count && m_last >= 0 &&
                m_last < m_count && m_duration >= kShortestFrame;
  if (m_first == m_last) {
    m_mode = PLAY_SINGLE;
  } else if (direction == 0) {
    // A first cell after the last one wraps through the end of the grid: with 12 cells, 10 to 1
    // plays 10, 11, 0, 1.
    m_mode = m_first < m_last ? PLAY_FORWARD : PLAY_FORWARD_WRAP;
  } else if (direction == 1) {
    // Backwards the roles swap: 1 to 10 of 12 cells plays 1, 0, 11, 10.
    m_mode = m_first < m_last ? PLAY_BACKWARD_WRAP : PLAY_BACKWARD;
  } else {
    usable = false;  // no play mode for the direction
  }
  if (usable) {
    // The list is read only when the checks above have shown it to be present and the index inside
    // it.
    m_texture = textureAt(this, *list, index);
    usable = m_surface >= 0 && m_surface < surfaceCount(m_texture);
  }
  if (!usable) {
    flags |= FLAG_FAILED;
    return;
  }
  m_cell = p.u(9) == 1 ? randomCell() : m_first;
}

s32 _fnmTexturePatternAnimationEasy::randomCell() const {
  const u32 u = ov::_sRandom::getRandMT_U32();
  const s32 n = m_count;
  s32 x = 0;
  switch (m_mode) {
    case PLAY_FORWARD: return m_first + static_cast<s32>(u % static_cast<u32>(m_last - m_first + 1));
    case PLAY_FORWARD_WRAP:
      // The range length counts across the grid's end: for 10 to 1 of 12 cells it is 12 - 10 + 1 +
      // 1 = 4, so x is 10 to 13, and 12 and 13 fold back to 0 and 1.
      x = m_first + static_cast<s32>(u % static_cast<u32>(n - m_first + m_last + 1));
      return x >= n ? x - n : x;
    case PLAY_BACKWARD_WRAP:
      x = m_last + static_cast<s32>(u % static_cast<u32>(n - m_last + m_first + 1));
      return x >= n ? x - n : x;
    case PLAY_BACKWARD: return m_last + static_cast<s32>(u % static_cast<u32>(m_first - m_last + 1));
    default: return 0;
  }
}

void _fnmTexturePatternAnimationEasy::startFrame() {
  m_remaining = m_duration + kShortestFrame;
  showTexture(this, m_texture, m_surface);
  // The rectangle is only stored here; Exec writes it to the leaf.
  _fnmCellUv(m_cell, m_columns, m_rows, m_uv);
  flags &= ~FLAG_FAILED;
}

bool _fnmTexturePatternAnimationEasy::advance() {
  switch (m_mode) {
    case PLAY_FORWARD: ++m_cell; return m_cell <= m_last && m_cell < m_count;
    case PLAY_FORWARD_WRAP:
      if (++m_cell == m_count) m_cell = 0;
      // The end is the cell just past the last, reached after the wrap. The false result leaves
      // m_cell there, so the caller must rewind it.
      return m_cell != m_last + 1;
    case PLAY_BACKWARD_WRAP:
      if (--m_cell < 0) m_cell = m_count - 1;
      return m_cell != m_last - 1;
    case PLAY_BACKWARD: --m_cell; return m_cell >= m_last;
    default: return true;
  }
}

void _fnmTexturePatternAnimationEasy::ExecCalling1st(ZvMatrix*, float) {
  if ((flags & FLAG_FAILED) != 0) return;
  startFrame();
  m_remaining -= GetMyCounter();
}

void _fnmTexturePatternAnimationEasy::ExecCallingNow(ZvMatrix*, float step) {
  if ((flags & (FLAG_FAILED | FLAG_ENDED)) != 0) return;
  if (!std::isfinite(step) || !std::isfinite(m_remaining)) {
    flags |= FLAG_FAILED;
    return;
  }
  bool wrapped = false;
  f32 atWrap = 0.0f;
  while (m_remaining <= step) {
    step -= m_remaining;
    // A single cell has nowhere to go, so it stays on show and does not end even without the loop
    // flag.
    if (m_mode == PLAY_SINGLE) return;
    if (!advance()) {
      if (!m_loop) {
        flags |= FLAG_ENDED;
        return;
      }
      m_cell = m_first;
      if (wrapped && atWrap - step > 0.0f) step = std::fmod(step, atWrap - step);
      wrapped = true;
      atWrap = step;
    }
    startFrame();
  }
  m_remaining -= step;
}

void _fnmTexturePatternAnimationEasy::Exec(ZvMatrix*, float) {
  if ((flags & (FLAG_FAILED | FLAG_ENDED)) != 0) return;
  applyCell(this, m_uv);
}

void _fnmTexturePatternAnimationEasy::ExecCallingAfter(ZvMatrix*, float) {
  if ((flags & (FLAG_FAILED | FLAG_ENDED)) != 0 || _isKeepAffection() != 0) return;
  // The stored rectangle returns to the full texture, so an old cell cannot be applied before the
  // next start computes one.
  m_uv[0] = m_uv[1] = 0.0f;
  m_uv[2] = m_uv[3] = 1.0f;
  m_cell = m_first;
}

FNK_BIND_MOMENTUM_KIND(250, _fnmTextureSurfaceAnimation, GetId)
FNK_BIND_MOMENTUM_KIND(251, _fnmTexturePatternAnimation, GetId)
FNK_BIND_MOMENTUM_KIND(253, _fnmTextureSurfaceAnimationEasy, GetId)
FNK_BIND_MOMENTUM_KIND(254, _fnmTexturePatternAnimationEasy, GetId)
FNK_BIND_MOMENTUM_KIND(255, _fnmTextureListAnimation, GetId)
