#include "tools/dataset/StageSet.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <map>

#include "anim/tools/AnimWriter.h"
#include "game/collision/tools/BlockBuilder.h"
#include "game/collision/tools/CollisionWriter.h"
#include "game/enemy/ai/EnemyDango.h"
#include "game/enemy/ai/EnemyDragonfly.h"
#include "game/enemy/ai/EnemyLeech.h"
#include "game/enemy/boss/EnemyBossBtflyData.h"
#include "game/enemy/boss/EnemyBossFrogLocal.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/boss/EnemyBossSpiderLocal.h"
#include "game/enemy/group/EnemyFrog.h"
#include "game/enemy/group/EnemyGerris.h"
#include "game/enemy/group/EnemyLethocerus.h"
#include "game/enemy/group/EnemySpiderData.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/group/EnemySpiderWC.h"
#include "game/object/ObjAiAMCharacterData.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantData.h"
#include "game/enemy/tests/PlantMotionFrames.h"
#include "game/player/UdeAnimMod.h"
#include "game/stage/tools/StageData.h"

namespace dataset {

bool writeStageData(int folder, const std::string& bankDirectory, std::string* error) {
  vrbStageTools::StageArchive files;
  // The level-of-detail pictures as haze: their placeholder rectangles stand
  // upright across the course 400 high, in front of the far hills of the
  // stage's sky, where plain colours would hide what the sky shows.
  if (vrbStageTools::addStageData(folder, files, vrbStageTools::LodPictures::kHaze) == 0) {
    *error = "no course area has its files in stage folder " + std::to_string(folder);
    return false;
  }
  return files.write(bankDirectory, error);
}

std::set<std::string> armMotionNames() {
  std::set<std::string> names;
  for (const auto* lists : {&UdeAnimDataTblTbl_L, &UdeAnimDataTblTbl_R, &UdeAnimDataTblTbl_G}) {
    const auto& sizes = lists == &UdeAnimDataTblTbl_L   ? UdeAnimDataTblSize_L
                        : lists == &UdeAnimDataTblTbl_R ? UdeAnimDataTblSize_R
                                                        : UdeAnimDataTblSize_G;
    for (int stage = 0; stage < 8; ++stage) {
      for (int part = 0; part < 2; ++part) {
        const UdeAnimData* list = (*lists)[stage][part];
        for (s32 i = 0; list != nullptr && i < sizes[stage][part]; ++i) names.insert(list[i].file);
      }
    }
  }
  return names;
}

// --- the plant boss's parts on its stalk ---------------------------------------

namespace {

using PlantQuat = ov::_sSerial::_sQuaternion;
using PlantVec = ov::_sSerial::_sVector3d;

PlantQuat plantTurn(float ax, float ay, float az, float radians) {
  const float s = std::sin(radians / 2);
  return {ax * s, ay * s, az * s, std::cos(radians / 2)};
}
// a then b, as the matrices a x b (b acts first on a point).
PlantQuat plantTimes(const PlantQuat& a, const PlantQuat& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
PlantVec plantRotate(const PlantQuat& q, const PlantVec& v) {
  const PlantQuat p = plantTimes(plantTimes(q, {v.x, v.y, v.z, 0}), {-q.x, -q.y, -q.z, q.w});
  return {p.x, p.y, p.z};
}
// T(position) x Ry x Rx x Rz of a placement row, as the boss builds it.
PlantPartPlace plantRowPlace(const float position[3], const float rotation[3]) {
  const PlantQuat turn = plantTimes(plantTimes(plantTurn(0, 1, 0, rotation[1]), plantTurn(1, 0, 0, rotation[0])),
                                    plantTurn(0, 0, 1, rotation[2]));
  return {{position[0], position[1], position[2]}, turn};
}
// a x b of two places.
PlantPartPlace plantThen(const PlantPartPlace& a, const PlantPartPlace& b) {
  const PlantVec moved = plantRotate(a.turn, b.at);
  return {{a.at.x + moved.x, a.at.y + moved.y, a.at.z + moved.z}, plantTimes(a.turn, b.turn)};
}

// The arm-A slot a motion of the arm plays in, by its name's "_r0N" (R1 to
// R3, slots 0 to 2) or "_l0N" (L1 to L3, slots 3 to 5); -1 for none.
int plantArmASlot(const std::string& stem) {
  for (size_t at = stem.find('_'); at != std::string::npos; at = stem.find('_', at + 1)) {
    if (at + 3 >= stem.size() || stem[at + 2] != '0' || stem[at + 3] < '1' || stem[at + 3] > '3') continue;
    const int n = stem[at + 3] - '1';
    if (stem[at + 1] == 'r') return n;
    if (stem[at + 1] == 'l') return 3 + n;
  }
  return -1;
}

}  // namespace

PlantPartPlace plantStalkJoint(const std::string& joint) {
  if (joint == "offset") return {{0, 0, 0}, {0, 0, 0, 1}};
  int n = 0;
  if (joint != "j_pelvis") {
    if (joint.size() != 9 || joint.compare(0, 8, "j_stalk_") != 0 || joint[8] < '1' || joint[8] > '4') {
      return {{0, 0, 0}, {0, 0, 0, 0}};
    }
    n = joint[8] - '0';
  }
  return {{0, kPlantStalkPelvisY + kPlantStalkStep * static_cast<float>(n), 0}, kPlantStalkTurn};
}

std::optional<PlantPartPlace> plantPartPlace(const std::string& species, const std::string& stem) {
  if (species == "su_plant_stalk") return plantStalkJoint("j_pelvis");
  if (species == "su_plant_syokusyu_a") {
    const int slot = plantArmASlot(stem);
    if (slot < 0) return std::nullopt;
    const __plant_arm_a_data& row = ArmA_PosRot_Table[slot];
    return plantThen(plantStalkJoint(row.joint), plantRowPlace(row.position, row.rotation));
  }
  const bool large = species == "su_plant_flower_l";
  if (!large && species != "su_plant_flower_s") return std::nullopt;
  const __pos_rot& row = large ? FlowerL_PosRot_Table[0] : FlowerS_PosRot_Table[0];
  const PlantPartPlace place = plantThen(plantStalkJoint(row.joint), plantRowPlace(row.position, row.rotation));
  return large ? place : plantThen(place, {{0, kPlantFlowerSAhead, 0}, {0, 0, 0, 1}});
}

namespace {

// A still motion for each name under the folder, its track on the bone. A
// name may carry folders of its own ("/anim/enemy/dra/kw_dra_fly01.ixo":
// the game looks it up by that tail), which lie under the folder too. With
// `walksCarry`, the walks and runs move the bone ahead kWalkStep a frame
// instead: a species that walks by its root motion (its bone the root
// "offset") then comes forward as its legs go.
std::optional<ov::_sSerial::_sVector3d> plantKidnapGrip(const std::string& species) {
  const bool rik = species == "plant_rik";
  if (!rik && species != "plant_mirel") return std::nullopt;
  // Arm R3's rise (slot 2) or arm L3's (slot 5): the arms that seize.
  const std::optional<PlantPartPlace> arm = plantPartPlace("su_plant_syokusyu_a", rik ? "_r03" : "_l03");
  if (!arm) return std::nullopt;
  return plantThen(*arm, {{kPlantArmAGrip, 0, 0}, {0, 0, 0, 1}}).at;
}

bool writeStillMotions(const std::filesystem::path& directory, const std::set<std::string>& names,
                       const char* bone, int frames, std::string* error, bool walksCarry = false,
                       const std::string& placedSpecies = {}) {
  for (const std::string& name : names) {
    const std::filesystem::path relative = std::filesystem::path(name).relative_path();
    const std::string stem = relative.stem().string();
    if (stem.empty() || relative.filename() != relative.stem().string() + ".ixo") {
      *error = "the motion name '" + name + "' is not a motion file";
      return false;
    }
    ixo::writer::Animation still(stem, frames, ixo::writer::kCompact);
    ixo::writer::NodeTrack& root = still.nodes.emplace_back();
    root.name = bone;
    root.translationKeys[1].samples.assign(static_cast<size_t>(frames), 0.0f);
    if (walksCarry && isWalkMotion(stem)) {
      for (int f = 0; f < frames; ++f) root.translationKeys[2].samples.push_back(kWalkStep * static_cast<float>(f));
    }
    if (const std::optional<ov::_sSerial::_sVector3d> grip = plantKidnapGrip(placedSpecies)) {
      root.translationKeys[0].samples = {grip->x};
      root.translationKeys[1].samples = {grip->y};
      root.translationKeys[2].samples = {grip->z};
    }
    if (const std::optional<PlantPartPlace> place = plantPartPlace(placedSpecies, stem)) {
      // One sample a channel: the pelvis holds its place the whole motion.
      ixo::writer::NodeTrack& pelvis = still.nodes.emplace_back();
      pelvis.name = "j_pelvis";
      const float at[3] = {place->at.x, place->at.y, place->at.z};
      const float turn[4] = {place->turn.x, place->turn.y, place->turn.z, place->turn.w};
      for (int i = 0; i < 3; ++i) pelvis.translationKeys[i].samples = {at[i]};
      for (int i = 0; i < 4; ++i) pelvis.rotationKeys[i].samples = {turn[i]};
    }
    const std::filesystem::path file = directory / relative;
    std::error_code why;
    std::filesystem::create_directories(file.parent_path(), why);
    const std::string path = file.string();
    if (!ixo::writer::save(still, path.c_str())) {
      *error = "can not write the motion " + path;
      return false;
    }
  }
  return true;
}

}  // namespace

bool writeLineMotion(const std::string& path, const std::string& bone, int frames, const float start[3],
                     const float step[3], std::string* error) {
  const std::filesystem::path file(path);
  ixo::writer::Animation line(file.stem().string(), frames, ixo::writer::kCompact);
  ixo::writer::NodeTrack& track = line.nodes.emplace_back();
  track.name = bone;
  for (int f = 0; f < frames; ++f) {
    for (int axis = 0; axis < 3; ++axis) {
      track.translationKeys[axis].samples.push_back(start[axis] + step[axis] * static_cast<float>(f));
    }
  }
  std::error_code why;
  std::filesystem::create_directories(file.parent_path(), why);
  if (!ixo::writer::save(line, path.c_str())) {
    *error = "can not write the motion " + path;
    return false;
  }
  return true;
}

namespace {

// An animation table and its size.
struct MotionTable {
  const VRBEnemyAnimationTable* rows = nullptr;
  int size = 0;
};

// Columns: the species' name (its model's, or its table's where a model
// plays several), its animation table and the root bone the still motions
// hold; then the tables whose files the bank holds already (written by
// another writer or row), which are left out, so that a file's name has one
// file in the bank.
struct SpeciesMotions {
  const char* species;
  MotionTable table;
  const char* bone;
  std::array<MotionTable, 3> held{};
  bool walks = false;  // walks by its root motion: its walks carry it
  // The length of the motion of a row of the table (null: all
  // kSpeciesMotionFrames).
  int (*frames)(int row) = nullptr;
};
constexpr MotionTable kSample{Animation_Sample, Animation_Sample_Size};
constexpr MotionTable kSpider360{Animation_Spider360.data(), Animation_Spider360_Size};
constexpr MotionTable kGerris{Animation_Gerris, Animation_Gerris_Size};
constexpr MotionTable kSpiderWC{Animation_SpiderWC, Animation_SpiderWC_Size};
int plantFrames(int) { return enemytest::plant::kAnimationFrames; }
// The spider boss's motions reach the last frame its sequences act at (the
// show's 110).
constexpr int kSpiderBossMotionFrames = 120;
int spiderBossFrames(int) { return kSpiderBossMotionFrames; }
// The mantis's motions and its kidnap rows' reach the frames its events
// wait for (the grab's 170, the finish's hit at 61).
constexpr int kMantisMotionFrames = 200;
int mantisFrames(int) { return kMantisMotionFrames; }
constexpr SpeciesMotions kSpeciesMotions[] = {
    {"tt_water_spider_b", kGerris, "offset"},
    {"ny_lethocerus", {Animation_Lethocerus, Animation_Lethocerus_Size}, "offset"},
    {"ny_snakefeeder", {tblAnimation_Dragonfly, Sequence_Dragonfly_Size}, "offset"},
    {"tt_leech", {tblAnimation_Leech, Sequence_Leech_Size}, "offset"},
    {"su_dango", {tblAnimation_Dango, Sequence_Dango_Size}, "offset"},
    {"tt_kid_frog", {Animation_Frog, Animation_Frog_Size}, "offset"},
    {"su_butterfly", {Animation_BossBtfly, Animation_BossBtfly_Size}, "offset"},
    {"tt_asia_frog", {frogboss::Animation_BossFrog, frogboss::Animation_BossFrog_Size}, "j_pelvis"},
    {"si_calder", {frogboss::BossFrog_Anim_Rik, frogboss::kKidnapRowNum}, "root"},
    {"si_pessa", {frogboss::BossFrog_Anim_Mirel, frogboss::kKidnapRowNum}, "root"},
    // The 360-degree spiders' set (the amenbo's plays the same files) beside
    // the reference species' motions of the same bank.
    {"su_camel_spider", kSpider360, "offset", {kSample}, true},
    {"spiderwc", kSpiderWC, "offset"},
    // The ground spider's set beside the reference species' and the 360
    // spiders' in the first stage's bank; the water spiders' beside the
    // sound-test water spider's and the water strider's in the second's.
    {"tt_spider_a", {Animation_Spider.data(), Animation_Spider_Size}, "offset", {kSample, kSpider360}, true},
    {"tt_water_spider_a", {Animation_SpiderWA.data(), Animation_SpiderWA_Size}, "offset", {kSpiderWC, kGerris}, true},
    // Water spider B plays the water strider's files on the strider's model:
    // its row writes the same stills into the same folder again.
    {"spiderwb", {Animation_SpiderWB.data(), Animation_SpiderWB_Size}, "offset"},
    // The plant boss: its stalk, its parts and the characters its flowers
    // seize, each motion as long as the frames its events wait for.
    {"su_plant_stalk", {Animation_BossPlant, Animation_BossPlant_Size}, "offset", {}, false, plantFrames},
    {"su_plant_syokusyu_a", {Animation_PlantArmA, Animation_PlantArmA_Size}, "offset", {}, false,
     enemytest::plant::armAFrames},
    {"su_plant_syokusyu_b", {Animation_PlantArmB, Animation_PlantArmB_Size}, "offset", {}, false, plantFrames},
    {"su_plant_flower_l", {Animation_PlantFlowerL, Animation_PlantFlowerL_Size}, "offset", {}, false, plantFrames},
    {"su_plant_flower_s", {Animation_PlantFlowerS, Animation_PlantFlowerS_Size}, "offset", {}, false, plantFrames},
    {"plant_rik", {BossPlant_Anim_Rik, kPlantKidnapRows}, "root", {}, false, plantFrames},
    {"plant_mirel", {BossPlant_Anim_Mirel, kPlantKidnapRows}, "root", {}, false, plantFrames},
    // The first spider boss (its waiting twin plays one of the same files),
    // each motion as long as the frames its sequences act at.
    {"tt_cobalt_spider", {Animation_BossSpider, Animation_BossSpider_Size}, "offset", {}, false, spiderBossFrames},
    // The mantis boss and the characters it carries off, each motion as
    // long as the frames its events wait for.
    {"su_mantis", {Animation_BossMantis, Animation_BossMantis_Size}, "offset", {}, false, mantisFrames},
    {"mantis_rik", {BossMantis_Anim_Rik, kMantisKidnapRows}, "root", {}, false, mantisFrames},
    {"mantis_mirel", {BossMantis_Anim_Mirel, kMantisKidnapRows}, "root", {}, false, mantisFrames},
};

const SpeciesMotions* speciesRow(const std::string& species) {
  for (const SpeciesMotions& row : kSpeciesMotions) {
    if (species == row.species) return &row;
  }
  return nullptr;
}

}  // namespace

bool writeArmMotions(const std::string& bankDirectory, const std::string& folder, std::string* error) {
  return writeStillMotions(std::filesystem::path(bankDirectory) / folder, armMotionNames(), "root", kArmMotionFrames,
                           error);
}

bool isWalkMotion(const std::string& name) {
  return name.find("walk") != std::string::npos || name.find("run") != std::string::npos;
}

std::set<std::string> speciesMotionNames(const std::string& species) {
  std::set<std::string> names;
  if (const SpeciesMotions* row = speciesRow(species)) {
    for (int i = 0; i < row->table.size; ++i) names.insert(row->table.rows[i].file);
    for (const MotionTable& held : row->held) {
      for (int i = 0; i < held.size; ++i) names.erase(held.rows[i].file);
    }
  }
  return names;
}

bool writeSpeciesMotions(const std::string& bankDirectory, const std::string& folder, const std::string& species,
                         std::string* error) {
  const std::set<std::string> names = speciesMotionNames(species);
  if (names.empty()) {
    *error = "no motion table for the species '" + species + "'";
    return false;
  }
  const SpeciesMotions* row = speciesRow(species);
  // The names by the length of their motion.
  std::map<int, std::set<std::string>> byFrames;
  for (const std::string& name : names) {
    int frames = kSpeciesMotionFrames;
    for (int i = 0; row->frames != nullptr && i < row->table.size; ++i) {
      if (name == row->table.rows[i].file) frames = row->frames(i);
    }
    byFrames[frames].insert(name);
  }
  for (const auto& [frames, group] : byFrames) {
    if (!writeStillMotions(std::filesystem::path(bankDirectory) / folder, group, row->bone, frames, error,
                           row->walks, species)) {
      return false;
    }
  }
  return true;
}

namespace {

// Where a scripted character's motion holds its root "offset", in the axes
// of what it follows (the ride vehicle faces its own -z, the riders' eye 20
// above its place): the crew stand ahead on the ground, the one who waves
// on the left and his mate further off behind him, the one who acts on the
// right, the one who falls off nearer; the spider drops from dropFrom above
// its place over kCharacterDropFrames and stays there. A motion of no row
// holds the root at the place of what it follows (the passengers ride the
// allied jeep there).
struct CharacterSpot {
  const char* stem;
  float x, z;
  float dropFrom = 0.0f;
};
constexpr CharacterSpot kCharacterSpots[] = {
    {"si_crew_bug", 30.0f, -90.0f},
    {"si_crew_yokoyoko", -30.0f, -90.0f},
    {"si_crew_drive01", -46.0f, -110.0f},
    {"si_crew_mister", 14.0f, -65.0f},
    {"kw_spi_mister00", -8.0f, -75.0f, 50.0f},
};

}  // namespace

std::set<std::string> characterMotionNames() {
  std::set<std::string> names;
  for (const SAiAMCharacterData* table : {dataHumanType01, dataHumanType02, dataInsectType01}) {
    for (int row = 0; row < kAiAMCharacterRows; ++row) {
      const SAiAMCharacterData& r = table[row];
      for (int i = 0; r.model != nullptr && i < r.animationCount; ++i) names.insert(r.animations[i].path);
    }
  }
  return names;
}

bool writeCharacterMotions(const std::string& bankDirectory, const std::string& folder, std::string* error) {
  const std::filesystem::path directory = std::filesystem::path(bankDirectory) / folder;
  for (const std::string& name : characterMotionNames()) {
    const std::filesystem::path relative = std::filesystem::path(name).relative_path();
    const std::string stem = relative.stem().string();
    CharacterSpot spot{nullptr, 0.0f, 0.0f};
    for (const CharacterSpot& s : kCharacterSpots) {
      if (stem == s.stem) spot = s;
    }
    const bool drops = spot.dropFrom > 0.0f;
    const int frames = drops ? kCharacterDropMotionFrames : kCharacterMotionFrames;
    ixo::writer::Animation still(stem, frames, ixo::writer::kCompact);
    ixo::writer::NodeTrack& root = still.nodes.emplace_back();
    root.name = "offset";
    for (int f = 0; f < frames; ++f) {
      const float left = drops ? 1.0f - static_cast<float>(f) / static_cast<float>(kCharacterDropFrames) : 0.0f;
      root.translationKeys[0].samples.push_back(spot.x);
      root.translationKeys[1].samples.push_back(left > 0.0f ? spot.dropFrom * left : 0.0f);
      root.translationKeys[2].samples.push_back(spot.z);
    }
    const std::filesystem::path file = directory / relative;
    std::error_code why;
    std::filesystem::create_directories(file.parent_path(), why);
    const std::string path = file.string();
    if (!ixo::writer::save(still, path.c_str())) {
      *error = "can not write the motion " + path;
      return false;
    }
  }
  return true;
}

bool writeShotCollision(const std::string& path, float hx, float hy, float hz, std::string* error) {
  // The six faces, each two triangles wound to face outward.
  using vrbColliTools::Vec3;
  const Vec3 c[8] = {{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}, {-hx, hy, -hz},
                     {-hx, -hy, hz},  {hx, -hy, hz},  {hx, hy, hz},  {-hx, hy, hz}};
  constexpr int kFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {3, 7, 6, 2}, {0, 4, 7, 3}, {1, 2, 6, 5}};
  vrbColliTools::BlockBuilder block;
  block.group(vrbColliTools::kColourWall);
  for (const auto& f : kFaces) {
    block.triangle(c[f[0]], c[f[1]], c[f[2]]);
    block.triangle(c[f[0]], c[f[2]], c[f[3]]);
  }
  std::error_code why;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), why);
  VRBPal::CollisionObject* object = vrbColliTools::makeCollisionObject(block.words());
  const bool saved = vrbColliTools::saveObject(object, path);
  object->unlink();
  if (!saved) *error = "can not write the collision file " + path;
  return saved;
}

}  // namespace dataset
