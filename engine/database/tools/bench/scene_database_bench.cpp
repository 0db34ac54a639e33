// Reading a 10 MB scene database from memory, without GL: three large grids
// of textured, coloured vertices with their index lists, a material each, a
// shape header and a skeleton. Reports the time per load and MB/s.
#include <benchmark/benchmark.h>

#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/database/tools/SceneBuilder.h"

namespace {

std::vector<u8> makeDatabase() {
  ov::sdb::SceneBuilder b("large");
  std::vector<ov::sdb::Part> parts;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "grid" + std::to_string(i);
    ov::sdb::MeshOptions o;
    o.format = "PNCT2";
    o.cellsX = 255;
    o.cellsY = 254;  // 65280 vertices: 16-bit indices reach them all
    o.size = {100, 100, 0};
    parts.push_back({b.addGrid(name, o), b.addMaterial(name)});
  }
  ov::sdb::_sShapeHeader* h = b.addShapeHeader("ground", parts);
  b.addBone(b.addSkeleton("ground"), "root", {.shapeHeader = h});
  return b.bytes();
}

void BM_DeserializeFromMemory(benchmark::State& state) {
  palvoren::System::initializeSystem(0, nullptr);
  {
    const std::vector<u8> file = makeDatabase();
    if (file.empty()) {
      state.SkipWithError("the database was not made");
    } else {
      for (auto _ : state) {
        palvoren::Serializer s;
        palvoren::Object* root = s.deserializeFromMemory(file.data(), static_cast<u32>(file.size()),
                                                         palvoren::Serializer::BUFFER_TYPE_DETECT);
        if (root == nullptr) {
          state.SkipWithError("the database did not load");
          break;
        }
        root->unlink();
      }
      state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
      state.counters["megabytes"] = static_cast<double>(file.size()) / 1e6;
    }
  }
  palvoren::System::terminateSystem();
}
BENCHMARK(BM_DeserializeFromMemory)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
