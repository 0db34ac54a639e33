// The staff roll and the delayed slot deletion, two game tasks that drive
// layouts of the layout table by themselves.
#include "game/layout/tests/AddOnFixture.h"

#include "engine/runtime/System.h"
#include "engine/text/Fix.h"
#include "game/layout/FNSceneStuffRoll.h"
#include "platform/arcade/game/System.h"
#include "platform/arcade/input/InterfaceJvs.h"

namespace scene_roll_test {

namespace {

using addontest::SceneAddOns;
using ov::_sFix;
using ov::_sSystem;

constexpr const char* kRoll = "ny_ENGLISHstuffroll.fnr";

class StaffRoll : public SceneAddOns {
 protected:
  void TearDown() override {
    // The port status and the region are globals that outlive the fixture, so both go back to
    // their defaults before the next test.
    hold(false);
    g_VrbRegion = 0;
    SceneAddOns::TearDown();
  }
  static void hold(bool held) { _sInterfaceJvs::getPortInfo(2)->status = held ? 0x80000000u : 0u; }
  // The running slot of the roll's layout, -1 none.
  static int rollSlot() {
    // Mode 2 only looks the file up, without loading it. A negative number means the roll is not
    // loaded, and the loop below is then skipped so that no slot can match it.
    const int data = g_pFenwirth->getDataNo(kRoll, 2);
    for (int i = 0; i < vrbFenwirth::kSlotNum && data >= 0; ++i) {
      const vrbFenwirth::SSlot& s = g_pFenwirth->m_slot[i];
      if (s.iState == vrbFenwirth::STATE_RUNNING && s.iDataNo == data) return i;
    }
    return -1;
  }
};

TEST_F(StaffRoll, TheRollLastsFiftyTwoHundredLayoutFramesOrANinthOfThemHeld) {
  struct Row {
    const char* name;
    int region;
    bool held;
    int framesAlive;  // the roll ends in the frame after these
    int counter;      // its count after them
    bool slot;
  };
  // Held, the count grows by 9 a frame: 577 frames give 5193, still under 5200, and the 578th
  // gives 5202. Not held, it grows by 1 and reaches 5200 exactly. In both cases the next frame
  // ends the roll, and the region 1 row shows that the timing does not depend on having a slot.
  const Row rows[] = {
      {"nobody holds the button", 0, false, 5200, 5200, true},
      {"the button held from the start", 0, true, 578, 5202, true},
      {"region 1 without its files", 1, true, 578, 5202, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    g_VrbRegion = r.region;
    hold(r.held);
    auto* roll = new TStuffRoll();
    // The task goes away by itself when it ends, so the handle, looked up in the id manager, tells
    // afterwards whether it still lives.
    const u32 handle = roll->ulHandle;
    EXPECT_EQ(roll->m_iSlot >= 0, r.slot);
    if (r.slot) {
      EXPECT_EQ(roll->m_iSlot, rollSlot());
      EXPECT_EQ(g_pFenwirth->m_slot[roll->m_iSlot].eMoveType, vrbFenwirth::MOVE_OWNER);
      EXPECT_TRUE(g_pFenwirth->m_slot[roll->m_iSlot].bKeep);
    }
    // Copied now because the roll can no longer be read once its last frame has run.
    const int slot = roll->m_iSlot;
    for (int f = 0; f < r.framesAlive; ++f) tasks->execute();
    ASSERT_EQ(ov::_sIdManager::get(handle), roll);
    EXPECT_EQ(roll->m_iCounter, r.counter);
    tasks->execute();
    EXPECT_EQ(ov::_sIdManager::get(handle), nullptr) << "ended";
    if (r.slot) {
      EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
    }
    EXPECT_EQ(g_pFenwirth->getDataNo(kRoll, 2), -1) << "its files unloaded";
  }
}

TEST_F(StaffRoll, TheEndingScenesStartItAndItEndsThemIfStillPlaying) {
  hold(true);
  for (const bool another : {false, true}) {
    SCOPED_TRACE(another);
    scene().start(70, 1);
    frame();
    ASSERT_EQ(scene().m_iSceneNo, 70);
    EXPECT_GE(rollSlot(), 0) << "scene 70 starts the roll";
    // The change comes while the roll runs; the roll must go on for its full length and then leave
    // scene 62 playing.
    if (another) scene().change(62, 1);
    // The frame after start was the roll's first, so these 577 make 578 and the frame after them
    // ends it.
    for (int f = 1; f < 578; ++f) frame();
    EXPECT_GE(rollSlot(), 0);
    frame();
    EXPECT_EQ(rollSlot(), -1);
    if (another) {
      EXPECT_EQ(scene().m_iSceneNo, 62) << "another scene plays on";
      scene().del();
    } else {
      EXPECT_TRUE(scene().m_bIdle) << "the roll ended its scene";
    }
    frame();
  }
}

class DelayedDeletion : public SceneAddOns {
 protected:
  void SetUp() override {
    SceneAddOns::SetUp();
    _sSystem::ulFlags |= _sSystem::FLAG_FIX_READY;
    _sFix::clear();
  }
  void TearDown() override {
    _sFix::clear();
    _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_FIX_READY);
    SceneAddOns::TearDown();
  }
  // The overlay's lines of this frame as "x,y,colour:text".
  static std::vector<std::string> shown() {
    std::vector<std::string> lines;
    for (const _sFix::FIX_STRING* s = _sFix::getStringList(); s != nullptr; s = s->pNext) {
      std::string text = std::to_string(s->slX) + "," + std::to_string(s->slY) + "," + std::to_string(s->ulColor) + ":";
      // Narrowing each u16 to a char is enough for the plain ASCII text the rows expect.
      for (const u16* c = s->pwstrText; *c != 0; ++c) text += static_cast<char>(*c);
      lines.push_back(text);
    }
    return lines;
  }
};

TEST_F(DelayedDeletion, TheTimerCountsDownOnTheOverlayAndFreesItsSlotOnce) {
  struct Row {
    int frames;
    std::vector<std::vector<std::string>> shown;  // per frame until the slot is freed
  };
  // Cell (4, 14) is pixel (32, 224); colour type 14.
  const Row rows[] = {
      {0, {{}}},
      {3, {{"32,224,14:timer 2"}, {"32,224,14:timer 1"}, {}, {}}},
  };
  const int data = g_pFenwirth->getDataNo("hud/menu.fnr", 0);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.frames);
    const int slot = g_pFenwirth->set(data);
    ASSERT_GE(slot, 0);
    new_FNDelTimer(r.frames, slot);
    for (size_t f = 0; f < r.shown.size(); ++f) {
      SCOPED_TRACE(f);
      EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING);
      tasks->execute();
      EXPECT_EQ(shown(), r.shown[f]);
      // Emptied by hand so that the next pass sees just its own frame's lines.
      _sFix::clear();
    }
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_FREE);
    // The slot's next layout is not freed again.
    EXPECT_EQ(g_pFenwirth->set(data), slot);
    // Three more frames would expose a timer that still held the slot number.
    for (int f = 0; f < 3; ++f) tasks->execute();
    EXPECT_EQ(g_pFenwirth->m_slot[slot].iState, vrbFenwirth::STATE_RUNNING);
    g_pFenwirth->del(slot);
  }
}

}  // namespace

}  // namespace scene_roll_test
