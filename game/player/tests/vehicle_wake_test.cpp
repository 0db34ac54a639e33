// The ride vehicle's wakes: the boat, the tube and the helicopter start
// their movement layouts as game effects through the layout table on their
// own frames of the engine's counter, none during a story scene; a wake the
// banks lack starts nothing.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

// The fixtures first: their vertex formats must come before the GL headers.
#include "game/shell/tests/BankFixtures.h"

#include "engine/runtime/System.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"

namespace vehicle_wake_test {

namespace {

using V = ov::_sSerial::_sVector3d;

constexpr const char* kWakes[] = {"ny_boatside01", "ny_boatback01", "mn_slope01", "mn_splashwave01"};

class VehicleWakes : public banktest::BankSuite {
 protected:
  void SetUp() override {
    BankSuite::SetUp();
    std::map<std::string, banktest::Bytes> files = banktest::systemFiles(dir);
    for (const char* wake : kWakes) {
      if (wake != missing()) banktest::addLayout(files, std::string("system/other/fenwirth/") + wake);
    }
    banks = std::make_unique<vrbBankManager>();
    ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_SYSTEM, banktest::pack(dir, "system.xaf", files).c_str()));
    g_pBankManager = banks.get();
    table = std::make_unique<vrbFenwirth>();
    g_pFenwirth = table.get();
    savedCount = ov::_sSystem::ulCount;
  }
  void TearDown() override {
    ov::_sSystem::ulCount = savedCount;
    g_pFenwirth = nullptr;
    table.reset();
    g_pBankManager = nullptr;
    BankSuite::TearDown();
  }
  // A wake the banks lack (none here).
  virtual std::string missing() const { return ""; }
  struct Started {
    std::string name;
    V pos, dir;
    bool operator==(const Started&) const = default;
  };
  // The layouts running in the table, by name, then frees them all.
  std::vector<Started> takeStarted() {
    std::vector<Started> out;
    for (int i = 0; i < vrbFenwirth::kSlotNum; ++i) {
      const vrbFenwirth::SSlot& s = table->m_slot[i];
      if (s.iState != vrbFenwirth::STATE_RUNNING) continue;
      EXPECT_EQ(s.eMoveType, vrbFenwirth::MOVE_POS_DIR);
      EXPECT_EQ(s.iDrawGroup, 0) << "a game effect";
      std::string name = "?";
      for (const char* wake : kWakes) {
        if (table->getDataNo((std::string(wake) + ".fnr").c_str(), 2) == s.iDataNo) name = wake;
      }
      out.push_back({name, s.vPos, s.vDir});
      table->del(i);
    }
    return out;
  }

  std::unique_ptr<vrbFenwirth> table;
  u32 savedCount = 0;
};

