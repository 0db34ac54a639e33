// The particle kinds. The extended billboard (101): pools of 512 and 4096
// particles, all alive (one burst fills the pool and nothing dies), for
// facings 0, 1 and 2, in microseconds per frame for the exec pass (emission
// tests, camera steps, removal) and the draw pass (motion, colour and four
// vertices a particle into the environment's store; 4096 particles take two
// batches), timed by hand around the pass; beside a plain loop writing as
// many 24-byte vertices (four a particle) with memcpy. The line kind (102):
// 200 live lines of 32 points as segments and as ribbons, exec and draw
// together. The billboard kind (100): 512 particles drawn under 1, 4 and 16
// placements, exec and draw together: one simulation and n draws.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/tools/DdsWriter.h"
#include "layout/bench/LayoutBenchWorld.h"
#include "layout/kernel/FnkBranch.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/kernel/FnkLeaf.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/modules/FnmLine.h"
#include "layout/modules/FnmParticleBillboard.h"
#include "layout/modules/FnmParticleEx.h"
#include "layout/modules/FnmParticleVertex.h"
#include "layout/render/QvPrimLow.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace {

using layoutbench::world;

std::vector<u32> words(const std::vector<u8>& bytes) {
  std::vector<u32> out(bytes.size() / 4 + 1, 0);
  std::memcpy(out.data(), bytes.data(), bytes.size());
  return out;
}

std::string joined(const std::vector<std::string>& w) {
  std::string block;
  for (size_t i = 0; i < w.size(); ++i) block += (i != 0 ? "," : "") + w[i];
  return block;
}

// Kind 101 with a pool of `pool`, all emitted in the first frame, living
// for ever, with two colour keys.
std::string billboards(int pool, int facing) {
  std::vector<std::string> w(_fnmParticleBillboardEx::kWords, "0");
  w[0] = std::to_string(facing);
  w[1] = w[2] = "0.3";
  w[3] = w[4] = "1.0";
  w[13] = "5.0";
  w[17] = w[18] = w[19] = w[20] = "1.0";
  w[26] = "3";
  w[27] = w[29] = std::to_string(pool);
  w[28] = "1.0";
  w[34] = "3";
  w[36] = "-0.1", w[37] = "0.1", w[38] = "0.2", w[39] = "0.4", w[40] = "-0.1", w[41] = "0.1";
  w[46] = w[47] = "-0.001";
  w[50] = "3";
  w[53] = "L(0.0:1.0:1.0:1.0:1.0;100.0:1.0:0.5:0.0:0.5)";
  w[54] = "1";
  w[58] = "1.0";
  w[60] = "1";
  return "momentum moduleId=101 flags=1 param=" + joined(w);
}

// Kind 103 likewise: a pool of `pool` filled by its first burst.
std::string sprites(int pool) {
  std::vector<std::string> w(_fnmParticleBillboardPV::kWords, "0");
  w[6] = "5.0";
  w[10] = w[11] = w[12] = w[13] = "1.0";
  w[19] = "3";
  w[20] = w[22] = std::to_string(pool);
  w[21] = "1.0";
  w[27] = "2";
  w[29] = "-0.1", w[30] = "0.1", w[31] = "0.2", w[32] = "0.4", w[33] = "-0.1", w[34] = "0.1";
  w[39] = w[40] = "-0.001";
  w[43] = "3";
  w[46] = "L(0.0:1.0:1.0:1.0:1.0;100.0:1.0:0.5:0.0:0.5)";
  w[47] = "1";
  w[51] = "1.0";
  w[53] = "1";
  return "momentum moduleId=103 flags=1 param=" + joined(w);
}

// Kind 105 behind a leaf moving 2 units a frame along x (kind 1), 32 to 64
// sparks a frame along a spline, living 60 frames, in a pool of 4096.
std::string sparks() {
  std::vector<std::string> w(_fnmSparklingTail::kWords, "0");
  w[0] = "2";
  w[2] = "32", w[3] = "64";
  w[4] = "-1";
  w[8] = w[9] = w[10] = w[11] = "1.0";
  w[17] = "3";
  w[18] = "4096";
  w[23] = "2";
  w[25] = "-0.1", w[26] = "0.1", w[27] = "0.2", w[28] = "0.4", w[29] = "-0.1", w[30] = "0.1";
  w[40] = "60.0";
  w[41] = "L(0.0:1.0:1.0:1.0:1.0;60.0:1.0:0.5:0.0:0.0)";
  w[46] = "1.0";
  w[48] = "1";
  return "momentum moduleId=1 flags=1 param=2.0,0.0,0.0,0,1,0\n        momentum moduleId=105 flags=1 param=" +
         joined(w);
}

