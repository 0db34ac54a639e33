// A fixture world for the allied jeep's tests and benchmark, made with the
// project's writers and opened in the bank manager:
//
//   "su_jeep02.efo"        a body box and one bone of each tire name
//   the crews' models      "j_chest" and "j_wrist_R" over a box (crewModel)
//   "col_colli_jeep1.pvo"  the body's collision box, 24 x 15 x 50 (a wall)
//   "route.ixo"            a straight route: eye (0, 10, 10 f), frames 0-60
//   "route_short.ixo"      the same over 7 frames (last frame 6)
//   "route_nocam.ixo"      an animation without a camera track
//   "vehicle_car_tirefire" the tire-fire layout (placeholder resources)
//   "ny_machinegun01", "ny_hit_metal01"  the gun's and the ram's layouts
//   "mn_spray01"           the first spray's layout (the second has none)
//   the scenes' routes, straight like "route.ixo" over 61 frames:
//   "st1_parts04a_companion.ixo" 10 a frame, "st1_parts05b_companion_b.ixo"
//   20 and "st1_parts05b_companion.ixo" 5 (0 with Files::stillRoute)
//
// and a ground grid for the collision manager's land cell, one heightfield
// over x, z in [-500, 500] (lattice 10): a floor y = 0 for x < -100, a step
// for -100 <= x <= 100 (y = 0 for z < 0, y = kStep from z = 0 on) and a 20
// degree slope y = (x - 100) tan 20 for x > 100.
//
// The game task system with a base manager, the presentation objects (the
// jeep's tree goes to layer 8), the collision managers and the layout table
// are up while a test runs; every global is restored afterwards.
#pragma once

// The bank manager's header comes before the input layer's, whose window
// system names collide with the engine's.
#include "game/shell/BankManager.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "anim/tools/AnimWriter.h"
#include <gtest/gtest.h>

#include "engine/database/SceneDatabase.h"
#include "engine/database/tools/SceneBuilder.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "engine/task/IdManager.h"
#include "game/collision/CollisionLandModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/player/Vehicle.h"
#include "game/player/tests/CamTargets.h"
#include "game/presentation/tests/PresentationStack.h"
#include "game/shell/TaskSystem.h"
#include "game/stage/VehicleAlly.h"
#include "game/stage/tools/StageWriter.h"
#include "testkit/TempDir.h"

namespace allytest {

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;
using vrbStageTools::Bytes;

inline constexpr f32 kStepHeight = 2.0f;
inline constexpr f32 kSlopeDegrees = 20.0f;
// Where each part of the ground lies (x of a jeep standing on it).
inline constexpr f32 kFloorX = -300.0f;
inline constexpr f32 kStepX = 0.0f;
inline constexpr f32 kSlopeX = 300.0f;

inline f32 groundHeight(f32 x, f32 z) {
  if (x > 100.0f) return (x - 100.0f) * std::tan(kSlopeDegrees * 3.14159265f / 180.0f);
  if (x >= -100.0f && z >= 0.0f) return kStepHeight;
  return 0.0f;
}

inline VRBPal::CollisionDivObject* groundGrid() {
  constexpr int kCount = 100;
  constexpr f32 kLattice = 10.0f;
  std::vector<f32> heights;
  for (int z = 0; z <= kCount; ++z) {
    for (int x = 0; x <= kCount; ++x) heights.push_back(groundHeight(-500.0f + kLattice * x, -500.0f + kLattice * z));
  }
  return vrbColliTools::DivisionBuilder(-500, -500, 100, 100, 10, 10)
      .heightfield(vrbColliTools::kColourGround, -500, -500, kLattice, kCount, kCount, heights)
      .build();
}

inline Bytes jeepModel() {
  ov::sdb::SceneBuilder b("su_jeep02");
  auto* material = b.addMaterial("jeep_material", {});
  auto* body = b.addShapeHeader("jeep_body", {{b.addBox("jeep_body_box"), material}});
  auto* skeleton = b.addSkeleton("jeep");
  b.addBone(skeleton, "body", {.shapeHeader = body});
  const char* names[] = {"tire_FL", "tire_FR", "tire_LL", "tire_LR"};
  for (int i = 0; i < TVehicleAlly::kTires; ++i) {
    b.addBone(skeleton, names[i], {.parent = "body", .translation = TVehicleAlly::s_vecTireMount[i]});
  }
  return b.bytes();
}

// A character's model as the scripts' crews, guides and spiders use it: a
// chest the camera follows and a right wrist that holds a gun.
inline Bytes crewModel(const char* name) {
  ov::sdb::SceneBuilder b(name);
  auto* material = b.addMaterial(std::string(name) + "_material", {});
  auto* body = b.addShapeHeader(std::string(name) + "_body", {{b.addBox(std::string(name) + "_box"), material}});
  auto* skeleton = b.addSkeleton(name);
  b.addBone(skeleton, "j_root", {.shapeHeader = body});
  b.addBone(skeleton, "j_chest", {.parent = "j_root", .translation = {0, 1.2f, 0}});
  b.addBone(skeleton, "j_wrist_R", {.parent = "j_chest", .translation = {0.4f, 0, 0.2f}});
  return b.bytes();
}
constexpr const char* kCrewModels[] = {"si_crew_01_easy", "si_crew_01", "si_crew_02", "si_guide", "tt_spider_a"};

// Six outward faces of the box lo-hi: each a corner and two edges u, v with
// v x u outward.
inline std::vector<s32> boxBlock(const Vec3& lo, const Vec3& hi) {
  const Vec3 dx{hi.x - lo.x, 0, 0}, dy{0, hi.y - lo.y, 0}, dz{0, 0, hi.z - lo.z};
  struct Face {
    Vec3 c, u, v;
  };
  const Face faces[] = {{{lo.x, hi.y, lo.z}, dx, dz}, {lo, dz, dx}, {{hi.x, lo.y, lo.z}, dz, dy},
                        {lo, dy, dz},                 {{lo.x, lo.y, hi.z}, dy, dx}, {lo, dx, dy}};
  vrbColliTools::BlockBuilder block;
  block.group(vrbColliTools::kColourWall);
  for (const Face& f : faces) {
    block.triangle(f.c, f.c + f.u, f.c + f.v);
    block.triangle(f.c + f.u, f.c + f.u + f.v, f.c + f.v);
  }
  return block.words();
}

inline Bytes readFile(const std::string& path) {
  Bytes bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    int c;
    while ((c = std::fgetc(f)) != EOF) bytes.push_back(static_cast<u8>(c));
    std::fclose(f);
  }
  return bytes;
}

