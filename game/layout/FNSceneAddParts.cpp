// The scene player's add-on models: the stage set at the layout's anchors,
// the plants at the marked bones, the sky, the extra model and the physics
// decorations of the characters and bosses in the scene's layout.
#include "game/layout/FNSceneAddParts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <span>

#include "anim/SceneObject.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/scene/SceneManager.h"
#include "engine/task/IdManager.h"
#include "game/layout/FNScene.h"
#include "game/layout/FNSceneStuffRoll.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ArrangeObject.h"
#include "game/object/ObjBoneTurn.h"
#include "game/object/ObjChain.h"
#include "game/object/ObjOrnament.h"
#include "game/object/ObjTensionalMass.h"
#include "game/player/Vehicle.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "layout/kernel/FnkTrunk.h"
#include "layout/render/QvObject3D.h"

using ov::_sSerial::_sMatrix34;

namespace fnscene {
namespace {

// Anchor entries of the scenes; r marks an entry whose trees only receive
// shadows.
struct Anchor {
  const char* name;
  u8 shadow;
};
constexpr Anchor A(const char* name) { return {name, 1}; }
constexpr Anchor r(const char* name) { return {name, 0}; }

// Columns: first scene, last scene, entries (up to seven, the rest empty).
struct AnchorRow {
  // Both ends are included, so a row {5, 13, ...} fills nine scenes, and a single scene repeats
  // its number.
  int first, last;
  // Slots left out of the initialiser have a null name, which is what ends the copy loop in
  // buildStageTable.
  Anchor entries[7];
};
constexpr AnchorRow kAnchorRows[] = {
    {0, 0, {A("parts01a_01"), A("parts01a_02"), A("parts01b_01")}},
    {3, 4, {A("opening")}},
    {5, 13, {A("parts04b_02"), A("parts05a"), A("parts05b")}},
    {14, 17, {A("parts07a")}},
    {18, 18, {A("parts11a"), A("parts10a_02")}},
    {19, 21, {A("parts11a"), A("parts12a")}},
    {22, 22, {A("parts12a")}},
    {23, 23, {A("parts01a"), A("parts01b")}},
    {24, 24, {A("parts01c"), A("parts02a"), A("parts02b_01")}},
    {25, 33, {A("parts02f"), A("parts03c")}},
    {34, 35, {A("parts03a")}},
    {36, 38, {A("parts03a"), A("parts03b")}},
    {39,
     39,
     {A("parts04a"), A("parts03a_03"), A("parts04b_01"), A("parts04b_01"), A("parts04b_01"), A("parts04b_01"),
      A("parts04_far")}},
    {40, 40, {r("parts02a")}},
    {41, 41, {r("parts02f_01"), r("parts02f_02"), A("parts04a_sp")}},
    {42, 43, {A("parts04a_sp"), A("parts03a_03")}},
    {44, 44, {A("parts04a_sp"), A("parts03a_03"), A("parts04_far")}},
    {45, 46, {A("parts04e"), A("parts04_far")}},
    {47, 47, {A("parts02a"), A("parts02b")}},
    {48, 48, {A("parts02b"), A("parts03a"), A("parts03b")}},
    {49, 49, {A("parts02b"), A("parts03a")}},
    {50, 50, {A("parts03a"), A("parts03b")}},
    {51, 51, {A("parts03a")}},
    {52, 52, {A("parts03a"), A("parts03b")}},
    {53, 53, {A("parts03a"), A("parts03b"), A("parts03c")}},
    {54, 54, {A("river01")}},
    {55, 55, {A("parts07c"), A("river01")}},
    {56, 56, {A("ocean01"), A("parts01a")}},
    {57, 72, {A("ocean01")}},
    {73, 78, {A("parts08b"), A("parts08a")}},
    {79, 79, {A("parts08b")}},
    {80, 81, {A("parts08b"), A("parts08a")}},
    {82, 82, {A("parts08a")}},
    {83, 83, {A("parts08a"), A("parts08b")}},
    {84, 84, {A("parts08a")}},
    {85, 85, {A("parts08a"), A("parts08b")}},
    {86, 88, {A("parts08a")}},
};

// One more than the last scene number, so a scene number indexes the table directly.
constexpr int kScenes = vrbFNScene::kLastScene + 1;
using StageTable = std::array<std::array<StageEntry, kStageEntries>, kScenes>;

// Spreads the rows into one line of entries per scene. Only scenes inside a row's range are
// written. The value-initialised table leaves all others with empty names, which readers take as
// "no anchors".
constexpr StageTable buildStageTable() {
  StageTable table{};
  for (const AnchorRow& row : kAnchorRows) {
    for (int scene = row.first; scene <= row.last; ++scene) {
      for (int e = 0; e < 7 && row.entries[e].name != nullptr; ++e) {
        StageEntry& out = table[static_cast<size_t>(scene)][static_cast<size_t>(e)];
        // At most 19 characters are copied into the 20-byte name. The last byte keeps its zero
        // from the initialisation and ends the string, so a longer name would be cut rather than
        // left unterminated.
        for (int c = 0; c < 19 && row.entries[e].name[c] != '\0'; ++c) out.name[c] = row.entries[e].name[c];
        out.shadow = row.entries[e].shadow;
      }
    }
  }
  return table;
}
constexpr StageTable fns_stage_data = buildStageTable();
// Checked while compiling: scene 39 fills all seven columns, and character 7 of its last entry
// "parts04_far" is the underscore, so the seventh column was copied. Scene 40 shows that an r
// entry keeps shadow 0.
static_assert(fns_stage_data[39][6].name[7] == '_' && fns_stage_data[40][0].shadow == 0);
// Scenes 1 and 89 lie in no row, so their first entry must have stayed empty.
static_assert(fns_stage_data[1][0].name[0] == '\0' && fns_stage_data[89][0].name[0] == '\0');

// Scene ranges of an add-on part's layout object. Columns: first scene,
// last scene, branch, resource.
struct SceneRange {
  int first, last, branch, resource;
};
// Table R, the first player character.
constexpr SceneRange kTableR[] = {
    {4, 4, 2, 0},   {6, 7, 3, 1},   {9, 10, 3, 1},  {12, 14, 3, 1}, {15, 15, 2, 0}, {16, 17, 2, 1},
    {18, 18, 2, 0}, {20, 20, 2, 1}, {21, 21, 4, 0}, {22, 22, 2, 0}, {24, 24, 2, 0}, {26, 27, 2, 0},
    {29, 36, 2, 0}, {40, 40, 2, 1}, {42, 47, 2, 0}, {49, 53, 2, 0}, {57, 58, 2, 0}, {60, 61, 2, 0},
    {63, 63, 2, 0}, {66, 68, 2, 0}, {72, 72, 2, 0}, {74, 74, 2, 0}, {78, 80, 2, 0}, {82, 83, 2, 0},
    {85, 85, 2, 3}, {87, 100, 2, 0},
};
// Table M, the second player character.
constexpr SceneRange kTableM[] = {
    {4, 4, 2, 1},   {6, 7, 3, 2},   {9, 10, 3, 2},  {12, 14, 3, 2}, {15, 15, 2, 1}, {16, 17, 2, 2},
    {18, 18, 2, 1}, {20, 20, 2, 2}, {21, 22, 2, 1}, {24, 24, 2, 1}, {26, 27, 2, 1}, {29, 32, 2, 1},
    {34, 36, 2, 1}, {40, 40, 2, 2}, {42, 44, 2, 1}, {46, 47, 2, 1}, {49, 53, 2, 1}, {56, 63, 2, 1},
    {66, 68, 2, 1}, {72, 72, 2, 1}, {74, 74, 2, 1}, {78, 80, 2, 1}, {82, 83, 2, 1}, {85, 85, 2, 4},
    {87, 100, 2, 1},
};
constexpr SceneRange kPart1[] = {{22, 22, 2, 4}, {47, 47, 2, 2}};
constexpr SceneRange kPart2[] = {{62, 62, 2, 0}};
constexpr SceneRange kPart3[] = {{59, 59, 2, 0}};
constexpr SceneRange kPart8[] = {{22, 22, 2, 5}, {47, 47, 2, 1}};
constexpr SceneRange kPart10[] = {{62, 62, 2, 1}};
constexpr SceneRange kPart11[] = {{57, 57, 2, 1}, {58, 58, 2, 3}, {60, 60, 2, 5}, {61, 62, 2, 3}};
constexpr SceneRange kPart13[] = {{49, 53, 2, 3}};
// Both jaw parts use these ranges. Scene 19 falls in the gap between 16-18 and 20-21, so lookUp
// gives branch 0 there and stepPart passes over the jaws.
constexpr SceneRange kSpider[] = {{14, 14, 2, 0}, {15, 15, 2, 3}, {16, 18, 3, 0}, {20, 21, 3, 0}};
constexpr SceneRange kMantis[] = {{44, 44, 2, 2}, {46, 46, 3, 2}};
constexpr SceneRange kButterfly[] = {{62, 62, 2, 6}, {63, 63, 2, 5}, {64, 64, 3, 0}, {65, 65, 3, 1}};

// The decoration a part makes.
enum class Deco { kTension, kEarrings, kHair, kSpiderJaw, kMantisAntenna, kButterflyAntenna };

// Columns: part, the scenes of its object, the node it hangs on (null: the
// object's first tree), the decoration.
struct PartRow {
  // The number is also the index of the part's record in the scene's m_part, so two rows with the
  // same number would share one record.
  int part;
  std::span<const SceneRange> scenes;
  const char* node;
  Deco deco;
};
// The owners' parts, each owner's in the order its operation visits them.
constexpr PartRow kSpiderParts[] = {{18, kSpider, "j_jaw3_L", Deco::kSpiderJaw},
                                    {19, kSpider, "j_jaw3_R", Deco::kSpiderJaw}};
constexpr PartRow kMantisParts[] = {{20, kMantis, "j_antena_a1_L", Deco::kMantisAntenna},
                                    {21, kMantis, "j_antena_a1_R", Deco::kMantisAntenna}};
constexpr PartRow kButterflyParts[] = {{22, kButterfly, "j_buhead", Deco::kButterflyAntenna},
                                       {23, kButterfly, "j_buhead", Deco::kButterflyAntenna}};
constexpr PartRow kMirelParts[] = {{7, kTableM, "j_head", Deco::kHair},
                                   {8, kPart8, nullptr, Deco::kTension},
                                   {10, kPart10, nullptr, Deco::kTension},
                                   {11, kPart11, nullptr, Deco::kTension}};
constexpr PartRow kRikParts[] = {{0, kTableR, nullptr, Deco::kTension}, {1, kPart1, nullptr, Deco::kTension},
                                 {2, kPart2, nullptr, Deco::kTension},  {3, kPart3, nullptr, Deco::kTension},
                                 {6, kTableR, "j_head", Deco::kEarrings}};
constexpr PartRow kTobboParts[] = {{13, kPart13, nullptr, Deco::kTension}};
constexpr std::span<const PartRow> kOwners[] = {kSpiderParts, kMantisParts, kButterflyParts,
                                                kMirelParts,  kRikParts,    kTobboParts};

// The first range holding the scene wins, both ends included. With kTableR, scene 13 falls in {12,
// 14, 3, 1} and gives branch 3, resource 1. Scene 11 is in no range and gives branch 0, which
// callers read as "no object here".
PartObject lookUp(std::span<const SceneRange> ranges, int scene) {
  for (const SceneRange& s : ranges) {
    if (scene >= s.first && scene <= s.last) return {s.branch, s.resource};
  }
  return {0, 0};
}

// The hair's extra tension mass is left out in the scenes of the stage-1
// boss's jaws (20 and 21).
bool hairHasTension(int scene) { return scene != 20 && scene != 21; }

// Handle 0 stands for no task. Any other handle goes through the id manager, and nothing is done
// when that returns null. The cast is unchecked, so the handle must belong to a task.
void terminateTask(s32 handle) {
  if (handle == 0) return;
  if (auto* task = static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<u32>(handle)))) task->terminate();
}