// Kind 102: one burst of 200 lines of 32 points that live through the run
// (the next burst is 100000 frames away).
std::string lines(int drawMode) {
  std::vector<std::string> w(_fnmLineEx::kWords, "0");
  w[0] = std::to_string(drawMode);
  w[1] = "32";
  w[7] = "1.0";
  w[11] = "0.2";
  w[13] = "3";
  w[14] = "1000000.0";
  w[15] = "100000.0";
  w[16] = "1000000.0";
  w[17] = "200";
  w[18] = "1";
  w[25] = "0.01", w[26] = "0.02";
  w[28] = "-0.00001";
  w[35] = "L(0.0:1.0:1.0:1.0:1.0;100.0:0.0:0.5:1.0:0.5)";
  w[36] = "1";
  return "momentum moduleId=102 flags=1 param=" + joined(w);
}

// Kind 100: 512 particles on a disc, born over 2 time units and living 4,
// under `placements` placements in a row.
std::string fountains(int placements) {
  std::vector<std::string> w(_fnmParticleBillboard::kWords, "0");
  w[2] = "3";
  w[4] = "512";
  w[5] = "2.0", w[7] = "4.0", w[8] = "1.0";
  w[12] = "1.0";
  w[18] = "0.5", w[20] = w[22] = "0.1";
  w[28] = "-0.2";
  w[40] = "0.2";
  w[43] = "1.0";
  for (int k = 48; k < 56; ++k) w[k] = "1.0";
  w[61] = w[62] = w[63] = "1.0";
  std::string list = "L(";
  for (int k = 0; k < placements; ++k) {
    if (k != 0) list += ';';
    list += std::to_string(k);
    list += ".0:0.0:0.0:0.0:0.0:0.0:1.0:1.0:1.0";
  }
  w[70] = list + ")";
  return "momentum moduleId=100 flags=1 param=" + joined(w);
}

// A texture leaf running the module line(s).
struct Particles {
  explicit Particles(const std::string& modules, u32 index = 0) : index(index) {
    // The scene builder's record classes.
    static const bool started = (palvoren::System::initializeSystem(0, nullptr), true);
    (void)started;
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    fnkwriter::parseDescription(
        "trunk\n  branch\n    leaf kind=8 flags=2 probability=100\n      resource list=1 slot=0\n"
        "      momentumList\n        " +
            modules + "\n",
        &fnd, &fnr, &error);
    ov::sdb::SceneBuilder b("speck");
    b.addTexture("t", b.addImage("t", ov::dds::dxtHeader('1', 8, 8, 1)));
    fnr.slots.push_back({true, 0, fnkwriter::sceneChunk(b)});
    const std::vector<u8> fndBytes = fnkwriter::writeFnd(fnd, &error);
    const std::vector<u8> fnrBytes = fnkwriter::writeFnr(fnr, &error);
    layout = words(fndBytes);
    resources = words(fnrBytes);
    instance = std::make_unique<FnkDataInst>(reinterpret_cast<ZvChunk*>(layout.data()),
                                             static_cast<u32>(fndBytes.size()), false);
    instance->AttachResource(reinterpret_cast<ZvChunk*>(resources.data()), static_cast<u32>(fnrBytes.size()), 0);
    trunk = std::make_unique<FnkTrunk>(1.0f);
    trunk->Start(instance.get(), 0, nullptr, &world().server);
    step(-1);
    step(-1);
  }
  // One frame; the seconds of pass `timed` (0 exec, 1 draw, 3 both).
  double step(int timed) {
    world().begin();
    double seconds = 0;
    const auto frameStart = std::chrono::steady_clock::now();
    for (int pass = 0; pass < 3; ++pass) {
      const auto start = std::chrono::steady_clock::now();
      if (pass == 0) trunk->ServerExec(1.0f);
      if (pass == 1) trunk->ServerDraw();
      if (pass == 2) trunk->ServerPostExec();
      if (pass == timed) seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      if (pass == 1 && timed == 3) {
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
      }
    }
    return seconds;
  }
  u32 live() const {
    const _fnkBranch* branch = trunk->getBranch(0);
    const _fnkLeaf* leaf = branch != nullptr ? branch->leafList(0) : nullptr;
    const _fnkMomBase* m = leaf != nullptr ? leaf->_pMomentum : nullptr;
    for (u32 i = 0; m != nullptr && i < index; ++i) m = m->_pNext;
    if (m == nullptr) return 0;
    if (const auto* ex = dynamic_cast<const _fnmParticleBillboardEx*>(m)) return ex->liveCount();
    if (const auto* line = dynamic_cast<const _fnmLineEx*>(m)) return line->lineCount();
    if (const auto* pb = dynamic_cast<const _fnmParticleBillboard*>(m)) {
      return pb->system() != nullptr ? static_cast<u32>(pb->system()->liveCount) : 0;
    }
    const auto* pv = dynamic_cast<const _fnmParticleVertexBase*>(m);
    return pv != nullptr ? pv->liveCount() : 0;
  }

