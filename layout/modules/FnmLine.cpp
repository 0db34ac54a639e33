/*
 * Emits, moves and draws trail lines kept in a doubly linked list. The constructor reads the fixed
 * settings; ExecCalling1st then fetches the texture, sizes the vertex buffer and reads the colour
 * keys, and must run before any step. Each ExecCallingNow emits a burst when due, removes lines
 * that died in the step before, and writes the rest into the buffer for DrawCallingNow. A buffer
 * slot belongs to a place in the list, not to a line, so positions and colours are rewritten on
 * every step that takes time.
 */
#include "layout/modules/FnmLine.h"

#include <cmath>
#include <new>

#include "layout/kernel/FnkMomParam.h"
#include "layout/modules/FnmCommon.h"

namespace {

// Block words.
enum : u32 {
  LX_DRAW_MODE = 0,
  LX_POINTS = 1,
  LX_AREA = 2,
  LX_BASE = 3,
  LX_CAMERA_BASE = 6,
  LX_RADIUS = 7,
  LX_BOX = 8,
  LX_WIDTH = 11,
  LX_TEXTURE_INDEX = 12,
  LX_BLEND = 13,
  LX_EMISSION_END = 14,
  LX_INTERVAL = 15,
  LX_LIFE = 16,
  LX_PER_EMISSION = 17,
  LX_DIRECTION = 18,
  // Three pairs of range ends: words 19 and 20 for x, 21 and 22 for y, 23 and 24 for z. The
  // acceleration words are laid out alike.
  LX_VELOCITY = 19,
  LX_RADIAL = 25,
  LX_ACCELERATION = 27,
  LX_SPEED_RATE = 33,
  LX_SPEED_FLOOR = 34,
  LX_COLOUR_KEYS = 35,
  LX_COLOUR_LOOP = 36,
};
// Ties the last word, 36, to the declared size of 37, so the layout cannot shift without kWords
// following.
static_assert(LX_COLOUR_LOOP + 1 == _fnmLineEx::kWords);

enum LX_DRAW : s32 { LX_SEGMENTS = 0, LX_RIBBONS = 1 };

KfVector lineBetween(const f32 range[3][2]) {
  KfVector v{};
  v.x = _fnmBetween(range[0][0], range[0][1]);
  v.y = _fnmBetween(range[1][0], range[1][1]);
  v.z = _fnmBetween(range[2][0], range[2][1]);
  return v;
}

}  // namespace

_fnmLineEx::_fnmLineEx(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
  _callState |= CALL_WANTS_DRAW;
  const FnkMomParam p(this);
  m_drawMode = p.s(LX_DRAW_MODE);
  // A line keeps at least 2 points, and its slots are sized by what it keeps.
  m_points = p.s(LX_POINTS) < 2 ? 2 : p.s(LX_POINTS);
  m_emitter.area = p.s(LX_AREA);
  m_emitter.base = {p.f(LX_BASE), p.f(LX_BASE + 1), p.f(LX_BASE + 2), 0.0f};
  m_emitter.cameraRelative = p.s(LX_CAMERA_BASE) != 0;
  m_emitter.radius = p.f(LX_RADIUS);
  m_emitter.box = {p.f(LX_BOX), p.f(LX_BOX + 1), p.f(LX_BOX + 2), 0.0f};
  // Halved because a ribbon steps out by this much on both sides of its points.
  m_halfWidth = p.f(LX_WIDTH) * 0.5f;
  m_emissionEnd = p.f(LX_EMISSION_END);
  m_interval = p.f(LX_INTERVAL);
  m_life = p.f(LX_LIFE);
  m_perEmission = p.s(LX_PER_EMISSION);
  m_directionMode = p.s(LX_DIRECTION);
  for (u32 a = 0; a < 3; ++a) {
    for (u32 k = 0; k < 2; ++k) {
      m_velocity[a][k] = p.f(LX_VELOCITY + 2 * a + k);
      m_acceleration[a][k] = p.f(LX_ACCELERATION + 2 * a + k);
    }
  }
  m_radialSpeed[0] = p.f(LX_RADIAL);
  m_radialSpeed[1] = p.f(LX_RADIAL + 1);
  m_speedRate = p.f(LX_SPEED_RATE);
  m_speedFloor = p.s(LX_SPEED_FLOOR) == 1;
  m_colourLoop = p.s(LX_COLOUR_LOOP) != 0;
  // An interval of 0 or below has no capacity; other draw modes have no
  // vertices.
  if (!(m_interval > 0.0f) || (m_drawMode != LX_SEGMENTS && m_drawMode != LX_RIBBONS)) flags |= FLAG_FAILED;
}