_sMatrix34 turn(int axis, float degrees) { return objbone::axisTurn(axis, degrees * 3.14159265f / 180.0f); }

// The butterfly's antennae: R_y(+-20 deg) T(3.5, 0, 0) R_z(30 deg).
_sMatrix34 antennaOffset(int part) {
  // Translations sit in the fourth column, so the rightmost factor acts first: the 30 degree turn,
  // then the shift of 3.5, then the turn about axis 1. That last turn swings part 22 and part 23
  // to opposite sides.
  return turn(1, part == 22 ? 20.0f : -20.0f) * objbone::translation({3.5f, 0.0f, 0.0f}) * turn(2, 30.0f);
}

// Gives 0 both for a missing tree and for a mass that could not be made, and terminateTask ignores
// 0, so the result can be stored without a check.
s32 tensionOn(ov::_sTree* tree) {
  TObjTensionalMass* tm = tree != nullptr ? new_ObjTensionalMassSerch(tree, -1) : nullptr;
  return tm != nullptr ? tm->m_iID : 0;
}

ov::_sTree* firstTree(ixo::SceneObject* object) {
  return object != nullptr && object->_treeNumber > 0 ? object->_pTreeArray[0] : nullptr;
}

// The world matrix of a tree's node (every node of a tree is a scene node);
// null for none.
_sMatrix34* worldOf(ov::_sNode* node) {
  auto* sceneNode = dynamic_cast<ov::_sSceneNode*>(node);
  return sceneNode != nullptr ? &sceneNode->mtxW : nullptr;
}

