// Background database loading on the engine's pool, and the stream callbacks
// that need no pixels read back, on the recording driver (no display): the
// placeholder, the hand-over through the done flag while frames run, slots,
// the read's outcomes, claims with and without set-up, refusals, and jobs
// deleted finished, running or dropped. Built for ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "base/threads/ThreadPool.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabaseLoad.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "testkit/Wait.h"

namespace scene_database_background_test {

namespace {

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;
using LoadObj = _sSceneDatabase::LoadObj;
using Request = _sSceneDatabase::SeparateImageRequest;

// A small database: an image, its texture, a material and a quad.
std::vector<u8> smallDatabase(const std::string& name, bool separateImage = false) {
  ov::sdb::SceneBuilder b(name);
  auto* image = b.addImage(name + "_image", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.separate = separateImage});
  auto* texture = b.addTexture(name + "_texture", image);
  ov::sdb::Mesh quad = b.addQuad(name + "_quad");
  b.addShapeHeader(name, {{quad, b.addMaterial(name + "_material", {.textures = {texture}})}});
  return b.bytes();
}

// About 5 MB: a 1024 x 1024 image and a grid of 128 x 128 cells.
const std::vector<u8>& largeDatabase() {
  static const std::vector<u8> bytes = [] {
    ov::sdb::SceneBuilder b("large");
    auto* image = b.addImage("sky", ov::dds::pixelHeader(7, 1024, 1024, 1));
    auto* texture = b.addTexture("sky", image);
    ov::sdb::Mesh grid = b.addGrid("ground", {.format = "PNCT2", .cellsX = 128, .cellsY = 128});
    b.addShapeHeader("ground", {{grid, b.addMaterial("ground", {.textures = {texture}})}});
    return b.bytes();
  }();
  return bytes;
}

// Holds the pool's only worker until opened, so that the jobs posted behind
// it stay queued.
struct Gate {
  lumet::JOB job{&run, this, nullptr};
  lumet::Event open{false};
  std::atomic<bool> started{false};
  static void run(void* user, lumet::WorkerThread*) {
    auto* gate = static_cast<Gate*>(user);
    gate->started = true;
    gate->open.wait(-1);
  }
  // Opens and waits until the worker has left run, which uses the event.
  ~Gate() {
    open.set();
    if (_sSystem::pThreadPool != nullptr) _sSystem::pThreadPool->waitJob(&job);
  }
  void post() {
    ASSERT_TRUE(_sSystem::pThreadPool->postJob(&job));
    ASSERT_TRUE(vrtest::waitUntil([&] { return started.load(); }));
  }
};

class BackgroundLoadTest : public testing::Test {
 protected:
  static constexpr u32 kLoadFlags = _sSystem::FLAG_SHARED_TEXTURES | _sSystem::FLAG_REUSE_DATABASES;

  void SetUp() override {
    recorder.glStrings[GL_VERSION] = "1.5";
    recorder.glStrings[GL_EXTENSIONS] = "GL_ARB_vertex_buffer_object GL_ARB_texture_compression GL_ARB_multitexture";
    ov::g_glh_helper.init_extensions();
    _sSystem::ulFlags &= ~kLoadFlags;
    _sSystem::nWorkerThreads = 1;
    ASSERT_TRUE(_sSystem::createThreadPool());
    _sScene::initialize();
  }
  void TearDown() override {
    _sSystem::destroyThreadPool();
    _sScene::terminate();
  }

  // What the main thread does while a job runs: reads the table, draws,
  // counts down destroyed databases.
  void frame() {
    for (u32 slot = 0; slot < 4; ++slot) {
      if (_sSceneDatabase* db = _sSceneDatabase::get(slot)) (void)db->getTextureNumber();
    }
    ov::g_gl.glClear(GL_COLOR_BUFFER_BIT);
    _sSceneDatabase::checkKill();
    ++frames;
  }
  void runUntilDone(const LoadObj& job) {
    ASSERT_TRUE(vrtest::waitUntil(
        [&] {
          frame();
          return job.isDone();
        },
        120, 100));
  }
  static bool isPlaceholder(const _sSceneDatabase* db) {
    return db != nullptr && (db->getFlags() & _sSceneDatabase::FLAG_PLACEHOLDER) != 0;
  }

