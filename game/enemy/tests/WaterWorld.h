// The ground of the water species' tests and benchmarks: the species'
// models and animations (SpeciesModels.h) and two collision squares on the
// water strider's joints in a mounted bank, a water surface of 2000 x 2000 at
// y = 0 in the current collision manager, the game camera on the species
// tests' rig (GameCameraRig.h) posed by the test, a ride vehicle standing at a chosen place, the stage manager's areas
// named by the test, and the layout table (its effects are stand-ins that
// log). Plain object, no test framework: construct it after the task
// manager, the id manager and the enemy manager, before any species.
//
//   enemytest::WaterWorld world;
//   ASSERT_TRUE(world.open());
//   world.area(1, "parts02c");
//
// Where the held vehicle is not enough (a stop, a pose), a script of keys
// sets its speed reading, course position and pose word from each key's
// frame on, and a timeline names the current area from its keys' frames
// on; play(frame) applies both, once a frame:
//
//   world.vehicleKeys = {{0, 30, 0, 0}, {120, 0, 400, 3}};   // stops at frame 120
//   world.areaKeys = {{0, "parts04a_01"}, {300, "parts04b_01"}};
#pragma once

#include <memory>
#include <string>
#include <vector>

// The writers first: the GL recorder's system headers define names the
// engine's vertex formats use.
#include "game/enemy/tests/SpeciesModels.h"
#include "engine/runtime/System.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/enemy/tests/EnemyFixture.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/enemy/tests/GroundFixture.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/stage/StageManager.h"

namespace enemytest {

class WaterWorld {
 public:
  WaterWorld() {
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    m_water = std::make_unique<LevelSurface>(vrbColliTools::kColourWater, "water", 1000.0f);
    camera({0, 20, 60}, {0, 0, 0});
    m_ride = g_pVehicle;
    g_pVehicle = &m_vehicle;
    m_stage = std::make_unique<VRBStageManager>();
    m_fenwirth = g_pFenwirth;
    g_pFenwirth = &m_effects;
  }
  ~WaterWorld() {
    g_pFenwirth = m_fenwirth;
    m_stage.reset();
    g_pVehicle = m_ride;
    m_water.reset();
    delete_CollisionManager();
  }
  WaterWorld(const WaterWorld&) = delete;
  WaterWorld& operator=(const WaterWorld&) = delete;

  // The scene tables, once around a suite or a benchmark run.
  static void openScene() {
    s_gl = std::make_unique<ov::GLRecorder>();
    ov::_sScene::initialize();
  }
  static void closeScene() {
    ov::_sScene::terminate();
    s_gl.reset();
  }

  // The species' rows and the strider's two collision squares.
  bool open() {
    for (const FixtureModel& row : fixtureModels()) m_bank.add("system/model/" + row.file, fixtureModelBytes(row));
    for (const FixtureAnimation& row : fixtureAnimations()) {
      m_bank.add("system/anim/" + row.file, fixtureAnimationBytes(row));
    }
    for (const char* joint : {"j_belly2", "j_chest"}) {
      const FixtureCollision row{std::string("tt_spider_a/col_colli_") + joint + ".pvo", joint, 5.0f};
      m_bank.add("collision/enemy/" + row.file, fixtureCollisionBytes(row, m_dir));
    }
    return m_bank.open();
  }

  // The game camera's pose; the ride camera would sit on the vehicle's eye
  // point, so the vehicle is out of its sight while it is posed.
  void camera(const ov::_sSerial::_sVector3d& eye, const ov::_sSerial::_sVector3d& target) {
    acpVehicle* vehicle = g_pVehicle;
    g_pVehicle = nullptr;
    m_rig.pose(eye, target);
    g_pVehicle = vehicle;
  }
  // The vehicle at a point, unrotated, on a spline frame.
  void vehicleAt(const ov::_sSerial::_sVector3d& p, float splineFrame = 0.0f) {
    m_vehicle.m_vPos = p;
    m_vehicle.m_mtxPlaced = at(p.x, p.y, p.z);
    m_vehicle.m_fDistance = splineFrame;
  }
  // Area n places from the current one gets the name.
  void area(int n, const char* name) {
    m_areas[n + 3] = {};
    m_areas[n + 3].partName = name;
    m_stage->getStageAreaDataPtr(n)->pArea = &m_areas[n + 3];
  }

  // One key of the vehicle's script, in force from its frame on.
  struct VehicleKey {
    int frame;
    float speedReading;
    float distance;  // the course position
    int pose;        // the pose word
  };
  // One key of the area timeline: the current area's name from its frame on.
  struct AreaKey {
    int frame;
    const char* name;
  };
  // The keys in force at `frame` (the last of each list whose frame is not
  // after it) applied; nothing before the first key.
  void play(int frame) {
    const VehicleKey* v = inForce(vehicleKeys, frame);
    if (v != nullptr) {
      m_vehicle.m_fSpeedReading = v->speedReading;
      m_vehicle.m_fDistance = v->distance;
      m_vehicle.m_iSubMode = v->pose;
    }
    const AreaKey* a = inForce(areaKeys, frame);
    if (a != nullptr && a != m_areaInForce) {
      area(0, a->name);
      m_areaInForce = a;
    }
  }

  std::vector<VehicleKey> vehicleKeys;
  std::vector<AreaKey> areaKeys;
  GameCameraRig m_rig;
  acpVehicle m_vehicle;
  vrbFenwirth m_effects;

 private:
  template <class Key>
  static const Key* inForce(const std::vector<Key>& keys, int frame) {
    const Key* found = nullptr;
    for (const Key& k : keys) {
      if (k.frame <= frame) found = &k;
    }
    return found;
  }

  const AreaKey* m_areaInForce = nullptr;
  vrtest::TempDir m_dir{"water_colli"};
  banktest::MountedBank m_bank{"water"};
  std::unique_ptr<LevelSurface> m_water;
  std::unique_ptr<VRBStageManager> m_stage;
  _sm_stage_data_tbl m_areas[7] = {};
  acpVehicle* m_ride = nullptr;
  vrbFenwirth* m_fenwirth = nullptr;
  static inline std::unique_ptr<ov::GLRecorder> s_gl;
};

}  // namespace enemytest
