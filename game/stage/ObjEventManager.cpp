/*
 * Runs the stage script's events for one receiver. Once a frame it takes a fired command, looks
 * the record up in a single table and calls that row's function, which makes characters, props,
 * vehicles or sounds. The record's parameters stay in the receiver, so idle frames can read them
 * again for a follow-up while the owner state is not zero. Between cues the manager remembers one
 * tracked object by handle and matrix: one cue stores it, a later cue ends it or gives it a new
 * owner, and it is forgotten once the handle stops resolving.
 */
#include "game/stage/ObjEventManager.h"

#include <bit>
#include <cmath>

#include "engine/task/IdManager.h"
#include "game/layout/Fenwirth.h"
#include "game/object/ObjAiAM.h"
#include "game/object/ObjDecoration.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/presentation/CameraMath.h"
#include "game/presentation/ShadowStates.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"
#include "game/stage/StageManager.h"
#include "game/stage/VehicleAlly.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;

namespace {

constexpr f32 kPiObjEventManager = 3.14159265f;

// Record values are 32-bit words, and a float travels in one as its bit pattern. The word
// 0x3F800000 therefore reads as 1.0; a numeric conversion would give 1065353216 instead.
f32 asFloat(s32 word) { return std::bit_cast<f32>(word); }

// The placements of the nine plant tentacles: translation, then the turn
// about Y (radians as written), then the uniform scale.
struct Tentacle {
  f32 scale, angle, x, y, z;
};
// Each row is read in field order: scale, angle, then position. The first tentacle has scale
// 0.313, angle 48.964 radians (about 7.8 turns, passed to cos and sin unreduced) and stands at
// (6.8, 11.32, -364.501).
constexpr Tentacle kTentacles[9] = {
    {0.313f, 48.964f, 6.8f, 11.32f, -364.501f},    {0.357f, -63.139f, -1.665f, 8.538f, -366.48f},
    {0.366f, -68.688f, 16.151f, 11.32f, -355.996f}, {0.379f, -31.536f, -13.355f, 11.32f, -346.472f},
    {0.333f, 54.082f, 22.531f, 8.394f, -349.856f},  {0.361f, -68.688f, 10.297f, 4.044f, -344.49f},
    {0.317f, 161.757f, -14.233f, 7.752f, -361.012f}, {0.366f, 57.354f, -20.469f, 4.9f, -358.328f},
    {0.333f, -26.282f, -28.12f, 4.478f, -349.563f},
};

// The tentacles' list, built on first use and kept.
const _sMatrix34* tentacleList() {
  static const auto list = [] {
    struct List {
      _sMatrix34 m[9];
    } out;
    for (int i = 0; i < 9; ++i) {
      const Tentacle& t = kTentacles[i];
      // The scale is folded into the cosine and sine here, so the four turn elements need no
      // second multiplication; only the Y diagonal takes the plain scale.
      const f32 c = std::cos(t.angle) * t.scale;
      const f32 s = std::sin(t.angle) * t.scale;
      out.m[i] = _sMatrix34::unit;
      out.m[i].m[0][0] = c;
      out.m[i].m[0][2] = s;
      out.m[i].m[1][1] = t.scale;
      out.m[i].m[2][0] = -s;
      out.m[i].m[2][2] = c;
      out.m[i].m[0][3] = t.x;
      out.m[i].m[1][3] = t.y;
      out.m[i].m[2][3] = t.z;
    }
    return out;
  }();
  return list.m;
}

// -1 stands for no object and is refused before the cast, which would turn it into a large
// unsigned id.
bool isLive(int id) { return id != -1 && ov::_sIdManager::get(static_cast<vud::ULong>(id)) != nullptr; }

// The live animated prop of a handle, or null.
TObjAnim* liveAnim(int id) {
  if (!isLive(id)) return nullptr;
  // The dynamic_cast makes a handle that resolves to some other kind of task give null, so callers
  // need a single test for dead, absent and wrong type.
  return dynamic_cast<TObjAnim*>(static_cast<ov::_sTask*>(ov::_sIdManager::get(static_cast<vud::ULong>(id))));
}

// Neither helper tests g_pStageManager; the callers must do so first, as the stage functions and
// the chicken do. The result is a reference into the stage manager's data, not a copy.
const _sMatrix34& areaMatrix() { return g_pStageManager->getNowOffsetMatrix(); }
const _sMatrix34& nextAreaMatrix() { return g_pStageManager->getStageAreaDataPtr(1)->mtxOffset; }

// A prop with its base and world matrices at `base`, following the base.
TObjAnim* anim(const char* model, const char* animation, const _sMatrix34& base) {
  TObjAnim* made = new_ObjAnim(model, animation);
  if (made == nullptr) return nullptr;
  made->m_matAttach = base;
  made->m_core.m_matWorld = base;
  // The prop follows its own copy of the base, held in m_matAttach, so the caller's matrix may
  // change or go out of scope afterwards. The handle -1 says that no other object owns the matrix.
  made->m_core.setAttach(&made->m_matAttach, -1);
  return made;
}

// A character following the ride vehicle.
TObjAiAM* onVehicle(int kind, int sub, f32 life, int aiMode) {
  TObjAiAM* made =
      new_ObjAiAM(static_cast<TObjAiAM::eAiAMTYPE>(kind), static_cast<TObjAiAM::eAiAMTYPE_SUB>(sub));
  if (made == nullptr) return nullptr;
  made->m_core.m_bFollowVehicle = true;
  made->m_fAliveTime = life;
  made->m_eAIMode = aiMode;
  return made;
}

// The crew member's gun on its right wrist; null when none was made.
TObjArms* giveGun(TObjAiAM* crew, TObjBase::ATTACHMODE mode) {
  // The gun follows a matrix inside the crew member's own scene node, so the crew's handle is
  // passed along with the pointer. A model without this joint gets no gun.
  ov::_sSceneNode* wrist = crew->m_sceneObject.getSceneNode("j_wrist_R");
  if (wrist == nullptr || !TObjBase::canCreate("object script gun")) return nullptr;
  auto* gun = new TObjArms("ny_fal.efo", 5.0f);
  gun->setAttach(&wrist->mtxW, crew->m_iID);
  gun->m_core.m_matAttachOffset = TVehicleAlly::getArmsOffset();
  gun->m_fAliveTime = TObjBase::kEndless;
  gun->m_eAttachMode = mode;
  // The link runs both ways: the gun is attached under the crew's handle, and the crew keeps the
  // gun's.
  crew->m_iArmsID = gun->m_iID;
  return gun;
}

void cameraTarget(TObjBase* object, int kind, const _sMatrix34* matrix, bool timed, f32 time) {
  object->m_iAutoCamKind = kind;
  object->m_pAutoCamMatrix = matrix;
  object->m_bAutoCamTimed = timed;
  object->m_fAutoCamTime = time;
}

// The guide with the pesticide spray of stage 1 cues 4 and 5.
void guideWithSpray(int sub, int aiMode, const char* animation, const char* layout, f32 life) {
  if (TObjAiAM* guide = onVehicle(0, sub, life, aiMode)) {
    guide->m_eAttachMode = TObjBase::ATTACHMODE_END;
    guide->m_bAutoDeath = false;
  }
  // The spray does not depend on the guide: it is made even when the guide could not be. Without
  // the layout manager it still rides the vehicle, only without its layout.
  TObjAnim* spray = new_ObjAnim("tt_pesticide_spray.efo", animation);
  if (spray == nullptr) return;
  spray->m_core.m_bFollowVehicle = true;
  if (g_pFenwirth == nullptr) return;
  const int slot = g_pFenwirth->set(g_pFenwirth->getDataNo(layout, 0), &spray->m_core.m_matWorld, false);
  // The slot holds a pointer to the spray's world matrix, so it is also given the spray's handle
  // as owner. The range test covers a failed set as well as a slot number outside the table.
  if (slot >= 0 && slot < vrbFenwirth::kSlotNum) g_pFenwirth->setOwner(slot, static_cast<u32>(spray->m_iID));
}

void endAnim(int id) {
  if (TObjAnim* tracked = liveAnim(id)) tracked->setTerminate(true);
}

// Stage 1, the crew of the jeep ride.
void stage1(VrbObjEventManager& m, int cue, const s32* p) {
  // Read for each cue, though cue 2 gives it to the first crew member only; the mate and the guns
  // live on kEndless.
  const f32 life = asFloat(p[4]);
  switch (cue) {
    case 1:
      if (TObjAiAM* crew = onVehicle(0, 1, life, 4)) cameraTarget(crew, 5, &crew->m_core.m_matWorld, true, life);
      break;
    case 2: {
      TObjAiAM* crew = onVehicle(0, 1, life, 5);
      if (crew == nullptr) break;
      crew->m_eAttachMode = TObjBase::ATTACHMODE_END;
      crew->m_bAutoDeath = false;
      giveGun(crew, TObjBase::ATTACHMODE_END);
      if (TObjAiAM* mate = onVehicle(0, 0, TObjBase::kEndless, 9)) {
        mate->m_eAttachMode = TObjBase::ATTACHMODE_END;
        mate->m_bAutoDeath = false;
        // The mate is tied to the crew member by handle, so it has to be made second and only when
        // the crew member exists.
        mate->m_core.m_iAttachOwnerID = crew->m_iID;
      }
      break;
    }
    case 3: {
      if (TObjAiAM* crew = onVehicle(0, 1, life, 6)) {
        crew->m_bAutoDeath = false;
        ov::_sSceneNode* chest = crew->m_sceneObject.getSceneNode("j_chest");
        // Passing the crew's own m_fAutoCamTime writes the same value back, so the camera time
        // stays as the factory left it. A model without the chest joint leaves a null camera
        // matrix.
        cameraTarget(crew, 0, chest != nullptr ? &chest->mtxW : nullptr, false, crew->m_fAutoCamTime);
        m.track(crew->m_iID, &crew->m_core.m_matWorld);
        if (TObjArms* gun = giveGun(crew, TObjBase::ATTACHMODE_LIFE)) gun->m_iAutoCamKind = 0;
      }
      if (TObjAiAM* spider = onVehicle(2, 0, life, 4)) {
        spider->m_bAutoDeath = false;
        spider->m_iAutoCamKind = 0;
      }
      break;
    }
    case 4: guideWithSpray(6, 10, "si_spray_sp_opening_a.ixo", "mn_spray01.fnr", life); break;
    case 5: guideWithSpray(7, 11, "si_spray_sp_yokoyoko.ixo", "mn_spray03.fnr", life); break;
    default: break;
  }
}

// Stage 3, the camp: the people's scenes placed by the area.
void stage3(VrbObjEventManager& m, int cue) {
  if (g_pStageManager == nullptr) return;
  const _sMatrix34& area = areaMatrix();
  switch (cue) {
    case 5: {
      anim("si_sorn.efo", "tt_sorn_st3_f.ixo", area);
      if (TObjAnim* door = anim("parts01c_door.efo", "tt_door.ixo", area)) {
        door->m_iMode = 2;
        door->m_fAliveTime = TObjBase::kEndless;
        // The door is remembered because cue 10 looks it up again; its endless life lets it last
        // until then.
        m.track(door->m_iID, &door->m_core.m_matWorld);
      }
      break;
    }
    case 10: {
      anim("si_bram.efo", "tt_bram_st3_a.ixo", area);
      // Ulf and Sorn face back: their world matrices turned half a turn.
      _sMatrix34 turned = area;
      TVehicleAlly::turnYaw(turned, kPiObjEventManager);
      // anim() has already copied the unturned area into the attach matrix; this assignment
      // replaces the world matrix alone. The same holds for Sorn below.
      if (TObjAnim* ulf = anim("si_ulf.efo", "tt_ulf_st3_a.ixo", area)) ulf->m_core.m_matWorld = turned;
      TObjAnim* sorn = anim("si_sorn.efo", "tt_sorn_st3_a.ixo", area);
      if (sorn == nullptr) break;
      sorn->m_core.m_matWorld = turned;
      // Hands the door of cue 5 to Sorn. If that cue never ran or the door has gone, liveAnim
      // gives null and nothing is handed over.
      if (TObjAnim* door = liveAnim(m.m_iCellID)) door->m_core.m_iAttachOwnerID = sorn->m_iID;
      break;
    }
    case 20:
      if (TObjAnim* ulf = anim("si_ulf.efo", "tt_ulf_st3_b.ixo", area)) {
        ov::_sSceneNode* chest = ulf->m_sceneObject.getSceneNode("j_chest");
        cameraTarget(ulf, 5, chest != nullptr ? &chest->mtxW : nullptr, false, ulf->m_fAutoCamTime);
      }
      break;
    case 30:
      if (TObjAnim* bram = anim("si_bram.efo", "tt_bram_st3_c.ixo", area)) {
        g_NewObjSound(bram->m_iID, &bram->m_core.m_matWorld, "BRM_009.osq", 10.0f);
      }
      anim("si_ulf.efo", "tt_ulf_st3_c.ixo", area);
      break;
    case 40:
      anim("si_bram.efo", "tt_bram_st3_d.ixo", area);
      anim("si_ulf.efo", "tt_ulf_st3_d.ixo", area);
      anim("si_sorn.efo", "tt_sorn_st3_d.ixo", area);
      break;
    case 50:
      anim("si_bram.efo", "tt_bram_st3_e.ixo", area);
      anim("si_ulf.efo", "tt_ulf_st3_e.ixo", area);
      anim("si_sorn.efo", "tt_sorn_st3_e.ixo", area);
      anim("ny_fal_auth.efo", "tt_gun_st3_e.ixo", area);
      anim("su_helicopter.efo", "tt_heli_st3_e.ixo", area);
      break;
    case 60:
      // The guide follows the next area's matrix, while its world matrix is set to the current
      // area's just below.
      if (TObjAnim* guide = anim("si_guide.efo", "tt_guide_st3_a.ixo", nextAreaMatrix())) {
        guide->m_core.m_matWorld = area;
        ov::_sSceneNode* chest = guide->m_sceneObject.getSceneNode("j_chest");
        cameraTarget(guide, 5, chest != nullptr ? &chest->mtxW : nullptr, true, 450.0f);
      }
      break;
    default: break;
  }
}

// The elephant and its rider's scenes, each placed by the area.
void elephantScene(const char* elephant, const char* tobbo, const char* pendant, const char* stick) {
  const _sMatrix34& area = areaMatrix();
  anim("su_elephant02.efo", elephant, area);
  anim("si_tobbo.efo", tobbo, area);
  anim("si_tobbo_pendant.efo", pendant, area);
  anim("ny_stick.efo", stick, area);
}

// The rider's scene on the ride elephant's neck; nothing when the ride
// vehicle has no neck (it is not the elephant). Cue 41's props shorten
// their lives when what they follow is gone.
void onNeck(const char* tobbo, const char* pendant, const char* stick, bool shortenOnLoss) {
  const _sMatrix34* neck = g_pVehicle != nullptr ? g_pVehicle->getElephantNeckMatrix() : nullptr;
  if (neck == nullptr) return;
  const char* const pairs[3][2] = {
      {"si_tobbo.efo", tobbo}, {"si_tobbo_pendant.efo", pendant}, {"ny_stick.efo", stick}};
  for (const auto& pair : pairs) {
    TObjAnim* made = new_ObjAnim(pair[0], pair[1]);
    // A prop that could not be made is skipped alone; the remaining pairs are still tried.
    if (made == nullptr) continue;
    // The core only reads the matrix it follows.
    made->m_core.setAttach(const_cast<_sMatrix34*>(neck), -1);
    if (shortenOnLoss) made->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
  }
}

// Stage 5, the forest.
void stage5(int cue) {
  // Handled ahead of the stage manager test because these two cues need the ride vehicle only, not
  // an area matrix.
  if (cue == 33 || cue == 41) {
    const bool first = cue == 33;
    onNeck(first ? "si_tobbo_5_4_1.ixo" : "si_tobbo_5_5_1.ixo", first ? "si_pendant_5_4_1.ixo" : "si_pendant_5_5_1.ixo",
           first ? "si_stick_5_4_1.ixo" : "si_stick_5_5_1.ixo", !first);
    return;
  }
  if (g_pStageManager == nullptr) return;
  switch (cue) {
    case 52:
      elephantScene("si_eleph_5_6_4.ixo", "si_tobbo_5_6_4.ixo", "si_pendant_5_6_4.ixo", "si_stick_5_6_4.ixo");
      break;
    case 57:
      elephantScene("si_eleph_5_7_1.ixo", "si_tobbo_5_7_1.ixo", "si_pendant_5_7_1.ixo", "si_stick_5_7_1.ixo");
      break;
    case 58:
      elephantScene("si_eleph_5_7_2.ixo", "si_tobbo_5_7_2.ixo", "si_pendant_5_7_2.ixo", "si_stick_5_7_2.ixo");
      if (TObjAnim* tank = anim("ny_bosstank.efo", "si_bosstank_5_7_2.ixo", areaMatrix())) tank->m_fAliveTime = 2.0f;
      break;
    case 90:
      for (int i = 0; i < 12; ++i) new_ObjSporeCamera();
      break;
    case 91: TObjSpore::s_bAllDeath = true; break;
    case 100: {
      const _sMatrix34* list = tentacleList();
      for (int i = 0; i < 9; ++i) {
        TObjAnim* tentacle = anim("su_plant_syokusyu_b.efo", "si_plant_b_before.ixo", nextAreaMatrix());
        if (tentacle == nullptr) continue;
        // The list holds placements relative to the area: the next area's matrix is the base the
        // tentacle follows, and this offset sets it apart from the other eight.
        tentacle->m_core.m_matAttachOffset = list[i];
        tentacle->m_iMode = 2;
        tentacle->m_fAliveTime = TObjBase::kEndless;
        tentacle->m_bEndWithScene = true;
      }
      break;
    }
    default: break;
  }
}

// Stage 6, the helicopter's pilot and rope.
void stage6(VrbObjEventManager& m, int cue) {
  if (g_pStageManager == nullptr) return;
  const auto onBoard = [](TObjAnim* a) {
    a->m_core.m_bFollowVehicle = true;
    a->m_core.m_bVehiclePrev = true;
    a->m_fAliveTime = TObjBase::kEndless;
  };
  switch (cue) {
    case 100:
    case 101: {
      // Ends the pilot of the earlier cue before its successor is made, so cue 101 after cue 100
      // does not leave two aboard. If the new pilot fails, the old handle stays until procPost
      // finds it dead.
      endAnim(m.m_iCellID);
      TObjAnim* pilot = new_ObjAnim("si_pilot.efo", cue == 100 ? "tt_pilot_st6_a.ixo" : "tt_pilot_st6_b.ixo");
      if (pilot == nullptr) break;
      onBoard(pilot);
      pilot->m_iMode = 2;
      m.track(pilot->m_iID, &pilot->m_core.m_matWorld);
      break;
    }
    // The handle is not cleared here; procPost drops it once the terminated prop no longer
    // resolves.
    case 110: endAnim(m.m_iCellID); break;
    case 121:
      if (TObjAnim* rope = new_ObjAnim("tt_ratline.efo", "tt_ratline_st6_b.ixo")) {
        onBoard(rope);
        rope->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
      }
      break;
    default: break;
  }
}

// Stage 7, the rolling drum.
void stage7(int cue) {
  if (g_pStageManager == nullptr || (cue != 57 && cue != 58)) return;
  const bool first = cue == 57;
  // Both props copy the same area matrix, so the guide and the dolly start from a common base and
  // their animations line up against it.
  anim("si_guide.efo", first ? "si_guide_sp_rolling_drum_a.ixo" : "si_guide_sp_rolling_drum_b.ixo", areaMatrix());
  anim("tt_dolly.efo", first ? "si_dolly_sp_rolling_drum_a.ixo" : "si_dolly_sp_rolling_drum_b.ixo", areaMatrix());
  setStateShadowCaster("tt_dolly.efo", false);
}

// The chicken of stage 3: placed by the area (the Game camera outside
// play), thrown along its turn.
void chicken(const s32* p) {
  // Stays the unit matrix when there is neither a stage manager nor a Game camera, which places
  // the chicken by its own offset from the origin.
  _sMatrix34 base = _sMatrix34::unit;
  if (g_pStageManager != nullptr) {
    base = areaMatrix();
  } else if (acpCameraManager* cameras = acpCameraManager::getMain()) {
    if (const acpCamera* game = cameras->getCamera(acpCameraManager::CAMERA_GAME)) base = game->m_mtxViewInv;
  }
  _sMatrix34 turn = _sMatrix34::unit;
  // p[7] counts half turns: 0.5 gives a quarter turn, 1.0 faces the chicken the other way.
  TVehicleAlly::turnYaw(turn, kPiObjEventManager * asFloat(p[7]));
  turn.m[0][3] = asFloat(p[4]);
  turn.m[1][3] = asFloat(p[5]);
  turn.m[2][3] = asFloat(p[6]);
  if (!TObjBase::canCreate("chicken")) return;
  auto* made = new TObjAnimalChicken;
  // The base multiplies from the left, so p[4] to p[6] are an offset in the space of the area or
  // camera, not world coordinates.
  made->m_core.m_matWorld.setMul(base, turn);
  made->m_core.m_vVelocity = acpCameraMath::rotate(turn, {0, 10.0f, asFloat(p[3])});
  // p[2], the cue elsewhere, is here the life in tenths: 50 gives 5.0. That is why the chicken's
  // row has to accept every cue.
  made->m_fAliveTime = static_cast<f32>(p[2]) * 0.1f;
}

// The script's rows: what a record of each (category, stage or sub-kind,
// cue) does. A cue of kAnyCue matches every cue.
constexpr int kAnyCue = 0x7FFFFFFF;
struct Row {
  int category, kind, cue;
  void (*run)(VrbObjEventManager& m, const s32* p);
};
// The first matching row wins and ends the search. A row for one particular cue must therefore
// stand before a kAnyCue row of the same category and kind, or it is never reached.
const Row kRows[] = {
    {0, 0, 1, [](VrbObjEventManager&, const s32* p) { TVehicleAlly::setAIModeSub(p[3]); }},
    {0, 0, 100,
     [](VrbObjEventManager&, const s32* p) {
       new_VehicleAlly_1stFightWithAlly({asFloat(p[4]), asFloat(p[5]), asFloat(p[6])});
     }},
    {0, 0, 101, [](VrbObjEventManager&, const s32*) { TVehicleAlly::addEnemyGroupCounter(); }},
    {0, 0, 110, [](VrbObjEventManager&, const s32*) { new_VehicleAlly_1stSuggestedRoute(2); }},
    {0, 0, 120, [](VrbObjEventManager&, const s32*) { new_VehicleAlly_1stBoss(); }},
    {0, 0, -1, [](VrbObjEventManager&, const s32*) { delete_VehicleAlly(); }},
    {1, 1, kAnyCue, [](VrbObjEventManager& m, const s32* p) { stage1(m, p[2], p); }},
    {1, 3, kAnyCue, [](VrbObjEventManager& m, const s32* p) { stage3(m, p[2]); }},
    {1, 5, kAnyCue, [](VrbObjEventManager&, const s32* p) { stage5(p[2]); }},
    {1, 6, kAnyCue, [](VrbObjEventManager& m, const s32* p) { stage6(m, p[2]); }},
    {1, 7, kAnyCue, [](VrbObjEventManager&, const s32* p) { stage7(p[2]); }},
    {2, 1, kAnyCue,
     [](VrbObjEventManager&, const s32* p) {
       if (TObjAiAM* spider = onVehicle(2, 0, asFloat(p[4]), 4)) spider->m_bAutoDeath = false;
     }},
    {2, 3, kAnyCue, [](VrbObjEventManager&, const s32* p) { chicken(p); }},
    {3, 1, kAnyCue, [](VrbObjEventManager&, const s32*) { new_ObjStage(); }},
    {3, -1, kAnyCue, [](VrbObjEventManager&, const s32*) { del_ObjStage(); }},
    {-1, 1, kAnyCue, [](VrbObjEventManager&, const s32* p) { g_iVrbObjSoundMode = p[2]; }},
};

}  // namespace

