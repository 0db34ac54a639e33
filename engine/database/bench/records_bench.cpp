// Record throughput: deserializing small records from memory images, and
// creating and destroying records through their class object.
#include <benchmark/benchmark.h>

#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/bench/BenchLibrary.h"
#include "engine/database/PrimitiveList.h"

namespace benchrecords {

using ov::_sSerial::_sPrimitiveList;

// A file's root holding its primitive lists.
class Batch : public palvoren::Object {
  PALVOREN_CLASS(Batch, palvoren::Object)
 public:
  // Holds its own link to each record, so a record lives on after makeImage drops the link it got
  // at creation.
  palvoren::ObjectVector<_sPrimitiveList, true> lists;
};

PALVOREN_DEFINE_CLASS(Batch, "_sSerial::_sBenchBatch", ov::_sSerial::Lib_sSerial,
                      PALVOREN_LINKS(lists, "_sPrimitiveList", 0))

}  // namespace benchrecords

namespace {

using benchrecords::Batch;
using ov::_sSerial::_sPrimitiveList;

// Object numbers in a file are 16-bit, so 100,000 records take five files.
constexpr int kRecordsPerImage = 20000;
constexpr int kImages = 5;

// Builds one file image in memory. The seed shifts every indexStart, so the images differ: record
// 2 starts at 6 with seed 0 and at 7 with seed 1.
std::vector<unsigned char> makeImage(int seed) {
  auto* batch = static_cast<Batch*>(Batch::getClassObject()->_create());
  batch->lists.setSize(kRecordsPerImage);
  for (int i = 0; i < kRecordsPerImage; ++i) {
    auto* list = static_cast<_sPrimitiveList*>(_sPrimitiveList::getClassObject()->_create());
    list->primitiveType = 4;
    list->indexStart = static_cast<u32>(i * 3 + seed);
    list->indexNumber = 3;
    list->endNumber = static_cast<u32>(i);
    batch->lists.set(i, list);
    list->unlink();
  }
  palvoren::MemoryStream out;
  out.initializeWriteBuffer(0);
  palvoren::Serializer writer;
  // With a stream given, the image goes into out, from which it is copied before out leaves scope.
  writer.serialize(batch, "batch.efo", "batch", &out);
  batch->unlink();
  return std::vector<unsigned char>(out.getWriteData(), out.getWriteData() + out.getWriteSize());
}

void BM_DeserializeSmallRecords(benchmark::State& state) {
  bench::startLibrary();
  std::vector<std::vector<unsigned char>> images;
  size_t bytes = 0;
  // The images are made before the timed loop, so writing them costs the measurement nothing.
  for (int i = 0; i < kImages; ++i) {
    images.push_back(makeImage(i));
    bytes += images.back().size();
  }
  for (auto _ : state) {
    for (const auto& image : images) {
      // A fresh reader for each image, so its construction and teardown are part of the measured
      // time.
      palvoren::Serializer reader;
      palvoren::Object* root = reader.deserializeFromMemory(image.data(), static_cast<u32>(image.size()),
                                                            palvoren::Serializer::BUFFER_TYPE_DETECT);
      if (root == nullptr) {
        state.SkipWithError("an image did not load");
        return;
      }
      // Releasing the root inside the loop keeps passes from piling up 100,000 records each; the
      // time therefore covers destruction as well as reading.
      root->unlink();
    }
  }
  // Widened to 64 bits before the iteration count multiplies it: 100,000 records over 30,000
  // iterations is 3,000,000,000, too much for a signed 32-bit int.
  const auto records = static_cast<int64_t>(kRecordsPerImage) * kImages;
  state.counters["records/s"] = benchmark::Counter(static_cast<double>(records * state.iterations()),
                                                   benchmark::Counter::kIsRate);
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_DeserializeSmallRecords)->Name("deserialize_100k_primitive_lists")->Unit(benchmark::kMillisecond);

void BM_CreateDestroy(benchmark::State& state) {
  bench::startLibrary();
  // Looked up once outside the loop, which leaves only creation and release to be timed.
  palvoren::ClassObject* cls = _sPrimitiveList::getClassObject();
  for (auto _ : state) {
    palvoren::Object* record = cls->_create();
    benchmark::DoNotOptimize(record);
    // Drops the only link, so the record is destroyed within the same iteration.
    record->unlink();
  }
}
BENCHMARK(BM_CreateDestroy)->Name("create_destroy_primitive_list")->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
