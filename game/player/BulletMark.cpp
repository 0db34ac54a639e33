/*
 * Keeps the marks that bullets leave on surfaces, in a linked list with the newest at the head.
 * Each mark is stored relative to the matrix of the body it hit, so it follows that body. A new
 * mark takes its place from the collision module's current result, so it must be added before
 * another query replaces that. The calc step frees marks that are flagged, too old, behind the
 * camera or too far away; the draw step rebuilds the world matrices and queues the models. Removal
 * by owner or by number only sets a flag, and the next calc step does the freeing.
 */
#include "game/player/BulletMark.h"

// The bank manager's header comes before the window-system names that the
// main object's headers bring in.
#include "game/shell/BankManager.h"

#include <cfloat>

#include "engine/runtime/System.h"
#include "engine/runtime/scene/SceneManager.h"
#include "game/collision/CollisionGridModule.h"
#include "game/collision/CollisionManager.h"
#include "game/collision/CollisionType.h"
#include "game/player/ShotMath.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/GameState.h"
#include "game/shell/Main.h"

using ov::_sSerial::_sMatrix34;
using ov::_sSerial::_sVector3d;
using shotmath::M34;
using shotmath::V3;

TBulletMarkManager* g_pBulletMarkManager = nullptr;

int TBulletMarkManager::s_iDataNumberMax = 32;
int TBulletMarkManager::s_iLifeCount = 1024;
// Compared with a squared distance: marks more than 200 from the camera are dropped.
float TBulletMarkManager::s_fSqLength = 40000.0f;
float TBulletMarkManager::s_fScale = 1.0f;
float TBulletMarkManager::s_fFloat = 0.1f;

namespace {

// The inverse of the body's matrix. A degenerate or mirroring 3x3 part
// (determinant not above FLT_EPSILON) is undone as a pure translation, as
// the collision tests undo it.
M34 inverseOf(const M34& o) {
  const float(&m)[3][4] = o.m;
  const float c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const float c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const float c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const float det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  M34 inv = M34::unit;
  if (det > FLT_EPSILON) {
    const float k = 1.0f / det;
    inv.m[0][0] = c00 * k;
    inv.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) * k;
    inv.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) * k;
    inv.m[1][0] = c01 * k;
    inv.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) * k;
    inv.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) * k;
    inv.m[2][0] = c02 * k;
    inv.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) * k;
    inv.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) * k;
  }
  // The inverse moves by minus the inversely rotated translation. For a scale of 2 placed at x = 4
  // the 3x3 part is 0.5 and the offset -2, which takes x = 4 back to 0.
  const V3 t = shotmath::rotate(inv, shotmath::translation(o));
  inv.m[0][3] = -t.x;
  inv.m[1][3] = -t.y;
  inv.m[2][3] = -t.z;
  return inv;
}

// The game camera's view matrix, or null without one.
const M34* gameView() {
  const acpCameraManager* cameras = acpCameraManager::getMain();
  const acpCamera* camera = cameras != nullptr ? cameras->getCamera(acpCameraManager::CAMERA_GAME) : nullptr;
  return camera != nullptr ? &camera->mtxView : nullptr;
}

}  // namespace

// The material bits choose the model and the other bits are masked off, except that grass also
// looks at SPEC_THROUGH. On null the constructor loads no model, yet the mark still joins the list
// and counts toward the limit.
const char* TBulletMarkManager::getModelName(int type) {
  switch (type & vrbColli::MAT_MASK) {
    case vrbColli::MAT_GRASS:
      return (type & vrbColli::SPEC_THROUGH) != 0 ? nullptr : "bullet_metal.efo";
    case vrbColli::MAT_SOIL:
    case vrbColli::MAT_IRON:
    case vrbColli::MAT_SAND:
      return "bullet_metal.efo";
    case vrbColli::MAT_TREE:
      return "bullet_wood.efo";
    case vrbColli::MAT_BLOCK:
    case vrbColli::MAT_BLOCK2:
      return "bullet_rock.efo";
    default:
      return nullptr;
  }
}

