// The animation registry: loading from files and memory into slots, names,
// same-name numbering, the loading mark, destruction and shutdown; the
// background load requests on the engine's pool while the main thread keeps
// using the registry.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include "base/reflection/Serializer.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "testkit/TempDir.h"
#include "testkit/Wait.h"

namespace anim_database_test {

namespace {

using ixo::AnimDatabase;
using Bytes = std::vector<u8>;

// A compact file of one sampled node track.
Bytes animation(const char* name, u8 form = ixo::writer::kCompact) {
  ixo::writer::Animation a(name, 3, form);
  ixo::writer::NodeTrack& node = a.nodes.emplace_back();
  node.name = "root";
  node.translationKeys[1].samples = {0.0f, 1.0f, 2.0f};
  return ixo::writer::bytes(a);
}

AnimDatabase* load(const Bytes& image, u32 id) {
  return AnimDatabase::createFromMemory(image.data(), static_cast<u32>(image.size()), id);
}

class AnimRegistry : public testing::Test {
 protected:
  void TearDown() override {
    AnimDatabase::terminate();
    ov::_sSystem::destroyThreadPool();
  }
  vrtest::ConsoleCapture console;
};

TEST_F(AnimRegistry, FilesLoadIntoTheFirstEmptySlotAndAreFoundByName) {
  vrtest::TempDir dir("anim");
  ASSERT_TRUE(ixo::writer::save(ixo::writer::Animation("walk", 30), dir.file("walk.ixo").c_str()));
  ASSERT_TRUE(ixo::writer::save(ixo::writer::Animation("run", 0), dir.file("run.ixo").c_str(), true));
  const std::unique_ptr<char, decltype(&free)> previous(getcwd(nullptr, 0), &free);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  AnimDatabase* walk = AnimDatabase::createFromFile("walk.ixo", 0);
  ASSERT_EQ(chdir(previous.get()), 0);

  ASSERT_NE(walk, nullptr);
  EXPECT_EQ(AnimDatabase::_maxNum.load(), 1024u) << "the first loader call builds the registry";
  EXPECT_EQ(walk->getID(), 1u);
  EXPECT_EQ(AnimDatabase::getSlot(1), walk);
  EXPECT_EQ(AnimDatabase::get("walk"), walk);
  EXPECT_EQ(walk->_pSceneProperty->_frameNumber, 30);
  AnimDatabase* run = AnimDatabase::createFromFile(dir.file("run.ixo").c_str(), 1024);
  ASSERT_NE(run, nullptr) << "a big-endian file, into the last id";
  EXPECT_EQ(AnimDatabase::getSlot(1024), run);
  EXPECT_EQ(AnimDatabase::get("nothing"), nullptr);

  // A filled id: memory answers what it holds without reading; a file is
  // refused.
  const unsigned char garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(AnimDatabase::createFromMemory(garbage, sizeof garbage, 1), walk);
  EXPECT_EQ(AnimDatabase::createFromFile(dir.file("walk.ixo").c_str(), 1), nullptr);
  EXPECT_TRUE(console.contains("すでに登録されています"));

  // After terminate the next load builds a new registry.
  AnimDatabase::terminate();
  EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
  EXPECT_EQ(AnimDatabase::getSlot(1), nullptr);
  AnimDatabase* again = AnimDatabase::createFromFile(dir.file("walk.ixo").c_str(), 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getID(), 1u);
  EXPECT_EQ(AnimDatabase::_maxNum.load(), 1024u);
}

TEST_F(AnimRegistry, ImagesAndFilesThatHoldNoAnimationGiveNull) {
  vrtest::TempDir dir("anim");
  const Bytes good = animation("walk");
  Bytes truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
  // The header's frame count recorded with a storage size of 8: a class
  // table entry is the name with its zero, the required flag and the s16 size.
  Bytes mismatch = good;
  const char field[] = "_frameNumber";
  const auto at = std::search(mismatch.begin(), mismatch.end(), field, field + sizeof field);
  ASSERT_NE(at, mismatch.end());
  ASSERT_EQ(at[sizeof field + 1], 4);
  at[sizeof field + 1] = 8;
  // A file whose root is the header, not a database.
  AnimDatabase* db = load(good, 0);
  ASSERT_NE(db, nullptr);
  palvoren::Serializer s;
  ASSERT_TRUE(s.serialize(db->_pSceneProperty, dir.file("header.ixo").c_str(), "header"));
  db->destroy();
  // A database without a header.
  AnimDatabase* bare = static_cast<AnimDatabase*>(AnimDatabase::getClassObject()->_create());
  const Bytes headerless = ixo::writer::bytes(bare);
  bare->unlink();
  ASSERT_FALSE(headerless.empty());

  struct Case {
    const char* what;
    Bytes image;
    const char* file;
  };
  const Case cases[] = {
      {"truncated", truncated, "truncated.ixo"},
      {"size mismatch", mismatch, "mismatch.ixo"},
      {"no header", headerless, "headerless.ixo"},
      {"missing", {}, "missing.ixo"},
      {"another class", {}, "header.ixo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.image.empty()) {
      EXPECT_EQ(load(c.image, 0), nullptr);
      std::FILE* f = std::fopen(dir.file(c.file).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(c.image.data(), 1, c.image.size(), f);
      std::fclose(f);
    }
    console.clear();
    const std::string path = dir.file(c.file);
    EXPECT_EQ(AnimDatabase::createFromFile(path.c_str(), 0), nullptr);
    EXPECT_TRUE(console.contains("[AnimDatabase] err: failed to deserialize.'" + path + "'"));
    EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 1u) << "a failed load keeps no slot";
  }
  EXPECT_EQ(load({}, 0), nullptr);
}

TEST_F(AnimRegistry, NamesSameNameIndicesAndDestruction) {
  // Editor node tracks A, B, A, A.
  ixo::writer::Animation tables("walk", 2, ixo::writer::kEditor);
  for (const char* name : {"A", "B", "A", "A"}) tables.nodes.emplace_back().name = name;
  AnimDatabase* first = load(ixo::writer::bytes(tables), 0);
  ASSERT_NE(first, nullptr);
  std::vector<int> indices;
  for (s32 i = 0; i < first->_sceneNodePropertyVector.getSize(); ++i) {
    indices.push_back(first->_sceneNodePropertyVector[i]->_sameNameIndex);
  }
  EXPECT_EQ(indices, (std::vector<int>{0, 0, 1, 2}));

  // Two databases of one name: the first keeps the name; destroying the
  // second erases it (the first stays registered).
  AnimDatabase* second = load(animation("walk"), 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->getID(), 2u);
  EXPECT_EQ(AnimDatabase::get("walk"), first);
  second->destroy();
  EXPECT_EQ(AnimDatabase::getSlot(2), nullptr);
  EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
  EXPECT_EQ(AnimDatabase::getSlot(1), first);

  // A renamed header: destroy erases the entry it was registered under.
  AnimDatabase* run = load(animation("run"), 0);
  ASSERT_NE(run, nullptr);
  run->_pSceneProperty->_animationName = "stage1/anim/run.ixo";
  run->destroy();
  EXPECT_EQ(AnimDatabase::get("run"), nullptr);

  AnimDatabase::registAnimDatabase(nullptr, 3);
  EXPECT_EQ(AnimDatabase::getSlot(3), nullptr);
}

TEST_F(AnimRegistry, AFullRegistryAndTheLoadingMark) {
  const Bytes image = animation("a");
  // A request reserves id 3: searches and loads with id 0 skip it; a load
  // into id 3 fills it.
  ASSERT_NE(load(image, 1), nullptr);
  ASSERT_NE(load(image, 2), nullptr);
  AnimDatabase::LoadObj request;
  request.set(image.data(), static_cast<u32>(image.size()), 0);
  EXPECT_EQ(request.getID(), 3u);
  EXPECT_EQ(AnimDatabase::getSlot(3), AnimDatabase::loadingMark());
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 4u);
  AnimDatabase* fourth = load(image, 0);
  ASSERT_NE(fourth, nullptr);
  EXPECT_EQ(fourth->getID(), 4u);
  AnimDatabase* third = load(image, 3);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(AnimDatabase::getSlot(3), third);
  // A request for a filled id leaves it alone.
  AnimDatabase::LoadObj onFilled;
  onFilled.set(image.data(), static_cast<u32>(image.size()), 3);
  EXPECT_EQ(AnimDatabase::getSlot(3), third);
  // Without a pool nothing is posted and a reservation is given back.
  AnimDatabase::LoadObj unposted;
  unposted.set(image.data(), static_cast<u32>(image.size()), 0);
  EXPECT_EQ(unposted.getID(), 5u);
  ASSERT_EQ(ov::_sSystem::pThreadPool, nullptr);
  EXPECT_FALSE(unposted.create());
  EXPECT_EQ(AnimDatabase::getSlot(5), nullptr);
  // A registry built again releases what the old one holds (the leak check
  // sees it), and no loading mark as a database.
  AnimDatabase::LoadObj reserved;
  reserved.set(image.data(), static_cast<u32>(image.size()), 0);
  AnimDatabase::initialize(2);
  EXPECT_EQ(AnimDatabase::getSlot(1), nullptr);
  ASSERT_NE(load(image, 0), nullptr);
  ASSERT_NE(load(image, 0), nullptr);
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u);
  console.clear();
  EXPECT_EQ(load(image, 0), nullptr);
  EXPECT_TRUE(console.contains("全ての領域を使い果たしました"));
  AnimDatabase::LoadObj none;
  none.set(image.data(), static_cast<u32>(image.size()), 0);
  EXPECT_EQ(none.getID(), 0u);
}

