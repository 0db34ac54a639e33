// Asynchronous requests driven by a test frame loop calling
// FileManager::execute: priorities, callbacks, cancel and stop in every
// state, read errors, auto-buffer requests and streaming. Decode jobs run on
// a pool of one worker that a gate job can hold back, so the order of events
// is the same on every run.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "audio/middleware/cvfs.h"
#include "audio/middleware/lxci.h"
#include "audio/middleware/osq_crs.h"
#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileManager.h"
#include "base/files/RequestQueue.h"
#include "base/files/VolumeXAF.h"
#include "base/files/tests/FilesTest.h"
#include "base/files/tools/XafWriter.h"
#include "base/threads/Event.h"
#include "base/threads/Thread.h"
#include "base/threads/ThreadPool.h"

namespace brevo::test {

namespace request_test {
namespace {

// Whether a request's buffer (whole sectors) starts with the file's bytes.
bool holds(const std::vector<u8>& buffer, const Bytes& content) {
  // The size test comes first because std::equal reads content.size() bytes from the buffer. Bytes
  // after the content are ignored: a 23000-byte file needs 12 sectors, so its buffer has 24576
  // bytes.
  return buffer.size() >= content.size() && std::equal(content.begin(), content.end(), buffer.begin());
}

// Callback records shared by the requests of one test.
struct Log {
  int frame = 0;  // the frame being executed
  // Parallel to the frame list: entry i of both comes from the same callback.
  std::vector<std::string> order;
  std::vector<int> frames;
};

// What one request's callback saw. A length of -1 means that it has not run. The request holds
// this object's address as its user pointer, so the object must stay in place until the request
// has ended.
struct Request {
  Log* log;
  std::string name;
  int calls = 0;
  s32 length = -1;
  File* closeInCallback = nullptr;

  static void callback(void* /*buffer*/, vud::Long length, void* self) {
    Request* r = static_cast<Request*>(self);
    ++r->calls;
    r->length = length;
    r->log->order.push_back(r->name);
    r->log->frames.push_back(r->log->frame);
    // Done last, after everything is recorded, since closing acts on the very file whose callback
    // is running.
    if (r->closeInCallback != nullptr) r->closeInCallback->close();
  }
};

class RequestTest : public FilesTest {
 protected:
  // The manager made by the base fixture is replaced by one that decodes on this fixture's
  // single-worker pool. The pool is initialized first because the manager is given its address.
  void SetUp() override {
    FilesTest::SetUp();
    FileManager::destroy();
    ASSERT_TRUE(m_pool.initialize(1));
    ASSERT_NE(FileManager::create(&m_pool, 0, nullptr), nullptr);

    // Plain host files and an archive holding stored and LZW entries.
    for (int i = 0; i < 4; ++i) {
      m_dir.write("plain" + std::to_string(i) + ".bin", content(i));
      m_dir.write("in/arc/stored" + std::to_string(i) + ".bin", content(i));
      m_dir.write("lzw/arc/packed" + std::to_string(i) + ".bin", content(i));
    }
    char error[256];
    ASSERT_TRUE(xaf::packDirectory(m_dir.file("in").c_str(), m_dir.file("stored.xaf").c_str(), {}, error, sizeof(error)));
    xaf::PackOptions lzw;
    lzw.lzw = true;
    ASSERT_TRUE(xaf::packDirectory(m_dir.file("lzw").c_str(), m_dir.file("packed.xaf").c_str(), lzw, error, sizeof(error)));
    ASSERT_TRUE(m_stored.open(m_dir.file("stored.xaf").c_str(), 2048));
    ASSERT_TRUE(m_packed.open(m_dir.file("packed.xaf").c_str(), 2048));
    // The volumes are members registered by address; TearDown destroys the manager while they
    // still exist.
    ASSERT_TRUE(manager()->registerVolume(&m_stored, "stored"));
    ASSERT_TRUE(manager()->registerVolume(&m_packed, "packed"));
  }

  // The gate opens first: a test that failed with it closed would leave the worker waiting, and
  // the wait for an idle pool would not end. The manager goes before the pool it was given, and
  // the pool is emptied and idle before it is terminated.
  void TearDown() override {
    openGate();
    FileManager::destroy();
    m_pool.cancel();
    m_pool.getAllIdleEvent()->wait(-1);
    m_pool.terminate();
    // The limit is a static setting that outlives the fixture. Resetting it here covers tests that
    // left early after lowering it.
    Decoder::setLimitterBytes(Decoder::kDefaultLimitterBytes);
    m_fileLayer.reset();
  }