TBulletMarkManager::CData::CData(const V3& direction, int type) {
  const V3 p = *vrbGetColliPosRef();
  const V3 n = nlGetColliNrm();
  const VRBColliExResult* ex = vrbGetColliExResult();
  // A hit without a body matrix is tied to the unit matrix, which leaves the mark fixed in the
  // world. The owner is held by pointer, so its marks must be flagged through del before the
  // matrix goes away.
  m_pOwner = ex != nullptr && ex->m_pMatrix != nullptr ? ex->m_pMatrix : &_sMatrix34::unit;
  const V3 z = ov::_sSerial::cross(direction, n);
  // The columns are the direction, the surface normal, their cross product and the hit point.
  // Nothing is normalised here, so the lengths and the angle of the two inputs shape the mark.
  const M34 placed = {{{direction.x, n.x, z.x, p.x}, {direction.y, n.y, z.y, p.y}, {direction.z, n.z, z.z, p.z}}};
  // Undoing the owner makes owner * local equal the placement at the hit. With the owner at x = 10
  // and a hit at x = 12 the local x is 2; once the owner moves to 15 the mark is at 17.
  m_mtxLocal = inverseOf(*m_pOwner) * placed;
  if (const char* name = getModelName(type); name != nullptr && g_pBankManager != nullptr) {
    m_bModelValid = g_pBankManager->initModel(&m_Model, name, 0) != 0;
  }
  m_Model.entryWorldMatrix(&m_mtxWorld);
}

void TBulletMarkManager::CData::drawAll() {
  if (g_pBulletMarkManager == nullptr) return;
  ov::_sSceneManager* scene = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  // Applied before the placement, so the shift along y runs along the surface normal and holds the
  // mark s_fFloat off the surface.
  const M34 lift = {{{s_fScale, 0, 0, 0}, {0, s_fScale, 0, s_fFloat}, {0, 0, s_fScale, 0}}};
  for (CData* d = g_pBulletMarkManager->m_pFirst; d != nullptr; d = d->m_pNext) {
    // A flagged mark vanishes at once, before calc frees it, and its owner matrix is no longer
    // read.
    if (d->m_bDelete || !d->m_bModelValid) continue;
    d->m_mtxWorld = *d->m_pOwner * d->m_mtxLocal * lift;
    if (scene != nullptr) scene->addModel(&d->m_Model);
  }
}

void TBulletMarkManager::CData::dellMatchMat(const M34* matrix) {
  if (g_pBulletMarkManager == nullptr) return;
  for (CData* d = g_pBulletMarkManager->m_pFirst; d != nullptr; d = d->m_pNext) {
    if (d->m_pOwner == matrix) d->m_bDelete = true;
  }
}

void TBulletMarkManager::CData::dellFirst() {
  if (g_pBulletMarkManager == nullptr || g_pBulletMarkManager->m_pFirst == nullptr) return;
  // New marks enter at the head, so the tail is the oldest. Calling this again before the next
  // calc step flags the same mark.
  CData* d = g_pBulletMarkManager->m_pFirst;
  while (d->m_pNext != nullptr) d = d->m_pNext;
  d->m_bDelete = true;
}

void TBulletMarkManager::CData::dellAll() {
  if (g_pBulletMarkManager == nullptr) return;
  while (g_pBulletMarkManager->m_pFirst != nullptr) g_pBulletMarkManager->freeMark(g_pBulletMarkManager->m_pFirst);
}

TBulletMarkManager::TBulletMarkManager() : _acpTask(LINK_GROUP_HEAD) { init(); }

TBulletMarkManager::~TBulletMarkManager() {
  while (m_pFirst != nullptr) freeMark(m_pFirst);
  if (g_pBulletMarkManager == this) g_pBulletMarkManager = nullptr;
  // A deferred destruction after a new manager leaves the new one's notice.
  if (g_pBulletMarkManager == nullptr && vrbGetBulletMarkNotice() == delBulletMark) vrbSetBulletMarkNotice(nullptr);
}

