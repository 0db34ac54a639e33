// One frame of 20 scripted characters (the body's step, the sequencer's
// processAll on a looping animation whose "offset" bone moves, the motion
// handed to the attach offset, the AI step) with the tension-mass decoration
// each model's jiggling bone asks for, beside a plain loop of 20 x 8 matrix
// products. Divide the time per iteration by 20 for microseconds per
// character and frame.
#include <benchmark/benchmark.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "base/reflection/System.h"
#include "engine/task/IdManager.h"
#include "game/object/tests/CharacterModels.h"
// (the writer's headers before the scene's)
#include "game/object/ObjAiAM.h"
#include "game/object/ObjTensionalMass.h"
#include "game/shell/TaskSystem.h"

namespace {

constexpr int kCharacters = 20;

struct Crowd {
  Crowd() {
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    objtest::ModelBank::SetUpTestSuite();
    ov::_sIdManager::initialize();
    tasks = new _acpTaskManager;
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    bank = std::make_unique<objtest::ModelBank>();
    objtest::addCharacterFiles(*bank);
    bank->open();
    for (int i = 0; i < kCharacters; ++i) {
      // Half crew waving from their seats, half passengers sitting backwards.
      const bool crew = i % 2 == 0;
      TObjAiAM* c = new_ObjAiAM(crew ? TObjAiAM::eAiAMTYPE_HUMAN01 : TObjAiAM::eAiAMTYPE_HUMAN02,
                                TObjAiAM::eAiAMTYPE_SUB(i % 6));
      c->setAttach(&seat, -1);
      c->m_eAIMode = crew ? TObjAiAM::AIMODE_ACT01 : TObjAiAM::AIMODE_ACT05;
      characters.push_back(c);
    }
    for (ov::_sTask* t = characters.front()->pManager->pLeader; t != nullptr; t = t->pNext) {
      if (auto* d = dynamic_cast<TObjTensionalMass*>(t)) decorations.push_back(d);
    }
  }
  ~Crowd() {
    delete tasks;
    bank.reset();
    objtest::ModelBank::TearDownTestSuite();
  }
  _acpTaskManager* tasks;
  std::unique_ptr<objtest::ModelBank> bank;
  ov::_sSerial::_sMatrix34 seat = ov::_sSerial::_sMatrix34::unit;
  std::vector<TObjAiAM*> characters;
  std::vector<TObjTensionalMass*> decorations;
};

void BM_CharacterFrame(benchmark::State& state) {
  Crowd crowd;
  for (auto _ : state) {
    for (TObjAiAM* c : crowd.characters) c->calc();
    for (TObjTensionalMass* d : crowd.decorations) d->calc();
    benchmark::DoNotOptimize(crowd.characters.front()->m_core.m_matWorld);
  }
  state.counters["characters"] = static_cast<double>(crowd.characters.size());
  state.counters["decorations"] = static_cast<double>(crowd.decorations.size());
  int playing = 0;
  for (const TObjAiAM* c : crowd.characters) playing += c->m_sceneObject.getCurrentAnimation() != nullptr ? 1 : 0;
  state.counters["playing"] = playing;
}
BENCHMARK(BM_CharacterFrame)->Unit(benchmark::kMicrosecond);

// The anchor: 20 x 8 products of 3 x 4 matrices.
void BM_PlainMatrixProducts(benchmark::State& state) {
  std::vector<ov::_sSerial::_sMatrix34> a(kCharacters * 8, ov::_sSerial::_sMatrix34::unit), out(a.size());
  ov::_sSerial::_sMatrix34 step = ov::_sSerial::_sMatrix34::unit;
  step.m[2][3] = 0.1f;
  for (auto _ : state) {
    for (size_t k = 0; k < a.size(); ++k) out[k].setMul(a[k], step);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_PlainMatrixProducts)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