TEST_F(VehicleWakes, EachKindStartsItsWakesOnItsFramesWhileItMoves) {
  struct Case {
    const char* what;
    s32 kind;
    u32 frame;
    V velocity;
    std::vector<Started> started;
  };
  const V p{10, 5, -20};
  const Case cases[] = {
      {"boat on a 7th frame: ahead by the flat velocity", acpVehicle::KIND_BOAT, 14, {1, 2, 0.5f},
       {{"ny_boatside01", {11, 5, -19.5f}, {1, 0, 0.5f}}, {"ny_boatback01", {11, 5, -19.5f}, {1, 0, 0.5f}}}},
      {"boat between", acpVehicle::KIND_BOAT, 15, {1, 2, 0.5f}, {}},
      {"boat rising only", acpVehicle::KIND_BOAT, 21, {0, 3, 0}, {}},
      {"tube on a 13th frame", acpVehicle::KIND_TUBE, 26, {0, -1, 0}, {{"mn_slope01", p, {0, -1, 0}}}},
      {"tube standing", acpVehicle::KIND_TUBE, 26, {0, 0, 0}, {}},
      {"tube between", acpVehicle::KIND_TUBE, 27, {0, -1, 0}, {}},
      {"helicopter on a 480th frame: on the water", acpVehicle::KIND_HELI, 960, {3, 0, 0},
       {{"mn_splashwave01", {10, 0, -20}, {0, 0, 0}}}},
      {"helicopter between", acpVehicle::KIND_HELI, 961, {3, 0, 0}, {}},
      {"jeep", acpVehicle::KIND_JEEP, 0, {1, 0, 1}, {}},
      {"walk", acpVehicle::KIND_WALK, 0, {1, 0, 1}, {}},
  };
  acpVehicle v;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    v.m_iKind = c.kind;
    v.m_vPos = p;
    v.m_vVelocity = c.velocity;
    ov::_sSystem::ulCount = c.frame;
    table->beginMoveEffect(&v);
    EXPECT_EQ(takeStarted(), c.started);
    // The boat's wake lays the vehicle's own velocity flat.
    EXPECT_EQ(v.m_vVelocity.y, c.kind == acpVehicle::KIND_BOAT ? 0.0f : c.velocity.y);
  }
  // Nothing at all while a story scene is requested or plays.
  ASSERT_NE(g_pFNScene, nullptr);
  g_pFNScene->m_bIdle = false;
  v.m_iKind = acpVehicle::KIND_BOAT;
  v.m_vVelocity = {1, 2, 0};
  ov::_sSystem::ulCount = 7;
  table->beginMoveEffect(&v);
  EXPECT_TRUE(takeStarted().empty());
  EXPECT_EQ(v.m_vVelocity.y, 2.0f);
  g_pFNScene->m_bIdle = true;
  table->beginMoveEffect(nullptr);
}

class VehicleWakesMissing : public VehicleWakes {
 protected:
  std::string missing() const override { return "mn_slope01"; }
};

TEST_F(VehicleWakesMissing, AWakeTheBanksLackStartsNothing) {
  acpVehicle v;
  v.m_iKind = acpVehicle::KIND_TUBE;
  v.m_vVelocity = {0, -1, 0};
  ov::_sSystem::ulCount = 13;
  console.clear();
  table->beginMoveEffect(&v);
  EXPECT_TRUE(takeStarted().empty());
  EXPECT_EQ(count("cannot find [ mn_slope01.fnr ]"), 1);
  // The others load from the banks when first needed.
  v.m_iKind = acpVehicle::KIND_HELI;
  ov::_sSystem::ulCount = 480;
  table->beginMoveEffect(&v);
  EXPECT_EQ(takeStarted().size(), 1u);
}

// The kinds' own steps leave the wakes, seeing the velocity of the frame
// before; the other kinds leave none.
TEST_F(VehicleWakes, TheBoatTubeAndHelicopterStepsLeaveTheirWakesEachFrame) {
  struct Case {
    s32 kind;
    u32 frames;
    size_t started;
  };
  const Case cases[] = {
      // Frames 7, 14 and 21 with a velocity (frame 0 has none yet): a pair each.
      {acpVehicle::KIND_BOAT, 28, 6},
      // Frames 13 and 26.
      {acpVehicle::KIND_TUBE, 27, 2},
      // Frames 0 and 480, moving or not.
      {acpVehicle::KIND_HELI, 481, 2},
      {acpVehicle::KIND_JEEP, 481, 0},
      {acpVehicle::KIND_CLIMB, 481, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    acpVehicle v;
    v.m_vCourseDir = {0, 0, 10};
    v.m_vCourseTilt = {0, 1, 0};
    v.m_iKind = c.kind;
    size_t started = 0;
    for (u32 frame = 0; frame < c.frames; ++frame) {
      ov::_sSystem::ulCount = frame;
      v.m_vCoursePos = {0, 0, static_cast<f32>(frame)};
      v.calc_vehicle();
      started += takeStarted().size();
    }
    EXPECT_EQ(started, c.started);
  }
}

}  // namespace

}  // namespace vehicle_wake_test
