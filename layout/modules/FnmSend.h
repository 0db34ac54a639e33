// The parameter senders, kinds 700 to 712: each frame one value, drawn
// nowhere, sent to the first module after the sender in its leaf's chain
// that is no sender, once for every channel of the sender's channel list.
// Only the receiving kinds use what they are sent; they add up what several
// senders send them on a channel, for that frame only.
//
//  700 Normal        rate, sent × the frame's step
//  701 Add           speed × counter, sent clamped
//  702 Accel         acceleration × counter² / 2, sent clamped
//  703 Sin           a sine of the counter between two extremes
//  704 RandomNormal  a drawn rate, sent × the frame's step
//  705 RandomAdd     a running sum of a drawn speed × the step, clamped
//  706 RandomAccel   the running integral of a drawn acceleration, clamped;
//                    mode 3 draws again in its first frame too
//  707 RandomSin     the sine with drawn period, extremes and phase
//  708 Goal          a value moving through goal keys
//  709 AddGoal       a running sum of a speed moving through goal keys; an
//                    unknown interpolation blends fully to the goal
//  710 Spline        a spline of the counter, key i at the sum of the
//                    spans of the keys before it
//  711 RandomGoal    a value moving through drawn goal keys
//  712 EqualSpace    first to last spread evenly over the leaves made
//                    together, sent × the frame's step
//
// Word 0 of every block is the channel list (one u32 channel an entry); the
// kind's own words follow, as the animating families' blocks. An empty
// channel list, an empty key list, fewer than two spline keys or spline
// keys whose times do not increase, a sine period of 0, and no module to
// send to disable the sender. Main thread only.
#pragma once

#include <vector>

#include "layout/kernel/FnkMomKinds.h"
#include "layout/kernel/FnkMomLib.h"
#include "layout/math/ZvInterpolation.h"
#include "layout/modules/FnmAnimator.h"

// The family policy of the senders: one channel, the block after the
// channel list, and a sink that sends to the target on every channel of
// the list, the value clamped by the block's clamp words (Clamped) or as it
// stands.
template <bool Clamped>
struct FnmSendFamily : FnmFloatValues {
  static constexpr u32 N = 1;
  static constexpr u32 kBlockOffset = 1;
  static constexpr u32 kSinkWords = Clamped ? 3 : 0;
  struct Sink {
    std::vector<u32> channels;
    s32 clampMode = 0;
    f32 min = 0.0f, max = 0.0f;
  };
  static void readSink(Sink& s, const FnkMomParam& p, u32 word) {
    if (!Clamped) return;
    s.clampMode = p.s(word);
    s.min = p.f(word + 1);
    s.max = p.f(word + 2);
  }
  static bool drawTime(const Sink&) { return false; }
  static void apply(const _fnkMomBase* m, ZvMatrix*, const Sink& s, const FnmValue<1>& v) {
    _fnkMomBase* target = m->sendTarget();
    if (target == nullptr) return;
    const f32 sent = Clamped ? _fnkClampF32(v[0], s.min, s.max, s.clampMode) : v[0];
    for (u32 channel : s.channels) target->SetExternControlParam(channel, sent);
  }
  static void draw(const _fnkMomBase*, ZvMatrix*, const Sink&, const FnmValue<1>&) {}
};
using FnmSendPlain = FnmSendFamily<false>;
using FnmSendClamped = FnmSendFamily<true>;

// The channels of the list at word 0 of the record into out; false (and out
// empty) when the list is empty or an entry lies outside the layout.
bool _fnmReadChannels(const _fnkMomBase* module, std::vector<u32>* out);

// The rows of the senders.
struct FnmSendRows {
  static constexpr u32 kMarkerBit0 = 0x1;
  static constexpr FnmAnimRow kPlain{};                                                        // 701, 702, 703, 708
  static constexpr FnmAnimRow kStepped{.stepInExec = true};                                    // 700, 712
  static constexpr FnmAnimRow kRandomStepped{.firstMarker = kMarkerBit0, .stepInExec = true};  // 704
  static constexpr FnmAnimRow kRandom{.firstMarker = kMarkerBit0};                             // 705, 707, 711
  // 706 draws again and adds its increment in its first frame too: no
  // first-frame marker is tested.
  static constexpr FnmAnimRow kRandomAccel{};
  static constexpr FnmAnimRow kAddGoal{.unknownEase = 1.0f, .anyCycleDisables = true};  // 709
};

// A variant made a sender: marked as one from construction (and again when
// its state is set back, which clears the call state), its channel list
// read, and its target looked for when its window opens; without one it is
// disabled and takes no start values.
template <class Base>
class _fnmSender : public Base {
 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    if (this->SendParamTarget() == nullptr) return;  // disabled by the search
    Base::ExecCalling1st(m, s);
  }
  void initializeState(float t) override {
    Base::initializeState(t);
    this->SetSendParam();
  }
  const std::vector<u32>& channels() const { return this->m_sink.channels; }

 protected:
  _fnmSender(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : Base(t, b, l, row) {
    this->SetSendParam();
    if (!_fnmReadChannels(this, &this->m_sink.channels)) this->disable();
  }
};

