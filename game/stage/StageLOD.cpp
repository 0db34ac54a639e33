/*
 * Fills in for scenery outside the displayed areas with two textured quads and, on one stage, a
 * second copy of a model. For the quads, a stage's database is chosen first, then the ring view
 * decides place and texture, and drawing reads only that stored result. The model copy has to be
 * built before it can be shown; showing it fixes a ring slot, and each later display call compares
 * that slot with the moving ring and either places the copy or ends it. Both parts work from the
 * same ring view and otherwise share no state.
 */
#include "game/stage/StageLOD.h"

// The bank manager's header comes before the input layer's (through the
// main object), whose window-system names collide with the engine's.
#include "game/shell/BankManager.h"

#include <cmath>

#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/scene/Primitive.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/DebugDraw.h"
#include "game/stage/StageManager.h"

using ov::_sPrimitive;
using ov::_sSerial::_sMatrix34;

// Five 4-byte floats make 20 bytes. The array goes to drawPrimitive as it is, so a further field
// or padding would shift each vertex after the first.
static_assert(sizeof(VRBStageLOD::Vertex) == 20, "the quads' vertices are the 0x21 format's");

namespace {

// Stage index, level-of-detail database.
struct LODDatabase {
  int stage;
  const char* name;
};
constexpr LODDatabase kLODDatabases[] = {
    {1, "dds_stage01.efo"},
    {2, "dds_stage02.efo"},
    {5, "dds_stage05.efo"},
};

constexpr int kFakeBGStage = 1;
// One degree in radians: 90 times this is about 1.5708.
constexpr f32 kDegree = 0.017453292f;
// The light-scattering ground form of the shadow roles, as the stage's own
// surroundings take it.
constexpr bool kScatteringGround = true;

// The texture coordinates of the quads' corners, in strip order.
constexpr f32 kUV[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

}  // namespace

VRBStageLOD::VRBStageLOD() {
  LODInit();
  FakeBGDispInit();
}

void VRBStageLOD::LODInit() {
  m_bLOD = true;
  m_bLODDisp = true;
  for (Quad* quad : {&m_back, &m_front}) {
    quad->texture = nullptr;
    for (int k = 0; k < 4; ++k) {
      quad->vertex[k].u = kUV[k][0];
      quad->vertex[k].v = kUV[k][1];
    }
  }
}

const char* VRBStageLOD::lodDatabaseName(int stage) {
  for (const LODDatabase& d : kLODDatabases) {
    if (d.stage == stage) return d.name;
  }
  return nullptr;
}

void VRBStageLOD::LODInitSet(int stage) {
  if (!m_bLOD) return;
  // Cleared before the early returns, so a stage without a database does not keep the previous
  // one. The reported names go too, since they concern the old database.
  m_pLODDatabase = nullptr;
  m_reported.clear();
  const char* name = lodDatabaseName(stage);
  if (name == nullptr) return;
  if (g_pBankManager == nullptr) {
    g_dbgConsole.errPrintf("[VRBStageManager] no bank manager for the level-of-detail database %s\n", name);
    return;
  }
  m_pLODDatabase = g_pBankManager->getSceneDatabase(name, 0);
}

ov::_sSerial::_sTexture* VRBStageLOD::lodTexture(const _sm_lod_image& image) {
  if (m_pLODDatabase == nullptr || image.texture == nullptr) return nullptr;
  ov::_sSerial::_sTexture* texture = m_pLODDatabase->getTextureByName(image.texture);
  // insert yields true only for a name not yet in the set, which keeps repeated LODSet calls from
  // filling the console.
  if (texture == nullptr && m_reported.insert(image.texture).second) {
    g_dbgConsole.errPrintf("[VRBStageManager] level-of-detail texture %s is not in the database: not drawn\n",
                           image.texture);
  }
  return texture;
}

// Transforms the corners as column vectors, with the translation in the fourth column: under a
// pure shift of (10, 0, 0), corner (1, 2, 3) lands on (11, 2, 3). Texture coordinates stay as
// LODInit set them.
void VRBStageLOD::place(Quad& quad, const _sm_lod_image& image, const _sMatrix34& m) {
  for (int k = 0; k < 4; ++k) {
    const f32* p = image.point[k];
    Vertex& v = quad.vertex[k];
    v.x = m.m[0][0] * p[0] + m.m[0][1] * p[1] + m.m[0][2] * p[2] + m.m[0][3];
    v.y = m.m[1][0] * p[0] + m.m[1][1] * p[1] + m.m[1][2] * p[2] + m.m[1][3];
    v.z = m.m[2][0] * p[0] + m.m[2][1] * p[1] + m.m[2][2] * p[2] + m.m[2][3];
  }
}

void VRBStageLOD::LODSet(const VRBStageRingView& ring) {
  if (!m_bLOD) return;
  // Starts from no texture, so the quad stays undrawn when the four slots are all displayed or the
  // hidden one has no picture.
  m_front.texture = nullptr;
  for (int n = 0; n <= 3; ++n) {
    if (ring.dispAt(n)) continue;
    const int slot = ring.slotAt(n);
    const _sm_lod_tbl* table = getLodTbl(ring.area[slot]);
    if (table != nullptr && table->front != nullptr && ring.offset[slot] != nullptr) {
      place(m_front, *table->front, *ring.offset[slot]);
      m_front.texture = lodTexture(*table->front);
    }
    // Stops at the first hidden slot even if it gave no picture. With current slot 7 and offsets 0
    // and 1 displayed, offset 2 is taken, which is slot 1.
    break;
  }
  m_back.texture = nullptr;
  for (int n = -1; n >= -4; --n) {
    if (ring.dispAt(n)) continue;
    const _sm_lod_tbl* table = getLodTbl(ring.area[ring.slotAt(n)]);
    // Placed at the hidden area's near end: the start of its neighbour.
    const _sMatrix34* m = ring.offset[ring.slotAt(n + 1)];
    if (table != nullptr && table->back != nullptr && m != nullptr) {
      place(m_back, *table->back, *m);
      m_back.texture = lodTexture(*table->back);
    }
    break;
  }
}

void VRBStageLOD::LODDraw() const {
  if (!m_bLOD || !m_bLODDisp) return;
  for (const Quad* quad : {&m_back, &m_front}) {
    if (quad->texture == nullptr) continue;
    // The unit matrix is right here because place() has already put the corners in world
    // coordinates.
    acpDrawPrimitiveBegin(ov::_sSerial::_sColor8::white, _sMatrix34::unit, kLayer);
    _sPrimitive::pTextureCurrent = quad->texture;
    _sPrimitive::bEnableAlphaBlendCurrent = true;
    _sPrimitive::drawPrimitive(quad->vertex, 4, ov::_sAttribute::kCameraProjection, ov::_sScene::PRIM_TRIANGLE_STRIP,
                               kVertexFormat);
    acpDrawPrimitiveEnd();
  }
}

void VRBStageLOD::FakeBGDispSet(int stage) {
  if (stage != kFakeBGStage) return;
  const _sm_stage_data_tbl* const* list = VRBStageManager::getStageDataTbl(kFakeBGStage);
  const _sm_stage_data_tbl* area = list != nullptr ? list[0] : nullptr;
  if (area == nullptr || area->model == nullptr || area->partName == nullptr) {
    g_dbgConsole.errPrintf("[VRBStageManager] fake background: stage %d has no first area\n", kFakeBGStage);
    return;
  }
  if (g_pBankManager == nullptr) {
    g_dbgConsole.errPrintf("[VRBStageManager] fake background: no bank manager for %s\n", area->model);
    return;
  }
  ov::_sSerial::_sSceneDatabase* db = g_pBankManager->getSceneDatabase(area->model, 0);
  const int first = getSkeletonNo(db, area->partName);
  if (first < 0) {
    // A missing database was reported by the bank manager already.
    if (db != nullptr) {
      g_dbgConsole.errPrintf("[VRBStageManager] fake background: no skeleton \"%s\" in %s\n", area->partName,
                             area->model);
    }
    return;
  }
  ov::_sSceneManager* manager = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  m_fakeBG.initialize(manager, db, db->getSkeleton(first));
  m_fakeBG.setEnableCulling(true);
  setStateShadowCasterReceiver(&m_fakeBG, kScatteringGround);
  // Set last, after the tree is built and has its shadow roles, because the other fake background
  // calls rely on this flag alone.
  m_bFakeBGAvailable = true;
}

void VRBStageLOD::FakeBGDispBegin(int n, const f32* pos, const VRBStageRingView& ring) {
  if (!m_bFakeBGAvailable) return;
  m_iFakeBGOffset = n;
  if (pos != nullptr) {
    for (int i = 0; i < 3; ++i) m_fFakeBGPos[i] = pos[i];
    m_fFakeBGAngle = pos[3];
  }
  // The slot is fixed now and does not move with the ring; the offset is kept beside it so
  // FakeBGDisp can tell how far the ring has gone.
  m_iFakeBGSlot = ring.slotAt(n);
  m_bFakeBGDisp = ring.area[m_iFakeBGSlot] != nullptr;
}

void VRBStageLOD::FakeBGDispEnd() {
  if (m_bFakeBGAvailable) m_bFakeBGDisp = false;
}

_sMatrix34 VRBStageLOD::fakePlacement(const _sMatrix34& slot, const f32 position[3], f32 degrees) {
  const f32 a = degrees * kDegree;
  const f32 c = std::cos(a), s = std::sin(a);
  const _sMatrix34 turn = {{{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}}};
  const _sMatrix34 shift = {{{1, 0, 0, position[0]}, {0, 1, 0, position[1]}, {0, 0, 1, position[2]}}};
  // The rightmost factor acts first, so the position is turned as well: at 90 degrees, (0, 0, 10)
  // becomes (10, 0, 0) in the slot's space.
  return slot * turn * shift;
}

void VRBStageLOD::FakeBGDisp(const VRBStageRingView& ring) {
  if (!m_bFakeBGAvailable || !m_bFakeBGDisp) return;
  // Shown at offset 0 with current slot 2, the anchor is slot 2. At current slot 3 it still
  // matches one behind; at 4 the candidates are 4 and 3, and the display ends.
  if (m_iFakeBGSlot != ring.slotAt(m_iFakeBGOffset) && m_iFakeBGSlot != ring.slotAt(m_iFakeBGOffset - 1)) {
    m_iFakeBGSlot = -1;
    m_bFakeBGDisp = false;
    return;
  }
  // An empty anchor slot skips this frame only; the shown flag stays set, so the copy returns if
  // the slot is filled while still in reach.
  if (m_iFakeBGSlot < 0 || ring.area[m_iFakeBGSlot] == nullptr || ring.offset[m_iFakeBGSlot] == nullptr) return;
  m_fakeBG.mtxBase = fakePlacement(*ring.offset[m_iFakeBGSlot], m_fFakeBGPos, m_fFakeBGAngle);
  m_fakeBG.update();
  m_fakeBG.addScene(static_cast<ov::_sSceneManager*>(nullptr));
}

// The offset position and the tree itself are left as they are; a later FakeBGDispBegin with a
// null pos therefore takes the earlier position with turn 0.
void VRBStageLOD::FakeBGDispInit() {
  m_bFakeBGDisp = false;
  m_bFakeBGAvailable = false;
  m_iFakeBGOffset = 0;
  m_fFakeBGAngle = 0.0f;
  m_iFakeBGSlot = -1;
}