ov::_sSceneManager* mainSceneManager() { return g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr; }

// Without a game loop the stage reads as 0, which skyKind maps to its default of 1.
int gameStage() { return pGameLoop != nullptr ? pGameLoop->m_iStage : 0; }

}  // namespace

const StageEntry* stageData(int scene) {
  static constexpr StageEntry kNone[kStageEntries] = {};
  // An unknown scene, -1 included, gets the static empty list, so callers can read entries[0]
  // without checking for null. The list is static because its address is returned.
  if (scene < 0 || scene >= kScenes) return kNone;
  return fns_stage_data[static_cast<size_t>(scene)].data();
}

PartObject partObject(int part, int scene) {
  // Part numbers are unique across the owners, so the first matching row is the answer. A part
  // with no row, such as 15, falls through to branch 0.
  for (std::span<const PartRow> owner : kOwners) {
    for (const PartRow& row : owner) {
      if (row.part == part) return lookUp(row.scenes, scene);
    }
  }
  return {0, 0};
}

int skyKind(int stage) {
  switch (stage) {
    case 2:
    case 3:
    case 5: return 2;
    case 7: return 4;
    default: return 1;
  }
}

// One part of an owner for this frame; false when the part's node is not in
// its object, which ends the owner's operation for the frame.
bool stepPart(vrbFNScene& scene, FnkTrunk* trunk, const PartRow& row) {
  // Branch 0 means that the tables give the part no object in this scene. Its record is then left
  // as it is, and the owner goes on to its next part.
  const PartObject at = lookUp(row.scenes, scene.m_iSceneNo);
  if (at.branch == 0) return true;
  vrbFNScene::SAddPart& part = scene.m_part[row.part];
  // A null trunk is treated like a missing object: a decoration made earlier is taken down below.
  QvObject3D* object = trunk != nullptr ? trunk->searchQvObject3D(at.branch, at.resource) : nullptr;
  if (object == nullptr) {
    if (part.iTask == 0) return true;
    // iTask is an index into m_iTask, not a handle. Index 0 is kept free by starting m_iTaskCount
    // at 1, so iTask 0 can mean that no decoration exists.
    terminateTask(scene.m_iTask[part.iTask]);
    // The hair may own two neighbouring slots, the chain and then its tension mass, and the record
    // keeps just the first. This test must agree with extraTension below, or the slot after the
    // hair could be another part's decoration.
    if (row.deco == Deco::kHair && hairHasTension(scene.m_iSceneNo) && part.iTask + 1 < vrbFNScene::kTaskListSize) {
      terminateTask(scene.m_iTask[part.iTask + 1]);
    }
    // Clearing the record lets the decoration be made again if the object returns. The slot in
    // m_iTask is not handed out again, since m_iTaskCount goes back to 1 only when the whole list
    // is reset.
    part = {};
    return true;
  }
  // The decoration already exists and its object is still there, so nothing is made twice.
  if (part.iTask != 0) return true;
  ixo::SceneObject* sceneObject = object->_pSceneObject;
  ov::_sTree* tree = firstTree(sceneObject);
  ov::_sNode* node = row.node != nullptr ? vrbFNScene::getSceneNode(sceneObject, row.node) : nullptr;
  // A part with a named node needs that node, and a part without one needs the first tree.
  if (row.node != nullptr ? node == nullptr : tree == nullptr) return false;
  const bool extraTension = row.deco == Deco::kHair && hairHasTension(scene.m_iSceneNo);
  // The hair with its mass needs two free slots, the others one. With a single slot left, a plain
  // part still fits and the hair is left out as a whole. Returning true lets the owner's other
  // parts go on.
  if (scene.m_iTaskCount + (extraTension ? 1 : 0) >= vrbFNScene::kTaskListSize) {
    g_dbgConsole.errPrintf("vrbFNScene: the decoration list is full; part %d left out\n", row.part);
    return true;
  }
  // Tension parts name no node, so head is null for them. They work on the tree instead and do not
  // read it.
  _sMatrix34* head = worldOf(node);
  s32 handle = 0;
  switch (row.deco) {
    case Deco::kTension: handle = tensionOn(tree); break;
    case Deco::kEarrings: handle = new_ObjOrnament_RikEarrings(head, -1); break;
    case Deco::kHair: handle = new_ObjChain_MireHair(head, -1); break;
    case Deco::kSpiderJaw: handle = new_ObjChain_stage1_Boss_Arm(head, -1); break;
    case Deco::kMantisAntenna: handle = new_ObjChain_stage3_Boss_Hige(head, -1); break;
    case Deco::kButterflyAntenna:
      // This maker returns the chain itself rather than a handle, because the attach offset, which
      // differs between parts 22 and 23, has to be set on it. The handle is then taken from its
      // id.
      if (TObjChain* chain = new_ObjChain_stage5_Boss_Hige(head, -1)) {
        chain->m_body.m_matAttachOffset = antennaOffset(row.part);
        handle = chain->m_iID;
      }
      break;
  }
  // A decoration that could not be made is tried again next frame.
  if (handle == 0) return true;
  // The index is stored before the counter moves, so it names the slot filled below.
  part.iTask = scene.m_iTaskCount;
  part.pObject = sceneObject;
  part.pNode = node;
  scene.m_iTask[scene.m_iTaskCount++] = handle;
  // The slot is taken even when no mass could be made and the value is 0. That keeps the rule that
  // the slot after the hair's chain belongs to the hair.
  if (extraTension) scene.m_iTask[scene.m_iTaskCount++] = tensionOn(tree);
  return true;
}

