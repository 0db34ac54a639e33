/*
 * Checks the work-area objects, the server manager's callback table and its lock and test-and-set
 * hooks. Callbacks sit in numbered slots under a server type, and running a type calls its filled
 * slots and ORs their results. The table belongs to the process, not to a test, so the fixture
 * empties it on both sides and the test without the fixture removes its own entry. Refusals are
 * checked by return value and by exact text.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_dlg.h"
#include "audio/middleware/sj.h"
#include "audio/middleware/svm.h"
#include "audio/middleware/tests/err_capture.h"

namespace server_test {

namespace {

// The size check and the null check are told apart by their texts: a null area with a size of 64
// is an illegal parameter, not a short area.
TEST(WorkAreas, SizedForThisMachineAndRefusedWhenShort) {
  ErrCapture cap;
  alignas(16) static u8 work[512];
  // The sizes a 32-bit build would have used are too small here.
  EXPECT_EQ(ORVCRS_Create(work, 36), nullptr);
  EXPECT_EQ(cap.last(), "ORVCRS_Create : Work area size is too short.");
  EXPECT_EQ(ORVDLG_Create(work, 152), nullptr);
  EXPECT_EQ(cap.last(), "Work area size is too short.");
  EXPECT_EQ(SJRBF_CreateHndl(work, 68), nullptr);
  EXPECT_EQ(cap.last(), "E2005120202 : Work area size is too short.");
  EXPECT_EQ(ORVCRS_Create(nullptr, 64), nullptr);
  EXPECT_EQ(cap.last(), "ORVCRS_Create : Illegal parameter is passed.");

  // The advertised sizes fit at any start address.
  for (int skew = 0; skew < 8; skew++) {
    // The area starts on a 16-byte boundary, so skews 0 to 7 try each offset within eight bytes.
    // The lock is destroyed before the joint is built over the same bytes.
    ORVCRS crs = ORVCRS_Create(work + skew, ORVCRS_WORK_SIZE);
    ASSERT_NE(crs, nullptr) << skew;
    ORVCRS_Destroy(crs);
    SJ sj = SJRBF_CreateHndl(work + skew, SJRBF_WORK_SIZE);
    ASSERT_NE(sj, nullptr) << skew;
  }
}

// Three enters need three leaves. The fourth leave finds no entry to undo, returns -1 and must not
// drive the count below zero, or the next Enter would start from a wrong count.
TEST(OrvCrs, NestedEntriesReleaseOnTheLastLeave) {
  ErrCapture cap;
  alignas(8) u8 work[ORVCRS_WORK_SIZE];
  ORVCRS crs = ORVCRS_Create(work, sizeof work);
  ASSERT_NE(crs, nullptr);
  for (int i = 0; i < 3; i++) EXPECT_EQ(ORVCRS_Enter(crs), 0);
  for (int i = 0; i < 3; i++) EXPECT_EQ(ORVCRS_Leave(crs), 0);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(ORVCRS_Leave(crs), -1);
  EXPECT_EQ(cap.last(), "ORVCRS_Leave : ORVCRS_Leave has been executed before ORVCRS_Enter.");
  // The extra leave changed nothing: the lock still works.
  EXPECT_EQ(ORVCRS_Enter(crs), 0);
  EXPECT_EQ(ORVCRS_Leave(crs), 0);
  ORVCRS_Destroy(crs);
  ORVCRS_Destroy(nullptr);
  EXPECT_EQ(cap.last(), "ORVCRS_Destroy : NULL pointer is passed.");
}

// Empties the slots after Init and before Finish, because table calls outside that span are
// themselves reported. Tests can then count on the first registration landing in slot 0.
struct SvmFixture : ::testing::Test {
  void SetUp() override {
    SVM_Init();
    for (s32 t = 0; t < SVM_SVTYPE_MAX; t++)
      for (s32 id = 0; id < SVM_SVFUNC_MAX; id++) SVM_DelCbSvr(t, id);
  }
  void TearDown() override {
    for (s32 t = 0; t < SVM_SVTYPE_MAX; t++)
      for (s32 id = 0; id < SVM_SVFUNC_MAX; id++) SVM_DelCbSvr(t, id);
    SVM_Finish();
  }
};

// Returns its own object pointer as a number, so a registration chooses its result and the tests
// can tell which slots ran.
s32 svr_ReturnsObj(void* obj) { return (s32)(intptr_t)obj; }

// SVM_SetCbSvr takes the lowest free slot and returns its index, here 0 to 5 in turn; with no slot
// free it returns -1.
TEST_F(SvmFixture, RegistrationFillsSixSlotsThenRefuses) {
  ErrCapture cap;
  for (s32 i = 0; i < SVM_SVFUNC_MAX; i++)
    EXPECT_EQ(SVM_SetCbSvrWithString(SVM_SVTYPE_FS, svr_ReturnsObj, nullptr, "fs"), i);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(SVM_SetCbSvr(SVM_SVTYPE_FS, svr_ReturnsObj, nullptr), -1);
  EXPECT_EQ(cap.last(), "1051001:SVM_SetCbSvr:too many server function");
  // The table is flat: the entry for a type and id is at type * SVM_SVFUNC_MAX + id, here the
  // type's slot 0.
  EXPECT_STREQ(SVM_GetPointerSvrFuncTable()[SVM_SVTYPE_FS * SVM_SVFUNC_MAX].name, "fs");
}

TEST_F(SvmFixture, RunningATypeOrsTheResultsInSlotOrder) {
  SVM_SetCbSvr(SVM_SVTYPE_MAIN, svr_ReturnsObj, (void*)1);
  SVM_SetCbSvr(SVM_SVTYPE_MAIN, svr_ReturnsObj, (void*)4);
  // Slot 5 is chosen by id and leaves slots 2 to 4 empty; the run passes over them. 1 | 4 | 16
  // gives 21.
  SVM_SetCbSvrId(SVM_SVTYPE_MAIN, 5, svr_ReturnsObj, (void*)16);
  EXPECT_EQ(SVM_ExecSvrMain(), 21);
  EXPECT_EQ(SVM_ExecSvrFuncId(SVM_SVTYPE_MAIN, 1), 4);
  EXPECT_EQ(SVM_ExecSvrFuncId(SVM_SVTYPE_MAIN, 3), 0);
  EXPECT_EQ(SVM_ExecSvrVsync(), 0);
  // Only the run of the whole type is counted; the two single-slot calls above are not.
  EXPECT_EQ(SVM_GetExecCount(SVM_SVTYPE_MAIN), 1);
  SVM_DelCbSvr(SVM_SVTYPE_MAIN, 1);
  // With slot 1 gone, 1 | 16 gives 17. Deleting does not move slot 5 down.
  EXPECT_EQ(SVM_ExecSvrFunc(SVM_SVTYPE_MAIN), 17);
}

// A used slot is replaced, not refused, and the result is 8 rather than 2 | 8 = 10, so the old
// callback is gone.
TEST_F(SvmFixture, OverwriteIsReportedAndDone) {
  ErrCapture cap;
  SVM_SetCbSvrId(SVM_SVTYPE_USRIDLE, 0, svr_ReturnsObj, (void*)2);
  EXPECT_EQ(cap.count(), 0u);
  SVM_SetCbSvrId(SVM_SVTYPE_USRIDLE, 0, svr_ReturnsObj, (void*)8);
  EXPECT_EQ(cap.last(), "2100801:SVM_SetCbSvrId:over write callback function.");
  EXPECT_EQ(SVM_ExecSvrUsrIdle(), 8);
}

// Types run from 0 to 7 and ids from 0 to 5, so 8, 6 and -1 are the nearest values outside. The
// code at the start of a text tells which check refused the call.
TEST_F(SvmFixture, IllegalTypesAndIdsAreRefused) {
  ErrCapture cap;
  struct Case {
    void (*call)();
    const char* text;
  } cases[] = {
      {[] { SVM_SetCbSvr(8, svr_ReturnsObj, nullptr); }, "1071205:SVM_SetCbSvrId:illegal svtype"},
      {[] { SVM_SetCbSvr(-1, svr_ReturnsObj, nullptr); }, "1071205:SVM_SetCbSvrId:illegal svtype"},
      {[] { SVM_SetCbSvrId(0, 6, svr_ReturnsObj, nullptr); }, "1071201:SVM_SetCbSvrId:illegal id"},
      {[] { SVM_SetCbSvrId(9, 0, svr_ReturnsObj, nullptr); }, "1071202:SVM_SetCbSvrId:illegal svtype"},
      {[] { SVM_DelCbSvr(0, -1); }, "1051002:SVM_DelCbSvr:illegal id"},
      {[] { SVM_DelCbSvr(8, 0); }, "1071206:SVM_SetCbSvrId:illegal svtype"},
      {[] { SVM_ExecSvrFuncId(0, 6); }, "1071301:SVM_ExecSvrFuncId:illegal id"},
      {[] { SVM_ExecSvrFuncId(8, 0); }, "1071302:SVM_ExecSvrFuncId:illegal svtype"},
      {[] { SVM_ExecSvrFunc(8); }, "E2005102101 : svm_enterCriticalSection : Invalid parameter. :Sint32 svtype"},
  };
  for (const Case& c : cases) {
    cap.clear();
    c.call();
    // Exactly one report means that the call stopped at its first bad argument.
    ASSERT_EQ(cap.count(), 1u) << c.text;
    EXPECT_EQ(cap.last(), c.text);
  }
}

// Uses no fixture, so the manager is not initialized here. The calls report that but still
// register and run the callback.
TEST(Svm, RunBeforeInitIsReportedAndStillRuns) {
  ErrCapture cap;
  SVM_SetCbSvrId(SVM_SVTYPE_UHIGH, 2, svr_ReturnsObj, (void*)3);
  EXPECT_EQ(SVM_ExecSvrUhigh(), 3);
  EXPECT_TRUE(cap.has("E2006022405 : The function has been executed before initialization (or after finalization)."));
  EXPECT_TRUE(cap.has("E2006022406 : The function has been executed before initialization (or after finalization)."));
  // The slot would otherwise stay filled for whichever test runs next.
  SVM_DelCbSvr(SVM_SVTYPE_UHIGH, 2);
}

// The result is 1 when this call took the word and 0 when it was already taken.
TEST(Svm, TestAndSet) {
  s32 word = 0;
  EXPECT_EQ(SVM_TestAndSet(&word), 1);
  EXPECT_EQ(word, 1);
  EXPECT_EQ(SVM_TestAndSet(&word), 0);
  EXPECT_EQ(word, 1);
  word = 7;  // anything but 1 counts as free
  EXPECT_EQ(SVM_TestAndSet(&word), 1);
  EXPECT_EQ(SVM_SetCbTestAndSet([](s32*) -> s32 { return 9; }), 1);
  // A second hook is refused with 0 and the first stays, which is why the next call returns 9 and
  // not 8.
  EXPECT_EQ(SVM_SetCbTestAndSet([](s32*) -> s32 { return 8; }), 0);
  EXPECT_EQ(SVM_TestAndSet(&word), 9);
  SVM_DelCbTestAndSet();
  // The built-in version is back. The hooks never touched the word, so it is still 1 and counts as
  // taken.
  EXPECT_EQ(SVM_TestAndSet(&word), 0);
}

// The type is recorded by the outermost lock and compared at its matching unlock; the inner pair
// is not compared.
TEST(Svm, HookedLocksCompareTheOutermostType) {
  ErrCapture cap;
  SVM_Init();
  // Static, so that the hooks can reach it without a capture and still convert to plain function
  // pointers.
  static int depth = 0;
  SVM_Lock();  // no hooks: nothing happens
  SVM_Unlock();
  SVM_SetCbLock([](void*) { depth++; }, nullptr);
  SVM_SetCbUnlock([](void*) { depth--; }, nullptr);
  SVM_LockVar();
  SVM_Lock();
  // Still the type set by SVM_LockVar, although SVM_Lock was entered after it.
  EXPECT_EQ(SVM_GetLockType(), 2);
  SVM_Unlock();
  SVM_UnlockVar();
  EXPECT_EQ(depth, 0);
  EXPECT_EQ(cap.count(), 0u);
  SVM_LockRsc();
  // Closes a resource lock (4) with the thread unlock (5), so the report names both types.
  SVM_UnlockThrd();
  EXPECT_EQ(cap.last(), "2103102:SVM:svm_unlock:lock type miss match.(type org=4, type now=5)");
  SVM_Finish();
}

}  // namespace

}  // namespace server_test