VrbObjEventManager::VrbObjEventManager() { init(); }

VrbObjEventManager::~VrbObjEventManager() { finish(); }

void VrbObjEventManager::init() {
  // The test makes a second call harmless: an existing receiver is kept, not replaced and lost.
  if (m_pEvent == nullptr) m_pEvent = new_EventModule("vrbObj");
}

void VrbObjEventManager::finish() { delete_EventModule(m_pEvent); }

void VrbObjEventManager::calc() {
  // Events run first, so an object tracked by this frame's cue is already checked by procPost in
  // the same frame.
  procEventCheck();
  procPost();
}

void VrbObjEventManager::procPost() {
  if (m_iCellID != -1 && !isLive(m_iCellID)) {
    m_iCellID = -1;
    // The matrix lies inside the tracked object, so the pointer has to go together with the
    // handle.
    m_pCellMatrix = nullptr;
  }
}

// There is room for one object. Tracking another only overwrites the link and does not end the
// earlier object; a cue that wants it gone calls endAnim first, as stage 6 does.
void VrbObjEventManager::track(int id, _sMatrix34* matrix) {
  m_iCellID = id;
  m_pCellMatrix = matrix;
}

void VrbObjEventManager::procEventCheck() {
  if (m_pEvent == nullptr) return;
  VRBEventModule& r = *m_pEvent;
  const int command = r.command;
  // Set back to idle before the row runs, so a record fires once. The parameters are left in
  // place, because the follow-up on later frames reads them.
  r.command = VRBEventModule::IDLE;
  const int category = r.p[0];
  if (command == VRBEventModule::COMMAND_FIRE) {
    for (const Row& row : kRows) {
      if (row.category == category && row.kind == r.p[1] && (row.cue == kAnyCue || row.cue == r.p[2])) {
        row.run(*this, r.p);
        break;
      }
    }
    // Set even when no row matched. Category 0, kind 0, cue 0 has no row, so firing it does
    // nothing but start the wait handled below.
    if (category == 0) r.ownerState = 2;
    return;
  }
  // A command other than fire or idle is used up without effect, and an owner state of 0 means
  // there is nothing to follow up.
  if (command != VRBEventModule::IDLE || r.ownerState == 0) return;
  if (category == 0 && r.p[1] == 0 && r.p[2] == 0) {
    if (TVehicleAlly::getAdvance(TVehicleAlly::eADVANCE_0)) {
      r.reply = VRBEventModule::REPLY_RELEASE;
      // Clearing the state stops the follow-up, so the release is posted once. Until the advance
      // is reported, the question is asked again on each idle frame.
      r.ownerState = 0;
    }
  } else if (category == 2 && r.p[1] == 0) {
    // Reached on each idle frame while the owner state lasts, so the limit in p[3] goes along with
    // every attempt.
    new_ObjInsectButterfly(r.p[3], asFloat(r.p[4]), asFloat(r.p[6]));
  }
}

// Asks for the handle anew instead of relying on procPost, so the answer also holds when the
// object died since the last calc.
bool VrbObjEventManager::s_hasCell() { return g_pObjEventManager != nullptr && isLive(g_pObjEventManager->m_iCellID); }

_sVector3d VrbObjEventManager::s_getCellPos() {
  // The liveness test must come before the matrix is read, since the pointer leads into the
  // tracked object. The position is the matrix's fourth column.
  if (!s_hasCell() || g_pObjEventManager->m_pCellMatrix == nullptr) return _sVector3d::zero;
  const _sMatrix34& m = *g_pObjEventManager->m_pCellMatrix;
  return {m.m[0][3], m.m[1][3], m.m[2][3]};
}
