/*
 * Checks the error-report paths, the counted locks and the small name and value table. A capture
 * object stands at the receiving end of the reports, so most tests make a call, then read how many
 * reports arrived and the last text. The report level, the OSQ init count and the table outlive a
 * single call, so a test that changes one puts it back or finishes it before it ends.
 */
#include <gtest/gtest.h>

#include <string>

#include "audio/middleware/orv_cfg.h"
#include "audio/middleware/orv_crs.h"
#include "audio/middleware/orv_err.h"
#include "audio/middleware/osq_crs.h"
#include "audio/middleware/osq_err.h"
#include "audio/middleware/tests/err_capture.h"

namespace report_test {

namespace {

// Level -1 mutes reports only: the null Enter still returns -1, so callers can rely on the result
// with reporting off. The same call is repeated at level 0 to show that its text comes through
// again.
TEST(OrvErr, LevelMinusOneDropsEveryReport) {
  ErrCapture cap;
  ORVERR_SetErrNotifLevel(-1);
  EXPECT_EQ(ORVCRS_Enter(nullptr), -1);
  ORVERR_CallErr("dropped");
  SVM_CallErr1("dropped too");
  // The level is put back before the first expectation on the capture, so a failure there cannot
  // leave later tests muted.
  ORVERR_SetErrNotifLevel(0);
  EXPECT_EQ(cap.count(), 0u);
  EXPECT_EQ(ORVCRS_Enter(nullptr), -1);
  EXPECT_EQ(cap.last(), "ORVCRS_Enter : NULL pointer is passed.");
}

// Both inputs are 200 characters, longer than the 127 the server path keeps. For SVM_CallErr2 the
// first text alone fills those 127, so none of the second is seen.
TEST(OrvErr, TextsAreCutWhereEachPathCuts) {
  ErrCapture cap;
  const std::string a(200, 'a'), b(200, 'b');
  struct Case {
    void (*report)(const std::string&, const std::string&);
    std::string expected;
  } cases[] = {
      // The server manager's path keeps 127 characters.
      {[](const std::string& x, const std::string&) { SVM_CallErr1(x.c_str()); }, a.substr(0, 127)},
      {[](const std::string& x, const std::string& y) { SVM_CallErr2(x.c_str(), y.c_str()); },
       a.substr(0, 127)},
      {[](const std::string& x, const std::string&) { SVM_CallErr("%s!", x.substr(0, 10).c_str()); },
       "aaaaaaaaaa!"},
      // OSQERR cuts the joined text to 255, then the server path to 127.
      {[](const std::string& x, const std::string& y) { OSQERR_CallErrFunc2_(x.c_str(), y.c_str()); },
       a.substr(0, 127)},
      {[](const std::string&, const std::string& y) { OSQERR_CallErrFunc2_(nullptr, y.c_str()); }, "Error"},
      {[](const std::string&, const std::string&) { OSQERR_CallErrFunc1_(nullptr); }, "Error"},
      // A file name holding a conversion is passed on as text.
      {[](const std::string&, const std::string&) { OSQERR_CallErrFunc1_("can't open data/%s%n.osq"); },
       "can't open data/%s%n.osq"},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so a count of 1 proves that this row reported exactly once, even where
    // a text passes through two layers.
    cap.clear();
    c.report(a, b);
    ASSERT_EQ(cap.count(), 1u);
    EXPECT_EQ(cap.last(), c.expected);
  }
}

// The OSQ callback gets the text before the server path shortens it: 200 x plus 55 y make the 255
// that are kept.
TEST(OsqErr, OsqCallbackSeesTheJoinedTextUpTo255) {
  struct Seen {
    std::string text;
  } seen;
  ErrCapture cap;
  OSQERR_Init();
  // Installing the OSQ callback also makes it the kit's ORVERR callback;
  // give ORVERR back to the capture afterwards.
  OSQERR_EntryErrFunc([](void* obj, const char* t) { static_cast<Seen*>(obj)->text = t; }, &seen);
  ORVERR_SetCbErr([](void*, const char*) {}, nullptr);
  OSQERR_CallErrFunc2_(std::string(200, 'x').c_str(), std::string(200, 'y').c_str());
  EXPECT_EQ(seen.text, std::string(200, 'x') + std::string(55, 'y'));
  OSQERR_Finish();
}

TEST(OsqErr, ItoA) {
  char buf[16];
  OSQERR_ItoA2(2, 1, buf, 16);
  EXPECT_STREQ(buf, "2 1");
  // A size of 8 holds the seven characters of -123456 and the terminator, so the separating space
  // and 7890 are dropped.
  OSQERR_ItoA2(-123456, 7890, buf, 8);
  EXPECT_STREQ(buf, "-123456");
  OSQERR_ItoA(2147483647, buf, 16);
  EXPECT_STREQ(buf, "2147483647");
}

// Init and Finish are counted. Outside that span Enter and Leave each report under their own code.
TEST(OsqCrs, CallsOutsideInitAreReportedAndDoNotLock) {
  ErrCapture cap;
  OSQCRS_Enter();
  EXPECT_EQ(cap.last(),
            "E2006022401 : The function has been executed before initialization (or after finalization).");
  OSQCRS_Leave();
  EXPECT_EQ(cap.last(),
            "E2006022402 : The function has been executed before initialization (or after finalization).");
  OSQCRS_Init();
  OSQCRS_Init();
  OSQCRS_Finish();  // still held by the first init
  cap.clear();
  // Nested entry is allowed on one thread, and balanced pairs give no report.
  OSQCRS_Enter();
  OSQCRS_Enter();
  OSQCRS_Leave();
  OSQCRS_Leave();
  EXPECT_EQ(cap.count(), 0u);
  // This second Finish matches the second Init and takes the count to zero, so the next Enter
  // reports again.
  OSQCRS_Finish();
  OSQCRS_Enter();
  EXPECT_EQ(cap.count(), 1u);
}

TEST(OrvCfg, TableOfSixteenNamesComparedOnTwelveCharacters) {
  // The value 77 shows that a failed read leaves the output as it was.
  s32 v = 77;
  EXPECT_EQ(ORVCFG_Read("anything", &v), -1);
  EXPECT_EQ(v, 77);
  EXPECT_EQ(ORVCFG_Write("anything", 1), -1);

  ORVCFG_Init();
  EXPECT_EQ(ORVCFG_Write("fifteen_chars_x", 5), 0);
  EXPECT_EQ(ORVCFG_Read("fifteen_chars_x", &v), 0);
  EXPECT_EQ(v, 5);
  EXPECT_EQ(ORVCFG_Read("fifteen_charsYY", &v), 0);  // first 12 characters agree
  EXPECT_EQ(ORVCFG_Read("fifteen_char", &v), 0);
  // Eleven characters are too few: the names differ at the twelfth, where the stored one still has
  // a letter.
  EXPECT_EQ(ORVCFG_Read("fifteen_cha", &v), -3);
  EXPECT_EQ(ORVCFG_Read("", &v), -3);
  EXPECT_EQ(ORVCFG_Read(nullptr, &v), -3);

  EXPECT_EQ(ORVCFG_Write("fifteen_chars_x", 6), 0);  // same name: new value
  EXPECT_EQ(ORVCFG_Read("fifteen_chars_x", &v), 0);
  EXPECT_EQ(v, 6);
  for (int i = 1; i < ORVCFG_NUM_ENTRY; i++)
    EXPECT_EQ(ORVCFG_Write(("name" + std::to_string(i)).c_str(), i), 0);
  // The first name took one entry and the loop filled the others, so a new name gets -2. The names
  // already stored can still be read.
  EXPECT_EQ(ORVCFG_Write("one_too_many", 0), -2);
  EXPECT_EQ(ORVCFG_Read("name15", &v), 0);
  EXPECT_EQ(v, 15);
  ORVCFG_Finish();
  EXPECT_EQ(ORVCFG_Read("name15", &v), -1);
}

}  // namespace

}  // namespace report_test
