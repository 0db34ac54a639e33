/*
 * Works out a red, green, blue and alpha value and blends it into a leaf's material colour or
 * vertex colour. The kinds differ in where the value comes from: a constant, a random draw, four
 * key lists or the distance to the camera. Each leaves its result as the module's current value,
 * and FnmColorFamily::apply is where a value reaches the leaf. The two goal kinds run one
 * independent track per channel, with _fnmGoalStep deciding when a track changes key and calling
 * back into take through a small Keys adapter.
 */
#include "layout/modules/FnmColor.h"

#include <cmath>

#include "layout/modules/FnmCamera.h"
#include "layout/render/QvCamera.h"

void FnmColorFamily::apply(const _fnkMomBase* m, ZvMatrix*, const Sink& s, const FnmValue<4>& v) {
  _fnkLeafStatus* leaf = m->_pLeafStatus;
  const QvColorReal colour{v[0], v[1], v[2], v[3]};
  const auto mode = static_cast<_fnkMomBase::COLOR_BLEND_MODE>(s.blend);
  // The material colour is blended in place and flagged as changed. The vertex colour is stored as
  // four separate floats, so it is gathered into a temporary, blended and written back, without a
  // flag.
  if (!s.vertex) {
    m->SetColor(&leaf->_color, mode, &colour, nullptr);
    leaf->_flags |= _fnkLeafStatus::FLAG_COLOR_CHANGED;
    return;
  }
  QvColorReal vertex{leaf->_color2R, leaf->_color2G, leaf->_color2B, leaf->_color2A};
  m->SetColor(&vertex, mode, &colour, nullptr);
  leaf->_color2R = vertex.r;
  leaf->_color2G = vertex.g;
  leaf->_color2B = vertex.b;
  leaf->_color2A = vertex.a;
}

// 200: red, green, blue, alpha, target, blend.
_fnmMaterialColorNormal::_fnmMaterialColorNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmColorBase(t, b, l, FnmColorRows::kPlain) {
  const FnkMomParam p(this);
  if (!readSink(p, 4)) return;
  m_param = read(p, 0);
}

void _fnmMaterialColorNormal::ExecCalling1st(ZvMatrix* m, float s) {
  set(m_param);
  _fnmColorBase::ExecCalling1st(m, s);
}

// 202: (min, max) per channel, mode, target, blend.
_fnmMaterialColorRandomNormal::_fnmMaterialColorRandomNormal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmColorBase(t, b, l, FnmColorRows::kPlain) {
  const FnkMomParam p(this);
  if (!readSink(p, 9)) return;
  // Stride 2 picks the interleaved bounds: minima from words 0, 2, 4 and 6, maxima from 1, 3, 5
  // and 7.
  m_min = read(p, 0, 2);
  m_max = read(p, 1, 2);
  m_mode = p.s(8);
}

void _fnmMaterialColorRandomNormal::drawColour() {
  for (u32 c = 0; c < N; ++c) m_value[c] = draw(m_min[c], m_max[c], c);
}

void _fnmMaterialColorRandomNormal::ExecCalling1st(ZvMatrix* m, float s) {
  // In the every-frame mode the draw is left to ExecCallingNow.
  if (m_mode != FNM_RANDOM_EVERY_FRAME) drawColour();
  _fnmColorBase::ExecCalling1st(m, s);
}

void _fnmMaterialColorRandomNormal::ExecCallingNow(ZvMatrix*, float step) {
  if (drawsAgain(step)) drawColour();
}

// The goal stepper's view of one track's keys.
struct _fnmMaterialColorGoal::Keys {
  _fnmMaterialColorGoal* self;
  u32 c;
  u32 count() const { return self->m_keys[c].count(); }
  // The flag belongs to the key the track stands on now, so it must be read before take moves the
  // track on.
  bool continues() const { return self->m_keys[c].keys[self->m_tracks[c].state.key][FnmKeyWords<1>::kContinue] != 0; }
  bool take(u32 k) { return self->take(c, k); }
};