  ov::GLRecorder recorder;
  vrtest::ConsoleCapture console;
  int frames = 0;
};

TEST_F(BackgroundLoadTest, ALargeReadRunsBesideTheFramesAndIsClaimedThroughTheDoneFlag) {
  const std::vector<u8>& bytes = largeDatabase();
  ASSERT_GE(bytes.size(), 5000000u);
  Gate gate;
  gate.post();
  LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  EXPECT_EQ(job.slResult, _sSceneDatabase::RESULT_NOT_POSTED);
  ASSERT_TRUE(job.create());
  EXPECT_EQ(job.ulID, 1u);

  // Queued: the slot holds the placeholder, an empty database in no map.
  for (int i = 0; i < 3; ++i) frame();
  _sSceneDatabase* placeholder = _sSceneDatabase::get(1);
  ASSERT_TRUE(isPlaceholder(placeholder));
  EXPECT_STREQ(placeholder->name.c_str(), "dummySDB");
  EXPECT_STREQ(placeholder->fullName.c_str(), "dummySDB");
  EXPECT_EQ(placeholder->getID(), 1u);
  EXPECT_EQ(placeholder->getSerializer(), nullptr);
  EXPECT_EQ(placeholder->getTextureImageNumber() + placeholder->getGeometryNumber() +
                placeholder->getShapeHeaderNumber() + placeholder->getStateNumber(),
            0);
  EXPECT_EQ(_sSceneDatabase::getByName("dummySDB"), nullptr);
  EXPECT_FALSE(job.isDone());
  EXPECT_TRUE(job.isPending());

  // The frames go on while the worker reads; the claim waits for the flag.
  gate.open.set();
  runUntilDone(job);
  EXPECT_FALSE(job.isPending());
  EXPECT_EQ(job.slResult, _sSceneDatabase::RESULT_DONE);
  ASSERT_NE(job.pDatabase, nullptr);
  EXPECT_EQ(job.pDatabase->getSerializer(), job.pSerializer);
  EXPECT_EQ(_sSceneDatabase::get(1), placeholder);  // nothing changes before the claim

  _sSceneDatabase* db = job.initialize(false);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(job.pDatabase, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(1), db);
  EXPECT_EQ(_sSceneDatabase::getByName("large"), db);
  EXPECT_TRUE(db->isInitialized());
  EXPECT_EQ(db->getID(), 1u);
  EXPECT_EQ(db->getFileSize(), static_cast<u32>(bytes.size()));
  EXPECT_EQ(db->getRefCount(), 2);  // its object graph and the table
  EXPECT_NE(db->getTextureImage(0)->glTextureID, 0u);
  EXPECT_EQ(job.initialize(false), nullptr);  // claimed once
}

TEST_F(BackgroundLoadTest, TwoJobsOfOneFrameTakeTwoSlots) {
  const std::vector<u8> one = smallDatabase("one"), two = smallDatabase("two");
  LoadObj first(one.data(), static_cast<u32>(one.size()), 0, 0);
  LoadObj second(two.data(), static_cast<u32>(two.size()), 0, 0);
  ASSERT_TRUE(first.create());
  ASSERT_TRUE(second.create());
  EXPECT_EQ(first.ulID, 1u);
  EXPECT_EQ(second.ulID, 2u);
  EXPECT_EQ(_sSceneDatabase::get(0), nullptr);
  runUntilDone(first);
  runUntilDone(second);
  _sSceneDatabase* a = first.initialize(false);
  _sSceneDatabase* b = second.initialize(false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(1), a);
  EXPECT_EQ(_sSceneDatabase::get(2), b);
  EXPECT_STREQ(b->name.c_str(), "two");
}

TEST_F(BackgroundLoadTest, WhatTheReadGaveDecidesTheClaim) {
  ov::sdb::SceneBuilder library("library");
  auto* shared = library.addImage("shared", ov::dds::pixelHeader(7, 8, 4, 1));
  library.exportRecord(shared, "shared");
  ov::sdb::SceneBuilder user("user");
  user.addTexture("wall", ov::sdb::_sTextureImage::dynamicCast(user.importRecord(library, "shared")));
  const std::vector<u8> importer = user.bytes();
  const std::vector<u8> garbage(4096, 0x5A);

  struct Case {
    const char* name;
    const std::vector<u8>& bytes;
    s32 result;
    bool claimed;  // the claim returns a database (swapped in without set-up here)
  };
  const Case cases[] = {
      {"not an object file", garbage, _sSceneDatabase::RESULT_NOTHING, false},
      {"a file of 4 bytes", garbage, _sSceneDatabase::RESULT_NOTHING, false},
      {"imports unresolved in bank 0", importer, _sSceneDatabase::RESULT_UNRESOLVED, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 size = std::strcmp(c.name, "a file of 4 bytes") == 0 ? 4u : static_cast<u32>(c.bytes.size());
    LoadObj job(c.bytes.data(), size, 0, 0);
    ASSERT_TRUE(job.create());
    const u32 id = job.ulID;
    runUntilDone(job);
    EXPECT_EQ(job.slResult, c.result);
    EXPECT_EQ(job.pSerializer != nullptr, c.claimed);
    _sSceneDatabase* db = job.initialize(false);
    EXPECT_EQ(db != nullptr, c.claimed);
    if (db != nullptr) {
      EXPECT_EQ(_sSceneDatabase::get(id), db);
      EXPECT_FALSE(db->isInitialized());
      EXPECT_EQ(_sSceneDatabase::getByName("user"), nullptr);
    } else {
      EXPECT_TRUE(isPlaceholder(_sSceneDatabase::get(id)));  // the placeholder keeps the slot
    }
  }
}

TEST_F(BackgroundLoadTest, AClaimWithoutSetUpIsSetUpByALaterInitialize) {
  const std::vector<u8> bytes = smallDatabase("later");
  LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 7);
  ASSERT_TRUE(job.create());
  EXPECT_EQ(job.ulID, 7u);
  runUntilDone(job);
  _sSceneDatabase* db = job.initialize(true);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(7), db);
  EXPECT_FALSE(db->isInitialized());
  EXPECT_EQ(_sSceneDatabase::getByName("later"), nullptr);
  EXPECT_EQ(db->getTextureImage(0)->glTextureID, 0u);

