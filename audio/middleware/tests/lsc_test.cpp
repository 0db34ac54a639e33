/*
 * Checks a controller that streams a list of entered files, one after another, through a single
 * ring joint. File writes sectors of known bytes to the temporary directory, the controller and
 * file-system passes move them into the joint, and Drain collects them in got for comparison with
 * contents. Each test must call Make first, since it creates the joint, the stream and the
 * controller that the helpers use. Nothing advances by itself: a test has to run passes, and a
 * joint that is not drained makes the stream stop at its flow limit.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/middleware/lsc.h"
#include "audio/middleware/osq_stm.h"
#include "audio/middleware/osqm.h"
#include "audio/middleware/osqt.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/tests/fs_fixture.h"

namespace lsc_test {

namespace {

// A controller over a ring joint of `ring_sct` sectors, driving its own
// stream; the controller's and the streamer's passes are run by hand.
class LscFixture : public FileAccessFixture<1> {
 protected:
  // Call this at the start of a test. An ASSERT that fails here leaves only this function, not the
  // test that called it. The joint works in the memory of ring, so ring must not be resized
  // afterwards.
  void Make(s32 ring_sct) {
    ring.assign((size_t)ring_sct * 2048, 0);
    sj = SJRBF_Create(ring.data(), ring_sct * 2048, 0);
    ASSERT_NE(sj, nullptr);
    stm = OSQSTM_Create(sj, 0);
    ASSERT_NE(stm, nullptr);
    lsc = LSC_Create(sj);
    ASSERT_NE(lsc, nullptr);
    LSC_SetStmHndl(lsc, stm);
  }
  void TearDown() override {
    // The callback is registered without naming a controller, and the loop test hands it pointers
    // to its own locals, which are gone by now. It has to be removed before anything else runs.
    LSC_EntryChgStatFunc(nullptr, nullptr, nullptr);
    // Taken down in reverse order of creation: the controller uses the stream and the stream uses
    // the joint. File access goes last. The null checks cover a test whose Make failed halfway.
    if (lsc) LSC_Destroy(lsc);
    if (stm) OSQSTM_Destroy(stm);
    if (sj) SJ_Destroy(sj);
    FileAccessFixture<1>::TearDown();
  }

  // Whole sectors with bytes of their own.
  std::string File(const std::string& name, s32 nsct) {
    std::vector<u8> bytes((size_t)nsct * 2048);
    // i * 7 repeats every 256 bytes, so the last term sets sectors apart and the first letter sets
    // files apart. Sector 0 of a.bin starts with 191 and sector 1 with 192, while b.bin starts
    // with 222. Misplaced or swapped sectors therefore show up in a comparison.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = (u8)(i * 7 + name[0] * 31 + i / 2048);
    FILE* fp = std::fopen(dir.file(name).c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), fp);
    std::fclose(fp);
    contents[name] = bytes;
    return name;
  }

  // One vsync's worth: the controller's pass, then the file-system pass.
  void Pass(bool drain = true) {
    LSC_ExecServer();
    OSQT_ExecFsSvr();
    if (drain) Drain(INT_MAX);
  }
  void Drain(s32 bytes) {
    // The joint hands out contiguous pieces, so data that runs past the end of the ring takes more
    // than one turn. Each chunk goes back on the free side, which makes room for the stream to
    // read on. An empty chunk ends the loop before `bytes` is used up.
    for (SJ_CK ck; bytes > 0; bytes -= ck.len) {
      SJ_GetChunk(sj, SJ_LIN_DATA, bytes, &ck);
      if (ck.len == 0) break;
      got.insert(got.end(), ck.data, ck.data + ck.len);
      SJ_PutChunk(sj, SJ_LIN_FREE, &ck);
    }
  }
  s32 Data() { return SJ_GetNumData(sj, SJ_LIN_DATA); }
  // Passes without draining until the open file has had no request in
  // flight and no new data for two passes in a row: the stream has stopped
  // at its limit.
  void Settle() {
    // Starting last at -1 keeps the first pass from counting as quiet, and any activity sets the
    // count back to 0. The cap of 100000 passes keeps a stream that does not settle from hanging
    // the test.
    for (int quiet = 0, i = 0, last = -1; quiet < 2 && i < 100000; i++) {
      Pass(false);
      bool idle = OSQSTM_IsOpened(stm) && !OSQSTM_GetReadFlg(stm) && Data() == last;
      quiet = idle ? quiet + 1 : 0;
      last = Data();
    }
  }
  // Running out of passes is not reported here, so callers must check the state they waited for.
  // Every pass drains the joint, so the flow limit does not hold the stream up.
  void PassUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 100000 && !done(); i++) Pass();
  }

  std::vector<u8> ring;
  SJ sj = nullptr;
  OSQSTM stm = nullptr;
  LSC lsc = nullptr;
  // Drained bytes in order of arrival; tests clear it to look at a later stretch alone.
  std::vector<u8> got;
  std::map<std::string, std::vector<u8>> contents;
};

TEST_F(LscFixture, EnteredFilesArriveBackToBack) {
  // Eight sectors are fewer than the 20 of b.bin, so that file gets through only because the joint
  // is drained along the way.
  Make(8);
  std::string a = File("a.bin", 3), b = File("b.bin", 20), c = File("c.bin", 2);
  EXPECT_EQ(LSC_EntryFileRange(lsc, a.c_str(), 0, 0, 3), 1);
  EXPECT_EQ(LSC_EntryFname(lsc, b.c_str()), 2);
  EXPECT_EQ(LSC_EntryFileRange(lsc, c.c_str(), 0, 0, 2), 3);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_STOP);
  EXPECT_EQ(LSC_GetNumStm(lsc), 3);
  // Positions count from 0 and ids from 1, so position 2 holds id 3.
  EXPECT_EQ(LSC_GetStmId(lsc, 2), 3);
  LSC_Start(lsc);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_READ);
  PassUntil([&] { return LSC_GetStat(lsc) != LSC_STAT_READ; });
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_WAIT);
  EXPECT_EQ(LSC_GetNumStm(lsc), 0);
  // 3 + 20 + 2 sectors, 51200 bytes with no gap between files.
  std::vector<u8> expected = contents[a];
  expected.insert(expected.end(), contents[b].begin(), contents[b].end());
  expected.insert(expected.end(), contents[c].begin(), contents[c].end());
  EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
  // Dropped entries are still found by id until their slots are reused.
  EXPECT_EQ(LSC_GetStmStat(lsc, 1), LSC_ENTRY_DONE);
  EXPECT_EQ(LSC_GetStmRdSct(lsc, 3), 2);
  EXPECT_STREQ(LSC_GetStmFname(lsc, 2), "b.bin");
  // A file entered while waiting starts at once.
  EXPECT_EQ(LSC_EntryFileRange(lsc, a.c_str(), 0, 1, 1), 4);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_READ);
  got.clear();
  PassUntil([&] { return LSC_GetStat(lsc) != LSC_STAT_READ; });
  // Offset 1 and length 1 select the second sector alone, bytes 2048 to 4095.
  EXPECT_TRUE(got == std::vector<u8>(contents[a].begin() + 2048, contents[a].begin() + 4096));
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(LscFixture, TheTalkLibrarysVsyncServerDrivesControllers) {
  Make(8);
  std::string a = File("a.bin", 12);
  LSC_EntryFname(lsc, a.c_str());
  LSC_Start(lsc);
  // Neither the controller's nor the file-system pass is called by hand here, so progress proves
  // that OSQM_ExecMain runs them.
  for (int i = 0; i < 100000 && LSC_GetStat(lsc) == LSC_STAT_READ; i++) {
    OSQM_ExecMain();
    Drain(INT_MAX);
  }
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_WAIT);
  EXPECT_TRUE(got == contents[a]);
}

TEST_F(LscFixture, LoopReentersTheFileOncePerLap) {
  Make(16);
  std::string a = File("a.bin", 5);
  // Filled in by the callback. Recording the number of entries inside the call shows that the list
  // is already empty then, before the file is entered again.
  struct Seen {
    LSC lsc;
    int calls = 0;
    s32 num_at_call = -1;
  } seen{lsc};
  LSC_EntryChgStatFunc(
      [](void* o1, void* o2) {
        auto* s = static_cast<Seen*>(o1);
        EXPECT_EQ(o2, &s->calls);
        s->calls++;
        s->num_at_call = LSC_GetNumStm(s->lsc);
      },
      &seen, &seen.calls);
  LSC_SetLpFlg(lsc, 1);
  ASSERT_EQ(LSC_EntryFname(lsc, a.c_str()), 1);
  LSC_Start(lsc);
  // The pass that sees the first lap end empties the list (callback, state
  // 1), enters the file again (id 2, state 2) and starts it.
  PassUntil([&] { return seen.calls > 0; });
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.num_at_call, 0);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_READ);
  EXPECT_EQ(LSC_GetNumStm(lsc), 1);
  EXPECT_EQ(LSC_GetStmId(lsc, 0), 2);
  EXPECT_EQ(LSC_GetStmStat(lsc, 2), LSC_ENTRY_READ);
  PassUntil([&] { return got.size() >= 4 * 5 * 2048u; });
  // The fourth lap's bytes can arrive before the controller notices that the lap has ended, so its
  // callback is waited for separately.
  PassUntil([&] { return seen.calls >= 4; });
  EXPECT_EQ(seen.calls, 4);
  std::vector<u8> laps;
  for (int lap = 0; lap < 4; lap++) laps.insert(laps.end(), contents[a].begin(), contents[a].end());
  // Bytes of a fifth lap may already have arrived, so only the first four laps are compared. The
  // size check keeps std::equal from reading past the end of got.
  ASSERT_GE(got.size(), laps.size());
  EXPECT_TRUE(std::equal(laps.begin(), laps.end(), got.begin()));
  EXPECT_EQ(errors.count(), 0u) << errors.last();
}

TEST_F(LscFixture, ListHoldsSixteenEntries) {
  Make(8);
  std::string a = File("a.bin", 1);
  for (s32 i = 1; i <= LSC_MAX_ENTRY; i++) EXPECT_EQ(LSC_EntryFname(lsc, a.c_str()), i);
  // The 17th entry is refused by its return value alone, without an error text. The same file may
  // be entered any number of times up to the limit.
  EXPECT_EQ(LSC_EntryFname(lsc, a.c_str()), -1);
  EXPECT_EQ(LSC_GetNumStm(lsc), 16);
  EXPECT_EQ(errors.count(), 0u);
  // Emptied while stopped; left alone while running.
  LSC_ResetEntry(lsc);
  EXPECT_EQ(LSC_GetNumStm(lsc), 0);
  LSC_EntryFname(lsc, a.c_str());
  LSC_EntryFname(lsc, a.c_str());
  LSC_Start(lsc);
  LSC_ResetEntry(lsc);
  EXPECT_EQ(LSC_GetNumStm(lsc), 2);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_READ);
  // Stop empties the list too, which ResetEntry just declined to do on a running controller.
  LSC_Stop(lsc);
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_STOP);
  EXPECT_EQ(LSC_GetNumStm(lsc), 0);
}

// The entry follows the caller's buffer, as the changed name in the message shows, and the
// controller notices that it no longer matches what was entered. A caller must keep the name
// unchanged until its file has been streamed.
TEST_F(LscFixture, ANameChangedAfterItsEntryIsNotStreamed) {
  Make(8);
  File("a.bin", 2);
  File("b.bin", 2);
  char name[] = "a.bin";
  LSC_EntryFname(lsc, name);
  name[0] = 'b';
  LSC_Start(lsc);
  for (int i = 0; i < 3; i++) Pass();
  // One report for each of the three passes: the entry stays waiting and is tried again every
  // time.
  EXPECT_EQ(errors.texts(), std::vector<std::string>(3, "E0013: 'b.bin' is different from entry file name.(LSC_ExecServer)\n"));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(LSC_GetStmStat(lsc, 1), LSC_ENTRY_WAIT);
}

TEST_F(LscFixture, StreamPausesAtTheFlowLimit) {
  Make(64);
  std::string a = File("a.bin", 200);
  EXPECT_EQ(LSC_GetFlowLimit(lsc), 64 * 2048 * 8 / 10);
  // One byte more than the joint's 131072 is refused, and the limit in force stays.
  LSC_SetFlowLimit(lsc, 64 * 2048 + 1);
  EXPECT_EQ(errors.last(), "E2005012820: Illigal parameter min_val=131073\n");
  EXPECT_EQ(LSC_GetFlowLimit(lsc), 64 * 2048 * 8 / 10);
  // Sector-sized requests show where reading stops: at the first sector
  // that reaches 80 % of the joint.
  OSQSTM_SetReqRdSize(stm, 1);
  LSC_EntryFname(lsc, a.c_str());
  LSC_Start(lsc);
  Settle();
  // 80 % of 131072 is 104857 bytes. 51 sectors are 104448, still below it, so one more is read and
  // the stream stops at 52.
  EXPECT_EQ(Data(), 52 * 2048);
  Drain(20 * 2048);
  EXPECT_EQ(Data(), 32 * 2048);
  Settle();
  EXPECT_EQ(Data(), 52 * 2048);
  // The first 52 sectors plus the 20 that replaced the drained ones.
  EXPECT_EQ(LSC_GetStmRdSct(lsc, 1), 72);
  Drain(INT_MAX);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), contents[a].begin()));
}

TEST_F(LscFixture, StreamErrorStopsTheListAndKeepsIt) {
  Make(8);
  std::string a = File("a.bin", 1);
  // Entering a file that does not exist succeeds; the failure appears once the controller tries to
  // stream it.
  LSC_EntryFname(lsc, "missing.bin");
  LSC_EntryFname(lsc, a.c_str());
  LSC_Start(lsc);
  PassUntil([&] { return LSC_GetStat(lsc) != LSC_STAT_READ; });
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_ERROR);
  EXPECT_EQ(LSC_GetNumStm(lsc), 2);
  EXPECT_TRUE(got.empty());
  LSC_Start(lsc);
  // From the error state a start leads to waiting, not to reading as it does from the stopped
  // state with files entered.
  EXPECT_EQ(LSC_GetStat(lsc), LSC_STAT_WAIT);
}

TEST_F(LscFixture, RefusedCallsReportTheirText) {
  Make(8);
  LSC null = nullptr;
  // Position 0 is refused in GetStmId because the list is still empty; with an entry present it is
  // valid.
  struct Case {
    const char* text;
    std::function<void()> call;
  } cases[] = {
      {"E2005012801: Illigal parameter=sj (LSC_Create)\n", [] { EXPECT_EQ(LSC_Create(nullptr), nullptr); }},
      {"E2005012803: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_EntryFname(null, "a"), -1); }},
      {"E2005012804: Illigal parameter fname=(null)\n", [&] { EXPECT_EQ(LSC_EntryFname(lsc, nullptr), -1); }},
      {"E2005012805: Illigal parameter lsc=NULL\n", [&] { LSC_ResetEntry(null); }},
      {"E2005012806: Illigal parameter lsc=NULL\n", [&] { LSC_Start(null); }},
      {"E2005012807: Illigal parameter lsc=NULL\n", [&] { LSC_Stop(null); }},
      {"E2005012808: Illigal parameter lsc=NULL\n", [&] { LSC_Pause(null, 1); }},
      {"E2005012809: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetStat(null), -1); }},
      {"E2005012810: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetNumStm(null), -1); }},
      {"E2005012811: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetStmId(null, 0), -1); }},
      {"E2005012812: Illigal parameter no=0\n", [&] { EXPECT_EQ(LSC_GetStmId(lsc, 0), -1); }},
      {"E2005012813: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetStmFname(null, 1), nullptr); }},
      {"E2005012814: Can not find stream ID =99\n", [&] { EXPECT_EQ(LSC_GetStmFname(lsc, 99), nullptr); }},
      {"E2005012815: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetStmStat(null, 1), -1); }},
      {"E2005012816: Can not find stream ID =99\n", [&] { EXPECT_EQ(LSC_GetStmStat(lsc, 99), -1); }},
      {"E2005012817: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetStmRdSct(null, 1), -1); }},
      {"E2005012818: Can not find stream ID =99\n", [&] { EXPECT_EQ(LSC_GetStmRdSct(lsc, 99), -1); }},
      {"E2005012819: Illigal parameter lsc=NULL\n", [&] { LSC_SetFlowLimit(null, 0); }},
      {"E2005012820: Illigal parameter min_val=-1\n", [&] { LSC_SetFlowLimit(lsc, -1); }},
      {"E2005012821: Illigal parameter lsc=NULL\n", [&] { EXPECT_EQ(LSC_GetFlowLimit(null), -1); }},
      {"E2005012822: Illigal parameter lsc=NULL\n", [&] { LSC_SetLpFlg(null, 1); }},
  };
  for (const Case& c : cases) {
    errors.clear();
    c.call();
    // Comparing the whole list shows that a refused call reports exactly one text.
    EXPECT_EQ(errors.texts(), std::vector<std::string>{c.text});
  }

  // No free controller.
  errors.clear();
  std::vector<LSC> all;
  for (LSC l; (l = LSC_Create(sj)) != nullptr;) all.push_back(l);
  // The fixture's own controller takes one of the LSC_MAX_OBJ places. The others must be destroyed
  // again, as the places are shared by all tests in the program.
  EXPECT_EQ(all.size(), (size_t)LSC_MAX_OBJ - 1);
  EXPECT_EQ(errors.texts(), std::vector<std::string>{"E2005012802: Not enough instance (LSC_Create)\n"});
  for (LSC l : all) LSC_Destroy(l);

  // Without a stream handle there is nothing to drive.
  errors.clear();
  // The fixture still owns the stream and destroys it in TearDown; the controller merely lets go
  // of it here.
  LSC_SetStmHndl(lsc, nullptr);
  LSC_EntryFname(lsc, "a.bin");
  LSC_Start(lsc);
  LSC_ExecServer();
  EXPECT_EQ(errors.texts(), std::vector<std::string>{"E0007: lsc->fp=NULL\n"});
  LSC_Stop(lsc);
}

}  // namespace

}  // namespace lsc_test
