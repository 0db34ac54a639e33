// Decoding: LZW and copies, synchronously and as pool jobs in slices,
// stop, cancel and stopAll in the middle of a decode; and the accessor's
// sector ranges.
#include <atomic>
#include <cstring>
#include <string>

#include "base/files/Decoder.h"
#include "base/files/File.h"
#include "base/files/FileAccessorOSQ.h"
#include "base/files/FileManager.h"
#include "base/files/Volume.h"
#include "base/files/tests/FilesTest.h"

namespace brevo::test {

namespace decoder_test {
namespace {

// A small volume whose files are host files named by the local path,
// reported with the methods and the decoded size the test sets.
class ReportingVolume : public Volume {
 public:
  s32 method = 1;
  s32 secondMethod = 0;
  s32 decodedSize = 0;

  bool open(const char*, vud::ULong sectorSize) override {
    m_nSectorSize = sectorSize;
    return true;
  }
  void close() override {}
  bool setCurrentDirectory(const char*) override { return false; }
  char* getCurrentDirectory(char*, vud::Long) override { return nullptr; }
  // Both kinds of accessor come from openAccessor with new, so closeAsyncAccessor can simply
  // delete the one it is handed.
  FileAccessor* getAsyncAccessor(const char* path, File::ATTR_INFO* a) override { return openAccessor(path, a); }
  FileAccessor* createSyncAccessor(const char* path, File::ATTR_INFO* a) override { return openAccessor(path, a); }
  void closeAsyncAccessor(FileAccessor* accessor) override { delete accessor; }
  bool getFileAttribute(const char* path, File::ATTR_INFO* a) override {
    // Opens the file just to have the attributes filled in, so a file that cannot be opened yields
    // false.
    FileAccessor* accessor = openAccessor(path, a);
    delete accessor;
    return accessor != nullptr;
  }

 private:
  // Opens the host file for reading on behalf of the three methods above. The caller owns the
  // result; on failure the accessor is deleted here, null is returned and the attributes stay
  // untouched.
  FileAccessor* openAccessor(const char* path, File::ATTR_INFO* a) {
    FileAccessorOSQ* accessor = new FileAccessorOSQ();
    if (!accessor->open(path, nullptr, true)) {
      delete accessor;
      return nullptr;
    }
    // The decoded size is whatever the test claims, while the stored size is the host file's real
    // length. That lets a case announce more or fewer bytes than the stream really holds.
    if (a != nullptr) *a = File::ATTR_INFO{this, secondMethod, method, 0, decodedSize, accessor->getRealSize(), decodedSize};
    return accessor;
  }
};

class DecoderTest : public FilesTest {
 protected:
  void SetUp() override {
    // The base class has to run first, because it creates the manager that the volume is
    // registered with.
    FilesTest::SetUp();
    m_volume.open("", 2048);
    ASSERT_TRUE(manager()->registerVolume(&m_volume, "lzw"));
  }
  void TearDown() override {
    // The slice limit is static and would carry over into the next test, which may have been
    // preceded by one that set it to a single byte.
    Decoder::setLimitterBytes(Decoder::kDefaultLimitterBytes);
    FilesTest::TearDown();
  }
  // Writes `stored` as a host file; its "lzw:" path.
  std::string put(const std::string& name, const Bytes& stored, s32 decodedSize, s32 method = 1, s32 second = 0) {
    // The method and sizes live in the volume, not with the file, so a path must be opened before
    // another put with different values replaces them.
    m_dir.write(name, stored);
    m_volume.decodedSize = decodedSize;
    m_volume.method = method;
    m_volume.secondMethod = second;
    return "lzw:" + m_dir.file(name);
  }