// Parts are handled in table order, and the first one whose node is missing stops the rest. If the
// spider's left jaw node is not found, the right jaw is not tried either until the next call.
void stepOwner(vrbFNScene& scene, std::span<const PartRow> parts) {
  FnkTrunk* trunk = scene.runningTrunk();
  for (const PartRow& row : parts) {
    if (!stepPart(scene, trunk, row)) return;
  }
}

}  // namespace fnscene

void gFNSceneMakePlant(int stageNo, const char* name, _sMatrix34* placement) {
  if (g_pBankManager == nullptr || name == nullptr || stageNo < 0 || stageNo > 99) return;
  char path[64];
  // Stage 7 reads stage 5's file, so its path becomes "enemyctrl/stage05/stage05.efo". The range
  // check above keeps the number to two digits.
  const int folder = stageNo == 7 ? 5 : stageNo;
  std::snprintf(path, sizeof path, "enemyctrl/stage%02d/stage%02d.efo", folder, folder);
  ov::_sSerial::_sSceneDatabase* database = g_pBankManager->getSceneDatabase(path, 2);
  if (database == nullptr) return;
  const size_t nameLength = std::strlen(name);
  for (s32 k = 0; k < database->getSkeletonNumber(); ++k) {
    ov::_sSerial::_sSkeleton* skeleton = database->getSkeleton(k);
    if (skeleton == nullptr) continue;
    for (s32 b = 0; b < skeleton->getBoneNumber(); ++b) {
      ov::_sSerial::_sBone* bone = skeleton->getBone(b);
      const char* boneName = bone != nullptr ? bone->name.c_str() : nullptr;
      if (boneName == nullptr) continue;
      // "<entry>__ssp__<rest>": the first part the entry's name, the
      // second "ssp".
      const char* first = std::strstr(boneName, "__");
      const char* second = first != nullptr ? std::strstr(first + 2, "__") : nullptr;
      if (second == nullptr) continue;
      // The length is compared as well as the text, so the whole part before the first "__" must
      // be the name. For "parts01a", the bone "parts01a__ssp__x" matches with length 8, while
      // "parts01a_01__ssp__x" has length 11 and is skipped. Every matching bone is arranged, not
      // just the first.
      if (static_cast<size_t>(first - boneName) != nameLength || std::strncmp(boneName, name, nameLength) != 0) continue;
      if (second - (first + 2) != 3 || std::strncmp(first + 2, "ssp", 3) != 0) continue;
      // Set before the bone is handed over, so the arrangement receives it with its default matrix
      // already replaced.
      bone->mtxDefault = bone->mtxLocal;
      gHarrokCreateArrangeObject(bone, placement);
    }
  }
}

