// A writer process updates a duplicated counter record in a loop and is
// killed at random instants: every reopen finds a good record whose counter
// is the last acknowledged value or the next one.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <random>
#include <thread>
#include <vector>

#include "platform/arcade/lib/tests/BackupTest.h"

namespace backup_kill_test {

namespace {

using amtest::BackupTest;

struct Target {
  const char* name;
  AM_BACKUP_RECORD pair[2];
  bool (*open)();
  void (*close)();
};

bool openEeprom() { return amEepromInit() == 0; }
void closeEeprom() { amEepromExit(); }
bool openSram() { return bcLibInit() == 1; }
void closeSram() { bcLibExit(); }

// The EEPROM record is the size of a settings record; the SRAM one spans
// several base-board transfers, so a kill can fall between them.
const Target kTargets[] = {
    {"eeprom",
     {{&amBackupDevInfo_MbEeprom, 0x1200, 76, 1, 1, "COUNT"},
      {&amBackupDevInfo_MbEeprom, 0x1300, 76, 1, 1, "COUNT"}},
     openEeprom,
     closeEeprom},
    {"sram",
     {{&amBackupDevInfo_BbBuSram, 0xC000, 3076, 1, 1, "COUNT"},
      {&amBackupDevInfo_BbBuSram, 0xD000, 3076, 1, 1, "COUNT"}},
     openSram,
     closeSram},
};

// The payload repeats the counter in every word, so a record mixed from two
// writes cannot pass for one.
void fill(std::vector<u32>& record, u32 counter) {
  for (size_t i = 3; i < record.size(); ++i) record[i] = counter;
}

bool readCounter(const Target& target, u32* counter) {
  std::vector<u32> record(target.pair[0].size / 4);
  if (amBackupRecordReadDup(target.pair, record.data()) != 0) return false;
  for (size_t i = 4; i < record.size(); ++i) {
    if (record[i] != record[3]) return false;
  }
  *counter = record[3];
  return true;
}

[[noreturn]] void writer(const Target& target, int ackFd) {
  if (!target.open()) _exit(2);
  amBackupInit();
  u32 counter = 0;
  if (!readCounter(target, &counter)) _exit(3);
  // Ready: the value it starts from.
  if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(5);
  std::vector<u32> record(target.pair[0].size / 4);
  // Bounded, in case nobody kills it.
  for (int i = 0; i < 100000; ++i) {
    ++counter;
    fill(record, counter);
    if (amBackupRecordWriteDup(record.data(), target.pair) != 0) _exit(4);
    if (write(ackFd, &counter, sizeof counter) != sizeof counter) _exit(5);
  }
  _exit(0);
}

// A kill, unlike a power cut, never loses what reached the page cache: the
// images may live on a memory file system, where the syncs cost nothing and
// the rounds stay quick.
class KilledWriter : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    char name[] = "/dev/shm/backup_kill_XXXXXX";
    if (mkdtemp(name) != nullptr) {
      m_memoryDir = name;
      amBackendSetNvramDir(name);
    }
  }
  void TearDown() override {
    BackupTest::TearDown();
    amBackendSetNvramDir(nullptr);
    if (!m_memoryDir.empty()) std::filesystem::remove_all(m_memoryDir);
  }
  std::string m_memoryDir;
};

TEST_F(KilledWriter, LeavesTheLastOrNextCounter) {
  std::mt19937 random(12345);
  for (const Target& target : kTargets) {
    SCOPED_TRACE(target.name);
    ASSERT_TRUE(target.open());
    std::vector<u32> record(target.pair[0].size / 4);
    fill(record, 0);
    // The kills fall within about two writes of the record after the start,
    // however fast this machine syncs its files.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(amBackupRecordWriteDup(record.data(), target.pair), 0);
    const auto writeUs = std::chrono::duration_cast<std::chrono::microseconds>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    const u32 window = static_cast<u32>(std::clamp<long long>(2 * writeUs + 2000, 2000, 60000));
    target.close();

    u32 known = 0;
    u32 written = 0;
    for (int round = 0; round < 100; ++round) {
      SCOPED_TRACE(round);
      int pipeFds[2];
      ASSERT_EQ(pipe(pipeFds), 0);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(pipeFds[0]);
        writer(target, pipeFds[1]);
      }
      close(pipeFds[1]);
      u32 ready = 0;
      ASSERT_EQ(read(pipeFds[0], &ready, sizeof ready), static_cast<ssize_t>(sizeof ready));
      EXPECT_EQ(ready, known);
      std::this_thread::sleep_for(std::chrono::microseconds(random() % window));
      kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself: " << WEXITSTATUS(status);

      u32 acked = known;
      u32 value;
      while (read(pipeFds[0], &value, sizeof value) == sizeof value) acked = value;
      close(pipeFds[0]);

      ASSERT_TRUE(target.open());
      u32 counter = 0;
      EXPECT_TRUE(readCounter(target, &counter));
      EXPECT_TRUE(counter == acked || counter == acked + 1) << counter << " after ack " << acked;
      // After the duplicated read the primary itself is whole.
      EXPECT_EQ(amBackupRecordRead(&target.pair[0], record.data()), 0);
      target.close();
      written += counter - known;
      known = counter;
    }
    // The rounds did write: the kills fell during the writes.
    EXPECT_GT(written, 0u);
  }
}

}  // namespace

}  // namespace backup_kill_test