// Kind 712's value: first + (last − first) × i / (c − 1) for leaf i of c
// made together, the middle with fewer than two; sent × the step.
template <class F>
class _fnmEqualSpace : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    const u32 c = B::_pLeafStatus->_generation;
    const f32 r = c >= 2 ? static_cast<f32>(B::_pLeafStatus->_index) / static_cast<f32>(c - 1) : 0.5f;
    m_spaced = m_first + (m_last - m_first) * r;
    B::ExecCalling1st(m, s);
  }
  void Exec(ZvMatrix* m, float step) override {
    B::m_value[0] = F::quantise(m_spaced * step);
    B::Exec(m, step);
  }

 protected:
  _fnmEqualSpace(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row) : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
    if (!B::readSink(p, 2)) return;
    m_first = p.f(0);
    m_last = p.f(1);
  }
  f32 m_first = 0.0f, m_last = 0.0f, m_spaced = 0.0f;
};

// Words of a spline key of kind 710.
enum FNM_SEND_SPLINE_KEY : u32 {
  FNM_SSK_SPAN,
  FNM_SSK_VALUE,
  FNM_SSK_TENSION,
  FNM_SSK_CONTINUITY,
  FNM_SSK_BIAS,
  FNM_SSK_EASE_IN,
  FNM_SSK_EASE_OUT,
  FNM_SSK_WORDS
};

// Kind 710's key times: key i at the sum of the spans of keys 0 to i − 1.
std::vector<f32> _fnmSendSplineTimes(const std::vector<f32>& spans);

// Kind 710's value: a spline of the counter through the keys (value in x).
// Block after the channel list: the key list, the counter.
template <class F>
class _fnmSendSplineBody : public _fnmAnimator<F> {
  using B = _fnmAnimator<F>;
  using L = FnmKeyList<FNM_SSK_WORDS>;

 public:
  void ExecCalling1st(ZvMatrix* m, float s) override {
    if (B::isDisabled()) return;
    std::vector<f32> spans;
    for (const auto& k : m_keys.keys) spans.push_back(L::f(k, FNM_SSK_SPAN));
    const std::vector<f32> times = _fnmSendSplineTimes(spans);
    std::vector<ZvInterpolationKBSpline::Key> keys(m_keys.count());
    for (u32 i = 0; i < m_keys.count(); ++i) {
      const auto& k = m_keys.keys[i];
      ZvInterpolationKBSpline::SetKey(keys[i], times[i], L::f(k, FNM_SSK_VALUE), 0.0f, 0.0f, L::f(k, FNM_SSK_TENSION),
                                      L::f(k, FNM_SSK_CONTINUITY), L::f(k, FNM_SSK_BIAS), L::f(k, FNM_SSK_EASE_IN),
                                      L::f(k, FNM_SSK_EASE_OUT));
    }
    // Keys whose times do not increase (a span of 0 or less) make no
    // spline: nothing to send.
    if (m_spline.Create(keys.data(), m_keys.count()) == 0) {
      B::disable();
      return;
    }
    B::ExecCalling1st(m, s);
  }
  void ExecCallingNow(ZvMatrix*, float) override {
    if (B::isDisabled()) return;
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
    m_spline.GetPosition(x, y, z, B::counter());
    B::m_value[0] = F::quantise(x);
  }

 protected:
  _fnmSendSplineBody(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l, const FnmAnimRow& row)
      : B(t, b, l, row) {
    const FnkMomParam p(this, FnmBlockOffset<F>);
    if (!B::readSink(p, 2) || !B::readCounter(p, 1)) return;
    if (!m_keys.read(p, 0) || m_keys.count() < 2) B::disable();
  }
  L m_keys;
  ZvInterpolationKBSpline m_spline;
};

#define FNM_SEND_KIND(name, base, Family, row, id)                                                              \
  class name : public _fnmSender<base<Family>> {                                                                \
   public:                                                                                                      \
    name(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmSender(t, b, l, FnmSendRows::row) {} \
    static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {                     \
      return FnkMomMake<name>(t, b, l);                                                                         \
    }                                                                                                           \
    static u32 GetId() { return id; }                                                                           \
  };
FNM_SEND_KIND(_fnmSendParamNormal, _fnmNormal, FnmSendPlain, kStepped, 700)
FNM_SEND_KIND(_fnmSendParamAdd, _fnmAdd, FnmSendClamped, kPlain, 701)
FNM_SEND_KIND(_fnmSendParamAccel, _fnmAccel, FnmSendClamped, kPlain, 702)
FNM_SEND_KIND(_fnmSendParamSin, _fnmSin, FnmSendPlain, kPlain, 703)
FNM_SEND_KIND(_fnmSendParamRandomNormal, _fnmRandomNormal, FnmSendPlain, kRandomStepped, 704)
FNM_SEND_KIND(_fnmSendParamRandomAdd, _fnmRandomAdd, FnmSendClamped, kRandom, 705)
FNM_SEND_KIND(_fnmSendParamRandomAccel, _fnmRandomAccel, FnmSendClamped, kRandomAccel, 706)
FNM_SEND_KIND(_fnmSendParamRandomSin, _fnmRandomSin, FnmSendPlain, kRandom, 707)
FNM_SEND_KIND(_fnmSendParamGoal, _fnmGoal, FnmSendPlain, kPlain, 708)
FNM_SEND_KIND(_fnmSendParamAddGoal, _fnmAddGoal, FnmSendPlain, kAddGoal, 709)
FNM_SEND_KIND(_fnmSendParamSpline, _fnmSendSplineBody, FnmSendPlain, kPlain, 710)
FNM_SEND_KIND(_fnmSendParamRandomGoal, _fnmRandomGoal, FnmSendPlain, kRandom, 711)
FNM_SEND_KIND(_fnmSendParamEqualSpace, _fnmEqualSpace, FnmSendPlain, kStepped, 712)
#undef FNM_SEND_KIND