using fnscene::stepOwner;

void vrbFNScene::setAddParts_BossSpider() { stepOwner(*this, fnscene::kSpiderParts); }
void vrbFNScene::setAddParts_BossMantis() { stepOwner(*this, fnscene::kMantisParts); }
void vrbFNScene::setAddParts_BossButterfly() { stepOwner(*this, fnscene::kButterflyParts); }
void vrbFNScene::setAddParts_Mirel() { stepOwner(*this, fnscene::kMirelParts); }
void vrbFNScene::setAddParts_Rik() { stepOwner(*this, fnscene::kRikParts); }
// The supporting character Sorn's parts (15, 16) have no scenes.
void vrbFNScene::setAddParts_Sorn() {}
void vrbFNScene::setAddParts_Tobbo() { stepOwner(*this, fnscene::kTobboParts); }

// Each owner runs on its own: a missing node ends that owner's parts but not the next owner's. The
// order also decides who gets the task slots first when the list is nearly full.
void vrbFNScene::setAddParts() {
  setAddParts_BossSpider();
  setAddParts_BossMantis();
  setAddParts_BossButterfly();
  setAddParts_Mirel();
  setAddParts_Rik();
  setAddParts_Sorn();
  setAddParts_Tobbo();
}

// Lets a caller name the layout object itself instead of using the tables. Branch 0 is refused
// because it stands for "no object", and the part number must be a valid index into m_part.
void vrbFNScene::setObjTensionalMassSerch(int part, int branch, int resource) {
  if (part < 0 || part >= kAddPartNum || branch == 0) return;
  // A range covering just the current scene makes stepPart's lookup return the given pair: in
  // scene 30 it is {30, 30, branch, resource}. The array needs to live only for the call.
  const fnscene::SceneRange here[] = {{m_iSceneNo, m_iSceneNo, branch, resource}};
  fnscene::stepPart(*this, runningTrunk(), {part, here, nullptr, fnscene::Deco::kTension});
}

