// A module kind for kernel tests: it logs every hook it gets with the matrix,
// the step and its local time, and can ask for draw calls, move the leaf
// matrix, send a value to the module after it, or refuse to be built. Its
// parameter words (momentum param=): word 0 option bits (Option), word 1 a
// float value, word 2 the parameter id a sender sends. Registered under a
// free module id in a server the test owns. Header only.
#pragma once

#include <cstring>
#include <vector>

#include "layout/kernel/FnkMomBase.h"
#include "layout/kernel/FnkMomServer.h"

namespace momtest {

enum Hook {
  EXEC_1ST,
  EXEC_NOW,
  EXEC_FINISHED,
  EXEC_AFTER,
  EXEC,
  DRAW_1ST,
  DRAW_NOW,
  DRAW_FINISHED,
  DRAW_AFTER,
  DRAW,
  RECEIVED,  // a value arrived through SetExternControlParam
  CONTROL,   // ControlCallback; step holds a, local time b
};

struct Call {
  const _fnkMomBase* module;
  Hook hook;
  ZvMatrix matrix;
  float step;
  float localTime;
};

enum Option : u32 {
  WANTS_DRAW = 0x1,
  SENDER = 0x2,          // sends word 1 to its target every exec
  TRANSLATE_X = 0x4,     // adds word 1 to the leaf matrix's x in Exec
  REFUSE = 0x8,          // SetUp makes nothing
  DETACH = 0x10,         // DetachCoordinate in its first exec
  HALF_RATE = 0x20,      // SetLocalTimeRate(0.5) in its first exec
  MOVE_X = 0x40,         // adds word 1 times its local time to the leaf matrix's x in Exec
};

inline std::vector<Call>& log() {
  static std::vector<Call> calls;
  return calls;
}

class RecordingMomentum : public _fnkMomBase {
 public:
  static constexpr u32 kId = 12;  // no kind has it

  RecordingMomentum(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) : _fnkMomBase(t, b, l) {
    if (word(0) & WANTS_DRAW) _callState |= CALL_WANTS_DRAW;
    if (word(0) & SENDER) SetSendParam();
  }
  static _fnkMomBase* SetUp(_fnkTrunkStatus* t, _fnkBranchStatus* b, _fnkLeafStatus* l) {
    const _fndMomentum* m = t->_pDataInst->getCurrentMomentum();
    if (m != nullptr && m->wordCount > 0 && (m->param.get()->words[0] & REFUSE) != 0) return nullptr;
    return new RecordingMomentum(t, b, l);
  }
  static u32 GetId() { return kId; }
  static void attach(FnkMomServer* server) { server->AttachMomentum(&SetUp, &GetId); }

  u32 word(u32 i) const { return _pMomentum->wordCount > i ? _pParam->words[i] : 0; }
  float value() const {
    const u32 w = word(1);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
  }

  void ExecCalling1st(ZvMatrix* m, float s) override {
    note(EXEC_1ST, m, s);
    if (word(0) & DETACH) DetachCoordinate();
    if (word(0) & HALF_RATE) SetLocalTimeRate(0.5f);
  }
  void ExecCallingNow(ZvMatrix* m, float s) override { note(EXEC_NOW, m, s); }
  void ExecCallingFinished(ZvMatrix* m, float s) override { note(EXEC_FINISHED, m, s); }
  void ExecCallingAfter(ZvMatrix* m, float s) override { note(EXEC_AFTER, m, s); }
  void Exec(ZvMatrix* m, float s) override {
    if (word(0) & TRANSLATE_X) m->m[3] += value();
    if (word(0) & MOVE_X) m->m[3] += value() * _localTime;
    note(EXEC, m, s);
    if (IsSendParam()) {
      if (_fnkMomBase* target = SendParamTarget()) target->SetExternControlParam(word(2), value());
    }
  }
  void DrawCalling1st(ZvMatrix* m, float s) override { note(DRAW_1ST, m, s); }
  void DrawCallingNow(ZvMatrix* m, float s) override { note(DRAW_NOW, m, s); }
  void DrawCallingFinished(ZvMatrix* m, float s) override { note(DRAW_FINISHED, m, s); }
  void DrawCallingAfter(ZvMatrix* m, float s) override { note(DRAW_AFTER, m, s); }
  void Draw(ZvMatrix* m, float s) override { note(DRAW, m, s); }
  void ControlCallback(s32 a, s32 b) override {
    log().push_back({this, CONTROL, {}, static_cast<float>(a), static_cast<float>(b)});
  }
  void SetExternControlParam(u32 id, float v) override {
    received = true;
    receivedId = id;
    receivedValue = v;
    log().push_back({this, RECEIVED, {}, v, _localTime});
  }
  void ClearExternControlParam() override { received = false; }

  bool received = false;
  u32 receivedId = 0;
  float receivedValue = 0.0f;

 private:
  void note(Hook h, const ZvMatrix* m, float s) { log().push_back({this, h, *m, s, _localTime}); }
};

}  // namespace momtest
