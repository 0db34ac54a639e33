#include "game/presentation/Stage.h"

// The bank manager's header comes before the input layer's (through the
// coin handler), whose window-system names collide with the engine's.
#include "game/shell/BankManager.h"

#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/layout/FNScene.h"
#include "game/player/Vehicle.h"
#include "game/presentation/LightManager.h"
#include "game/presentation/RenderLayers.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/Console.h"
#include "game/stage/StageManager.h"
#include "platform/arcade/game/Coin.h"

acpStage* g_pStage = nullptr;

namespace {

using ov::_sSerial::_sMatrix34;

// Sky types 1 to 4: the database and the sky-dome callback (type 4 the
// variant with the far sky's own constants).
struct SkyType {
  const char* database;
  acpCallBack callback;
};
constexpr SkyType kSkyTypes[] = {
    {"sky01.efo", &procCallBackSkyDome}, {"sky01.efo", &procCallBackSkyDome},  {"sky02.efo", &procCallBackSkyDome},
    {"sky03.efo", &procCallBackSkyDome}, {"sky04.efo", &procCallBackSkyDomeN},
};
constexpr int kSkyTypeNum = static_cast<int>(sizeof kSkyTypes / sizeof kSkyTypes[0]);

const SkyType& skyType(int type) { return kSkyTypes[type >= 1 && type < kSkyTypeNum ? type : 1]; }

// Sky type of stages 0 to 9.
constexpr int kStageSkyType[acpStage::kStages] = {1, 1, 2, 2, 1, 2, 3, 4, 1, 1};

// The far models of a stage: the shape headers of its database whose names
// hold the word.
struct StageFar {
  int stage;
  const char* database;
  const char* word;
};
constexpr StageFar kStageFar[] = {
    {3, "stage3.efo", "st3_parts04_far"},
    {5, "stage5.efo", "river01"},
    {6, "stage6.efo", "ocean01"},
};
constexpr int kFarSkyStage = 7;
constexpr const char* kFarSkyDatabase = "sky04b.efo";
constexpr int kFarSkyType = 4;

// The stage of the game loop, which the play loop gave init; -1 without one.
int currentStage() { return pGameLoop != nullptr ? pGameLoop->m_iStage : -1; }
int currentArea() { return pGameLoop != nullptr ? pGameLoop->m_iArea : -1; }

f32 northAngle() {
  const acpLightManager* lights = getGameLightManager();
  return lights != nullptr ? lights->m_fNorthAngle : 0.0f;
}

// No story scene is playing: the player's stage display is on (a missing
// player plays nothing).
bool stageShown() { return g_pFNScene == nullptr || g_pFNScene->m_bIdle; }

bool inGame() { return g_pCoin != nullptr && g_pCoin->flag; }

void queue(ov::_sModel& model) {
  if (g_pSceneManager == nullptr) return;
  if (ov::_sSceneManager* main = g_pSceneManager->m_pSceneManager[VRBSceneManager::kLayerMain]) main->addModel(&model);
}

// The rotation about y by a with the position as translation.
_sMatrix34 turnedAt(f32 a, const ov::_sSerial::_sVector3d& position) {
  const f32 c = std::cos(a), s = std::sin(a);
  return {{{c, 0, s, position.x}, {0, 1, 0, position.y}, {-s, 0, c, position.z}}};
}

}  // namespace

acpStage::acpStage() {
  for (_sMatrix34& m : m_mtxFar) m = _sMatrix34::unit;
  m_skyModel.entryWorldMatrix(&m_mtxSky);
  for (int i = 0; i < kFarModels; ++i) m_farModel[i].entryWorldMatrix(&m_mtxFar[i]);
}

const char* acpStage::skyDatabaseName(int type) { return skyType(type).database; }

int acpStage::skyTypeOfStage(int stage) { return stage >= 0 && stage < kStages ? kStageSkyType[stage] : 1; }

bool acpStage::setSky(ov::_sStandardModel* model, int type) {
  if (model == nullptr) return false;
  // A model whose sky did not load may still hold the shape of a database
  // that is gone: nothing of it is touched.
  if (g_pBankManager == nullptr || g_pBankManager->initModel(model, skyType(type).database, 0) == 0) return false;
  setStateCallBackByModel(model, skyType(type).callback, nullptr, nullptr);
  model->setSortGroup(kSkySortGroup);
  ov::_sSerial::_sShapeHeader* header = model->getShapeHeader();
  if (header == nullptr) return true;
  for (s32 i = 0; i < header->getShapeNumber(); ++i) {
    const ov::_sSerial::_sShape* shape = header->getShape(i);
    if (shape != nullptr && shape->state != nullptr) shape->state->fillType = 1;
  }
  header->initialize();
  return true;
}

