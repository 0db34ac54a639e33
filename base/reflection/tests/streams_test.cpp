/*
 * Tests the memory, file and adapter streams on raw bytes: how much a read delivers, when a stream
 * counts as ended, how a write buffer grows, and which mode and state a refused open leaves. The
 * adapter test tracks ownership by giving streams that count their own deletions and flushes to a
 * pass-through adapter.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/reflection/FileStream.h"
#include "base/reflection/MemoryStream.h"
#include "base/reflection/Stream.h"

namespace streams_test {

using palvoren::FileStream;
using palvoren::MemoryStream;
using palvoren::Stream;
using palvoren::StreamAdapter;

namespace {

// Each value equals its index, so a byte that was read tells the position it came from.
const unsigned char kTen[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST(MemoryStream, ReadDeliversWhatIsLeft) {
  MemoryStream m;
  EXPECT_FALSE(m.isAvailable());
  EXPECT_TRUE(m.isTerminated());
  m.initializeReadBuffer(kTen, 10);
  EXPECT_TRUE(m.isAvailable());
  EXPECT_FALSE(m.isTerminated());
  unsigned char buf[16];
  // A request for more than is left is no error: it gives the 10 bytes there are, and the next
  // read gives 0.
  EXPECT_EQ(m.read(buf, 16), 10u);
  EXPECT_TRUE(m.isTerminated());
  EXPECT_EQ(m.read(buf, 16), 0u);
  EXPECT_EQ(buf[9], 9);
}

TEST(MemoryStream, PeekThenReadAndFlushDropsThePeekedByte) {
  MemoryStream m;
  m.initializeReadBuffer(kTen, 10);
  EXPECT_EQ(m.peek(), 0);
  unsigned char buf[4];
  EXPECT_EQ(m.read(buf, 4), 4u);
  EXPECT_EQ(buf[0], 0);
  EXPECT_EQ(buf[3], 3);
  EXPECT_EQ(m.peek(), 4);
  // The peek has already taken byte 4 from the stream, and flush() throws it away, so the next
  // read yields 5.
  m.flush();
  EXPECT_EQ(m.read(buf, 1), 1u);
  EXPECT_EQ(buf[0], 5);
  m.setReadPosition(10);
  EXPECT_EQ(m.peek(), -1);
}

TEST(MemoryStream, WriteCapacities) {
  unsigned char bytes[300] = {};
  struct Case { u32 reserve; u32 first; u32 second; u32 capAfterFirst; u32 capAfterSecond; } cases[] = {
      {0, 1, 64, 64, 128},      // 1 byte -> 64, the 65th byte -> 128
      {0, 200, 0, 256, 256},    // a first write of 200 -> 256
      {100, 100, 1, 100, 200},  // reserve exactly 100, the 101st byte -> 200
  };
  for (const Case& c : cases) {
    MemoryStream m;
    m.initializeWriteBuffer(c.reserve);
    EXPECT_EQ(m.getStreamMode(), Stream::MODE_WRITE);
    EXPECT_FALSE(m.isTerminated());
    EXPECT_EQ(m.write(bytes, c.first), c.first);
    EXPECT_EQ(m.getWriteBuffer().getCapacity(), c.capAfterFirst);
    m.write(bytes, c.second);
    EXPECT_EQ(m.getWriteBuffer().getCapacity(), c.capAfterSecond);
    EXPECT_EQ(m.getWriteSize(), c.first + c.second);
  }
  MemoryStream m;
  m.initializeWriteBuffer(0);
  m.write(bytes, 200);
  // Starting over sets the size to 0 but keeps the 256 bytes already reserved.
  m.initializeWriteBuffer(0);
  EXPECT_EQ(m.getWriteBuffer().getCapacity(), 256u);
  EXPECT_EQ(m.getWriteSize(), 0u);
}

std::string tempPath(const char* name) {
  // The process id keeps test runs at the same time from sharing a file.
  return testing::TempDir() + name + std::to_string(getpid());
}

TEST(FileStream, WriteThenReadAndRefusals) {
  std::string path = tempPath("fs_test_");
  FileStream w;
  ASSERT_TRUE(w.open(path.c_str(), Stream::MODE_WRITE));
  EXPECT_EQ(w.write(kTen, 10), 10u);
  w.close();
  EXPECT_EQ(w.getStreamMode(), Stream::MODE_NONE);
  EXPECT_EQ(w.getStreamState(), Stream::STATE_CLOSED);

  FileStream r;
  ASSERT_TRUE(r.open(path.c_str(), Stream::MODE_READ));
  unsigned char buf[16];
  EXPECT_EQ(r.read(buf, 10), 10u);
  EXPECT_FALSE(r.isTerminated());  // EOF is only seen after a read runs into it
  EXPECT_EQ(r.read(buf, 1), 0u);
  EXPECT_TRUE(r.isTerminated());
  std::remove(path.c_str());

  FileStream bad;
  EXPECT_FALSE(bad.open(path.c_str(), Stream::MODE_NONE));
  EXPECT_EQ(bad.getStreamMode(), Stream::MODE_NONE);
  EXPECT_EQ(bad.getStreamState(), Stream::STATE_FAILED);
  EXPECT_FALSE(bad.isAvailable());
  EXPECT_FALSE(bad.open("/nonexistent/dir/file", Stream::MODE_READ));
  // A failed open for reading keeps the mode asked for, whereas the refused MODE_NONE left it at
  // none; the state is what tells failure in both cases.
  EXPECT_EQ(bad.getStreamMode(), Stream::MODE_READ);
  EXPECT_EQ(bad.getStreamState(), Stream::STATE_FAILED);
  EXPECT_EQ(bad.read(buf, 4), 0u);
}

// A pass-through adapter that counts what happens to the streams it wraps.
class PassAdapter : public StreamAdapter {
 public:
  u32 _read(unsigned char* d, u32 n) override { return pStream->read(d, n); }
  u32 _write(const unsigned char* d, u32 n) override { return pStream->write(d, n); }
  void _flush() override {}
  // Sets the inherited flag as a failing adapter would; afterwards the adapter reports unavailable
  // and ended even though the wrapped stream still has data.
  void fail() { failed = 1; }
};

class CountingStream : public MemoryStream {
 public:
  // The counters belong to the test and have to outlive the stream, whose destructor writes to one
  // of them.
  explicit CountingStream(int* deaths, int* flushes) : deaths_(deaths), flushes_(flushes) {}
  ~CountingStream() override { ++*deaths_; }
  void _flush() override { ++*flushes_; }
 private:
  int* deaths_;
  int* flushes_;
};

TEST(StreamAdapter, AttachDetachOwnershipAndFailure) {
  int deaths = 0, flushes = 0;
  PassAdapter a;
  EXPECT_FALSE(a.isAvailable());
  EXPECT_TRUE(a.isTerminated());
  EXPECT_EQ(a.getStreamMode(), Stream::MODE_NONE);

  auto* owned = new CountingStream(&deaths, &flushes);
  owned->initializeReadBuffer(kTen, 10);
  // Discards any flush counted during the set-up, so that the numbers below come from attach()
  // alone.
  flushes = 0;
  a.attach(owned, true);
  EXPECT_TRUE(a.isAvailable());
  EXPECT_EQ(a.getStreamMode(), Stream::MODE_READ);

  CountingStream borrowed(&deaths, &flushes);
  borrowed.initializeReadBuffer(kTen, 10);
  flushes = 0;
  a.attach(&borrowed, false);  // the owned stream is deleted first
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(flushes, 1);
  a.attach(nullptr, false);  // the borrowed one is only flushed
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(flushes, 2);

  a.attach(&borrowed, false);
  a.fail();
  EXPECT_FALSE(a.isAvailable());
  EXPECT_TRUE(a.isTerminated());
  // borrowed was declared after the adapter and is destroyed first, so the adapter must let go of
  // it here or be left with a dangling pointer.
  a.detach();
}

}  // namespace

}  // namespace streams_test