  // As a member it is destroyed after TearDown has ended the manager, so the registered pointer
  // stays valid for as long as the manager exists.
  ReportingVolume m_volume;
};

struct Completion {
  std::atomic<int> calls{0};
  void* buffer = nullptr;
  s32 length = -1;
  static void callback(void* buffer, vud::Long length, void* self) {
    Completion* c = static_cast<Completion*>(self);
    c->buffer = buffer;
    c->length = length;
    // Counted last, after the fields are set: a test that sees a nonzero count can then read
    // buffer and length without a lock.
    c->calls.fetch_add(1);
  }
};

TEST_F(DecoderTest, SynchronousDecodes) {
  const Bytes big = vrtest::text(300000, 1);
  const Bytes efe = {0x50, 0x53, 0x02, 0x00, 0x22, 0x91, 0xA0, 0x10, 0x20};
  const Bytes plain = vrtest::random(5000, 2);
  // Both damaged streams differ from a good one in a single byte: byte 0 belongs to the "PS" mark,
  // byte 2 is the method.
  Bytes notPS = lzwCompress(big);
  notPS[0] = 'X';
  Bytes lzss = lzwCompress(big);
  lzss[2] = 1;
  struct Case {
    const char* what;
    Bytes stored;
    s32 size;
    s32 method, second;
    bool ok;
    Bytes expected;
  } cases[] = {
      {"LZW", lzwCompress(big), 300000, 1, 0, true, big},
      {"the seven bytes EFEFEFE", efe, 7, 1, 0, true, {'E', 'F', 'E', 'F', 'E', 'F', 'E'}},
      {"more data than the size", lzwCompress(big), 1000, 1, 0, true, Bytes(big.begin(), big.begin() + 1000)},
      {"less data than the size", lzwCompress(big), 300001, 1, 0, false, {}},
      {"a header that is not PS", notPS, 300000, 1, 0, false, {}},
      {"the LZSS method byte", lzss, 300000, 1, 0, false, {}},
      {"a stored file with a second method byte is copied", plain, 5000, 0, 7, true, plain},
      {"a copy longer than the stored data", plain, 5001, 0, 7, false, {}},
      {"an empty LZW stream", lzwCompress({}), 0, 1, 0, true, {}},
  };
  for (const Case& c : cases) {
    const std::string path = put("f.bin", c.stored, c.size, c.method, c.second);
    File file;
    EXPECT_EQ(file.loadAuto(path.c_str()), c.ok) << c.what;
    EXPECT_EQ(file.getState(), File::STATE_CLOSED);
    if (c.ok) {
      // For these files the size is the exact decoded length, not rounded up to sectors: 7 for the
      // nine stored bytes of EFEFEFE.
      ASSERT_EQ(file.getSize(), c.size) << c.what;
      const u8* data = static_cast<const u8*>(file.getBuffer());
      EXPECT_EQ(Bytes(data, data + c.expected.size()), c.expected) << c.what;
    }
    // load into a caller's buffer gives the same.
    ASSERT_TRUE(file.open(path.c_str(), false)) << c.what;
    // One byte more than the size serves as a guard. With size 1000 the decode may fill indices 0
    // to 999, and index 1000 must still be 0xEE afterwards, even when the load fails. It also
    // keeps the buffer from being empty in the zero-size case.
    Bytes destination(c.size + 1, 0xEE);
    // The open above succeeds even for the damaged or short streams; their fault only shows once
    // the data is decoded.
    EXPECT_EQ(file.load(destination.data()), c.ok) << c.what;
    if (c.ok) {
      EXPECT_EQ(Bytes(destination.begin(), destination.begin() + c.expected.size()), c.expected) << c.what;
    }
    EXPECT_EQ(destination[c.size], 0xEE) << c.what << ": wrote past the size";
    EXPECT_EQ(file.getRawHandle(), nullptr);  // decoding files have none
  }
}

TEST_F(DecoderTest, PoolDecodeInManySlices) {
  const Bytes content = vrtest::text(400000, 3);
  const std::string path = put("big.lzw", lzwCompress(content), 400000);
  Decoder::setLimitterBytes(4096);  // about 100 slices
  File file;
  ASSERT_TRUE(file.open(path.c_str(), true));
  Bytes destination(file.getSize());
  Completion done;
  ASSERT_TRUE(file.loadRequest(destination.data(), &Completion::callback, &done, 50));
  runFrames([&] { return done.calls.load() != 0; });
  // runFrames also returns when its time is up, so the count is asserted before the results are
  // looked at. It must be exactly one, not merely nonzero.
  ASSERT_EQ(done.calls.load(), 1);
  EXPECT_EQ(done.buffer, destination.data());
  EXPECT_EQ(done.length, 400000);
  EXPECT_EQ(destination, content);
  EXPECT_EQ(file.getState(), File::STATE_LOADED);
  EXPECT_TRUE(manager()->isStoppedAll());
}

// Starts a long decode on the pool (1-byte slices, each followed by a pause)
// and runs frames until the file is decoding.
class LongDecode {
 public:
  LongDecode(DecoderTest* test, const std::string& path, File* file, Bytes* destination, Completion* done) {
    Decoder::setLimitterBytes(1);
    // EXPECT is used throughout because the ASSERT macros return from the function, which a
    // constructor does not allow.
    EXPECT_TRUE(file->open(path.c_str(), true));
    destination->assign(file->getSize(), 0);
    EXPECT_TRUE(file->loadRequest(destination->data(), &Completion::callback, done, 50));
    const Deadline deadline(60);
    // The request passes through other states before decoding starts, so frames are run until the
    // state is seen. The check after the loop tells a real start from an expired deadline.
    while (file->getState() != File::STATE_DECODING && !deadline.passed()) {
      FileManager::getInstance()->execute();
      pause();
    }
    EXPECT_EQ(file->getState(), File::STATE_DECODING);
    (void)test;
  }
};

TEST_F(DecoderTest, StopCancelOrCloseInTheMiddleOfADecode) {
  // The three ways to end a job differ in who waits: stop and close return once it has ended,
  // cancel returns at once.
  enum Action { STOP, CANCEL, CLOSE };
  struct Case {
    Action action;
    s32 state;  // once the job has ended
  } cases[] = {{STOP, File::STATE_STOPPED}, {CANCEL, File::STATE_STOPPED}, {CLOSE, File::STATE_CLOSED}};
  const std::string path = put("long.lzw", lzwCompress(vrtest::text(100000, 4)), 100000);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.action);
    File file;
    Bytes destination;
    Completion done;
    // The job writes into destination and reports to done, both locals of this loop, so each
    // branch below sees the job ended before they go out of scope.
    LongDecode start(this, path, &file, &destination, &done);
    if (c.action == STOP) {
      file.stop();  // waits for the job
      EXPECT_TRUE(Decoder::isStoppedAll());
    } else if (c.action == CLOSE) {
      file.close();  // waits for the job
      EXPECT_TRUE(Decoder::isStoppedAll());
    } else {
      file.cancel();  // does not wait: the job sees the flag after its slice
      runFrames([&] { return file.getState() != File::STATE_DECODING; });
    }
    EXPECT_EQ(file.getState(), c.state);
    // The condition never holds, so exactly the frame limit ends the loop, unless the deadline
    // comes first. The three frames give a late callback the chance to show itself; an interrupted
    // load must not report completion.
    runFrames([] { return false; }, 3);
    EXPECT_EQ(done.calls.load(), 0);
  }
}

TEST_F(DecoderTest, StopAllEndsEveryDecode) {
  EXPECT_TRUE(Decoder::isStoppedAll());
  Decoder::stopAll();  // nothing counted: returns at once
  const Bytes stored = lzwCompress(vrtest::text(100000, 6));
  File files[2];
  Bytes destinations[2];
  Completion done[2];
  for (int i = 0; i < 2; ++i) {
    // The second decode starts while the first is still running. This needs the fixture's two
    // workers: with one, the second file would wait behind the first and not reach the decoding
    // state in time.
    LongDecode start(this, put("l" + std::to_string(i), stored, 100000), &files[i], &destinations[i], &done[i]);
  }
  EXPECT_FALSE(Decoder::isStoppedAll());
  Decoder::stopAll();
  EXPECT_TRUE(Decoder::isStoppedAll());
  for (File& f : files) EXPECT_EQ(f.getState(), File::STATE_STOPPED);
  runFrames([] { return false; }, 3);
  EXPECT_EQ(done[0].calls.load() + done[1].calls.load(), 0);
  // Decoding works again afterwards.
  Decoder::setLimitterBytes(Decoder::kDefaultLimitterBytes);
  // The limit was put back first, since one-byte slices would make this full decode of 100000
  // bytes very slow.
  File again;
  EXPECT_TRUE(again.loadAuto(put("again", stored, 100000).c_str()));
}

TEST_F(DecoderTest, AccessorRanges) {
  m_dir.write("twenty.bin", vrtest::random(20 * 2048, 8));
  FileAccessorOSQ accessor;
  ASSERT_TRUE(accessor.open(m_dir.file("twenty.bin").c_str(), nullptr, true));
  EXPECT_EQ(accessor.getSize(), 20);
  EXPECT_EQ(accessor.getRealSize(), 20 * 2048);
  // The view now covers sectors 10 to 14 of the file, and positions from here on count from its
  // start: 0 is sector 10, 5 is the end.
  EXPECT_EQ(accessor.setRange(10, 5), 10);
  // The rows depend on their order, as a seek from the current position continues from the row
  // before: 3 + 1 gives 4, then 4 + 9 = 13 is cut to the end, 5. A target before the start is cut
  // to 0, and an unknown method goes to 0.
  struct Case {
    s32 offset;
    FileAccessor::SeekMethod method;
    s32 result;
    s32 tell;
  } cases[] = {
      {0, FileAccessor::SEEK_FROM_END, 5, 5},
      {-20, FileAccessor::SEEK_FROM_START, 0, 0},
      {3, FileAccessor::SEEK_FROM_START, 3, 3},
      {1, FileAccessor::SEEK_FROM_CURRENT, 4, 4},
      {9, FileAccessor::SEEK_FROM_CURRENT, 5, 5},
      {2, static_cast<FileAccessor::SeekMethod>(3), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(accessor.seek(c.offset, c.method), c.result) << c.offset << " " << c.method;
    EXPECT_EQ(accessor.tell(), c.tell);
  }
  u8 sector[2048];
  EXPECT_EQ(accessor.read(sector, 0), 0);
  EXPECT_EQ(accessor.seek(0, FileAccessor::SEEK_FROM_END), 5);
  // At position 5 the view is used up, yet sector 15 exists in the file, so the read still
  // delivers it.
  EXPECT_EQ(accessor.read(sector, 1), 1);  // the range is the accessor's view, not the handle's
  accessor.close();
  EXPECT_FALSE(accessor.isOpened());

  const FileAccessor::OpenInfo range{18, 5};
  ASSERT_TRUE(accessor.open(m_dir.file("twenty.bin").c_str(), &range, true));
  // The size is taken from the range as given, although only sectors 18 and 19 of the requested 18
  // to 22 exist.
  EXPECT_EQ(accessor.getSize(), 5);
  u8 data[5 * 2048];
  const s32 got = accessor.read(data, 5);
  EXPECT_EQ(got, 2);  // the host file ends after two sectors of the range
  // The same length and seed produce the written bytes again; the comparison starts at byte 18 *
  // 2048 = 36864.
  EXPECT_EQ(0, std::memcmp(data, vrtest::random(20 * 2048, 8).data() + 18 * 2048, 2 * 2048));
}

}  // namespace

}  // namespace decoder_test
}  // namespace brevo::test
