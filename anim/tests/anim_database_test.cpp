// The animation registry: ids, the loading mark, names, destruction; the
// background load request on the engine's pool, which ends with a null
// result and gives its reserved id back while no animation format exists.
#include <gtest/gtest.h>

#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "testkit/Wait.h"

namespace {

using ixo::AnimDatabase;

class AnimRegistry : public testing::Test {
 protected:
  void TearDown() override { AnimDatabase::terminate(); }

  static AnimDatabase* named(const char* name) {
    auto* database = new AnimDatabase;
    database->_pSceneProperty->_animationName = name;
    return database;
  }
  vrtest::ConsoleCapture console;
};

TEST_F(AnimRegistry, IdsNamesAndTheLoadingMark) {
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u);  // no registry yet
  EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
  AnimDatabase* walk = named("walk");
  AnimDatabase::registAnimDatabase(walk, 1);
  EXPECT_TRUE(AnimDatabase::_initializeFlag);
  EXPECT_EQ(AnimDatabase::_maxNum, 1024u);
  EXPECT_EQ(walk->getID(), 1u);
  EXPECT_EQ(AnimDatabase::getSlot(1), walk);
  EXPECT_EQ(AnimDatabase::get("walk"), walk);

  // A request reserves id 2: searches skip it; a filled slot answers its own
  // database without reading.
  AnimDatabase::LoadObj request;
  request.set(nullptr, 0, 0);
  EXPECT_EQ(request.getID(), 2u);
  EXPECT_EQ(AnimDatabase::getSlot(2), AnimDatabase::loadingMark());
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 3u);
  const unsigned char bytes[4] = {1, 2, 3, 4};
  EXPECT_EQ(AnimDatabase::createFromMemory(bytes, 4, 1), walk);
  EXPECT_EQ(AnimDatabase::createFromMemory(bytes, 4, 2), nullptr);
  EXPECT_EQ(AnimDatabase::createFromMemory(bytes, 4, 0), nullptr);

  // Two databases of one name: the first keeps the name; destroying the
  // second erases it.
  AnimDatabase* again = named("walk");
  AnimDatabase::registAnimDatabase(again, 5);
  EXPECT_EQ(AnimDatabase::get("walk"), walk);
  again->destroy();
  EXPECT_EQ(AnimDatabase::getSlot(5), nullptr);
  EXPECT_EQ(AnimDatabase::get("walk"), nullptr);
  EXPECT_EQ(AnimDatabase::getSlot(1), walk);

  AnimDatabase::registAnimDatabase(nullptr, 3);
  AnimDatabase* outside = named("outside");
  AnimDatabase::registAnimDatabase(outside, 1025);
  EXPECT_TRUE(console.contains("outside the registry"));
  delete outside;
}

TEST_F(AnimRegistry, FileLoadsFailWithTheirMessages) {
  AnimDatabase::registAnimDatabase(named("run"), 4);
  EXPECT_EQ(AnimDatabase::createFromFile("stage1:stage1/anim/run.ixo", 4), nullptr);
  EXPECT_TRUE(console.contains("すでに登録されています"));
  EXPECT_EQ(AnimDatabase::createFromFile("stage1:stage1/anim/run.ixo", 0), nullptr);
  EXPECT_TRUE(console.contains("[AnimDatabase] err: failed to deserialize.'stage1:stage1/anim/run.ixo'"));
}

TEST_F(AnimRegistry, AFullRegistryIsSaid) {
  AnimDatabase::initialize(2);
  AnimDatabase::registAnimDatabase(named("a"), 1);
  AnimDatabase::registAnimDatabase(named("b"), 2);
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 0u);
  EXPECT_EQ(AnimDatabase::createFromMemory(nullptr, 0, 0), nullptr);
  EXPECT_TRUE(console.contains("全ての領域を使い果たしました"));
  AnimDatabase::LoadObj request;
  request.set(nullptr, 0, 0);
  EXPECT_EQ(request.getID(), 0u);
}

TEST_F(AnimRegistry, ALoadOnThePoolEndsWithNothingAndFreesItsId) {
  AnimDatabase::LoadObj idle;
  idle.set(nullptr, 0, 0);
  ASSERT_EQ(ov::_sSystem::pThreadPool, nullptr);
  EXPECT_FALSE(idle.create());  // no pool: the mark stays
  EXPECT_EQ(AnimDatabase::getSlot(idle.getID()), AnimDatabase::loadingMark());

  ASSERT_TRUE(ov::_sSystem::createThreadPool());
  std::vector<unsigned char> image(64, 0xAB);
  {
    AnimDatabase::LoadObj request;
    request.set(image.data(), static_cast<u32>(image.size()), 0);
    const u32 id = request.getID();
    ASSERT_EQ(id, 2u);
    ASSERT_TRUE(request.create());
    ASSERT_TRUE(vrtest::waitUntil([&] { return request.isDone(); }));
    EXPECT_EQ(request.getResult(), nullptr);
    EXPECT_EQ(AnimDatabase::getSlot(id), nullptr);
    EXPECT_EQ(AnimDatabase::searchEmptyID(), 2u);
  }
  // A request destroyed right after posting waits for its job.
  for (int i = 0; i < 20; ++i) {
    AnimDatabase::LoadObj request;
    request.set(image.data(), static_cast<u32>(image.size()), 0);
    ASSERT_TRUE(request.create());
  }
  EXPECT_EQ(AnimDatabase::searchEmptyID(), 2u);
  ov::_sSystem::destroyThreadPool();
}

}  // namespace