// The object's file; empty when it could not be written.
inline Bytes objectFile(const vrtest::TempDir& dir, palvoren::Object* object, const std::string& name) {
  const std::string path = dir.file(name);
  const bool saved = vrbColliTools::saveObject(object, path);
  object->unlink();
  return saved ? readFile(path) : Bytes{};
}

inline Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// What the archive holds.
enum class Collision { kBox, kMissing, kForeign };
struct Files {
  bool model = true;
  Collision collision = Collision::kBox;
  bool stillRoute = false;
};

inline vrbStageTools::StageArchive jeepFiles(const vrtest::TempDir& dir, const Files& files) {
  vrbStageTools::StageArchive archive;
  if (files.model) archive.add("stage1/model/su_jeep02.efo", jeepModel());
  for (const char* crew : kCrewModels) archive.add(std::string("stage1/model/") + crew + ".efo", crewModel(crew));
  if (files.collision == Collision::kBox) {
    archive.add("stage1/collision/col_colli_jeep1.pvo",
                objectFile(dir, vrbColliTools::makeCollisionObject(boxBlock({-12, 0, -25}, {12, 15, 25})),
                           "box.pvo"));
  } else if (files.collision == Collision::kForeign) {
    archive.add("stage1/collision/col_colli_jeep1.pvo",
                objectFile(dir, vrbColliTools::DivisionBuilder(0, 0, 10, 10, 1, 1).build(), "division.pvo"));
  }
  archive.add("stage1/anim/route.ixo", vrbStageTools::courseSpline("route", 600.0f, 61, vrbStageTools::linkAhead(0, 0)));
  archive.add("stage1/anim/route_short.ixo",
              vrbStageTools::courseSpline("route_short", 60.0f, 7, vrbStageTools::linkAhead(0, 0)));
  ixo::writer::Animation nocam("route_nocam", 30, ixo::writer::kCompact);
  nocam.nodes.emplace_back().name = "route_nocam_node";
  archive.add("stage1/anim/route_nocam.ixo", ixo::writer::bytes(nocam));
  archive.add("stage1/other/fenwirth/vehicle_car_tirefire.fnd", text("tire fire layout data"));
  archive.add("stage1/other/fenwirth/vehicle_car_tirefire.fnr", text("tire fire layout resources"));
  archive.add("stage1/anim/st1_parts04a_companion.ixo",
              vrbStageTools::courseSpline("st1_parts04a_companion", 600.0f, 61, vrbStageTools::linkAhead(0, 0)));
  archive.add("stage1/anim/st1_parts05b_companion_b.ixo",
              vrbStageTools::courseSpline("st1_parts05b_companion_b", 1200.0f, 61, vrbStageTools::linkAhead(0, 0)));
  archive.add("stage1/anim/st1_parts05b_companion.ixo",
              vrbStageTools::courseSpline("st1_parts05b_companion", files.stillRoute ? 0.0f : 300.0f, 61,
                                          vrbStageTools::linkAhead(0, 0)));
  for (const char* layout : {"ny_machinegun01", "ny_hit_metal01", "mn_spray01"}) {
    archive.add(std::string("stage1/other/fenwirth/") + layout + ".fnd", text("effect layout data"));
    archive.add(std::string("stage1/other/fenwirth/") + layout + ".fnr", text("effect layout resources"));
  }
  return archive;
}