  EXPECT_EQ(db->initialize(), _sSceneDatabase::RESULT_DONE);
  EXPECT_TRUE(db->isInitialized());
  EXPECT_EQ(_sSceneDatabase::getByName("later"), db);
  EXPECT_NE(db->getTextureImage(0)->glTextureID, 0u);
  EXPECT_EQ(_sSceneDatabase::get(7), db);
}

TEST_F(BackgroundLoadTest, WithoutAPoolNothingIsPosted) {
  _sSystem::destroyThreadPool();
  const std::vector<u8> bytes = smallDatabase("alone");
  LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  EXPECT_FALSE(job.create());
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
  EXPECT_EQ(job.slResult, _sSceneDatabase::RESULT_NOT_POSTED);
  EXPECT_FALSE(job.isDone());
  EXPECT_FALSE(job.isPending());
  EXPECT_EQ(job.initialize(false), nullptr);
  EXPECT_TRUE(console.contains("is not done; nothing is claimed"));
}

TEST_F(BackgroundLoadTest, CreateRefusesWhatWouldOverwriteASlot) {
  const std::vector<u8> bytes = smallDatabase("held");
  _sSceneDatabase* held = _sSceneDatabase::createFromMemory(bytes.data(), static_cast<u32>(bytes.size()), 0, 5);
  ASSERT_EQ(_sSceneDatabase::get(5), held);
  struct Case {
    const char* name;
    u32 id;
    const char* message;
  };
  const Case cases[] = {
      {"a taken slot", 5, "slot 5 is taken; the job is not posted."},
      {"slot 512", 512, "slot 512 is outside the table of 512 slots."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, c.id);
    EXPECT_FALSE(job.create());
    EXPECT_TRUE(console.contains(c.message));
    EXPECT_EQ(_sSceneDatabase::get(5), held);
    EXPECT_EQ(job.slResult, _sSceneDatabase::RESULT_NOT_POSTED);
  }

  // A job is posted once; set leaves a posted job alone.
  LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ASSERT_TRUE(job.create());
  console.clear();
  EXPECT_FALSE(job.create());
  EXPECT_TRUE(console.contains("is posted already."));
  job.set(nullptr, 0, 3, 9);
  EXPECT_EQ(job.ulID, 1u);
  EXPECT_EQ(job.pBuffer, bytes.data());
  runUntilDone(job);
  EXPECT_NE(job.initialize(false), nullptr);

  // With slots 1 to 511 taken there is no slot for id 0.
  for (u32 id = 1; id < _sScene::kSceneDatabaseSlots; ++id) {
    if (_sSceneDatabase::get(id) == nullptr) _sScene::setSceneDatabase(id, held);
  }
  LoadObj full(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  EXPECT_FALSE(full.create());
  EXPECT_TRUE(console.contains("no empty slot"));
  for (u32 id = 1; id < _sScene::kSceneDatabaseSlots; ++id) {
    if (_sSceneDatabase::get(id) == held && id != 5) _sScene::setSceneDatabase(id, nullptr);
  }
}

TEST_F(BackgroundLoadTest, DeletingAFinishedUnclaimedJobDestroysItsDatabase) {
  const std::vector<u8> bytes = smallDatabase("unclaimed");
  for (u8 delay : {0, 2}) {
    SCOPED_TRACE(static_cast<int>(delay));
    auto* job = new LoadObj(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
    ASSERT_TRUE(job->create());
    const u32 id = job->ulID;
    runUntilDone(*job);
    _sSceneDatabase* db = job->pDatabase;
    ASSERT_NE(db, nullptr);
    db->setDestroyCount(delay);
    delete job;
    if (delay == 0) {
      EXPECT_EQ(_sSceneDatabase::get(id), nullptr);
      continue;
    }
    // The database sits in its slot, marked, until its delay has passed.
    ASSERT_EQ(_sSceneDatabase::get(id), db);
    EXPECT_TRUE(db->isDeath());
    EXPECT_FALSE(db->isInitialized());
    for (int i = 0; i < delay; ++i) _sSceneDatabase::checkKill();
    EXPECT_EQ(_sSceneDatabase::get(id), db);
    _sSceneDatabase::checkKill();
    EXPECT_EQ(_sSceneDatabase::get(id), nullptr);
  }
}

TEST_F(BackgroundLoadTest, DeletingAJobWaitsForItsWorkerUnlessThePoolDroppedIt) {
  const std::vector<u8>& bytes = largeDatabase();
  Gate gate;
  gate.post();
  auto* job = new LoadObj(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ASSERT_TRUE(job->create());
  const u32 id = job->ulID;
  // Deleted while queued behind the gate: the delete waits until the worker
  // has read the buffer, then destroys the database it did not hand over.
  std::thread opener([&] {
    vrtest::pause(20000);
    gate.open.set();
  });
  delete job;
  opener.join();
  EXPECT_EQ(_sSceneDatabase::get(id), nullptr);

  // A job the pool dropped never runs: deleting it does not wait, and its
  // placeholder keeps the slot.
  Gate second;
  second.post();
  job = new LoadObj(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ASSERT_TRUE(job->create());
  const u32 dropped = job->ulID;
  _sSystem::pThreadPool->cancel();
  EXPECT_FALSE(job->isPending());
  EXPECT_FALSE(job->isDone());
  delete job;
  EXPECT_TRUE(isPlaceholder(_sSceneDatabase::get(dropped)));
}

// The scene's shutdown kills the placeholder of a job still running; the
// job's claim then enters its database in the emptied slot.
TEST_F(BackgroundLoadTest, AJobOutlivesTheShutdownThatKilledItsPlaceholder) {
  const std::vector<u8> bytes = smallDatabase("survivor");
  Gate gate;
  gate.post();
  LoadObj job(bytes.data(), static_cast<u32>(bytes.size()), 0, 0);
  ASSERT_TRUE(job.create());
  _sScene::terminate();
  _sScene::initialize();
  EXPECT_EQ(_sSceneDatabase::get(job.ulID), nullptr);
  gate.open.set();
  runUntilDone(job);
  _sSceneDatabase* db = job.initialize(false);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(job.ulID), db);
  EXPECT_TRUE(db->isInitialized());
}

// The stream callbacks that need no pixels: the header's length, a database
// without separately stored images, and the cancel callback in every state.
class StreamCallbackTest : public BackgroundLoadTest {
 protected:
  static vud::Long header(Request* r, std::vector<u8>& bytes, vud::Long size) {
    return _sSceneDatabase::readSeparateImageHeaderCallback(r, bytes.data(), size);
  }
  // Calls the normal callback (with frames between) until it answers.
  vud::Long loadObjectPart(Request* r, std::vector<u8>& bytes, vud::Long length) {
    vud::Long answer = 0;
    EXPECT_TRUE(vrtest::waitUntil(
        [&] {
          frame();
          answer = _sSceneDatabase::readSeparateImageNormalCallback(r, bytes.data(), length);
          return answer != 0;
        },
        120, 100));
    return answer;
  }
};

TEST_F(StreamCallbackTest, TheHeaderCallbackFindsTheObjectPartLength) {
  ov::sdb::SceneBuilder b("stream");
  b.addImage("far", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.separate = true, .padding = 12});
  std::vector<u8> little = b.bytes();
  std::vector<u8> big = b.bytes({.bigEndian = true});
  const vud::Long objectPart = static_cast<vud::Long>(b.database()->getTextureImage(0)->getSeparateImageOffset());
  ASSERT_GT(objectPart, 16);
  ASSERT_EQ(std::memcmp(big.data(), "XLAP", 4), 0);
  std::vector<u8> other = little;
  std::memcpy(other.data(), "PALY", 4);

  struct Case {
    const char* name;
    std::vector<u8>& bytes;
    vud::Long size;
    vud::Long length;
  };
  const Case cases[] = {
      {"little-endian", little, 2048, objectPart},
      {"big-endian: the size word is swapped", big, 2048, objectPart},
      {"the header alone", little, 16, objectPart},
      {"shorter than the header", little, 15, -1},
      {"no object file", other, 2048, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Request request;
    EXPECT_EQ(header(&request, c.bytes, c.size), c.length);
    EXPECT_EQ(request.ulState, Request::STATE_HEADER);
  }
}

TEST_F(StreamCallbackTest, ADatabaseWithoutSeparateImagesEndsAfterTheNormalCallback) {
  std::vector<u8> bytes = smallDatabase("whole");
  Request request;
  const vud::Long length = header(&request, bytes, 16);
  EXPECT_EQ(length, static_cast<vud::Long>(bytes.size()));
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&request, bytes.data(), length), 0);
  ASSERT_NE(request.pJob, nullptr);
  EXPECT_TRUE(isPlaceholder(_sSceneDatabase::get(1)));
  EXPECT_EQ(loadObjectPart(&request, bytes, length), -1);
  EXPECT_EQ(request.pJob, nullptr);
  EXPECT_EQ(request.ulState, Request::STATE_STREAMING);
  ASSERT_NE(request.pDatabase, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(1), request.pDatabase);
  EXPECT_TRUE(request.pDatabase->isInitialized());
  EXPECT_FALSE(request.pDatabase->isSeparateImage());
  EXPECT_TRUE(request.pDatabase->isSeparateImageLoadFinish());

  u8 block[64] = {};
  EXPECT_EQ(_sSceneDatabase::readSeparateImageStreamCallback(&request, block, sizeof block), -1);
  EXPECT_EQ(request.ulState, Request::STATE_COMPLETE);

  // A read that gives no database stops the load at the normal callback.
  std::vector<u8> garbage(64, 0x5A);
  Request failed;
  failed.ulState = Request::STATE_HEADER;
  EXPECT_EQ(loadObjectPart(&failed, garbage, 64), -1);
  EXPECT_EQ(failed.pDatabase, nullptr);
  EXPECT_EQ(failed.pJob, nullptr);
  EXPECT_EQ(_sSceneDatabase::readSeparateImageStreamCallback(&failed, garbage.data(), 64), -1);
}

// A read that cannot be posted, or that the pool drops, ends the load
// instead of answering "call again" for ever.
TEST_F(StreamCallbackTest, TheNormalCallbackStopsWhenNoReadWillEverEnd) {
  std::vector<u8> bytes = smallDatabase("stranded");
  const vud::Long length = static_cast<vud::Long>(bytes.size());
  Gate gate;
  gate.post();
  Request dropped;
  dropped.ulState = Request::STATE_HEADER;
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&dropped, bytes.data(), length), 0);
  _sSystem::pThreadPool->cancel();
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&dropped, bytes.data(), length), -1);
  EXPECT_TRUE(console.contains("the background read of a streamed file was dropped."));
  EXPECT_EQ(dropped.pJob, nullptr);
  EXPECT_EQ(dropped.pDatabase, nullptr);

  gate.open.set();
  _sSystem::destroyThreadPool();
  Request noPool;
  noPool.ulState = Request::STATE_HEADER;
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&noPool, bytes.data(), length), -1);
  EXPECT_EQ(noPool.pJob, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(2), nullptr);  // no placeholder
  EXPECT_TRUE(console.contains("can not be read in the background."));
}