// Unlinking the first line moves m_lines to the next one, which is what ends the loop.
_fnmLineEx::~_fnmLineEx() {
  while (m_lines != nullptr) unlink(m_lines);
}

// Deletes the line as well, so a caller walking the list must read its next pointer first.
void _fnmLineEx::unlink(_line* l) {
  if (l->prev != nullptr) l->prev->next = l->next;
  if (l->next != nullptr) l->next->prev = l->prev;
  if (m_lines == l) m_lines = l->next;
  --m_lineCount;
  delete l;
}

void _fnmLineEx::ExecCalling1st(ZvMatrix*, float) {
  if (isDisabled()) return;
  const FnkMomParam p(this);
  m_texture = _pLeafStatus->GetTexturePtr();
  if (m_texture == nullptr) {
    flags |= FLAG_FAILED;
    return;
  }
  m_textureIndex = p.s(LX_TEXTURE_INDEX);
  m_blendMode = p.s(LX_BLEND);
  // A later window entry keeps the buffer with its UVs and any live lines; only the texture, keys
  // and timer are set again.
  if (m_vertices == nullptr) {
    // Life 10, interval 4 and 3 lines per emission give trunc(2.5) + 1 = 3 bursts, so 9 lines;
    // ribbons of 8 points take 16 vertices each, 144 in all.
    const double perLine = std::trunc(static_cast<double>(m_life) / m_interval);
    const double lines = static_cast<double>(m_perEmission < 0 ? 0 : m_perEmission) * ((perLine < 0.0 ? 0.0 : perLine) + 1.0);
    const double vertices = lines * stripLength();
    // Negated so that NaN fails too, and tested before the casts to u32, which a huge value would
    // make undefined.
    if (!(vertices <= static_cast<double>(kMaxVertices))) {
      flags |= FLAG_FAILED;
      return;
    }
    m_capacity = static_cast<u32>(lines);
    const u32 slots = m_capacity * static_cast<u32>(stripLength());
    // With no lines per emission the buffer stays null and the capacity 0; the module is not
    // disabled, it just emits nothing.
    if (slots != 0) {
      m_vertices.reset(new (std::nothrow) QvTextureVertex[slots]);
      if (m_vertices == nullptr) {
        flags |= FLAG_FAILED;
        return;
      }
    }
    for (u32 k = 0; k < m_capacity; ++k) {
      QvTextureVertex* v = &m_vertices[static_cast<size_t>(k) * static_cast<u32>(stripLength())];
      for (s32 j = 0; j < m_points; ++j) {
        // Segments divide by the point count, so 4 points run 0, 0.25, 0.5, 0.75 and stop short of
        // 1. Ribbons divide by one less and reach 1 at the tail; the minimum of 2 points keeps
        // that divisor above 0.
        if (m_drawMode == LX_SEGMENTS) {
          v[j] = {0, 0, 0, 0.5f, static_cast<f32>(j) / static_cast<f32>(m_points), {}};
        } else {
          const f32 along = static_cast<f32>(j) / static_cast<f32>(m_points - 1);
          v[2 * j] = {0, 0, 0, 0.0f, along, {}};
          v[2 * j + 1] = {0, 0, 0, 1.0f, along, {}};
        }
      }
    }
  }
  if (!m_colours.read(p, LX_COLOUR_KEYS, FnmColorPacking::Wrap)) {
    flags |= FLAG_FAILED;
    return;
  }
  // Starting with a full interval makes the first positive step emit at once.
  m_timer = m_interval;
}