// The world for one jeep at a time. Make the jeep with make(); frame() runs
// the game task system's walk once (calc, then draw). `error` says what
// could not be set up (empty: all of it).
class AllyWorld {
 public:
  explicit AllyWorld(const Files& files = {}) {
    stack = std::make_unique<vrtest::PresentationStack>();
    stack->main.m_pSceneManager8 = stack->layer(8);
    ov::_sIdManager::initialize();
    tasks = std::make_unique<_acpTaskManager>();
    tasks->initialize(0);
    _acpTaskManager::setCurrentSystem(0);
    // Collects the jeep's camera targets for the tests to take.
    vrtest::makeCollectingAutoCamera();
    banks = std::make_unique<vrbBankManager>();
    const std::string archive = dir.file("jeep.xaf");
    if (!jeepFiles(dir, files).pack(dir.file("work"), archive, &error)) return;
    if (!banks->openFileXaf(vrbBankManager::BANK_SYSTEM, archive.c_str())) error = "cannot open " + archive;
    g_pBankManager = banks.get();
    banks->load("stage1/", false);
    VRBCollisionManagerBase::s_vecCenter = {0, 0, 0};
    new_CollisionManager();
    ground = groundGrid();
    land = std::make_unique<VRBCollisionLandModule>(ground, "ground");
    land->setMatrixPtr(&Mat34::unit, 0);
    g_pFenwirth = new vrbFenwirth();
  }
  ~AllyWorld() {
    delete_VehicleAlly();
    delete g_pFenwirth;
    g_pFenwirth = nullptr;
    g_pFNScene = nullptr;
    land.reset();
    if (ground != nullptr) ground->unlink();
    delete_CollisionManager();
    tasks.reset();
    g_pBankManager = nullptr;
    banks.reset();
    stack.reset();
    ov::_sSerial::_sSceneDatabase::killOccupants();
    ixo::AnimDatabase::terminate();
  }
  AllyWorld(const AllyWorld&) = delete;
  AllyWorld& operator=(const AllyWorld&) = delete;

  // A new current jeep, as the factories make it.
  static TVehicleAlly* make() {
    delete_VehicleAlly();
    TVehicleAlly::m_pVehicleAlly = new TVehicleAlly;
    return TVehicleAlly::m_pVehicleAlly;
  }
  void frame() { tasks->execute(); }

  vrtest::TempDir dir{"ally"};
  std::string error;
  std::unique_ptr<vrtest::PresentationStack> stack;
  std::unique_ptr<_acpTaskManager> tasks;
  std::unique_ptr<vrbBankManager> banks;
  VRBPal::CollisionDivObject* ground = nullptr;
  std::unique_ptr<VRBCollisionLandModule> land;
};

// A posture: yawed by `yaw` radians, at p.
inline Mat34 placed(const Vec3& p, f32 yaw = 0.0f) {
  Mat34 m = Mat34::unit;
  TVehicleAlly::turnYaw(m, yaw);
  m.m[0][3] = p.x;
  m.m[1][3] = p.y;
  m.m[2][3] = p.z;
  return m;
}

inline Vec3 positionOf(const Mat34& m) { return {m.m[0][3], m.m[1][3], m.m[2][3]}; }
inline Vec3 column(const Mat34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }

// The ride vehicle: placed by hand, or driven along the fixture's straight
// route (eye (0, 10, 10 f)) by its own course step.
class Ride {
 public:
  Ride() { g_pVehicle = &vehicle; }
  ~Ride() { g_pVehicle = nullptr; }
  Ride(const Ride&) = delete;
  Ride& operator=(const Ride&) = delete;

  // At p facing yaw (radians; 0 faces +z), moving by `velocity` a frame.
  void place(const Vec3& p, f32 yaw = 0.0f, const Vec3& velocity = Vec3::zero) {
    vehicle.m_vPos = p;
    vehicle.m_mtxWorld = placed(Vec3::zero, yaw);
    vehicle.m_angle = {0, static_cast<s32>(std::lround(yaw * 65536.0f / (2.0f * 3.14159265f))), 0};
    vehicle.m_vVelocity = velocity;
  }
  // Along the route at `frames` course frames a game frame.
  void drive(f32 frames) {
    vehicle.setSplineFile("route.ixo");
    vehicle.m_iKind = acpVehicle::KIND_SPLINE;
    vehicle.setTgtSpeed(frames * 216.0f, 0.0f);
    driving = true;
  }
  void step() {
    if (driving) vehicle.exec();
  }

  acpVehicle vehicle;
  bool driving = false;
};

// The scene system over a recording GL, made once per test suite
// (SetUpTestSuite / TearDownTestSuite).
inline std::unique_ptr<ov::GLRecorder>& suiteGL() {
  static std::unique_ptr<ov::GLRecorder> gl;
  return gl;
}
inline void startSuiteScene() {
  suiteGL() = std::make_unique<ov::GLRecorder>();
  ov::_sScene::initialize();
}
inline void stopSuiteScene() {
  ov::_sScene::terminate();
  suiteGL().reset();
}

inline void expectNear(const Vec3& got, const Vec3& want, f32 tolerance, const std::string& what = "") {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

}  // namespace allytest