TEST_F(StreamCallbackTest, TheCancelCallbackByState) {
  std::vector<u8> bytes = smallDatabase("cancelled", true);
  const vud::Long length =
      static_cast<vud::Long>(bytes.size()) - static_cast<vud::Long>(128 + 8 * 4 * 4);  // the image's block
  auto cancel = [](Request* r) { return _sSceneDatabase::readSeparateImageCancelCallback(r, nullptr, 0); };

  // Started: nothing to do yet.
  Request started;
  EXPECT_EQ(cancel(&started), 0);
  EXPECT_EQ(started.ulState, Request::STATE_STARTED);

  // Header read, no job: closes.
  Request noJob;
  noJob.ulState = Request::STATE_HEADER;
  EXPECT_EQ(cancel(&noJob), -1);
  EXPECT_EQ(noJob.ulState, Request::STATE_CLOSED);

  // Header read, the job running: call again later; once it is done the job
  // goes, and with it the database it did not hand over.
  Gate gate;
  gate.post();
  Request running;
  running.ulState = Request::STATE_HEADER;
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&running, bytes.data(), length), 0);
  const u32 id = running.pJob->ulID;
  EXPECT_EQ(cancel(&running), 0);
  EXPECT_EQ(running.ulState, Request::STATE_HEADER);
  gate.open.set();
  runUntilDone(*running.pJob);
  EXPECT_EQ(cancel(&running), -1);
  EXPECT_EQ(running.ulState, Request::STATE_CLOSED);
  EXPECT_EQ(running.pJob, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(id), nullptr);
  EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&running, bytes.data(), length), -1);

  // Handed over (streaming, complete): the database is destroyed and the
  // state stays; a second cancel finds nothing and closes.
  for (u32 state : {Request::STATE_STREAMING, Request::STATE_COMPLETE}) {
    SCOPED_TRACE(state);
    Request loaded;
    loaded.ulState = Request::STATE_HEADER;
    ASSERT_EQ(loadObjectPart(&loaded, bytes, length), static_cast<vud::Long>(128 + 8 * 4 * 4));
    ASSERT_NE(loaded.pDatabase, nullptr);
    const u32 slot = loaded.pDatabase->getID();
    // Asked again, the normal callback answers the same and loads nothing more.
    EXPECT_EQ(_sSceneDatabase::readSeparateImageNormalCallback(&loaded, bytes.data(), length),
              static_cast<vud::Long>(128 + 8 * 4 * 4));
    EXPECT_EQ(_sSceneDatabase::get(slot + 1), nullptr);
    loaded.ulState = state;
    EXPECT_EQ(cancel(&loaded), 0);
    EXPECT_EQ(loaded.ulState, state);
    EXPECT_EQ(loaded.pDatabase, nullptr);
    EXPECT_EQ(_sSceneDatabase::get(slot), nullptr);
    EXPECT_EQ(_sSceneDatabase::getByName("cancelled"), nullptr);
    EXPECT_EQ(cancel(&loaded), -1);
    EXPECT_EQ(loaded.ulState, Request::STATE_CLOSED);
  }

  // Closed, or a state of no meaning: closes again.
  for (u32 state : {static_cast<u32>(Request::STATE_CLOSED), 0u, 3u}) {
    Request other;
    other.ulState = state;
    EXPECT_EQ(cancel(&other), -1);
    EXPECT_EQ(other.ulState, Request::STATE_CLOSED);
  }
}

}  // namespace

}  // namespace scene_database_background_test