// 204: the four key lists, counter, target, blend.
_fnmMaterialColorGoal::_fnmMaterialColorGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmColorBase(t, b, l, FnmColorRows::kPlain) {
  const FnkMomParam p(this);
  if (!readSink(p, 5) || !readCounter(p, 4)) return;
  for (u32 c = 0; c < N; ++c) {
    // One unreadable list disables the whole module, even if the other channels were read.
    if (!m_keys[c].read(p, c)) {
      disable();
      return;
    }
  }
  // Kept apart from the disabled flag, which a seek clears: the methods that index the keys test
  // this as well, so a module whose lists failed to load stays idle.
  m_ready = true;
}

bool _fnmMaterialColorGoal::take(u32 c, u32 k) {
  FnmColorTrack& t = m_tracks[c];
  const auto& key = m_keys[c].keys[k];
  // The old goal becomes the new start, so legs join without a jump. With a goal of 0.2 and a next
  // key of 0.8 lasting 10, the leg runs from 0.2 to 0.8 with 10 remaining.
  t.start = t.goal;
  t.duration = L::f(key, FnmKeyWords<1>::kDuration);
  t.exponent = L::f(key, FnmKeyWords<1>::kExponent);
  t.state.remaining = t.duration;
  t.goal = L::f(key, 0);
  // A key without duration applies its goal at once, and the false returned tells the stepper that
  // it took no time.
  if (t.duration == 0.0f) t.value = t.goal;
  return t.duration != 0.0f;
}

void _fnmMaterialColorGoal::ExecCalling1st(ZvMatrix* m, float s) {
  if (isDisabled() || !m_ready) return;
  const f32 consume = counter();
  for (u32 c = 0; c < N; ++c) {
    FnmColorTrack& t = m_tracks[c];
    // Wiping the track keeps a reopened module from starting at the last goal of its previous run.
    // The consumption must be set after this, or it would be lost.
    t = FnmColorTrack{};
    t.active = true;
    take(c, 0);
    t.state.consume = consume;
  }
  setUnit();
  _fnmColorBase::ExecCalling1st(m, s);
}

void _fnmMaterialColorGoal::ExecCallingNow(ZvMatrix*, float step) {
  if (isDisabled() || !m_ready) return;
  for (u32 c = 0; c < N; ++c) {
    FnmColorTrack& t = m_tracks[c];
    if (!t.active) continue;
    Keys keys{this, c};
    switch (_fnmGoalStep(t.state, keys, m_row, step)) {
      case FNM_GOAL_DISABLE:
        // A track whose keys take no time stops at its goal; the others go
        // on.
        t.active = false;
        t.value = t.goal;
        break;
      case FNM_GOAL_HOLD: t.value = t.goal; break;
      case FNM_GOAL_LEG: {
        // Handled before easing, so that _fnmEase is not given a zero duration.
        if (t.duration == 0.0f) {
          t.value = t.goal;
          break;
        }
        const auto& key = m_keys[c].keys[t.state.key];
        const f32 f = _fnmEase(L::s(key, FnmKeyWords<1>::kInterpolation), L::s(key, FnmKeyWords<1>::kEase), t.exponent,
                               t.duration, t.state.remaining, m_row.unknownEase);
        t.value = _fnmBlend(t.start, t.goal, f);
        break;
      }
    }
  }
  // Stopped tracks are copied too, so a finished channel keeps showing its last value while the
  // others move.
  for (u32 c = 0; c < N; ++c) m_value[c] = m_tracks[c].value;
}