// Forgets the records and handles without terminating any task. Running decorations are ended by
// delAddParts, which needs the handles that are wiped here.
void vrbFNScene::clearAddParts() {
  for (SAddPart& p : m_part) p = {};
  for (auto& pos : m_fPartPos) pos[0] = pos[1] = pos[2] = 0.0f;
  for (auto& pos : m_fPartPosOld) pos[0] = pos[1] = pos[2] = 0.0f;
  for (s32& t : m_iTask) t = 0;
  m_iTaskCount = 1;
}

// Ends every task listed from slot 1 on, then resets the count. Old handles may stay in the array,
// but slots at or past the count are not read.
void vrbFNScene::delAddParts() {
  for (int i = 1; i < m_iTaskCount && i < kTaskListSize; ++i) fnscene::terminateTask(m_iTask[i]);
  for (SAddPart& p : m_part) p = {};
  m_iTaskCount = 1;
  gHarrokDeleteArrangeObject();
}

void vrbFNScene::setAddParts_DummyStage() {
  // Made on each call, so this method relies on stepAddParts running it once per scene set-up.
  if (m_iSceneNo == 70 || m_iSceneNo == 71) new_StuffRoll();
  // The water's wave preset of the scene; scenes not listed keep theirs.
  struct Wave {
    int scene, preset;
  };
  static constexpr Wave kWaves[] = {{3, 6},  {23, 1}, {24, 1},  {39, 5},  {40, 5}, {42, 12},
                                    {43, 12}, {47, 7}, {56, 10}, {58, 11}, {59, 10}};
  for (const Wave& w : kWaves) {
    if (w.scene == m_iSceneNo) setWaterWave(1, w.preset);
  }
  if (m_iSceneNo > 88) setWaterWave(1, 0);
  FnkTrunk* trunk = runningTrunk();
  if ((m_iSceneNo == 34 || m_iSceneNo == 35) && trunk != nullptr) {
    if (QvObject3D* object = trunk->searchQvObject3D(3, 0); object != nullptr && object->_pDatabase != nullptr) {
      setStateShadowReceiver(object->_pDatabase, true);
    }
  }
  if (m_iSceneNo == -1 || m_iSlot == -1 || trunk == nullptr) return;
  const fnscene::StageEntry* entries = fnscene::stageData(m_iSceneNo);
  // A scene without anchors has nothing to place, but the arrangement is still told that creation
  // is done.
  if (entries[0].name[0] == '\0') {
    gHarrokCreateArrangeObjectDone();
    return;
  }
  const int stage = fnscene::gameStage();
  // Ten anchors would leave no set for the sky: the stage sets stop at
  // nine.
  constexpr int kStageSetMax = kModelSetNum - 1;
  for (int j = 0; j < fnscene::kStageEntries && entries[j].name[0] != '\0'; ++j) {
    // Entry j of the scene belongs to resource j of branch 1, so the order of names in the table
    // must follow the layout's resources.
    QvObject3D* anchor = trunk->searchQvObject3D(1, j);
    ov::_sTree* tree = anchor != nullptr ? fnscene::firstTree(anchor->_pSceneObject) : nullptr;
    // A missing anchor ends the placing, and the sets made so far stay. Skipping it instead would
    // shift the later sets, and setmodel, which pairs set i with entry i, would then build the
    // wrong names.
    if (tree == nullptr || tree->getRoot() == nullptr) return;
    if (m_iStageSetCount >= kStageSetMax) {
      g_dbgConsole.errPrintf("vrbFNScene: scene %d has more anchors than %d stage sets; \"%s\" left out\n",
                             m_iSceneNo, kStageSetMax, entries[j].name);
      continue;
    }
    const _sMatrix34* root = fnscene::worldOf(tree->getRoot());
    if (root == nullptr) return;
    m_mtxSet[m_iStageSetCount] = *root;
    // The plants get their own copy, because its address is passed on as a writable matrix.
    // Changes made through it do not move the stage set.
    m_mtxPlant[m_iStageSetCount] = *root;
    gFNSceneMakePlant(stage, entries[j].name, &m_mtxPlant[m_iStageSetCount]);
    ++m_iStageSetCount;
    // These run after the scene presets and replace them. The stage test matters because the same
    // names serve other scenes: scene 56 also lists parts01a, and outside stage 2 it keeps its
    // preset 10.
    if (stage == 2 && std::strcmp(entries[j].name, "parts01a") == 0) setWaterWave(1, 1);
    if (stage == 2 && std::strcmp(entries[j].name, "parts03b") == 0) setWaterWave(1, 3);
  }
  gHarrokCreateArrangeObjectDone();
}