void acpStage::init(int stage) {
  m_iSkyType = skyTypeOfStage(stage);
  m_bSkyLoaded = setSky(&m_skyModel, m_iSkyType);
  m_bFarModelActive = false;
  m_bEffectShadow = stage != 3;
  m_iFarModelNum = 0;
  for (const StageFar& far : kStageFar) {
    if (far.stage == stage) loadStageFarModels(far.database, far.word);
  }
  if (stage == kFarSkyStage) {
    m_iSkyType = kFarSkyType;
    loadFarSky();
    m_bSkyLoaded = setSky(&m_skyModel, kFarSkyType);
  }
}

void acpStage::loadFarModel(int i, const char* database, int shape) {
  ov::_sStandardModel& model = m_farModel[i];
  m_bFarModelActive = g_pBankManager != nullptr && g_pBankManager->initModel(&model, database, shape) != 0;
  m_bFarModelLoaded[i] = m_bFarModelActive;
  if (m_bFarModelActive) setStateShadowCasterReceiver(&model, true);
}

void acpStage::loadStageFarModels(const char* database, const char* word) {
  ov::_sSerial::_sSceneDatabase* db =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(database, 0) : nullptr;
  int count = getShapeNum(db, word);
  if (count > kFarModels) {
    g_dbgConsole.errPrintf("[acpStage] %s holds %d far shapes \"%s\"; the first %d are used.\n", database, count, word,
                           kFarModels);
    count = kFarModels;
  }
  const int first = getShapeNo(db, word);
  m_iFarModelNum = count;
  for (int i = 0; i < count; ++i) loadFarModel(i, database, first + i);
}

void acpStage::loadFarSky() {
  m_iFarModelNum = 1;
  loadFarModel(0, kFarSkyDatabase, 0);
}

void acpStage::changeSky(int type) {
  m_iSkyType = type;
  if (type == kFarSkyType) loadFarSky();
  m_bSkyLoaded = setSky(&m_skyModel, type);
}

f32 acpStage::farModelAngle() const { return currentStage() == 5 && m_iSkyType != kFarSkyType ? 0.0f : northAngle(); }

void acpStage::setFarModelMat(const _sMatrix34& matrix) {
  const f32 a = farModelAngle();
  const f32 c = std::cos(a), s = std::sin(a);
  for (int i = 0; i < m_iFarModelNum; ++i) {
    _sMatrix34& m = m_mtxFar[i];
    m = matrix;
    for (int col = 0; col < 4; ++col) {
      const f32 r0 = matrix.m[0][col], r2 = matrix.m[2][col];
      m.m[0][col] = c * r0 + s * r2;
      m.m[2][col] = -s * r0 + c * r2;
    }
  }
}

void acpStage::exec() {
  if (!stageShown()) return;
  const f32 a = northAngle();
  const ov::_sSerial::_sVector3d position =
      g_pVehicle != nullptr ? g_pVehicle->m_vCoursePos : ov::_sSerial::_sVector3d::zero;
  m_mtxSky = turnedAt(a, position);

  const int stage = currentStage();
  const bool gameOnly = stage == 3 || (stage == 2 && currentArea() == 17);
  if (m_bSkyLoaded && g_pStageManager != nullptr && g_pStageManager->m_bSkyDisp && (!gameOnly || inGame())) {
    queue(m_skyModel);
  }

  if (!m_bFarModelActive) return;
  const bool placed = stage == 5 && m_iSkyType != kFarSkyType;
  // A far model whose own load failed has no shape to move or draw.
  if (!placed) {
    ov::_sSerial::_sVector3d at = position;
    if (stage == 6) at.y = 0;
    for (int i = 0; i < m_iFarModelNum; ++i) {
      if (m_bFarModelLoaded[i]) m_mtxFar[i] = turnedAt(a, at);
    }
  }
  if (g_pStageManager == nullptr || !g_pStageManager->m_bFarDisp) return;
  for (int i = 0; i < m_iFarModelNum; ++i) {
    if (m_bFarModelLoaded[i]) queue(m_farModel[i]);
  }
}
