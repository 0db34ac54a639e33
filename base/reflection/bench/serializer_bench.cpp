// Loading and saving through the serializer from and to memory, plain ("pvo")
// and LZW-compressed ("pvz"), on two payloads: 20,000 linked nodes and one
// object holding a mesh-like array of 262,144 floats. Bytes per second count
// the plain object file, so the two forms compare directly.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/bench/BenchLibrary.h"

namespace {

using palvoren::MemoryStream;
using palvoren::Object;
using palvoren::Serializer;
using Bytes = std::vector<unsigned char>;

// Payload 0: the linked graph; payload 1: a smooth surface of floats.
Object* makePayload(int64_t kind) {
  if (kind == 0) return bench::makeLinkedGraph(20000);
  auto* e = test::make<test::Everything>();
  e->m_floats.setSize(262144);
  for (s32 i = 0; i < 262144; ++i) {
    float x = static_cast<float>(i % 512) / 64.0f;
    float z = static_cast<float>(i / 512) / 64.0f;
    e->m_floats[i] = std::floor((std::sin(x) * std::cos(z) * 10.0f) * 256.0f) / 256.0f;
  }
  return e;
}

// Saves through the chain of `name` into memory and returns the image.
Bytes save(Object* root, const char* name) {
  auto* memory = new MemoryStream();
  memory->initializeWriteBuffer(0);
  palvoren::Stream* chain = Serializer::createStreamChain(name, true, memory);
  Serializer().serialize(root, name, nullptr, chain);
  chain->flush();
  Bytes image(memory->getWriteData(), memory->getWriteData() + memory->getWriteSize());
  if (chain != memory) delete chain;
  else delete memory;
  return image;
}

Object* load(const Bytes& image, bool compressed) {
  Serializer s;
  if (!compressed) {
    return s.deserializeFromMemory(image.data(), static_cast<u32>(image.size()), Serializer::BUFFER_TYPE_DETECT);
  }
  auto* memory = new MemoryStream();
  memory->initializeReadBuffer(image.data(), static_cast<u32>(image.size()));
  palvoren::Stream* chain = Serializer::createStreamChain("image.pvz", false, memory);
  Object* root = s.deserialize("image.pvz", chain);
  delete chain;
  return root;
}

const char* nameOf(bool compressed) { return compressed ? "image.pvz" : "image.pvo"; }

void reportSizes(benchmark::State& state, size_t plainSize, size_t imageSize) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plainSize));
  state.counters["image_bytes"] = static_cast<double>(imageSize);
  state.counters["plain_bytes"] = static_cast<double>(plainSize);
}

// Load includes releasing the loaded objects.
template <bool kCompressed>
void BM_Load(benchmark::State& state) {
  bench::startLibrary();
  Object* root = makePayload(state.range(0));
  const Bytes plain = save(root, nameOf(false));
  const Bytes image = save(root, nameOf(kCompressed));
  root->unlink();
  for (auto _ : state) {
    Object* loaded = load(image, kCompressed);
    if (loaded == nullptr) {
      state.SkipWithError("load failed");
      break;
    }
    loaded->unlink();
  }
  reportSizes(state, plain.size(), image.size());
}
BENCHMARK(BM_Load<false>)->Name("serializer_load_pvo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load<true>)->Name("serializer_load_pvz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

template <bool kCompressed>
void BM_Save(benchmark::State& state) {
  bench::startLibrary();
  Object* root = makePayload(state.range(0));
  const Bytes plain = save(root, nameOf(false));
  size_t imageSize = 0;
  for (auto _ : state) imageSize = save(root, nameOf(kCompressed)).size();
  root->unlink();
  reportSizes(state, plain.size(), imageSize);
}
BENCHMARK(BM_Save<false>)->Name("serializer_save_pvo")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save<true>)->Name("serializer_save_pvz")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