// Eight requests on four workers, polled once a frame, while the main thread
// looks up, loads and destroys other databases.
TEST_F(AnimRegistry, RequestsOnThePoolEndRegisteredWhileTheMainThreadWorks) {
  ov::_sSystem::nWorkerThreads = 4;
  ASSERT_TRUE(ov::_sSystem::createThreadPool());
  std::vector<Bytes> images;
  for (int i = 0; i < 8; ++i) images.push_back(animation(("job" + std::to_string(i)).c_str()));
  const Bytes broken(images[0].begin(), images[0].begin() + 40);
  const Bytes other = animation("other");

  std::vector<std::unique_ptr<AnimDatabase::LoadObj>> requests;
  for (size_t i = 0; i < images.size() + 1; ++i) {
    const Bytes& image = i < images.size() ? images[i] : broken;
    auto& r = requests.emplace_back(std::make_unique<AnimDatabase::LoadObj>());
    r->set(image.data(), static_cast<u32>(image.size()), 0);
    EXPECT_EQ(r->getID(), i + 1) << "ids reserved in order";
    ASSERT_TRUE(r->create());
  }
  size_t finished = 0;
  for (int frame = 0; finished < requests.size() && frame < 100000; ++frame) {
    AnimDatabase* mine = load(other, 0);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(AnimDatabase::get("other"), mine);
    for (u32 id = 1; id <= 9; ++id) {
      AnimDatabase* held = AnimDatabase::getSlot(id);
      if (held != nullptr && held != AnimDatabase::loadingMark()) {
        EXPECT_EQ(held->getID(), id);
      }
    }
    mine->destroy();
    finished = 0;
    for (const auto& r : requests) finished += r->isDone() ? 1 : 0;
    usleep(200);
  }
  ASSERT_EQ(finished, requests.size());
  for (size_t i = 0; i < images.size(); ++i) {
    AnimDatabase* result = requests[i]->getResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getID(), i + 1);
    EXPECT_EQ(AnimDatabase::get(("job" + std::to_string(i)).c_str()), result);
  }
  EXPECT_EQ(requests.back()->getResult(), nullptr) << "the broken image";
  EXPECT_EQ(AnimDatabase::getSlot(9), nullptr) << "its reservation given back";

  // A request for a filled id answers the database there without reading.
  AnimDatabase::LoadObj onFilled;
  onFilled.set(broken.data(), static_cast<u32>(broken.size()), 2);
  EXPECT_EQ(AnimDatabase::getSlot(2), requests[1]->getResult());
  ASSERT_TRUE(onFilled.create());
  ASSERT_TRUE(vrtest::waitUntil([&] { return onFilled.isDone(); }));
  EXPECT_EQ(onFilled.getResult(), requests[1]->getResult());

  // A request completing after terminate registers into the registry built
  // anew; one destroyed right after posting waits for its job.
  AnimDatabase::LoadObj late;
  late.set(images[0].data(), static_cast<u32>(images[0].size()), 0);
  AnimDatabase::terminate();
  ASSERT_TRUE(late.create());
  ASSERT_TRUE(vrtest::waitUntil([&] { return late.isDone(); }));
  ASSERT_NE(late.getResult(), nullptr);
  EXPECT_EQ(AnimDatabase::get("job0"), late.getResult());
  for (int i = 0; i < 8; ++i) {
    AnimDatabase::LoadObj dropped;
    dropped.set(images[1].data(), static_cast<u32>(images[1].size()), 0);
    ASSERT_TRUE(dropped.create());
  }
  EXPECT_NE(AnimDatabase::get("job1"), nullptr);
}

}  // namespace

}  // namespace anim_database_test