void _fnmMaterialColorGoal::ControlCallback(s32 code, s32 argument) {
  if (isDisabled() || !m_ready || (code != 0 && code != 1)) return;
  // The upper 16 bits hold an index and the low four bits choose the channels: 0x00020005 means
  // index 2 for red and blue. Shifting as unsigned keeps a set top bit from making the index
  // negative.
  const s32 index = static_cast<s32>(static_cast<u32>(argument) >> 16);
  for (u32 c = 0; c < N; ++c) {
    FnmColorTrack& t = m_tracks[c];
    // Code 0 acts only on running tracks, while code 1 can also wake a stopped one. A stopped
    // track has no jump of its own, hence the -1 below.
    if ((argument & (1 << c)) == 0 || (code == 0 && !t.active)) continue;
    const s32 jump = t.active ? L::s(m_keys[c].keys[t.state.key], FnmKeyWords<1>::kJump) : -1;
    const s32 to = _fnmGoalJump(code, index, jump, m_keys[c].count());
    if (to < 0) continue;
    // take uses the goal as the next start, so putting the present value there makes the new leg
    // begin at the colour now shown, even in the middle of a leg.
    t.goal = t.value;
    t.active = true;
    t.state.key = static_cast<u32>(to);
    take(c, t.state.key);
  }
}

struct _fnmMaterialColorRandomGoal::Keys {
  _fnmMaterialColorRandomGoal* self;
  u32 c;
  u32 count() const { return self->m_keys[c].count(); }
  bool continues() const {
    return self->m_keys[c].keys[self->m_tracks[c].state.key][FnmRandomKeyWords<1>::kContinue] != 0;
  }
  // Moving to a key always draws a fresh duration; only the redraw within a leg, in
  // ExecCallingNow, keeps the old one.
  bool take(u32 k) { return self->take(c, k, true); }
};

// 205: the four key lists, mode, counter, target, blend.
_fnmMaterialColorRandomGoal::_fnmMaterialColorRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmColorBase(t, b, l, FnmColorRows::kRandom) {
  const FnkMomParam p(this);
  if (!readSink(p, 6) || !readCounter(p, 5)) return;
  m_mode = p.s(4);
  for (u32 c = 0; c < N; ++c) {
    if (!m_keys[c].read(p, c)) {
      disable();
      return;
    }
  }
  // The first keys are drawn here, not as the window opens; ExecCalling1st only sets the
  // consumption and leaves these draws in place.
  for (u32 c = 0; c < N; ++c) {
    m_tracks[c].active = true;
    take(c, 0, true);
  }
}

bool _fnmMaterialColorRandomGoal::take(u32 c, u32 k, bool drawDuration) {
  using RK = FnmRandomKeyWords<1>;
  FnmColorTrack& t = m_tracks[c];
  const auto& key = m_keys[c].keys[k];
  t.start = t.goal;
  const f32 durationMax = L::f(key, RK::kDurationMax);
  // Without a duration draw, the goal and exponent change while the time left runs on, so
  // redrawing every frame does not prolong the leg.
  if (drawDuration) {
    t.duration = draw(L::f(key, RK::kDurationMin), durationMax, c);
    t.state.remaining = t.duration;
  }
  t.goal = draw(L::f(key, 0), L::f(key, 1), c + 1);
  t.exponent = draw(L::f(key, RK::kExponentMin), L::f(key, RK::kExponentMax), c + 2);
  if (t.state.remaining == 0.0f) t.value = t.goal;
  // Judged by the upper bound, not by the drawn value: a range of 0 to 5 that happens to draw 0
  // still counts as a key that takes time.
  return durationMax != 0.0f;
}

void _fnmMaterialColorRandomGoal::ExecCalling1st(ZvMatrix* m, float s) {
  if (isDisabled()) return;
  const f32 consume = counter();
  for (FnmColorTrack& t : m_tracks) t.state.consume = consume;
  _fnmColorBase::ExecCalling1st(m, s);
}