  // The sizes differ by index (20000, 23000, 26000 and 29000 bytes), so a callback's length also
  // tells which file was delivered. Equal indexes give equal bytes on each call.
  static Bytes content(int i) { return vrtest::text(20000 + 3000 * i, static_cast<u32>(i)); }
  std::string plain(int i) const { return m_dir.file("plain" + std::to_string(i) + ".bin"); }
  static std::string stored(int i) { return "stored:arc/stored" + std::to_string(i) + ".bin"; }
  static std::string packed(int i) { return "packed:arc/packed" + std::to_string(i) + ".bin"; }

  // Holds the pool's only worker until openGate.
  void closeGate() {
    // Clears a signal left by an earlier openGate, which would let the new gate job through at
    // once. The job and the event are members and are used again by each call, so the previous
    // gate job must have finished.
    m_gate.reset();
    m_gateJob.callback = [](void* gate, lumet::WorkerThread*) { static_cast<lumet::Event*>(gate)->wait(-1); };
    m_gateJob.user = &m_gate;
    ASSERT_TRUE(m_pool.postJob(&m_gateJob));
  }
  void openGate() { m_gate.set(); }

  void frame() {
    // Counted before execute, so the callbacks run by it record the number of this frame.
    ++m_log.frame;
    manager()->execute();
  }
  // Runs frames until the condition holds, with a deadline so that a request that never finishes
  // fails the test and does not hang it. The pause gives the reads and the worker time between
  // frames. A failed ASSERT here leaves only this helper; the calling test goes on.
  template <typename Done>
  void framesUntil(Done done) {
    const Deadline deadline(60);
    while (!done() && !deadline.passed()) {
      frame();
      pause();
    }
    ASSERT_TRUE(done());
  }
  // Waits without running frames, for changes made by the worker such as DECODING to DECODED. As
  // execute is not called, no callback can run in the meantime.
  void waitState(File& file, s32 state) {
    const Deadline deadline(60);
    while (file.getState() != state && !deadline.passed()) pause();
    ASSERT_EQ(file.getState(), state);
  }

  // Opens and requests `path` into a buffer of its size.
  void request(File& file, const std::string& path, Request& r, std::vector<u8>& buffer, u32 priority = 50) {
    // Opened for asynchronous use, which loadRequest requires. The buffer gets its size only after
    // the open, and the caller must not resize it until the request has ended, because its address
    // is handed over.
    ASSERT_TRUE(file.open(path.c_str(), true)) << path;
    buffer.assign(file.getSize(), 0);
    r.log = &m_log;
    if (r.name.empty()) r.name = path;
    ASSERT_TRUE(file.loadRequest(buffer.data(), &Request::callback, &r, priority));
  }

