// The system message: panels, sign and text by kind and index, Japanese or
// English by region with the EUC-JP bytes of the generated tables, the
// safety-stop announcements, the scrolling banner and the bounded error text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "platform/arcade/game/MessageTexts.h"
#include "platform/arcade/game/tests/CoinTest.h"

namespace cabinettest {

namespace message_test {
namespace {

using MessageTest = CoinTest;

struct PanelState {
  bool shown;
  f32 height;
  f32 y;
  int alpha;
};
// When a panel is expected hidden, the loop compares its visibility alone, so the zeros and the -1
// here are never checked.
constexpr PanelState kOff = {false, 0, 0, -1};

TEST_F(MessageTest, PanelsAndSignByKindAndIndex) {
  struct Case {
    int kind;
    int index;
    PanelState panel1;
    PanelState panel2;
    bool sign;
    bool text;
  };
  // Under kind 3 the index moves and resizes the first panel only: 35 high at 113, 35 at 80, 70 at
  // 97. The second panel stays 70 high at -97. Kind 2 shows the sign and no panel.
  const Case cases[] = {
      {1, 0, {true, 744, 0, 255}, kOff, false, true},
      {1, 7, {true, 744, 0, 255}, kOff, false, true},
      {1, 8, kOff, kOff, false, false},  // outside the table: no panel, blank text
      {2, 0, kOff, kOff, true, true},
      {2, 7, kOff, kOff, true, true},
      {3, 0, {true, 35, 113, 127}, {true, 70, -97, 127}, false, true},
      {3, 1, {true, 35, 80, 127}, {true, 70, -97, 127}, false, true},
      {3, 2, {true, 70, 97, 127}, {true, 70, -97, 127}, false, true},
      {3, -1, kOff, kOff, false, false},
      {4, 0, {true, 50, -264, 127}, kOff, false, true},
      {4, 1, kOff, kOff, false, false},
  };
  for (const Case& c : cases) {
    // Deleting the message and stepping once hides what the previous row showed. The alpha is then
    // set to -1, so a value of 127 or 255 seen later must have been written by this row.
    g_pMessage->delMsg();
    g_pMessage->calc();
    for (int slot : {g_gsysFenId1, g_gsysFenId2}) m_display.at(slot).alpha = -1;
    g_pMessage->setMsg(c.kind, c.index, 0);
    g_pMessage->calc();
    const PanelState* expected[] = {&c.panel1, &c.panel2};
    const int slots[] = {g_gsysFenId1, g_gsysFenId2};
    for (int i = 0; i < 2; ++i) {
      const DisplayRecorder::Slot& s = m_display.at(slots[i]);
      EXPECT_EQ(s.visible, expected[i]->shown) << c.kind << "/" << c.index << " panel " << i + 1;
      if (!expected[i]->shown) continue;
      EXPECT_EQ(s.height, expected[i]->height);
      EXPECT_EQ(s.y, expected[i]->y);
      EXPECT_EQ(s.alpha, expected[i]->alpha);
    }
    EXPECT_EQ(m_display.at(g_gsysFenId3).visible, c.sign) << c.kind << "/" << c.index;
    const std::vector<DisplayRecorder::Text> texts = m_display.takeTexts();
    // Two entries are queued even for an index outside the table; there it is the text that is
    // blank, not the queue that is empty.
    ASSERT_EQ(texts.size(), 2U);
    EXPECT_EQ(!texts[0].text.empty(), c.text) << c.kind << "/" << c.index;
  }
  // Kind 0 or above 4: everything hidden, nothing queued.
  g_pMessage->setMsg(5, 0, 0);
  g_pMessage->calc();
  for (int slot : {g_gsysFenId1, g_gsysFenId2, g_gsysFenId3}) EXPECT_FALSE(m_display.at(slot).visible);
  EXPECT_TRUE(m_display.takeTexts().empty());
  // The banner waits while a rating screen is up.
  g_IDRating = 4;
  // The kind is one that normally shows the first panel and a text, as the row 4/0 above proves;
  // with the rating set, both stay away.
  g_pMessage->setMsg(4, 0, 0);
  g_pMessage->calc();
  EXPECT_FALSE(m_display.at(g_gsysFenId1).visible);
  EXPECT_STREQ(g_pMessage->getText(), "");
}

TEST_F(MessageTest, TextsByRegionAreTheTablesEucJpBytes) {
  // "安全装置が作動しました。" and "ライド" in EUC-JP.
  const std::string safety = "\xB0\xC2\xC1\xB4\xC1\xF5\xC3\xD6\xA4\xAC\xBA\xEE\xC6\xB0\xA4\xB7\xA4\xDE\xA4\xB7\xA4\xBF\xA1\xA3";
  // Hex escapes keep the expected bytes independent of the encoding in which this source file is
  // compiled.
  const std::string ride = "\xA5\xE9\xA5\xA4\xA5\xC9";
  struct Case {
    u8 region;
    int kind;
    int index;
    std::string starts;
  };
  // Region 1 selects the Japanese text; the rows with 0, 2 and 3 all expect English. The banner
  // text of kind 4 begins with 17 line breaks in both languages.
  const Case cases[] = {
      {1, 2, 7, safety + "\n\n"},
      {1, 1, 4, ride},
      {2, 2, 7, "Safety measures have been activated.\n\nPlease remain seated"},
      {3, 1, 0, "Press the RESET button to return\nthe ride"},
      {0, 3, 1, "\nThe armrest is still raised."},
      {1, 4, 0, std::string(17, '\n') + "\xA5\xB9\xA5\xBF\xA1\xBC\xA5\xC8"},  // "スタート"
      {2, 4, 0, std::string(17, '\n') + "Suspending the game, now."},
  };
  for (const Case& c : cases) {
    g_VrbRegion = c.region;
    g_pMessage->setMsg(c.kind, c.index, 0);
    g_pMessage->calc();
    // Only the beginning is compared. If the text is shorter than the expected start, substr
    // returns what there is and the comparison fails without throwing.
    EXPECT_EQ(std::string(g_pMessage->getText()).substr(0, c.starts.size()), c.starts)
        << int{c.region} << " " << c.kind << "/" << c.index;
  }
  // Kind 2, index 7 shows the text of index 4, which is the whole message.
  g_VrbRegion = 2;
  g_pMessage->setMsg(2, 7, 0);
  g_pMessage->calc();
  EXPECT_STREQ(g_pMessage->getText(), gsysMessageTableS[4].en);
  // The region changes without a new setMsg(), and the next calc() already gives the Japanese
  // text: the language is chosen on each step, not when the message is set.
  g_VrbRegion = 1;
  g_pMessage->calc();
  EXPECT_STREQ(g_pMessage->getText(), gsysMessageTableS[4].ja);
}

TEST_F(MessageTest, TheErrorNoticeCarriesItsNumberWithinItsSlot) {
  g_VrbRegion = 2;
  g_pMessage->setMsg(1, 5, 203);
  g_pMessage->calc();
  // The third argument of setMsg() becomes the number at the end, here 203 after the table's text
  // of index 5.
  EXPECT_EQ(std::string(g_pMessage->getText()), std::string(gsysMessageTableN[5].en) + " Error 203");
  // Strictly less, because the terminating zero needs a place within kTextSize as well.
  EXPECT_LT(std::string(g_pMessage->getText()).size(), size_t{gsysMessage::kTextSize});
  // The text and its shadow: white over black, centred, scaled 1.2.
  const std::vector<DisplayRecorder::Text> texts = m_display.takeTexts();
  ASSERT_EQ(texts.size(), 2U);
  struct Expected {
    f32 x, y;
    u32 colour;
    int priority;
  };
  // The shadow is the same string, moved by 3 in x and y, and its priority 253 differs from the
  // 255 of the white text.
  const Expected expected[] = {{0, 0, 0xFFFFFFFF, 255}, {3, 3, 0xFF000000, 253}};
  for (int i = 0; i < 2; ++i) {
    const gsysTextEntry& e = texts[i].entry;
    EXPECT_EQ(e.x, expected[i].x);
    EXPECT_EQ(e.y, expected[i].y);
    EXPECT_EQ(e.priority, expected[i].priority);
    EXPECT_TRUE(e.styled);
    EXPECT_EQ(e.align, 4);
    EXPECT_FLOAT_EQ(e.scaleX, 1.2f);
    EXPECT_FLOAT_EQ(e.scaleY, 1.2f);
    for (u32 colour : e.colour) EXPECT_EQ(colour, expected[i].colour);
    EXPECT_EQ(texts[i].text, g_pMessage->getText());
  }
}

// Frames are counted from 1 at the first calc() after setMsg(). The first announcement comes on
// frame 30 in all rows, while the frame of the second one depends on the region and the index.
TEST_F(MessageTest, SafetyAnnouncementsOnTheirFrames) {
  struct Case {
    u8 region;
    int index;
    int laterFrame;
    const char* first;
    const char* later;
  };
  const Case cases[] = {
      {1, 2, 162, "RIK_SP_021J.osq", "RIK_SP_020J.osq"},
      {2, 3, 180, "RIK_SP_021.osq", "RIK_SP_020.osq"},
      {1, 7, 156, "RIK_SP_019J.osq", "RIK_SP_020J.osq"},
      {3, 0, 186, "RIK_SP_019.osq", "RIK_SP_020.osq"},
  };
  for (const Case& c : cases) {
    g_VrbRegion = c.region;
    // Ends the previous row's message before the new one is set, so that the frame count begins
    // anew.
    g_pMessage->delMsg();
    g_pMessage->calc();
    g_pMessage->setMsg(2, c.index, 0);
    std::vector<std::pair<int, std::string>> heard;
    for (int frame = 1; frame <= 400; ++frame) {
      // A fresh capture per frame ties each console line to the frame that printed it.
      vrtest::ConsoleCapture console;
      g_pMessage->calc();
      for (const std::string& line : console.lines()) heard.emplace_back(frame, line);
    }
    auto line = [](const char* name) { return std::string("OSQ:") + name + "\n"; };
    const std::vector<std::pair<int, std::string>> expected = {{30, line(c.first)}, {c.laterFrame, line(c.later)}};
    // Comparing the whole list over 400 frames also proves that neither announcement repeats and
    // that no other line appears.
    EXPECT_EQ(heard, expected) << int{c.region} << " " << c.index;
  }
}

// Each copy moves from 1024 down to -1022 in steps of 2 and then jumps back to 1024. The second
// copy starts at 0, so after 512 steps it is due at -1024 and reappears at 1024 just as the first
// one reaches 0. After 1024 steps both are back where they began.
TEST_F(MessageTest, TheBannerScrollsTwoPixelsAFrameWithItsCopyHalfALapBehind) {
  g_pMessage->setMsg(4, 0, 0);
  std::vector<std::pair<f32, f32>> xs;
  // A few frames more than the 1024 of a full lap, so that xs[1024] exists and can be compared
  // with the start.
  for (int frame = 0; frame < 1030; ++frame) {
    g_pMessage->calc();
    const std::vector<DisplayRecorder::Text> texts = m_display.takeTexts();
    ASSERT_EQ(texts.size(), 2U);
    for (const DisplayRecorder::Text& t : texts) {
      EXPECT_EQ(t.entry.y, -8.0f);
      EXPECT_EQ(t.entry.colour[0], 0xFFFFFFFFU);
    }
    xs.emplace_back(texts[0].entry.x, texts[1].entry.x);
  }
  EXPECT_EQ(xs[0], std::make_pair(1024.0f, 0.0f));
  EXPECT_EQ(xs[1], std::make_pair(1022.0f, -2.0f));
  EXPECT_EQ(xs[511].first, 2.0f);
  EXPECT_EQ(xs[512], std::make_pair(0.0f, 1024.0f));  // the copy takes over at the edge
  EXPECT_EQ(xs[1024], xs[0]);                         // one lap is 512 steps of each copy
  // Another kind resets the counter.
  g_pMessage->setMsg(1, 0, 0);
  g_pMessage->calc();
  EXPECT_EQ(g_pMessage->m_iCounter, 0);
}

// Nine steps are more than the five time units need, so a time of 5 at the end means that the
// layouts stopped there. The sign's slot advances too, although kind 3 keeps it hidden.
TEST_F(MessageTest, PanelsAdvanceUntilTimeFiveThenHold) {
  g_pMessage->setMsg(3, 0, 0);
  for (int i = 0; i < 9; ++i) g_pMessage->calc();
  for (int slot : {g_gsysFenId1, g_gsysFenId2, g_gsysFenId3}) EXPECT_EQ(m_display.at(slot).time, 5.0f);
  // Restart reaches the message layouts through the coin handler.
  g_pCoin->Restart2D();
  for (int slot : {g_gsysFenId1, g_gsysFenId2, g_gsysFenId3}) EXPECT_EQ(m_display.at(slot).restarts, 1);
  // One of the coin handler's own layouts, restarted by the same call.
  EXPECT_EQ(m_display.at(g_pCoin->getId(gsysCoin::KIND_WAIT, 2)).restarts, 1);
}

}  // namespace

}  // namespace message_test
}  // namespace cabinettest