void vrbFNScene::setmodel() {
  vrbFNSceneModels& models = *m_pModels;
  // The counts are cleared before any early return, so a scene that builds nothing leaves
  // placeModels and putmodel with no sets to walk.
  for (vrbFNSceneModelSet& set : models.set) set.count = 0;
  models.skyLoaded = models.extraLoaded = false;
  m_iModelSetCount = 0;
  if (m_iKind == 4) return;
  const int stage = fnscene::gameStage();
  const _sm_stage_data_tbl* const* areas = VRBStageManager::getStageDataTbl(stage);
  if (areas == nullptr) return;
  ov::_sSerial::_sSceneDatabase* database =
      areas[0] != nullptr && g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(areas[0]->model, 0) : nullptr;
  ov::_sSceneManager* manager = fnscene::mainSceneManager();
  const fnscene::StageEntry* entries = fnscene::stageData(m_iSceneNo);
  for (int i = 0; i < m_iStageSetCount; ++i) {
    vrbFNSceneModelSet& set = models.set[i];
    int count = database != nullptr ? getSkeletonNum(database, entries[i].name) : 0;
    const int first = getSkeletonNo(database, entries[i].name);
    if (count > vrbFNSceneModelSet::kTreeNum) {
      g_dbgConsole.errPrintf("vrbFNScene: \"%s\" names %d skeletons; the first %d are built\n", entries[i].name,
                             count, vrbFNSceneModelSet::kTreeNum);
      count = vrbFNSceneModelSet::kTreeNum;
    }
    // The matches need not be consecutive skeletons; none is read past the
    // database's last.
    if (database == nullptr || first < 0) count = 0;
    // With 10 skeletons, a first match at 7 and a count of 5, this leaves 3: skeletons 7, 8 and 9.
    if (count > 0 && count > database->getSkeletonNumber() - first) count = database->getSkeletonNumber() - first;
    for (int j = 0; j < count; ++j) {
      ov::_sTree& tree = set.tree[j];
      tree.initialize(manager, database, database->getSkeleton(first + j));
      tree.setEnableCulling(false);
      // Shadow 1 comes from A entries and 0 from r entries, which here are the anchors of scene 40
      // and the first two of scene 41.
      if (entries[i].shadow == 1) {
        setStateShadowCasterReceiver(&tree, false);
      } else {
        setStateShadowReceiver(&tree, false);
      }
      tree.mtxBase = m_mtxSet[i];
      tree.update();
    }
    set.count = count;
  }
  // The models outlive the scenes, and with them the shapes of databases
  // unloaded since: a model whose load failed now is not used.
  vrbFNSceneModelSet& sky = models.set[m_iStageSetCount];
  // The count is 1 even when the load fails: placeModels still gives the model a matrix, and
  // putmodel checks skyLoaded before queuing it.
  sky.count = 1;
  models.skyLoaded = acpStage::setSky(&sky.model[0], fnscene::skyKind(stage));
  m_iModelSetCount = m_iStageSetCount + 1;
  if (m_iSceneNo == 23) {
    constexpr const char* kTitleGrass = "stage2:stage2/model/plants/st2_title_kusa/st2_title_kusa.efo";
    models.extraLoaded = g_pBankManager->initModel(&models.extra, kTitleGrass, 0) != 0;
    if (models.extraLoaded) {
      setStateShadowCasterReceiver(&models.extra, false);
      models.extra.setWorldMatrix(_sMatrix34::unit);
    }
  } else if (m_iSceneNo >= 73 && m_iSceneNo <= 88) {
    // No matrix is set here, unlike the grass, because putmodel gives this model the sky's matrix
    // each time it queues it.
    models.extraLoaded = g_pBankManager->initModel(&models.extra, "sky04b.efo", 0) != 0;
    if (models.extraLoaded) setStateShadowCasterReceiver(&models.extra, false);
  }
}