void _fnmMaterialColorRandomGoal::ExecCallingNow(ZvMatrix*, float step) {
  using RK = FnmRandomKeyWords<1>;
  if (isDisabled()) return;
  // The first frame keeps the values drawn in the constructor; redraws begin once markFirstFrame
  // has run.
  const bool again = drawsAgain(step) && firstFrameDone();
  for (u32 c = 0; c < N; ++c) {
    FnmColorTrack& t = m_tracks[c];
    if (!t.active) continue;
    if (again) take(c, t.state.key, false);
    Keys keys{this, c};
    switch (_fnmGoalStep(t.state, keys, m_row, step)) {
      case FNM_GOAL_DISABLE:
        t.active = false;
        t.value = t.goal;
        break;
      case FNM_GOAL_HOLD: t.value = t.goal; break;
      case FNM_GOAL_LEG: {
        if (t.duration == 0.0f) {
          t.value = t.goal;
          break;
        }
        const auto& key = m_keys[c].keys[t.state.key];
        const f32 f = _fnmEase(L::s(key, RK::kInterpolation), L::s(key, RK::kEase), t.exponent, t.duration,
                               t.state.remaining, m_row.unknownEase);
        t.value = _fnmBlend(t.start, t.goal, f);
        break;
      }
    }
  }
  for (u32 c = 0; c < N; ++c) m_value[c] = m_tracks[c].value;
  markFirstFrame();
}

// 206: target, blend, the distance key list.
_fnmMaterialColorSetByCamDist::_fnmMaterialColorSetByCamDist(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmColorBase(t, b, l, FnmColorRows::kPlain) {
  const FnkMomParam p(this);
  // Target and blend are words 0 and 1 and the key list starts at word 2, so three words are the
  // least that can be read.
  if (!requireWords(p, 3) || !readSink(p, 0)) return;
  // Without a key there is no colour to give at any distance.
  if (!m_keys.read(p, 2)) disable();
}

// Finds the first key, in stored order, at or beyond d and blends from the one before it. With
// keys at 10 and 20, a distance of 12 takes 0.2 of the way to the second. Before the first key its
// colour is used as it is, and past the last key the last colour holds. The list must not be
// empty, which the caller checks.
_fnmMaterialColorSetByCamDist::Value _fnmMaterialColorSetByCamDist::colourAt(f32 d) const {
  const auto colourOf = [](const L::Key& k) {
    return Value{L::f(k, FNM_DK_RED), L::f(k, FNM_DK_GREEN), L::f(k, FNM_DK_BLUE), L::f(k, FNM_DK_ALPHA)};
  };
  for (u32 i = 0; i < m_keys.count(); ++i) {
    const auto& key = m_keys.keys[i];
    const f32 at = L::f(key, FNM_DK_DISTANCE);
    if (!(at >= d)) continue;
    if (i == 0) return colourOf(key);
    // The key before lies nearer than d, so the span is not empty.
    const auto& before = m_keys.keys[i - 1];
    const f32 from = L::f(before, FNM_DK_DISTANCE);
    const f32 r = (d - from) / (at - from);
    const Value a = colourOf(before), b = colourOf(key);
    Value out{};
    for (u32 c = 0; c < N; ++c) out[c] = a[c] + (b[c] - a[c]) * r;
    return out;
  }
  return colourOf(m_keys.keys.back());
}

void _fnmMaterialColorSetByCamDist::ExecCallingNow(ZvMatrix* m, float) {
  QvCamera* camera = _fnmCurrentCamera();
  // The keys, not only the disabled flag, which a seek clears.
  if (isDisabled() || m_keys.count() == 0 || camera == nullptr) return;
  KfVector eye{}, at{};
  camera->GetPosition(&eye);
  // The distance runs from the leaf matrix's position to the eye and is measured anew each frame,
  // so moving either one changes the colour.
  ZvMatrixGetTranslate(&at, m);
  const f32 dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
  set(colourAt(std::sqrt(dx * dx + dy * dy + dz * dz)));
}

FNK_BIND_MOMENTUM_KIND(200, _fnmMaterialColorNormal, GetId)
FNK_BIND_MOMENTUM_KIND(201, _fnmMaterialColorSin, GetId)
FNK_BIND_MOMENTUM_KIND(202, _fnmMaterialColorRandomNormal, GetId)
FNK_BIND_MOMENTUM_KIND(203, _fnmMaterialColorRandomSin, GetId)
FNK_BIND_MOMENTUM_KIND(204, _fnmMaterialColorGoal, GetId)
FNK_BIND_MOMENTUM_KIND(205, _fnmMaterialColorRandomGoal, GetId)
FNK_BIND_MOMENTUM_KIND(206, _fnmMaterialColorSetByCamDist, GetId)