  u32 index;

  std::vector<u32> layout, resources;
  std::unique_ptr<FnkDataInst> instance;
  std::unique_ptr<FnkTrunk> trunk;
};

// Args: pool, facing, pass (0 exec, 1 draw).
void BM_ParticleExPass(benchmark::State& state) {
  world();
  Particles p(billboards(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  const int pass = static_cast<int>(state.range(2));
  for (auto _ : state) state.SetIterationTime(p.step(pass));
  state.counters["live"] = static_cast<double>(p.live());
}

// Kind 103 with 4096 live sprites, exec and draw together: one particle
// vertex a particle.
void BM_ParticleVertexFrame(benchmark::State& state) {
  world();
  Particles p(sprites(4096));
  for (auto _ : state) state.SetIterationTime(p.step(3));
  state.counters["live"] = static_cast<double>(p.live());
}

// Kind 105, 32 to 64 new sparks a frame on a spline through its five
// positions, a pool of 4096: the exec pass (the path rebuilt and the sparks
// placed) and the draw pass.
void BM_SparklingTailPass(benchmark::State& state) {
  world();
  Particles p(sparks(), 1);
  for (int f = 0; f < 80; ++f) p.step(-1);
  const int pass = static_cast<int>(state.range(0));
  for (auto _ : state) state.SetIterationTime(p.step(pass));
  state.counters["live"] = static_cast<double>(p.live());
}

// Kind 102, args: draw mode (0 segments, 1 ribbons).
void BM_LineFrame(benchmark::State& state) {
  world();
  Particles p(lines(static_cast<int>(state.range(0))));
  for (auto _ : state) state.SetIterationTime(p.step(3));
  state.counters["live"] = static_cast<double>(p.live());
}

// Kind 100, args: placements.
void BM_ParticleBillboardFrame(benchmark::State& state) {
  world();
  Particles p(fountains(static_cast<int>(state.range(0))));
  for (auto _ : state) state.SetIterationTime(p.step(3));
  state.counters["live"] = static_cast<double>(p.live());
}

void BM_VertexWriteAnchor(benchmark::State& state) {
  std::vector<QvTextureVertex> vertices(static_cast<size_t>(state.range(0)) * 4);
  const QvTextureVertex one = {1, 2, 3, 0, 1, ov::_sSerial::_sColor8(255, 255, 255, 255)};
  for (auto _ : state) {
    for (QvTextureVertex& v : vertices) std::memcpy(&v, &one, sizeof one);
    benchmark::ClobberMemory();
  }
}

BENCHMARK(BM_ParticleExPass)
    ->ArgsProduct({{512, 4096}, {0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleVertexFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SparklingTailPass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleBillboardFrame)->Arg(1)->Arg(4)->Arg(16)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VertexWriteAnchor)->Arg(512)->Arg(4096)->Unit(benchmark::kMicrosecond);

}  // namespace
