/*
 * Moves the leaf through positions given by keys, for goal keys, drawn goal keys and a spline, and
 * binds kinds 0 to 11. A goal module loads a key with take, which fills m_leg, m_start and m_goal;
 * each frame the stepping may take further keys, and the blend of the two ends goes to m_value.
 * Exec then applies m_value to the leaf matrix in the way the key's space asks. The spline keeps
 * no leg: it is built when its window is entered and sampled at the counter each frame, so
 * ExecCalling1st has to run before ExecCallingNow.
 */
#include "layout/modules/FnmTranslate.h"

#include <vector>

#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkMomKinds.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/render/QvObject3D.h"

namespace {

// Words of a translate goal key (kind 8).
enum GoalKeyWord : u32 {
  GK_X,
  GK_Y,
  GK_Z,
  GK_INTERPOLATION,
  GK_DURATION,
  GK_EXPONENT,
  GK_EASE,
  GK_SPACE,
  GK_NODE,
  GK_CONTINUE,
  GK_JUMP,
  GK_WORDS
};
// Words of a translate random goal key (kind 11): goal min and max per axis
// first.
enum RandomGoalKeyWord : u32 {
  // The six words before this are read as 2c and 2c + 1 for axis c, so y has its minimum in word 2
  // and its maximum in word 3.
  RK_INTERPOLATION = 6,
  RK_DURATION_MIN,
  RK_DURATION_MAX,
  RK_EXPONENT_MIN,
  RK_EXPONENT_MAX,
  RK_EASE,
  RK_SPACE,
  RK_NODE,
  RK_CONTINUE,
  RK_JUMP,
  RK_WORDS
};
// Words of a vector spline key (kind 9).
enum SplineKeyWord : u32 {
  SK_SPAN,
  SK_X,
  SK_Y,
  SK_Z,
  SK_TENSION,
  SK_CONTINUITY,
  SK_BIAS,
  SK_EASE_IN,
  SK_EASE_OUT,
  SK_WORDS
};

// The key lists below are written with the literal sizes 11, 16 and 9. A word added to an enum has
// to stop the build here, or the keys would be read with the wrong length.
static_assert(GK_WORDS == 11 && RK_WORDS == 16 && FNM_VK_WORDS == 9 && FNM_RK_WORDS == 14 && SK_WORDS == 9);

KfVector point(const FnmValue<3>& v) { return {v[0], v[1], v[2], 0.0f}; }
FnmValue<3> valueOf(const KfVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

_fnmTranslateGoalBase::_fnmTranslateGoalBase(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l,
                                             const FnmAnimRow& row)
    : _fnmAnimator(t, b, l, row) {}

void _fnmTranslateGoalBase::ExecCalling1st(ZvMatrix* m, float s) {
  // The goal state is kept: a window entered again goes on from where the
  // module stood.
  m_state.consume = counter();
  _fnmAnimator::ExecCalling1st(m, s);
}

// A held goal is worked out again from the matrix every frame, so it follows a leaf or node that
// moves. In a leg the value is a straight blend: from x 10 to x 30 at f = 0.25 gives 7.5 + 7.5 =
// 15.
void _fnmTranslateGoalBase::ExecCallingNow(ZvMatrix* m, float step) {
  // Setting the state back clears the disabled flag: without keys there is
  // still nothing to step through.
  if (isDisabled() || keyCount() == 0) return;
  // Comes before the stepping, so a goal drawn again belongs to the key that is current now and
  // not to one the step is about to take.
  beforeStep(step);
  Keys keys{this};
  switch (_fnmGoalStep(m_state, keys, m_row, step)) {
    case FNM_GOAL_HOLD: m_value = valueOf(endPosition(m)); return;
    case FNM_GOAL_DISABLE: disable(); return;
    case FNM_GOAL_LEG: break;
  }
  const KfVector start = startPosition(m), end = endPosition(m);
  // A leg without time has no fraction to ease over. Kind 11 can get here because it judges a key
  // by its maximum duration, not by the one drawn.
  if (m_leg.duration == 0.0f) {
    m_value = valueOf(end);
    return;
  }
  const f32 f =
      _fnmEase(m_leg.interpolation, m_leg.ease, m_leg.exponent, m_leg.duration, m_state.remaining, m_row.unknownEase);
  m_value = {start.x * (1.0f - f) + end.x * f, start.y * (1.0f - f) + end.y * f, start.z * (1.0f - f) + end.z * f};
}

// Outside space 0 the value replaces the leaf's position. Space 2 loses nothing by this, as
// endPosition has already added that position: a leaf at x 5 with a goal of 2 is set to 7.
void _fnmTranslateGoalBase::Exec(ZvMatrix* m, float) {
  if (!isApplying()) return;
  const KfVector v = point(m_value);
  if (m_leg.space == 0) {
    ZvMatrixTranslate(m, &v);
  } else {
    ZvMatrixSetTranslate(m, &v);
  }
}

// take copies m_goal to m_start and notes the space of the leg being left before it overwrites
// m_leg. Putting the current vector into m_goal first therefore makes it the start of the new leg,
// still paired with the space it was computed in.
void _fnmTranslateGoalBase::ControlCallback(s32 code, s32 index) {
  if (keyCount() == 0) return;
  const s32 to = _fnmGoalJump(code, index, m_leg.jump, keyCount());
  if (to < 0) return;
  // The new leg starts from the current vector.
  m_goal = m_value;
  m_state.key = static_cast<u32>(to);
  take(m_state.key, true);
}

// m_start is still in the space of the key left, and only a change between space 0 and the others
// converts it. With a leaf matrix that only moves by x 100, a start of 5 from space 0 becomes 105
// in space 1, and 105 going the other way becomes 5.
KfVector _fnmTranslateGoalBase::startPosition(const ZvMatrix* m) const {
  const KfVector s = point(m_start);
  const bool currentZero = m_leg.space == 0;
  if (currentZero == m_previousSpaceZero) return s;
  KfVector out;
  if (currentZero) {
    // From the parent's space into the leaf's axes.
    ZvMatrix inverse;
    ZvMatrixInvert(&inverse, m);
    ZvMatrixCalcPoint(&out, &inverse, &s);
  } else {
    ZvMatrixCalcPoint(&out, m, &s);
  }
  return out;
}

KfVector _fnmTranslateGoalBase::endPosition(const ZvMatrix* m) const {
  const KfVector g = point(m_goal);
  switch (m_leg.space) {
    // Elements 3, 7 and 11 are the matrix's position. The goal is added without the leaf's
    // rotation, so the offset runs along the parent's axes.
    case 2: return {m->m[3] + g.x, m->m[7] + g.y, m->m[11] + g.z, 0.0f};
    case -1: {
      const QvObject3D* object = _pBranchStatus->_pCoordinateObject;
      if (object == nullptr) return g;
      // Without a current branch the coordinate mode counts as 0. The mode selects the base
      // matrix, the node is placed under it, and the goal is taken as a point in that node's
      // space.
      const _fndBranchControl* branch = _pDataInst->getCurrentBranch();
      ZvMatrix base, node;
      _fnmNodeBase(FNM_NODE_BASE_TRUNK_ELSE_LEAF, branch != nullptr ? static_cast<s32>(branch->coordinateMode) : 0,
                   _pTrunkStatus, *m, &base);
      object->GetNodeConverted(&node, &base, m_leg.node);
      KfVector out;
      ZvMatrixCalcPoint(&out, &node, &g);
      return out;
    }
    default:
      // Spaces 0 and 1, and any space the data should not use: the goal as
      // given.
      return g;
  }
}

_fnmTranslateGoal::_fnmTranslateGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTranslateGoalBase(t, b, l, FnmTranslateRows::kGoal) {
  const FnkMomParam p(this);
  if (!requireWords(p, 2) || !readCounter(p, 1)) return;
  // take indexes the list without a check, so key 0 may be loaded only after a successful read.
  if (!m_keys.read(p, 0)) {
    disable();
    return;
  }
  // Key 0 is taken as a leg from the zero point in space 0.
  take(0, true);
  m_start = {};
  m_previousSpaceZero = true;
}

// The duration is fixed by the key, so the draw flag has no effect here. The start and its space
// must be saved before m_leg and m_goal are overwritten.
bool _fnmTranslateGoal::take(u32 k, bool) {
  const auto& key = m_keys.keys[k];
  m_start = m_goal;
  m_previousSpaceZero = m_leg.space == 0;
  m_leg.duration = FnmKeyList<11>::f(key, GK_DURATION);
  m_leg.exponent = FnmKeyList<11>::f(key, GK_EXPONENT);
  m_leg.interpolation = FnmKeyList<11>::s(key, GK_INTERPOLATION);
  m_leg.ease = FnmKeyList<11>::s(key, GK_EASE);
  m_leg.space = FnmKeyList<11>::s(key, GK_SPACE);
  m_leg.node = FnmKeyList<11>::s(key, GK_NODE);
  m_leg.continues = key[GK_CONTINUE] != 0;
  m_leg.jump = FnmKeyList<11>::s(key, GK_JUMP);
  m_state.remaining = m_leg.duration;
  m_goal = {FnmKeyList<11>::f(key, GK_X), FnmKeyList<11>::f(key, GK_Y), FnmKeyList<11>::f(key, GK_Z)};
  // A key without time is never blended, so its goal becomes the value at once. It also serves as
  // the start of the next key taken.
  if (m_state.remaining == 0.0f) m_value = m_goal;
  return m_leg.duration != 0.0f;
}

_fnmTranslateRandomGoal::_fnmTranslateRandomGoal(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmTranslateGoalBase(t, b, l, FnmTranslateRows::kRandomGoal) {
  const FnkMomParam p(this);
  if (!requireWords(p, 3) || !readCounter(p, 2)) return;
  m_mode = p.s(1);
  if (!m_keys.read(p, 0)) {
    disable();
    return;
  }
  take(0, true);
  m_start = {};
  m_previousSpaceZero = true;
}

// Without drawDuration the duration and the time remaining stay, so a new goal does not restart
// the leg. The start still moves on to the goal drawn before.
bool _fnmTranslateRandomGoal::take(u32 k, bool drawDuration) {
  using L = FnmKeyList<16>;
  const auto& key = m_keys.keys[k];
  m_start = m_goal;
  m_previousSpaceZero = m_leg.space == 0;
  const f32 durationMax = L::f(key, RK_DURATION_MAX);
  if (drawDuration) {
    m_leg.duration = draw(L::f(key, RK_DURATION_MIN), durationMax, 0);
    m_state.remaining = m_leg.duration;
  }
  // Each drawn value passes its own index: 0 for the duration, 1 to 3 for the axes, 4 for the
  // exponent.
  for (u32 c = 0; c < 3; ++c) m_goal[c] = draw(L::f(key, 2 * c), L::f(key, 2 * c + 1), 1 + c);
  m_leg.exponent = draw(L::f(key, RK_EXPONENT_MIN), L::f(key, RK_EXPONENT_MAX), 4);
  m_leg.interpolation = L::s(key, RK_INTERPOLATION);
  m_leg.ease = L::s(key, RK_EASE);
  m_leg.space = L::s(key, RK_SPACE);
  m_leg.node = L::s(key, RK_NODE);
  m_leg.continues = key[RK_CONTINUE] != 0;
  m_leg.jump = L::s(key, RK_JUMP);
  // Tests the maximum: a key of 0 to 10 that happens to draw 0 still counts as taking time, and
  // ExecCallingNow then goes straight to its end.
  if (durationMax == 0.0f) m_value = m_goal;
  return durationMax != 0.0f;
}

void _fnmTranslateRandomGoal::beforeStep(float step) {
  // Mode 3 draws a new goal (and exponent) for the current leg every frame
  // after the first, keeping its duration.
  if (drawsAgain(step) && firstFrameDone()) take(m_state.key, false);
  // Marked after the test, so the first frame keeps the goal drawn in the constructor.
  markFirstFrame();
}

_fnmTranslateSpline::_fnmTranslateSpline(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l)
    : _fnmAnimator(t, b, l, FnmTranslateRows::kPlain) {
  const FnkMomParam p(this);
  if (!requireWords(p, 4) || !readCounter(p, 1)) return;
  if (!m_keys.read(p, 0) || m_keys.count() < 2) {
    disable();
    return;
  }
  // The vector mode: 0 sets the position, -1 moves along the leaf's axes, 1
  // in the parent's space; another value is the vector type itself.
  const s32 mode = p.s(2);
  m_sink.type = mode == 0 ? TRANS_VEC_SET : mode == -1 ? TRANS_VEC_LOCAL : mode == 1 ? TRANS_VEC_ADD : mode;
  m_sink.drawWord = p.s(3);
  if (FnmTranslateFamily::drawTime(m_sink)) {
    flags |= m_row.drawMarker;
    _callState |= CALL_WANTS_DRAW;
  }
  // The debug curve is drawn in Draw, so the call is needed even for a type that moves the leaf
  // outside the draw pass.
  if (IsDebug()) _callState |= CALL_WANTS_DRAW;
}

void _fnmTranslateSpline::ExecCalling1st(ZvMatrix* m, float s) {
  if (isDisabled()) return;
  using L = FnmKeyList<9>;
  std::vector<ZvInterpolationKBSpline::Key> keys(m_keys.count());
  f32 time = 0.0f;
  for (u32 i = 0; i < m_keys.count(); ++i) {
    const auto& k = m_keys.keys[i];
    // The span is added before the key is placed, so the first key stands at its own span: spans
    // 5, 10 and 20 give times 5, 15 and 35.
    time += L::f(k, SK_SPAN);
    ZvInterpolationKBSpline::SetKey(keys[i], time, L::f(k, SK_X), L::f(k, SK_Y), L::f(k, SK_Z), L::f(k, SK_TENSION),
                                    L::f(k, SK_CONTINUITY), L::f(k, SK_BIAS), L::f(k, SK_EASE_IN),
                                    L::f(k, SK_EASE_OUT));
  }
  // Keys whose times do not increase make no spline: nothing to follow.
  if (m_spline.Create(keys.data(), m_keys.count()) == 0) {
    disable();
    return;
  }
  if (IsDebug()) {
    m_debug = *m;
    // This type moves the leaf in the parent's space, so the curve must not turn with the leaf.
    if (m_sink.type == TRANS_VEC_ADD) ZvMatrixUnitRotate(&m_debug);
  }
  _fnmAnimator::ExecCalling1st(m, s);
}

void _fnmTranslateSpline::ExecCallingNow(ZvMatrix*, float) {
  if (isDisabled()) return;
  KfVector v{};
  m_spline.GetPosition(v, counter());
  m_value = valueOf(v);
}

void _fnmTranslateSpline::Draw(ZvMatrix* m, float s) {
  _fnmAnimator::Draw(m, s);
  if (isApplying() && IsDebug() && (m_sink.type == TRANS_VEC_LOCAL || m_sink.type == TRANS_VEC_ADD)) {
    // The sum of the spans is the time of the last key, as placed in ExecCalling1st.
    f32 total = 0.0f;
    for (const auto& k : m_keys.keys) total += FnmKeyList<9>::f(k, SK_SPAN);
    _fnkDebugDrawKBSpline(&m_spline, total, &m_debug, 100, ov::_sSerial::_sColor8(0xFFFFFFFFu));
  }
}

FNK_BIND_MOMENTUM_KIND(0, _fnmTranslateNormal, GetId)
FNK_BIND_MOMENTUM_KIND(1, _fnmTranslateAdd, GetId)
FNK_BIND_MOMENTUM_KIND(2, _fnmTranslateAccel, GetId)
FNK_BIND_MOMENTUM_KIND(3, _fnmTranslateRandomNormal, GetId)
FNK_BIND_MOMENTUM_KIND(4, _fnmTranslateRandomAdd, GetId)
FNK_BIND_MOMENTUM_KIND(5, _fnmTranslateRandomAccel, GetId)
FNK_BIND_MOMENTUM_KIND(6, _fnmTranslateSin, GetId)
FNK_BIND_MOMENTUM_KIND(7, _fnmTranslateRandomSin, GetId)
FNK_BIND_MOMENTUM_KIND(8, _fnmTranslateGoal, GetId)
FNK_BIND_MOMENTUM_KIND(9, _fnmTranslateSpline, GetId)
FNK_BIND_MOMENTUM_KIND(10, _fnmTranslateAddGoal, GetId)
FNK_BIND_MOMENTUM_KIND(11, _fnmTranslateRandomGoal, GetId)
