#include "tools/dataset/FixtureCourse.h"

#include <bit>
#include <string>

#include "engine/database/tools/SceneBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/player/Vehicle.h"
#include "game/stage/StageArea.h"
#include "game/stage/tools/StageData.h"
#include "game/stage/tools/StageWriter.h"

namespace dataset {

namespace {

using namespace fixture;

constexpr s32 word(f32 v) { return std::bit_cast<s32>(v); }

// One record at a course frame, delivered once.
constexpr SM_EVENT_DATA_TBL at(f32 frame, const char* name, s32 command, s32 p0 = 0, s32 p1 = 0, s32 p2 = 0,
                               s32 p4 = 0, s32 p5 = 0) {
  return {SM_EVENT_DATA_TBL::KIND_ONCE, SM_EVENT_DATA_TBL::KIND_ONCE, frame, -1.0f, name, {p0, p1, p2, 0, p4, p5, 0, 0},
          command};
}

constexpr s32 kFire = VRBEventModule::COMMAND_FIRE;
constexpr s32 kVehicleHold = 3;  // "vrbVehicle": hold for word 0 frames

//                       frame     receiver            command  words 0-2 and 4-5
SM_EVENT_DATA_TBL s_eventsA[] = {
    at(0.0f, "vrbVehicle", kFire, 0, 0, 0, word(kSpeed), word(0.0f)),
    at(0.0f, "vrbAutoCamera", kFire, 0, 0, 0, word(kHomePitch), word(kHomeYaw)),
    at(1.0f, "vrbVehicleSound", kFire, 1, -1, -1),
    at(kHoldAt, "vrbVehicle", kVehicleHold, kHoldFrames),
    at(kWalkAt, "vrbVehicleType", kFire, acpVehicle::KIND_WALK, 0),
    at(kJeepAt, "vrbVehicleType", kFire, acpVehicle::KIND_JEEP, 0),
    at(kWaterFrom, "vrbShader", kFire, 1, kWaterPreset),
    SM_EVENT_END,
};
SM_EVENT_DATA_TBL s_eventsB[] = {
    at(0.0f, "vrbVehicle", kFire, 0, 0, 0, word(kSpeed), word(0.0f)),
    SM_EVENT_END,
};

constexpr char kModel[] = "field/stage1/fixture.efo";

extern const _sm_stage_data_tbl s_areaB;
const _sm_stage_data_tbl s_areaA = {
    kModel, "fixture_a", 1, "coldiv_fx_a_col.pvo", s_eventsA, 0, {{"fx_a.ixo", &s_areaB}}, nullptr};
const _sm_stage_data_tbl s_areaB = {
    kModel, "fixture_b", 1, "coldiv_fx_b_col.pvo", s_eventsB, 0, {{"fx_b.ixo", nullptr}}, nullptr};
const _sm_stage_data_tbl* const s_course[] = {&s_areaA, &s_areaB, nullptr};

vrbStageTools::GroundShape ground() {
  vrbStageTools::GroundShape g;
  g.length = kLength;
  g.halfWidth = kHalfWidth;
  // Both walls face the course.
  g.walls.push_back({vrbColliTools::kColourWall, kWallX, kWallFrom, kWallX, kWallTo, 0.0f, kWallHeight});
  g.walls.push_back({vrbColliTools::kColourWall, -kWallX, kWallTo, -kWallX, kWallFrom, 0.0f, kWallHeight});
  g.walls.push_back({vrbColliTools::kColourThrough, -kHalfWidth, kFenceZ, kHalfWidth, kFenceZ, 0.0f, 6.0f});
  g.waterFrom = kWaterFrom;
  g.waterTo = kWaterTo;
  return g;
}

// What the riders see of an area: the walls, the fence and the water as
// unlit boxes where the ground grid has them, one skeleton per area.
vrbStageTools::Bytes model(const std::vector<std::string>& parts) {
  ov::sdb::SceneBuilder b("fixture");
  struct Piece {
    const char* name;
    ov::_sSerial::_sColor8 colour;
    ov::_sSerial::_sVector3d size, at;
  } const pieces[] = {
      {"wall_r", {200, 200, 196, 255}, {2.0f, kWallHeight, kWallTo - kWallFrom},
       {kWallX + 1.0f, kWallHeight / 2, (kWallFrom + kWallTo) / 2}},
      {"wall_l", {200, 200, 196, 255}, {2.0f, kWallHeight, kWallTo - kWallFrom},
       {-kWallX - 1.0f, kWallHeight / 2, (kWallFrom + kWallTo) / 2}},
      {"fence", {150, 110, 60, 255}, {2 * kHalfWidth, 6.0f, 1.0f}, {0.0f, 3.0f, kFenceZ}},
      {"water", {40, 90, 200, 255}, {2 * kHalfWidth, 0.2f, kWaterTo - kWaterFrom},
       {0.0f, vrbStageTools::kWaterDepth - 0.1f, (kWaterFrom + kWaterTo) / 2}},
  };
  for (const std::string& part : parts) {
    auto* skeleton = b.addSkeleton(part);
    b.addBone(skeleton, part + "_root");
    for (const Piece& piece : pieces) {
      const std::string name = part + "_" + piece.name;
      auto* material = b.addMaterial(name, {.cullMode = 1, .lightingModel = 0, .emission = piece.colour, .shaderDesc = 0x2});
      auto* header = b.addShapeHeader(name, {{b.addBox(name, {.size = piece.size}), material}});
      b.addBone(skeleton, name, {.parent = part + "_root", .shapeHeader = header, .translation = piece.at});
    }
  }
  return b.bytes();
}

}  // namespace

const _sm_stage_data_tbl* const* fixtureCourse() { return s_course; }

int addFixtureCourse(vrbStageTools::StageArchive& archive) {
  const size_t before = archive.size();
  const std::string volume = "stage" + std::to_string(kFolder);
  std::vector<std::string> parts;
  for (const _sm_stage_data_tbl* area : s_course) {
    if (area == nullptr) break;
    parts.emplace_back(area->partName);
    archive.addGround(vrbStageTools::groundPath(kFolder, area->collision), ground());
    const std::string spline = area->branch[0].spline;
    archive.add(volume + "/anim/field/stage1/" + spline,
                vrbStageTools::courseSpline(spline.substr(0, spline.find('.')), kLength, kFrames,
                                            vrbStageTools::linkAhead(kLength, kTurn)));
  }
  archive.add(volume + "/model/" + kModel, model(parts));
  return static_cast<int>(archive.size() - before);
}

}  // namespace dataset