bool _fnmLineEx::create() {
  const KfVector base = m_emitter.basePoint();
  const KfVector start = m_emitter.sample(base);
  KfVector velocity{};
  if (m_directionMode == 0) {
    velocity = lineBetween(m_velocity);
  } else if (m_directionMode == 1) {
    const KfVector d = _fnmUnitOr({start.x - base.x, start.y - base.y, start.z - base.z, 0.0f}, kFnmUp);
    const f32 speed = _fnmBetween(m_radialSpeed[0], m_radialSpeed[1]);
    velocity = {d.x * speed, d.y * speed, d.z * speed, 0.0f};
  }
  const KfVector acceleration = lineBetween(m_acceleration);
  _line* l = new (std::nothrow) _line;
  if (l == nullptr) return false;
  l->points.reset(new (std::nothrow) KfVector[static_cast<size_t>(m_points)]);
  if (l->points == nullptr) {
    delete l;
    return false;
  }
  l->count = m_points;
  // All points start at the same place, so a new line has no length and unfolds as its head moves.
  for (s32 i = 0; i < m_points; ++i) l->points[i] = {start.x, start.y, start.z, 0.0f};
  l->velocity = velocity;
  l->acceleration = acceleration;
  l->life = m_life;
  // Linking in front moves every older line one slot further along in the buffer.
  l->next = m_lines;
  if (m_lines != nullptr) m_lines->prev = l;
  m_lines = l;
  ++m_lineCount;
  return true;
}

void _fnmLineEx::ExecCallingNow(ZvMatrix* leaf, float step) {
  if (isDisabled() || step == 0.0f) return;
  m_timer += step;
  // A counter equal to the emission end still emits.
  if (!(GetMyCounter() > m_emissionEnd) && !(m_timer < m_interval)) {
    bool failed = false;
    for (s32 i = 0; i < m_perEmission; ++i) {
      // Every slot taken: the rest of the burst finds none either.
      if (m_lineCount >= m_capacity) break;
      if (!create()) {
        failed = true;
        break;
      }
    }
    // The remainder is dropped, so bursts fall on whole steps: with interval 4 and steps of 3, the
    // timer reaches 3, then 6, and emits every 6 units. A step longer than the interval still
    // gives one burst.
    m_timer = 0.0f;
    if (failed) {
      flags |= FLAG_FAILED;
      return;
    }
  }
  // Lines marked dead by the previous step go only now, so their last position could still be
  // drawn. As this follows emission, they still count against the capacity for the burst above.
  for (_line* l = m_lines; l != nullptr;) {
    _line* next = l->next;
    if (l->dead) unlink(l);
    l = next;
  }
  s32 k = 0;
  for (_line* l = m_lines; l != nullptr && static_cast<u32>(k) < m_capacity; l = l->next, ++k) {
    advance(l, &m_vertices[static_cast<size_t>(k) * static_cast<u32>(stripLength())], step, leaf);
  }
  // Counts the slots written in this step. A step of 0 returns earlier and leaves both count and
  // buffer, so drawing repeats the last state.
  m_walked = k;
}

void _fnmLineEx::advance(_line* l, QvTextureVertex* out, f32 step, const ZvMatrix* leaf) {
  // The age grows first, so a new line makes its first move at age = step, not 0.
  l->age += step;
  const ov::_sSerial::_sColor8 colour = _fnmColour8(_getLineColor(l->age));
  f32 f = 1.0f + m_speedRate * l->age;
  // With rate -0.5 at age 3 the factor is -0.5 and the velocity reverses; the floor holds it at 0.
  // The acceleration term is not scaled by it.
  if (m_speedFloor && !(f > 0.0f)) f = 0.0f;
  // Runs from the tail so that each point takes its neighbour's old place; the other way round,
  // the head's position would spread through the whole chain.
  for (s32 i = l->count - 1; i > 0; --i) l->points[i] = l->points[i - 1];
  KfVector& head = l->points[0];
  // The stored velocity is not changed; acceleration counts by age. Velocity 2, acceleration 1,
  // rate 0 and steps of 1 move the head by 3, then by 4.
  head.x += (l->velocity.x * f + l->acceleration.x * l->age) * step;
  head.y += (l->velocity.y * f + l->acceleration.y * l->age) * step;
  head.z += (l->velocity.z * f + l->acceleration.z * l->age) * step;
  l->life -= step;
  if (!(l->life > 0.0f)) l->dead = true;
  if (m_drawMode == LX_SEGMENTS) {
    for (s32 i = 0; i < l->count; ++i) {
      out[i].x = l->points[i].x;
      out[i].y = l->points[i].y;
      out[i].z = l->points[i].z;
      out[i].color = colour;
    }
  } else {
    ribbon(l, out, colour, leaf);
  }
}

