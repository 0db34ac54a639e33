// The overlay's queue: positions, drawing order, text conversion and the
// limits of one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tests/ConsoleCapture.h"
#include "engine/runtime/System.h"
#include "engine/text/Fix.h"

namespace fix_queue_test {

namespace {

using ov::_sFix;
using ov::_sSystem;

// A copy of one queue entry. The text is held by value, so a result stays usable after the
// overlay's queue is cleared.
struct Queued {
  s32 x, y;
  u32 color;
  bool absolute;
  std::u16string text;
};

// Follows the pNext links from the head, so the result is in drawing order rather than in the
// order of the put calls. Each text is read up to its terminating zero.
std::vector<Queued> queued() {
  std::vector<Queued> out;
  for (const _sFix::FIX_STRING* s = _sFix::getStringList(); s != nullptr; s = s->pNext) {
    out.push_back({s->slX, s->slY, s->ulColor, s->bAbsolute != 0,
                   std::u16string(reinterpret_cast<const char16_t*>(s->pwstrText))});
  }
  return out;
}

class FixQueue : public testing::Test {
 protected:
  // The overlay's state is static and outlives a test, so queue, priority and encoding are set
  // afresh. Raising the ready flag by hand is enough for entries to be queued; no font is loaded
  // here.
  void SetUp() override {
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    _sFix::clear();
    _sFix::setPriority(0.0f);
    _sFix::setEncoding(_sFix::FIX_ENCODING_EUC);
  }
  // Lowers the flag again so that later tests in the same process don't find the overlay ready.
  void TearDown() override {
    _sFix::clear();
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
  }
};

TEST_F(FixQueue, CellsArePixelsFromTheOriginAndPixelsAreAbsolute) {
  _sFix::put(0, 0, "a%d", 1);
  // Cells are 8 x 16 pixels, so cell (2, 3) is queued as 2 * 8 = 16 and 3 * 16 = 48. The origin is
  // not part of these values; it is added at drawing.
  _sFix::put(2, 3, _sFix::FIX_COLOR_BOX_RED, "b");
  _sFix::put2(5, 6, _sFix::FIX_COLOR_GREEN, "c");
  _sFix::putPlain(1, 1, "%d");
  std::vector<Queued> q = queued();
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(q[0].x, 0);
  EXPECT_EQ(q[0].text, u"a1");
  EXPECT_EQ(q[0].color, 7u);
  EXPECT_FALSE(q[0].absolute);
  EXPECT_EQ(q[1].x, 16);
  EXPECT_EQ(q[1].y, 48);
  EXPECT_EQ(q[1].color, 9u);
  EXPECT_EQ(q[2].x, 5);
  EXPECT_EQ(q[2].y, 6);
  EXPECT_TRUE(q[2].absolute);
  EXPECT_EQ(q[3].text, u"%d");
}

TEST_F(FixQueue, GreaterPrioritiesComeLaterAndEqualOnesKeepTheirOrder) {
  const float priorities[] = {1.0f, 0.0f, 1.0f};
  const char* names[] = {"first", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    _sFix::setPriority(priorities[i]);
    _sFix::put(0, i, "%s", names[i]);
  }
  std::vector<Queued> q = queued();
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(q[0].text, u"second");
  EXPECT_EQ(q[1].text, u"first");
  EXPECT_EQ(q[2].text, u"third");
}

TEST_F(FixQueue, EncodingsConvertToUcs2) {
  // The encoding is applied at the put, so one queue can hold texts given in three encodings.
  _sFix::put(0, 0, "\xA4\xA2z");  // EUC-JP hiragana A
  _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
  _sFix::put(0, 1, "\x82\xA0z");
  _sFix::setEncoding(_sFix::FIX_ENCODING_UTF8);
  _sFix::put(0, 2, "\xE3\x81\x82z");
  for (const Queued& q : queued()) EXPECT_EQ(q.text, u"\u3042z");
}

TEST_F(FixQueue, TextThatDoesNotFitIsDroppedWholeAndReportedOnce) {
  // Formatted text is cut at 4095 bytes and EUC-JP text at 255 on its way
  // in; the limit counts the bytes handed over.
  vrtest::ConsoleCapture console;
  // The count is not reset by clear(), so the test compares with its starting value.
  const u32 dropped = _sFix::getDroppedCount();
  _sFix::putPlain(0, 0, std::string(300, 'e').c_str());
  EXPECT_EQ(queued()[0].text, std::u16string(255, u'e')) << "EUC-JP through its 256-byte work area";
  _sFix::clear();
  _sFix::setEncoding(_sFix::FIX_ENCODING_SJIS);
  _sFix::put(0, 0, "%s", std::string(5000, 'f').c_str());
  EXPECT_EQ(queued()[0].text, std::u16string(4095, u'f')) << "formatted text through its 4096-byte work area";
  _sFix::clear();
  _sFix::put(0, 0, "%s", std::string(100, 'a').c_str());  // 101 units used
  const size_t used = 101;
  // A text needs its length plus one unit for the terminator. Here 101 + 8090 + 1 = 8192 is
  // refused, while the 8089 characters of 'c' below make 8191 and fit.
  _sFix::putPlain(0, 1, std::string(8191 - used, 'b').c_str());
  EXPECT_EQ(_sFix::getStringCount(), 1u);
  ASSERT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.lines()[0], "warning: fix overflow.\n");
  _sFix::putPlain(0, 1, std::string(8191 - used, 'b').c_str());
  _sFix::putPlain(0, 1, std::string(8190 - used, 'c').c_str());
  EXPECT_EQ(_sFix::getStringCount(), 2u);
  EXPECT_EQ(console.lines().size(), 1u);

  _sFix::clear();
  // Each "x" takes two units, so the limit on entries is reached long before the one on text.
  for (u32 i = 0; i < _sFix::kMaxStrings + 5; ++i) _sFix::put(0, 0, "x");
  EXPECT_EQ(_sFix::getStringCount(), _sFix::kMaxStrings);
  EXPECT_EQ(_sFix::getDroppedCount(), dropped + 2 + 5) << "both texts too long and the entries past 512";
}

TEST_F(FixQueue, NothingIsQueuedWhileTheOverlayIsOffAndExecuteEmptiesTheFrame) {
  _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
  _sFix::put(0, 0, "off");
  EXPECT_EQ(_sFix::getStringCount(), 0u);
  _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
  _sFix::put(0, 0, "on");
  EXPECT_EQ(_sFix::getStringCount(), 1u);
  _sFix::execute();
  EXPECT_EQ(_sFix::getStringCount(), 0u);
  EXPECT_EQ(_sFix::getStringList(), nullptr);
}

}  // namespace

}  // namespace fix_queue_test