void TBulletMarkManager::init() {
  g_pBulletMarkManager = this;
  vrbSetBulletMarkNotice(delBulletMark);
  attachProc(_acpTaskManager::LEVEL_CALC, &TBulletMarkManager::calc);
  attachProc(_acpTaskManager::LEVEL_DRAW, &TBulletMarkManager::draw);
  m_pFirst = nullptr;
  m_iDataNum = 0;
  m_bVisible = true;
  m_ulLastDrawFrame = 0;
}

void TBulletMarkManager::exit() {
  while (m_pFirst != nullptr) freeMark(m_pFirst);
  if (g_pBulletMarkManager == this) g_pBulletMarkManager = nullptr;
}

// Unlinks and deletes at once, so a caller walking the list must take the next pointer first.
void TBulletMarkManager::freeMark(CData* mark) {
  if (mark->m_pPrev != nullptr) {
    mark->m_pPrev->m_pNext = mark->m_pNext;
  } else {
    m_pFirst = mark->m_pNext;
  }
  if (mark->m_pNext != nullptr) mark->m_pNext->m_pPrev = mark->m_pPrev;
  --m_iDataNum;
  delete mark;
}

void TBulletMarkManager::add(const V3& direction, int type) {
  CData* mark = new CData(direction, type);
  mark->m_pNext = m_pFirst;
  if (m_pFirst != nullptr) m_pFirst->m_pPrev = mark;
  m_pFirst = mark;
  ++m_iDataNum;
  if (m_iDataNum > s_iDataNumberMax) mark->dellFirst();
}

void TBulletMarkManager::del(const M34* matrix) {
  if (matrix == nullptr || m_pFirst == nullptr) return;
  for (CData* d = m_pFirst; d != nullptr; d = d->m_pNext) {
    if (d->m_pOwner == matrix) d->m_bDelete = true;
  }
}

void TBulletMarkManager::addBulletMark(const V3& direction, int type) {
  if (g_pBulletMarkManager != nullptr) g_pBulletMarkManager->add(direction, type);
}

void TBulletMarkManager::delBulletMark(const M34* matrix) {
  if (g_pBulletMarkManager != nullptr) g_pBulletMarkManager->del(matrix);
}

void TBulletMarkManager::calc() {
  const M34* view = gameView();
  for (CData* d = m_pFirst; d != nullptr;) {
    CData* next = d->m_pNext;
    // The flag is tested before the owner is read below, because the matrix of a flagged mark may
    // be gone.
    bool keep = d->m_iAge < s_iLifeCount && !d->m_bDelete;
    if (keep) {
      const M34 world = *d->m_pOwner * d->m_mtxLocal;
      // Without a game camera the position counts as zero, so only age and the flag can end a
      // mark.
      const V3 v = view != nullptr ? shotmath::point(*view, shotmath::translation(world)) : V3{0, 0, 0};
      // Positive z is behind the camera. A mark at (0, 0, -150) has a square of 22500 and stays;
      // at -250 it has 62500 and goes.
      keep = !(v.z > 0.0f) && !(ov::_sSerial::dot(v, v) > s_fSqLength);
    }
    if (keep) {
      d->calc();
    } else {
      freeMark(d);
    }
    d = next;
  }
  // The limit is approached by one mark a step: with 35 marks and a limit of 32, this step frees
  // the flagged tail and flags the next, and the count is back to 32 after three steps.
  if (m_iDataNum > s_iDataNumberMax && m_pFirst != nullptr) m_pFirst->dellFirst();
}

void TBulletMarkManager::draw() {
  // While hidden, m_ulLastDrawFrame keeps the frame of the last visible draw.
  if (!m_bVisible) return;
  if (m_pFirst != nullptr) m_pFirst->drawAll();
  m_ulLastDrawFrame = ov::_sSystem::ulCount;
}

void new_BulletMarkManager() {
  if (g_pBulletMarkManager == nullptr) new TBulletMarkManager;
}

void delete_BulletMarkManager() {
  if (TBulletMarkManager* task = g_pBulletMarkManager) {
    task->terminate();
    // Cleared without waiting for the destructor, so additions and removals stop here and a new
    // manager can be made at once; the old one's destructor compares the pointer before clearing
    // it.
    g_pBulletMarkManager = nullptr;
  }
}
