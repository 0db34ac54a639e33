/*
 * Checks that loads may run in several threads while another thread edits the extension table.
 * Both images are made before the workers start and are only read from then on. Each pass builds
 * its own serializer, and for packed data its own chain, so the test's threads share just the
 * images, the table and an atomic counter.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/Serializer.h"
#include "base/reflection/tests/TestClasses.h"

namespace serializer_thread_test {

using palvoren::MemoryStream;
using palvoren::Object;
using palvoren::Serializer;
using Bytes = std::vector<unsigned char>;

namespace {

// The image of a small graph, saved through the chain of `name`'s extension.
Bytes saveToMemory(const char* name) {
  auto* root = test::make<test::Derived>();
  root->m_count = 5;
  root->m_children.setSize(3);
  for (s32 i = 0; i < 3; ++i) {
    auto* n = test::make<test::Node>();
    n->m_id = i;
    root->m_children.set(i, n);
    n->unlink();
  }
  auto* memory = new MemoryStream();
  memory->initializeWriteBuffer(0);
  palvoren::Stream* chain = Serializer::createStreamChain(name, true, memory);
  EXPECT_TRUE(Serializer().serialize(root, name, nullptr, chain));
  chain->flush();  // ends the compressed data, if any
  // Copied before the streams go, as these pointers lead into the memory stream's buffer.
  Bytes image(memory->getWriteData(), memory->getWriteData() + memory->getWriteSize());
  if (chain != memory) delete chain;  // a compressing chain owns the memory stream
  else delete memory;
  root->unlink();
  return image;
}

// Loads on worker threads, each with its own serializer, while the main
// thread changes the extension table.
TEST(SerializerThreads, LoadsRunWhileTheTableChanges) {
  const Bytes plain = saveToMemory("graph.pvo");
  const Bytes packed = saveToMemory("graph.pvz");
  std::atomic<int> loaded{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        Serializer s;
        Object* root = nullptr;
        // Neighbouring threads start with different kinds, so plain and packed loads can overlap;
        // each thread does 20 of either.
        if ((i + t) % 2 == 0) {
          root = s.deserializeFromMemory(plain.data(), static_cast<u32>(plain.size()),
                                         Serializer::BUFFER_TYPE_DETECT);
        } else {
          auto* memory = new MemoryStream();
          memory->initializeReadBuffer(packed.data(), static_cast<u32>(packed.size()));
          palvoren::Stream* chain = Serializer::createStreamChain("image.pvz", false, memory);
          root = s.deserialize("image.pvz", chain);
          delete chain;
        }
        const auto* d = test::Derived::dynamicCast(root);
        if (d != nullptr && d->m_count == 5 && d->m_children.getSize() == 3) loaded.fetch_add(1);
        if (root != nullptr) root->unlink();
      }
    });
  }
  palvoren::SerializeHandlerBinary extra;
  for (int i = 0; i < 200; ++i) {
    // Unregistering empties a row but keeps it, so the rounds append up to 200 rows while the
    // workers look up pvz in the same table.
    Serializer::registerHandler(&extra, "zzz");
    EXPECT_EQ(Serializer::getHandlerByExtension("zzz"), &extra);
    Serializer::unregisterHandler(&extra);
  }
  // The workers use the images and the counter by reference, so they must end before the total of
  // 160 is checked and the locals go.
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(loaded.load(), 4 * 40);
}

}  // namespace

}  // namespace serializer_thread_test