void _fnmLineEx::ribbon(const _line* l, QvTextureVertex* out, ov::_sSerial::_sColor8 colour,
                        const ZvMatrix* leaf) const {
  KfVector view = kFnmUp;
  KfVector eye, target;
  if (_fnmCameraEyeTarget(&eye, &target)) {
    ZvMatrix inverse;
    if (leaf != nullptr) {
      // The points are in the leaf's space, so the camera's direction is brought there before the
      // cross product.
      ZvMatrixInvert(&inverse, leaf);
    } else {
      ZvMatrixInit(&inverse);
    }
    const KfVector d = {target.x - eye.x, target.y - eye.y, target.z - eye.z, 0.0f};
    ZvMatrixCalcVector(&view, &inverse, &d);
    view = _fnmUnitOr(view, kFnmUp);
  }
  const s32 n = l->count;
  for (s32 i = 0; i < n; ++i) {
    // The last point has no successor and reuses the segment before it: with 3 points, points 1
    // and 2 both use the pair 1, 2. Points that still coincide give a zero tangent, for which
    // _fnmRibbonSide returns its fixed upright side.
    const KfVector& a = i + 1 < n ? l->points[i] : l->points[i - 1];
    const KfVector& b = i + 1 < n ? l->points[i + 1] : l->points[i];
    const KfVector side = _fnmRibbonSide(view, {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f}, m_halfWidth);
    const KfVector& p = l->points[i];
    // Even vertices take the plus side and odd ones the minus side, matching the 0 and 1 written
    // across the strip in ExecCalling1st.
    out[2 * i].x = p.x + side.x;
    out[2 * i].y = p.y + side.y;
    out[2 * i].z = p.z + side.z;
    out[2 * i + 1].x = p.x - side.x;
    out[2 * i + 1].y = p.y - side.y;
    out[2 * i + 1].z = p.z - side.z;
    out[2 * i].color = out[2 * i + 1].color = colour;
  }
}

u32 _fnmLineEx::_getLineColor(f32 age) const {
  const f32 cycle = m_colours.cycle();
  // Keys that take no time are all behind any age: the last one holds
  // (and a loop over them would never end).
  if (!(cycle > kFnmShortestTime)) return m_colours.lastPacked();
  // With a cycle of 2, age 5 reads the keys at 1, and age 2 starts again at 0.
  if (m_colourLoop && !(age < cycle)) age = std::fmod(age, cycle);
  return m_colours.at(age);
}

void _fnmLineEx::DrawCallingNow(ZvMatrix*, float) {
  if (isDisabled() || m_lines == nullptr || m_walked == 0) return;
  const s32 strip = stripLength();
  QvPrimitiveBegin();
  QvPrimitiveSetType(m_drawMode == LX_SEGMENTS ? QV_PRIMITIVE_LINE : QV_PRIMITIVE_STRIP_3D, 1);
  QvPrimitiveSetTexture(m_texture, m_textureIndex);
  QvPrimitiveSetTextureFilterMode(KF_TEXTURE_SAMPLE_LINEAR);
  QvPrimitiveSetBlendMode(static_cast<u32>(m_blendMode));
  // Only the first m_walked slots are passed, since those beyond hold zeros or positions of lines
  // already gone.
  QvPrimitiveSetTextureVertex(m_vertices.get(), m_walked * strip, strip, nullptr);
  QvPrimitiveEnd();
}

FNK_BIND_MOMENTUM_KIND(102, _fnmLineEx, GetId)
