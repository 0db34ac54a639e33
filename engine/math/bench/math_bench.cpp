/*
 * Times matrix products and an inverse, random numbers, segment geometry and the loading of one
 * million PNCT vertices. Each benchmark prepares its inputs ahead of its timed loop and passes
 * results to DoNotOptimize so the work is not removed. The three vertex benchmarks decode the same
 * cached byte image, so their throughput figures compare directly: through a reflected array
 * field, through the plain reader and through the block reader. The main function brackets the run
 * with the start and end of the reflection system.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/ReflectionKit.h"
#include "base/reflection/System.h"
#include "engine/math/Math2.h"
#include "engine/math/Matrix.h"
#include "engine/math/Random.h"
#include "engine/math/Vertex.h"
#include "engine/math/VertexArrayRead.h"

using namespace ov;

using namespace _sSerial;

namespace benchrecords {

class Mesh : public palvoren::Object {
  PALVOREN_CLASS(Mesh, palvoren::Object)
 public:
  palvoren::Vector<_sVertexPNCT> m_vertices;
};

// BM_RestorePNCT looks the field up by the text "m_vertices", so that lookup has to follow a
// rename of the member.
PALVOREN_DEFINE_CLASS(Mesh, "benchrecords::Mesh", _sSerial::Lib_sSerial, PALVOREN_ARRAY(m_vertices, "_sVertexPNCT", 0))

}  // namespace benchrecords

namespace {

_sMatrix34 sample34(f32 s) {
  _sMatrix34 m;
  for (int i = 0; i < 12; ++i) m.m[i / 4][i % 4] = s * static_cast<f32>(i + 1) - 3.0f;
  return m;
}

_sMatrix44 sample44(f32 s) {
  _sMatrix44 m;
  // i % 5 == 0 picks i = 0, 5, 10 and 15, the diagonal, which gets 4 added. With s = 0.5, m[1][1]
  // (i = 5) is 0.5 * (35 % 11) + 4 = 5.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = s * static_cast<f32>((i * 7) % 11) + (i % 5 == 0 ? 4.0f : 0.0f);
  return m;
}

void BM_Mul34(benchmark::State& state) {
  _sMatrix34 a = sample34(0.5f), b = sample34(0.25f), r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.setMul(a, b));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mul34)->Name("matrix34_setMul");

void BM_Mul44(benchmark::State& state) {
  _sMatrix44 a = sample44(0.5f), b = sample44(0.25f), r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.setMul(a, b));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mul44)->Name("matrix44_setMul_44x44");

void BM_Mul44By34(benchmark::State& state) {
  _sMatrix44 a = sample44(0.5f), r;
  _sMatrix34 b = sample34(0.25f);
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.setMul(a, b));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Mul44By34)->Name("matrix44_setMul_44x34");

void BM_Inverse44(benchmark::State& state) {
  _sMatrix44 a = sample44(0.5f), r;
  for (auto _ : state) {
    benchmark::DoNotOptimize(r.setInverse44(a));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Inverse44)->Name("matrix44_setInverse44");

void BM_RandU32(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(_sRandom::getRandMT_U32());
}
BENCHMARK(BM_RandU32)->Name("random_u32");

void BM_RandF32(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(_sRandom::getRandMT_F32());
}
BENCHMARK(BM_RandF32)->Name("random_f32");

void BM_PointToSegment(benchmark::State& state) {
  const _sVector3d a(1, 2, 3), d(4, -1, 2);
  _sVector3d p(2, 5, 1), out;
  for (auto _ : state) {
    benchmark::DoNotOptimize(_sMath2::getPointToSegment(p, a, d, &out));
    benchmark::DoNotOptimize(out);
    // Moves the input on every pass so the call cannot be computed once and reused. Floats near 2
    // lie about 2.4e-7 apart, so a step of 1e-6 does change the value.
    p.x += 1e-6f;
  }
}
BENCHMARK(BM_PointToSegment)->Name("getPointToSegment");

void BM_CrossSegment3D(benchmark::State& state) {
  const _sVector3d a(0, 0, 0), da(4, 1, 0), db(0.5f, 3, 1);
  _sVector3d b(1, -1, 2), outA, outB;
  for (auto _ : state) {
    benchmark::DoNotOptimize(_sMath2::getCrossSegment(&a, &da, &b, &db, &outA, &outB));
    benchmark::DoNotOptimize(outA);
    benchmark::DoNotOptimize(outB);
    b.x += 1e-6f;
  }
}
BENCHMARK(BM_CrossSegment3D)->Name("getCrossSegment_3d");

constexpr int kVertices = 1000000;

const std::vector<unsigned char>& pnctImage() {
  // Built on the first call only and kept until the program ends, so the returned reference stays
  // valid. Callers fetch it before their timed loop, which keeps the encoding out of the figures.
  static const std::vector<unsigned char> image = [] {
    palvoren::PrimitiveOperatorLE op;
    for (int i = 0; i < kVertices; ++i) {
      const f32 f = static_cast<f32>(i);
      // i stays below 2^24, so it fills only the low three bytes of the colour and the top byte
      // remains 0xFF. Vertex 3 has position (3, 4, 5), colour 0xFF000003 and uv (1.5, -2).
      op << _sVertexPNCT{{f, f + 1, f + 2}, {0, 1, 0}, 0xFF000000u | static_cast<u32>(i), {f * 0.5f, 1 - f}};
    }
    // The operator dies with this lambda, so its bytes are copied out: 36 per vertex, 36,000,000
    // in all.
    return std::vector<unsigned char>(op.getBuffer().data(), op.getBuffer().data() + op.getBuffer().getSize());
  }();
  return image;
}

// The mesh-load path: the array field restores every element through the
// vertex's stream operator.
void BM_RestorePNCT(benchmark::State& state) {
  const auto& image = pnctImage();
  auto* mesh = static_cast<benchrecords::Mesh*>(benchrecords::Mesh::getClassObject()->_create());
  const auto* field = palvoren::ArrayFieldAbstract::dynamicCast(
      benchrecords::Mesh::getClassObject()->getFieldByName("m_vertices"));
  // Sized before timing starts, so that elements 0 to kVertices - 1 exist when restoreByIndex
  // fills them.
  field->setArraySize(mesh, kVertices);
  for (auto _ : state) {
    // A fresh stream and operator make each pass read from the first byte again.
    palvoren::MemoryStream stream;
    stream.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
    palvoren::PrimitiveOperatorLE op;
    op.setStream(&stream);
    for (int i = 0; i < kVertices; ++i) field->restoreByIndex(mesh, i, op);
    benchmark::DoNotOptimize(mesh->m_vertices.data());
  }
  mesh->unlink();
  // Widened before multiplying: at 36,000,000 bytes a pass, 60 passes already exceed a signed
  // 32-bit integer.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(BM_RestorePNCT)->Name("restore_1M_pnct_vertices_per_element")->Unit(benchmark::kMillisecond);

// The same vertices through the run reader: one block for a little-endian
// memory image.
template <bool kBulk>
void BM_RestorePNCTRun(benchmark::State& state) {
  const auto& image = pnctImage();
  palvoren::Vector<_sVertexPNCT> vertices;
  vertices.setSize(kVertices);
  for (auto _ : state) {
    palvoren::MemoryStream stream;
    stream.initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
    palvoren::PrimitiveOperatorLE op;
    op.setStream(&stream);
    if constexpr (kBulk) {
      // The operator and stream have exactly the types restoreVertices tests for. On a
      // little-endian machine the image holds 36,000,000 / 36 = 1,000,000 whole vertices, so one
      // read takes them all and the plain loop is left with none.
      restoreVertices(op, vertices.data(), kVertices);
    } else {
      restoreVerticesPlain(op, vertices.data(), kVertices);
    }
    benchmark::DoNotOptimize(vertices.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK_TEMPLATE(BM_RestorePNCTRun, false)->Name("restore_1M_pnct_vertices_plain")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_RestorePNCTRun, true)->Name("restore_1M_pnct_vertices_bulk")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Comes before any benchmark runs, since BM_RestorePNCT creates its mesh through the class
  // object. The command line goes to the benchmark library alone.
  palvoren::System::initializeSystem(0, nullptr);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  palvoren::System::terminateSystem();
  return 0;
}