void vrbFNScene::placeModels() {
  vrbFNSceneModels& models = *m_pModels;
  for (int i = 0; i < m_iModelSetCount && i < kModelSetNum; ++i) {
    vrbFNSceneModelSet& set = models.set[i];
    for (int j = 0; j < set.count; ++j) {
      if (i < m_iStageSetCount) {
        set.tree[j].mtxBase = m_mtxSet[i];
        set.tree[j].update();
        continue;
      }
      // The sky follows the camera, except on stage 6, whose sky stands at
      // the world's origin.
      _sMatrix34 m = _sMatrix34::unit;
      ov::_sSceneManager* manager = fnscene::mainSceneManager();
      const ov::_sCamera* camera = manager != nullptr ? manager->getAttachedCamera() : nullptr;
      if (fnscene::gameStage() != 6 && camera != nullptr) {
        m.m[0][3] = camera->vPosition.x;
        m.m[1][3] = camera->vPosition.y;
        m.m[2][3] = camera->vPosition.z;
      }
      set.model[j].setWorldMatrix(m);
    }
  }
}

void vrbFNScene::putmodel() {
  // Scenes 1 and 2 and kind 4 queue nothing, whatever sets exist.
  if (m_iState != kStatePlaying || m_iKind == 4 || m_iSceneNo == 1 || m_iSceneNo == 2 || m_iModelSetCount == 0) return;
  vrbFNSceneModels& models = *m_pModels;
  ov::_sSceneManager* manager = fnscene::mainSceneManager();
  for (int i = 0; i < m_iModelSetCount && i < kModelSetNum; ++i) {
    vrbFNSceneModelSet& set = models.set[i];
    for (int j = 0; j < set.count; ++j) {
      if (i < m_iStageSetCount) {
        set.tree[j].addScene(static_cast<ov::_sSceneManager*>(nullptr));
      } else if (manager != nullptr && models.skyLoaded) {
        manager->addModel(&set.model[j]);
      }
    }
  }
  if (manager == nullptr || !models.extraLoaded) return;
  if (m_iSceneNo == 23) manager->addModel(&models.extra);
  if (m_iSceneNo >= 73 && m_iSceneNo <= 88) {
    // This is the matrix entered for the sky set's model 0, so the extra sky shares the sky's
    // placement. placeModels has to run first for it to be current.
    models.extra.setWorldMatrix(models.set[m_iStageSetCount].matrix[0]);
    manager->addModel(&models.extra);
  }
}

// Moves the hair's head node in small steps when frames have to be caught up, so the physics tasks
// see a path instead of one jump. Part 7 is the hair, and without its node the saved position is
// only carried over.
void vrbFNScene::followStreamHead() {
  float* now = m_fPartPos[7];
  float* before = m_fPartPosOld[7];
  if (_sMatrix34* head = fnscene::worldOf(m_part[7].pNode)) {
    _sMatrix34& w = *head;
    for (int i = 0; i < 3; ++i) now[i] = w.m[i][3];
    for (int k = 1; k <= m_iCatchUp; ++k) {
      // With m_iCatchUp 3, t is 0.25, 0.5 and 0.75: a head going from x 0 to x 8 is stepped at 2,
      // 4 and 6. The end position is not one of the steps. With 0 the loop does not run.
      const float t = static_cast<float>(k) / static_cast<float>(m_iCatchUp + 1);
      for (int i = 0; i < 3; ++i) w.m[i][3] = before[i] + (now[i] - before[i]) * t;
      if (g_pAcpMain != nullptr) g_pAcpMain->calcFenwirthTask();
    }
    // Puts the real position back after the steps, since they wrote into the node's own world
    // matrix. Rotation was not touched.
    for (int i = 0; i < 3; ++i) w.m[i][3] = now[i];
  }
  for (int i = 0; i < 3; ++i) before[i] = now[i];
}

void vrbFNScene::stepAddParts() {
  // The set-up runs once until the flag is cleared elsewhere, even if it stopped early. The
  // anchors come before setmodel, which reads the set count and matrices they leave behind.
  if (!m_bModelSetUp) {
    m_iTaskCount = 1;
    m_iStageSetCount = 0;
    setAddParts_DummyStage();
    setmodel();
    m_bModelSetUp = true;
  }
  // Runs every step, which is what retries decorations that could not be made and takes down those
  // whose object has gone. It comes before followStreamHead so that hair made in this step already
  // has its node.
  if (runningTrunk() != nullptr) setAddParts();
  if (s_bfollow_osq && !g_bContinuePause) followStreamHead();
  placeModels();
}
