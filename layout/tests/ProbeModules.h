// Probe module kinds built on the modules' shared helpers, for the tests of
// the module contract: an animator, a receiver and a sender, registered
// under free module ids in a server the test owns. Header only.
//
//   13 ProbeAnimator  words: 0 a float added to the leaf matrix's x in Exec
//                     while applying, 1 a counter word (0 to 3); a block of
//                     fewer than two words, or a counter word outside 0 to
//                     3, disables it
//   14 ProbeReceiver  adds channel 0 of what it was sent this frame to the
//                     leaf matrix's y in ExecCallingNow, and channel 1 to
//                     its z; channels 0 to 3
//   15 ProbeSender    words: 0 the float sent, 1 the channel; sends every
//                     exec while applying, to the first module after it
//                     that is no sender
#pragma once

#include "layout/kernel/FnkMomServer.h"
#include "layout/modules/FnmCommon.h"

namespace probes {

class ProbeAnimator : public _fnmApplyingBase {
 public:
  static constexpr u32 kId = 13;
  ProbeAnimator(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
    const FnkMomParam p(this);
    if (!requireWords(p, 2)) return;
    value = p.f(0);
    if (!_fnmCounterUsable(p.s(1))) disable();
  }
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<ProbeAnimator>(t, b, l);
  }
  static u32 GetId() { return kId; }
  void Exec(ZvMatrix* m, float) override {
    if (isApplying()) m->m[3] += value;
  }
  f32 value = 0.0f;
};

class ProbeReceiver : public _fnmApplyingBase {
 public:
  static constexpr u32 kId = 14;
  using _fnmApplyingBase::_fnmApplyingBase;
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<ProbeReceiver>(t, b, l);
  }
  static u32 GetId() { return kId; }
  void ExecCallingNow(ZvMatrix* m, float) override {
    m->m[7] += received.value[0];
    m->m[11] += received.value[1];
  }
  void SetExternControlParam(u32 channel, float v) override { received.add(channel, v); }
  void ClearExternControlParam() override { received.clear(); }
  FnmReceived<4> received;
};

class ProbeSender : public _fnmApplyingBase {
 public:
  static constexpr u32 kId = 15;
  ProbeSender(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnmApplyingBase(t, b, l) {
    SetSendParam();
    const FnkMomParam p(this);
    if (!requireWords(p, 2)) return;
    value = p.f(0);
    channel = p.u(1);
  }
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    return FnkMomMake<ProbeSender>(t, b, l);
  }
  static u32 GetId() { return kId; }
  void ExecCalling1st(ZvMatrix* m, float s) override {
    if (SendParamTarget() == nullptr) return;  // disabled by the base
    _fnmApplyingBase::ExecCalling1st(m, s);
  }
  void Exec(ZvMatrix*, float) override {
    if (isApplying()) SendParamTarget()->SetExternControlParam(channel, value);
  }
  f32 value = 0.0f;
  u32 channel = 0;
};

inline void attach(FnkMomServer* server) {
  server->AttachMomentum(&ProbeAnimator::SetUp, &ProbeAnimator::GetId);
  server->AttachMomentum(&ProbeReceiver::SetUp, &ProbeReceiver::GetId);
  server->AttachMomentum(&ProbeSender::SetUp, &ProbeSender::GetId);
}

}  // namespace probes