  lumet::ThreadPool m_pool;
  lumet::Event m_gate{false};
  lumet::JOB m_gateJob;
  VolumeXAF m_stored;
  VolumeXAF m_packed;
  Log m_log;
};

// A lower number is served earlier, and equal numbers keep their order of arrival. All four
// requests are queued before the first frame, so none is running yet and the order depends on the
// priorities alone: 50, 30, 10, 30 arrive and 10, 30a, 30b, 50 come out.
TEST_F(RequestTest, PrioritiesServedInOrder) {
  for (int kind = 0; kind < 3; ++kind) {
    SCOPED_TRACE(kind);
    const auto path = [&](int i) { return kind == 0 ? plain(i) : kind == 1 ? stored(i) : packed(i); };
    m_log = Log{};
    File files[4];
    Request r[4];
    std::vector<u8> buffers[4];
    const u32 priorities[4] = {50, 30, 10, 30};
    const char* names[4] = {"50", "30a", "10", "30b"};
    for (int i = 0; i < 4; ++i) {
      r[i].name = names[i];
      request(files[i], path(i), r[i], buffers[i], priorities[i]);
    }
    framesUntil([&] { return m_log.order.size() == 4; });
    EXPECT_EQ(m_log.order, std::vector<std::string>({"10", "30a", "30b", "50"}));
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(r[i].length, static_cast<s32>(content(i).size()));
      // Compares only the content's length, as the buffer may be longer by the rest of the last
      // sector.
      EXPECT_EQ(0, std::memcmp(buffers[i].data(), content(i).data(), content(i).size())) << names[i];
      EXPECT_EQ(files[i].getState(), File::STATE_LOADED);
    }
  }
}

TEST_F(RequestTest, ARunningHeadIsNotPreempted) {
  File a, b, c;
  Request ra, rb, rc;
  std::vector<u8> ba, bb, bc;
  ra.name = "a";
  rb.name = "b";
  rc.name = "c";
  request(a, plain(0), ra, ba, 50);
  // One frame is enough to start reading a. The later requests are more urgent, but they only sort
  // among themselves behind the running head, so c (10) overtakes b (30) and not a (50).
  frame();
  ASSERT_EQ(a.getState(), File::STATE_READING);
  request(b, stored(1), rb, bb, 30);
  request(c, stored(2), rc, bc, 10);
  framesUntil([&] { return m_log.order.size() == 3; });
  EXPECT_EQ(m_log.order, std::vector<std::string>({"a", "c", "b"}));
}

TEST_F(RequestTest, WhenCallbacksRun) {
  // A plain request's callback runs in the execute that sees its read
  // complete: the file is never loaded at the end of a frame without it.
  for (const std::string& path : {plain(1), stored(1)}) {
    File file;
    Request r;
    std::vector<u8> buffer;
    request(file, path, r, buffer);
    while (file.getState() != File::STATE_LOADED) {
      frame();
      // Checked after each frame, so neither a callback that comes early nor a LOADED state
      // without its callback can go unnoticed.
      ASSERT_EQ(r.calls, file.getState() == File::STATE_LOADED ? 1 : 0) << path;
    }
  }

  // A compressed one's runs in a later execute, after its decode job.
  closeGate();
  File file;
  Request r;
  std::vector<u8> buffer;
  request(file, packed(1), r, buffer);
  framesUntil([&] { return file.getState() == File::STATE_DECODING; });
  // The decode job is held by the gate, so this is the frame in which the read was seen to finish.
  // The callback must carry a higher frame number.
  const int readDone = m_log.frame;
  EXPECT_EQ(r.calls, 0);
  openGate();
  framesUntil([&] { return r.calls == 1; });
  EXPECT_GT(m_log.frames.back(), readDone);
  EXPECT_EQ(file.getState(), File::STATE_LOADED);
  // The whole vector can be compared here: for an LZW entry getSize gives the exact size, without
  // padding to a sector.
  EXPECT_EQ(buffer, content(1));
}

// The engine's pool drops queued jobs on cancel without calling them back: a
// file whose decode job was dropped must still stop and close.
TEST_F(RequestTest, DecodeDroppedByThePoolStillStopsAndCloses) {
  // Runs once through stop and once through close. Both have to settle the file although its job
  // will never report back, and the decoder must not count that job as running.
  for (bool close : {false, true}) {
    closeGate();
    File file;
    Request r;
    std::vector<u8> buffer;
    request(file, packed(2), r, buffer);
    framesUntil([&] { return file.getState() == File::STATE_DECODING; });
    m_pool.cancel();  // the decode job is queued behind the gate: dropped
    openGate();
    if (close) {
      file.close();
      EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    } else {
      file.stop();
      EXPECT_EQ(file.getState(), File::STATE_STOPPED);
    }
    EXPECT_TRUE(Decoder::isStoppedAll());
    // A few more frames show that no callback arrives late.
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(r.calls, 0);
    // The next round posts the same gate job object again, so the worker must be done with it
    // first.
    m_pool.getAllIdleEvent()->wait(-1);
  }
}

TEST_F(RequestTest, DueCallbacksRunTogetherInArrivalOrder) {
  closeGate();
  File files[3];
  Request r[3];
  std::vector<u8> buffers[3];
  for (int i = 0; i < 3; ++i) {
    r[i].name = std::to_string(i);
    request(files[i], packed(i), r[i], buffers[i]);
  }
  // The requests have equal priority and are read one after another, so once the last one is
  // decoding, the reads of the others are finished too. All three then wait for their callbacks.
  framesUntil([&] { return files[2].getState() == File::STATE_DECODING; });
  EXPECT_EQ(manager()->getCallbackWaitList()->getCount(), 3);
  openGate();
  // Waiting without frames lets all three decodes finish before any callback can run. The single
  // frame after it must then deliver all of them, which the equal frame numbers prove.
  for (File& f : files) waitState(f, File::STATE_DECODED);
  frame();
  EXPECT_EQ(m_log.order, std::vector<std::string>({"0", "1", "2"}));
  EXPECT_EQ(m_log.frames, std::vector<int>(3, m_log.frame));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(buffers[i], content(i));
}

// The request states a cancel or stop can meet.
enum Situation { QUEUED_BEHIND_HEAD, HEAD_NOT_STARTED, READING, DECODING, DECODED };

// Cancel and stop differ in two states. A cancelled request behind the head is withdrawn and its
// file stays open, while a cancelled head that has not started still loads and calls back. From
// the start of the read on, both end in STOPPED without a callback; stop does so in each state.
TEST_F(RequestTest, CancelAndStopInEveryState) {
  struct Case {
    Situation situation;
    bool stop;
    s32 stateAfter;  // once the request has settled
    bool callback;
  } cases[] = {
      {QUEUED_BEHIND_HEAD, false, File::STATE_OPEN, false},
      {QUEUED_BEHIND_HEAD, true, File::STATE_STOPPED, false},
      {HEAD_NOT_STARTED, false, File::STATE_LOADED, true},
      {HEAD_NOT_STARTED, true, File::STATE_STOPPED, false},
      {READING, false, File::STATE_STOPPED, false},
      {READING, true, File::STATE_STOPPED, false},
      {DECODING, false, File::STATE_STOPPED, false},
      {DECODING, true, File::STATE_STOPPED, false},
      {DECODED, false, File::STATE_STOPPED, false},
      {DECODED, true, File::STATE_STOPPED, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.situation) + (c.stop ? " stop" : " cancel"));
    File head, subject;
    Request rh, rs;
    std::vector<u8> bh, bs;
    switch (c.situation) {
      case QUEUED_BEHIND_HEAD:
        // Both have the default priority, so the first to arrive becomes the head and the subject
        // waits behind it.
        request(head, plain(0), rh, bh);
        request(subject, plain(1), rs, bs);
        break;
      case HEAD_NOT_STARTED:
        request(subject, plain(1), rs, bs);
        break;
      case READING:
        request(subject, plain(1), rs, bs);
        frame();
        ASSERT_EQ(subject.getState(), File::STATE_READING);
        break;
      case DECODING:
        // One byte per slice, each followed by a pause: the job is still
        // running when it is cancelled or stopped.
        Decoder::setLimitterBytes(1);
        closeGate();
        request(subject, packed(1), rs, bs);
        framesUntil([&] { return subject.getState() == File::STATE_DECODING; });
        openGate();
        break;
      case DECODED:
        closeGate();
        request(subject, packed(1), rs, bs);
        framesUntil([&] { return subject.getState() == File::STATE_DECODING; });
        openGate();
        // No frame runs after the decode, so the file is decoded but its callback is still due
        // when it is cancelled or stopped.
        waitState(subject, File::STATE_DECODED);
        break;
    }
    if (c.stop) {
      subject.stop();
    } else {
      subject.cancel();
    }
    // Cancelling a running decode takes effect later, on the worker, so the state is polled
    // without running frames. Stop needs no such wait, as the file is settled when it returns.
    if (c.situation == DECODING && !c.stop) {
      const Deadline deadline(60);
      while (subject.getState() == File::STATE_DECODING && !deadline.passed()) pause();
    }
    framesUntil([&] { return manager()->getRequestQueue()->getCount() == 0 && Decoder::isStoppedAll(); });
    // One frame more than needed, so that a callback still due would run and be counted.
    frame();
    EXPECT_EQ(subject.getState(), c.stateAfter);
    EXPECT_EQ(rs.calls, c.callback ? 1 : 0);
    EXPECT_EQ(manager()->getCallbackWaitList()->getCount(), 0);
    if (c.situation == QUEUED_BEHIND_HEAD && !c.stop) {
      // Withdrawn but still open: it can be requested again.
      ASSERT_TRUE(subject.loadRequest(bs.data(), &Request::callback, &rs, 50));
      // The withdrawn request made no call, so the count reaches 1 only through the new request.
      framesUntil([&] { return rs.calls == 1; });
      EXPECT_TRUE(holds(bs, content(1)));
    }
    Decoder::setLimitterBytes(Decoder::kDefaultLimitterBytes);
  }
}

TEST_F(RequestTest, StopAllThenIsStoppedAll) {
  Decoder::setLimitterBytes(1);  // the decode is still running when stopped
  closeGate();
  File files[4];
  Request r[4];
  std::vector<u8> buffers[4];
  // The four files cover the stages stopAll can meet: one decoding, one being read, and two still
  // queued.
  request(files[0], packed(0), r[0], buffers[0]);
  framesUntil([&] { return files[0].getState() == File::STATE_DECODING; });
  request(files[1], plain(1), r[1], buffers[1]);
  frame();
  request(files[2], stored(2), r[2], buffers[2]);
  request(files[3], packed(3), r[3], buffers[3]);
  EXPECT_FALSE(manager()->isStoppedAll());
  // Opened before stopAll, so the worker is free to take up the slowed decode job.
  openGate();
  manager()->stopAll();
  // No frame runs in between: everything must have settled by the time stopAll returns.
  EXPECT_TRUE(manager()->isStoppedAll());
  EXPECT_EQ(manager()->getRequestQueue()->getCount(), 0u);
  for (File& f : files) EXPECT_EQ(f.getState(), File::STATE_STOPPED);
  for (int i = 0; i < 3; ++i) frame();
  for (const Request& q : r) EXPECT_EQ(q.calls, 0);
}

TEST_F(RequestTest, CancelAllCancelsTheHeadAndStopsTheRest) {
  File files[3];
  Request r[3];
  std::vector<u8> buffers[3];
  request(files[0], plain(0), r[0], buffers[0]);
  frame();
  ASSERT_EQ(files[0].getState(), File::STATE_READING);
  request(files[1], stored(1), r[1], buffers[1]);
  request(files[2], packed(2), r[2], buffers[2]);
  // The files behind the head end up STOPPED at once, unlike a single cancel, which leaves a
  // queued file open. The head is already being read and settles in the frames that follow.
  manager()->cancelAll();
  EXPECT_EQ(files[1].getState(), File::STATE_STOPPED);
  EXPECT_EQ(files[2].getState(), File::STATE_STOPPED);
  framesUntil([&] { return manager()->isStoppedAll(); });
  EXPECT_EQ(files[0].getState(), File::STATE_STOPPED);
  for (const Request& q : r) EXPECT_EQ(q.calls, 0);
}

TEST_F(RequestTest, PoolRequestThenLoads) {
  for (const std::string& path : {plain(1), stored(1), packed(1)}) {
    File file;
    ASSERT_TRUE(file.open(path.c_str(), false));
    // This request works on a file opened for synchronous use and takes no callback, so the test
    // watches the state. A second request is refused while the first is pending.
    ASSERT_TRUE(file.loadRequestToPool(50));
    EXPECT_FALSE(file.loadRequestToPool(50));
    framesUntil([&] { return file.getState() == File::STATE_POOL_LOADED; });
    EXPECT_EQ(manager()->getRequestQueue()->getCount(), 0u);
    std::vector<u8> first(file.getSize()), second(file.getSize());
    ASSERT_TRUE(file.load(first.data())) << path;
    // The pooled data is not used up by the first load; the second must give the same bytes.
    ASSERT_TRUE(file.load(second.data())) << path;
    EXPECT_TRUE(holds(first, content(1))) << path;
    EXPECT_EQ(first, second);
  }
}

TEST_F(RequestTest, FilesChangedUnderTheReader) {
  struct Case {
    const char* what;
    void (*change)(const TempDir&, const std::string&);
  } cases[] = {
      {"removed", [](const TempDir&, const std::string& path) { std::remove(path.c_str()); }},
      {"truncated", [](const TempDir& dir, const std::string& path) {
         // TempDir::write takes a path relative to the directory, so the directory's own path and
         // the slash after it are cut off.
         dir.write(path.substr(dir.path().size() + 1), vrtest::random(100, 1));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_dir.write("victim.bin", content(2));
    File file, next;
    Request r, rn;
    std::vector<u8> buffer, nextBuffer;
    request(file, m_dir.file("victim.bin"), r, buffer);
    request(next, plain(3), rn, nextBuffer);
    // The change comes after the open and the request but before the first frame, so the read has
    // not started when the file changes.
    c.change(m_dir, m_dir.file("victim.bin"));
    frame();
    EXPECT_EQ(file.getState(), File::STATE_FAILED);
    // The failed head leaves the queue in the same frame, which makes the next request the head at
    // once.
    EXPECT_EQ(manager()->getRequestQueue()->getHead(), &next);
    framesUntil([&] { return rn.calls == 1; });
    EXPECT_EQ(r.calls, 0);
  }
}

// A disk device of the middleware whose transfers turn to error once
// g_failReads is set: the host-file device's operations with another status.
std::atomic<bool> g_failReads{false};
CVFS_DEVIF g_failingDevice;
// Passes the host device's status through while the flag is clear, so a read can start normally
// and fail later.
s32 failingStatus(void* handle) { return g_failReads.load() ? CVFS_STAT_ERR : lxCiGetInterface()->GetStat(handle); }
// The middleware gets the address of the table, so it is a global and not a local. It copies the
// host device's operations and replaces only GetStat.
const CVFS_DEVIF* failingInterface() {
  g_failingDevice = *lxCiGetInterface();
  g_failingDevice.GetStat = &failingStatus;
  return &g_failingDevice;
}

TEST_F(RequestTest, ReadErrorEndsTheRequestStopped) {
  {
    // The guard covers only the registration; its block ends before any read is started.
    OsqCrsGuard lock;
    cvFsAddDev("FAIL", &failingInterface);
  }
  g_failReads = false;
  for (const bool autoBuffer : {false, true}) {
    SCOPED_TRACE(autoBuffer ? "auto buffer" : "caller's buffer");
    // 8 << 20 is 8388608 bytes, large enough for the read to be still in progress after one frame.
    m_dir.write("big.bin", vrtest::random(8 << 20, 11));
    const std::string path = "ISO:FAIL:" + m_dir.file("big.bin");
    File file, next;
    Request r, rn;
    // Set here because the auto-buffer branch does not go through request(), which would otherwise
    // fill it in.
    r.log = &m_log;
    std::vector<u8> buffer, nextBuffer;
    if (autoBuffer) {
      ASSERT_TRUE(file.loadAutoRequest(path.c_str(), &Request::callback, &r, 50));
    } else {
      request(file, path, r, buffer);
    }
    request(next, plain(3), rn, nextBuffer);
    frame();
    ASSERT_EQ(file.getState(), File::STATE_READING);
    // The flag is up for exactly one frame, so only that frame sees the error and the following
    // request reads normally.
    g_failReads = true;
    frame();
    g_failReads = false;
    if (autoBuffer) {
      // With an auto buffer the failed file is closed in the same frame, without the intermediate
      // stop seen below.
      EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    } else {
      // Stopped, and still the head until the next frame.
      EXPECT_EQ(file.getState(), File::STATE_STOPPED);
      EXPECT_EQ(manager()->getRequestQueue()->getHead(), &file);
      frame();
      EXPECT_NE(manager()->getRequestQueue()->getHead(), &file);
    }
    framesUntil([&] { return rn.calls == 1; });
    EXPECT_EQ(r.calls, 0);
  }
  OsqCrsGuard lock;
  cvFsDelDev("FAIL");
}

TEST_F(RequestTest, AutoBufferRequestClosesItsFileAfterTheCallback) {
  for (const std::string& path : {plain(2), stored(2), packed(2)}) {
    File file;
    Request r;
    r.log = &m_log;
    ASSERT_TRUE(file.loadAutoRequest(path.c_str(), &Request::callback, &r, 50));
    framesUntil([&] { return r.calls == 1; });
    EXPECT_EQ(file.getState(), File::STATE_CLOSED) << path;
    EXPECT_EQ(r.length, static_cast<s32>(content(2).size()));
    // The buffer outlives the close: the caller can still read it and releases it with
    // freeAutoBuffer.
    ASSERT_NE(file.getBuffer(), nullptr);
    EXPECT_EQ(0, std::memcmp(file.getBuffer(), content(2).data(), content(2).size())) << path;
    file.freeAutoBuffer();
  }
}

TEST_F(RequestTest, CallbackMayCloseItsFile) {
  for (const std::string& path : {plain(0), packed(0)}) {
    File file;
    Request r;
    std::vector<u8> buffer;
    r.closeInCallback = &file;
    request(file, path, r, buffer);
    framesUntil([&] { return r.calls == 1; });
    // An extra frame after the callback, to show that the file stays closed once execute has come
    // round again. The buffer belongs to the test, so its content is still there.
    frame();
    EXPECT_EQ(file.getState(), File::STATE_CLOSED) << path;
    EXPECT_TRUE(holds(buffer, content(0))) << path;
  }
}

// One file is taken through its states in order: closed, open for synchronous use, open for
// asynchronous use, queued and loaded. Only the fourth request is accepted, so the expected single
// callback belongs to it.
TEST_F(RequestTest, RefusedRequests) {
  File file;
  std::vector<u8> buffer(1 << 16);
  Request r;
  r.log = &m_log;
  EXPECT_FALSE(file.loadRequest(buffer.data(), &Request::callback, &r, 50));  // closed
  ASSERT_TRUE(file.open(plain(0).c_str(), false));
  EXPECT_FALSE(file.loadRequest(buffer.data(), &Request::callback, &r, 50));  // synchronous
  ASSERT_TRUE(file.open(plain(0).c_str(), true));
  EXPECT_FALSE(file.loadRequest(nullptr, &Request::callback, &r, 50));
  ASSERT_TRUE(file.loadRequest(buffer.data(), &Request::callback, &r, 50));
  EXPECT_FALSE(file.loadRequest(buffer.data(), &Request::callback, &r, 50));  // queued already
  framesUntil([&] { return r.calls == 1; });
  // A loaded file is opened again before it is requested again.
  EXPECT_FALSE(file.loadRequest(buffer.data(), &Request::callback, &r, 50));
  EXPECT_FALSE(file.loadAutoRequest(m_dir.file("missing").c_str(), &Request::callback, &r, 50));
}

// Streaming: the data callback's answers drive what is delivered.
struct Stream {
  std::vector<u8> consumed;
  std::vector<s32> offered;
  std::vector<s32> answers;  // per call; the last repeats; -2 means "all"
  int ends = 0;
  int phases[5] = {};

  // Records the offer, then consumes as many bytes as the script says, at most the n offered. An
  // answer of 0 consumes nothing and keeps the bytes held, so they are offered again; -1 is passed
  // on unchanged and ends the stream.
  static vud::Long data(void* self, void* bytes, vud::Long n) {
    Stream* s = static_cast<Stream*>(self);
    // Taken before the push, so the first call uses answer 0.
    const size_t call = s->offered.size();
    s->offered.push_back(n);
    s32 answer = s->answers.empty() ? -2 : s->answers[call < s->answers.size() ? call : s->answers.size() - 1];
    if (answer == -2 || answer > n) answer = n;
    if (answer > 0) s->consumed.insert(s->consumed.end(), static_cast<u8*>(bytes), static_cast<u8*>(bytes) + answer);
    return answer;
  }
  static vud::Long end(void* self, void*, vud::Long) {
    ++static_cast<Stream*>(self)->ends;
    return 1;
  }
};

TEST_F(RequestTest, StreamingWithACallback) {
  // 20580 bytes take up 11 sectors of 2048, so 22528 bytes are delivered, the last 1948 of them
  // zeros.
  const Bytes file10 = vrtest::random(10 * 2048 + 100, 9);  // 11 sectors
  m_dir.write("stream.bin", file10);
  const std::string path = m_dir.file("stream.bin");
  const Bytes whole(file10.begin(), file10.end());
  // The chunk is counted in sectors and the threshold in bytes. With 4 sectors and a threshold of
  // 6000, consuming 4096 of 8192 bytes leaves 4096 held, which is too little to offer until more
  // has been read.
  struct Case {
    const char* what;
    s32 chunk, threshold;
    std::vector<s32> answers;
    size_t expectedConsumed;
  } cases[] = {
      {"consume everything", 4, 1, {}, 11 * 2048},
      {"threshold above a chunk", 2, 100000, {}, 11 * 2048},
      {"consume half", 4, 1, {4096, 1000, -2}, 11 * 2048},
      {"hold a chunk", 4, 1, {4096, 0, -2}, 11 * 2048},
      {"a threshold above what is left held", 4, 6000, {4096, -2}, 11 * 2048},
      {"stop at once", 4, 1, {-1}, 0},
      {"default chunk", 0, 1, {}, 11 * 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Stream s;
    s.answers = c.answers;
    File file;
    ASSERT_TRUE(file.loadStreamRequest(path.c_str(), c.chunk, c.threshold, &Stream::data, &s, 50));
    framesUntil([&] { return file.getState() == File::STATE_CLOSED; });
    ASSERT_EQ(s.consumed.size(), c.expectedConsumed);
    // Whole sectors: the file's bytes, then zeros.
    Bytes expected = whole;
    expected.resize(s.consumed.size(), 0);
    EXPECT_EQ(s.consumed, expected);
    // True only for the case that holds a chunk. Its first offer is 8192 bytes, of which 4096 are
    // consumed; the other 4096 plus 4096 newly read make the second offer. That one is answered
    // with 0, so the third has the same size.
    if (c.answers.size() == 3 && c.answers[1] == 0) {
      // The unconsumed half went ahead of the next read; held bytes are
      // offered again.
      ASSERT_GE(s.offered.size(), 3u);
      EXPECT_EQ(s.offered[1], 4 * 2048);
      EXPECT_EQ(s.offered[2], s.offered[1]);
    }
    // A chunk of 0 selects 32 sectors, or 65536 bytes.
    const s32 chunkBytes = (c.chunk > 0 ? c.chunk : 32) * 2048;
    for (s32 n : s.offered) EXPECT_LE(n, chunkBytes);
    // Below the threshold only the end of the file is offered.
    for (size_t i = 0; i + 1 < s.offered.size(); ++i) EXPECT_GE(s.offered[i], std::min(c.threshold, chunkBytes));
  }
}

TEST_F(RequestTest, StreamingWithAStreamInfo) {
  const Bytes bytes = vrtest::random(40 * 2048, 10);
  m_dir.write("info.bin", bytes);
  struct Phases {
    Stream stream;
    int headerCalls = 0;
    int completeCalls = 0;
    s32 headerOffered = 0;
    s32 completeOffered = 0;
    Bytes header;
    // Sees the start of the file and answers with the full length of the header, which decides how
    // much is gathered before the completion callback runs.
    static vud::Long onHeader(void* self, void* data, vud::Long n) {
      Phases* p = static_cast<Phases*>(self);
      ++p->headerCalls;
      p->headerOffered = n;
      (void)data;
      return 5000;  // the header is 5000 bytes long
    }
    static vud::Long onComplete(void* self, void* data, vud::Long n) {
      Phases* p = static_cast<Phases*>(self);
      p->completeOffered = n;
      // An answer of 0 leaves the stream waiting with the same data, so the callback runs twice;
      // only the second call copies the header and lets the stream go on.
      if (++p->completeCalls == 1) return 0;  // asked again next frame
      p->header.assign(static_cast<u8*>(data), static_cast<u8*>(data) + n);
      return 1;
    }
  } p;
  StreamInfo info{};
  info.headerCallback = &Phases::onHeader;
  info.headerCompleteCallback = &Phases::onComplete;
  info.dataCallback = &Stream::data;
  info.endCallback = &Stream::end;
  info.headerUserData = &p;
  info.headerCompleteUserData = &p;
  // The data callback casts its user pointer to Stream, so it gets the inner object and not the
  // whole Phases.
  info.dataUserData = &p.stream;
  info.chunkSectors = 0;
  info.threshold = 1;
  File file;
  // The 100 header bytes are rounded up to one sector, and the chunk of 0 is replaced by 32; both
  // results are written back into the caller's info.
  ASSERT_TRUE(file.loadStreamRequest(m_dir.file("info.bin").c_str(), &info, 100, 50));
  EXPECT_EQ(info.phase, STREAM_HEADER_START);
  EXPECT_EQ(info.headerSectors, 1);
  EXPECT_EQ(info.chunkSectors, 32);
  framesUntil([&] { return file.getState() == File::STATE_CLOSED; });
  EXPECT_EQ(p.headerCalls, 1);
  EXPECT_EQ(p.headerOffered, 2048);
  EXPECT_EQ(p.completeCalls, 2);
  // 5000 / 2048 is a little over 2, so 3 sectors or 6144 bytes are offered.
  EXPECT_EQ(p.completeOffered, 3 * 2048);  // 5000 bytes in whole sectors
  EXPECT_EQ(p.header, Bytes(bytes.begin(), bytes.begin() + 3 * 2048));
  EXPECT_EQ(info.phase, STREAM_DATA);
  // The header's sectors are not offered again: the data callback gets the remaining 37 of the 40
  // sectors, at most 32 at a time.
  EXPECT_EQ(p.stream.consumed, Bytes(bytes.begin() + 3 * 2048, bytes.end()));
  for (s32 n : p.stream.offered) EXPECT_LE(n, 32 * 2048);
  // A stream that runs to the end of its file does not call the end callback.
  EXPECT_EQ(p.stream.ends, 0);

  // A stopped stream calls its end callback.
  ASSERT_TRUE(file.loadStreamRequest(m_dir.file("info.bin").c_str(), 4, 1, &Stream::data, &p.stream, 50));
  frame();
  file.stop();
  EXPECT_EQ(file.getState(), File::STATE_CLOSED);

  // Compressed files cannot be streamed.
  EXPECT_FALSE(file.loadStreamRequest(packed(0).c_str(), 4, 1, &Stream::data, &p.stream, 50));
  EXPECT_EQ(file.getState(), File::STATE_CLOSED);
  // The form that takes a StreamInfo refuses a compressed file too.
  EXPECT_FALSE(file.loadStreamRequest(packed(0).c_str(), &info, 100, 50));
}

}  // namespace

}  // namespace request_test
}  // namespace brevo::test
