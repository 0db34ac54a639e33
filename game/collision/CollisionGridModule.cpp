// The grid module's entries, their linking and the hit record.
#include "game/collision/CollisionGridModule.h"

#include "game/shell/GameState.h"
#include "game/shell/Main.h"
#include "game/shell/debug/Console.h"

using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

namespace {

// One slot for the whole program: installing a notice replaces the last one, and null turns the
// telling off, so users test it before calling.
VRBBulletMarkNotice s_bulletMarkNotice = nullptr;

}  // namespace

void vrbSetBulletMarkNotice(VRBBulletMarkNotice notice) { s_bulletMarkNotice = notice; }
VRBBulletMarkNotice vrbGetBulletMarkNotice() { return s_bulletMarkNotice; }

void VRBCollisionGridModule::SData::link() {
  auto* owner = static_cast<VRBCollisionGridModule*>(getModule());
  if (owner == nullptr) return;
  // The loop below hangs links from index m_iLinkNum upward, so the count has to be back at 0
  // before the entry's new cells are taken.
  unlink();
  VRBSIndexRange range;
  const int cells = owner->getIndexRange(m_pObject, m_pMatrix, &range);
  if (cells > MAX_LINK) g_dbgConsole.errPrintf("over MAX_LINK(%d) %d\n", MAX_LINK, cells);
  if (cells <= 0) return;
  // A range over the limit still fills the four links. With 3 cells along X and 2 along Z, columns
  // 0 and 1 take two links each and column 2 gets none.
  for (int x = range.m_iMinX; x <= range.m_iMaxX; ++x) {
    for (int z = range.m_iMinZ; z <= range.m_iMaxZ; ++z) {
      // A link that cannot hang (no grid) has said so once; so would the rest.
      if (m_iLinkNum == MAX_LINK || !m_Link[m_iLinkNum].setLink(x, z)) return;
      ++m_iLinkNum;
    }
  }
}

void VRBCollisionGridModule::SData::unlink() {
  for (int i = m_iLinkNum - 1; i >= 0; --i) m_Link[i].unlink();
  m_iLinkNum = 0;
}

void VRBCollisionGridModule::SData::setModule(VRBCollisionModule* module) {
  // Every link gets the module, used or not, because getModule() reads link 0 even while the entry
  // hangs nowhere.
  for (VRBCollisionLink& l : m_Link) l.m_pModule = module;
}

void VRBCollisionGridModule::SData::setData(void* data) {
  for (VRBCollisionLink& l : m_Link) l.m_pData = data;
}

// The qualified name picks the terminate() that frees the entries; VRBCollisionModelModule
// declares one that does nothing. Derived parts are already gone here, so this path must not need
// getIndexRange().
VRBCollisionGridModule::~VRBCollisionGridModule() { VRBCollisionGridModule::terminate(); }

void VRBCollisionGridModule::allocateData(int n) {
  deallocateData();
  if (n <= 0) return;
  m_pData = new SData[static_cast<size_t>(n)];
  m_iDataNum = n;
}

void VRBCollisionGridModule::setData() {
  for (int i = 0; i < m_iDataNum; ++i) {
    // Each link carries the address of its own entry. recordHit() casts its data argument back to
    // SData to learn which entry was hit.
    m_pData[i].setData(&m_pData[i]);
    m_pData[i].setID(i);
  }
}

void VRBCollisionGridModule::setModule(VRBCollisionModule* owner, int n) {
  if (SData* entry = getData(n)) entry->setModule(owner);
}

void VRBCollisionGridModule::init(VRBCollisionGridModule* owner, int n) {
  allocateData(n);
  setData();
  for (int i = 0; i < m_iDataNum; ++i) setModule(owner, i);
}

// The one bounds check for access by index: outside 0 to m_iDataNum - 1 it gives null, which makes
// the setters do nothing and the getters return null or false.
VRBCollisionGridModule::SData* VRBCollisionGridModule::getData(int n) const {
  return n >= 0 && n < m_iDataNum ? &m_pData[n] : nullptr;
}

void VRBCollisionGridModule::setObject(void* object, int n) {
  if (SData* entry = getData(n)) entry->setObject(object);
}

void* VRBCollisionGridModule::getObject(int n) const {
  const SData* entry = getData(n);
  return entry != nullptr ? entry->getObject() : nullptr;
}

void VRBCollisionGridModule::initObject(void* object, int n) { setObject(object, n); }

void VRBCollisionGridModule::setMatrixPtr(const Mat34* matrix, int n) {
  if (SData* entry = getData(n)) entry->setMatrixPtr(matrix);
}

const Mat34* VRBCollisionGridModule::getMatrixPtr(int n) const {
  const SData* entry = getData(n);
  return entry != nullptr ? entry->getMatrixPtr() : nullptr;
}

void VRBCollisionGridModule::setEnable(int n, bool enable) {
  if (SData* entry = getData(n)) entry->setEnable(enable);
}

bool VRBCollisionGridModule::isEnable(int n) const {
  const SData* entry = getData(n);
  return entry != nullptr && entry->isEnable();
}

VRBCollisionGridModule* VRBCollisionGridModule::getModule(int n) const {
  const SData* entry = getData(n);
  return entry != nullptr ? static_cast<VRBCollisionGridModule*>(entry->getModule()) : nullptr;
}

void VRBCollisionGridModule::link() {
  for (int i = 0; i < m_iDataNum; ++i) m_pData[i].link();
}

void VRBCollisionGridModule::unlink() {
  for (int i = 0; i < m_iDataNum; ++i) m_pData[i].unlink();
}

void VRBCollisionGridModule::updateLink() {
  unlink();
  link();
}

void VRBCollisionGridModule::calc() {
  if (m_bLinkEnable) {
    updateLink();
  } else {
    unlink();
  }
  if (!m_bHit) return;
  // The reaction runs before the clearing so that it can read the record and the flags. Without
  // automatic clear it runs again on each calc() until something clears m_bHit.
  getHitFunc();
  if (m_bAutoHitClear) {
    m_bHit = false;
    m_iHitFlags = 0;
  }
}

namespace {

s32 frameCount() { return g_pAcpMain != nullptr ? g_pAcpMain->m_iFrameCount : 0; }

// Player 1's flag is tested first and wins if both are set. With neither set the player recorded
// before stays, -1 at the start.
s32 playerOf(const VRBCollisionCheckModule* check, s32 current) {
  if ((check->m_iFlags & VRBCollisionCheckModule::FLAG_PLAYER1) != 0) return 0;
  if ((check->m_iFlags & VRBCollisionCheckModule::FLAG_PLAYER2) != 0) return 1;
  return current;
}

}  // namespace

void VRBCollisionGridModule::setHitData(const tagNL_COLLI_RESULT* result, const Vec3& direction, int entry,
                                        const VRBCollisionCheckModule* check) {
  if (result == nullptr) {
    m_bHit = false;
    return;
  }
  m_bHit = true;
  m_HitResult = *result;
  m_vecHitDir = direction;
  m_iHitID = entry;
  m_iHitFrame = frameCount();
  // Without a check module the player and shot id of an earlier hit stay in the record.
  if (check != nullptr) {
    m_iPlayer = playerOf(check, m_iPlayer);
    m_iShotID = check->m_iShotID;
  }
}

void VRBCollisionGridModule::recordHit(const VRBCollisionCheckModule* check, const Vec3& direction, void* data) {
  if (check == nullptr || (check->m_iFlags & VRBCollisionCheckModule::FLAG_REPORT) == 0) return;
  // setHitData() leaves power and user word alone, so they are stored here. The low-level record
  // is a shared static and must still hold this hit when it is copied below.
  m_fPower = check->m_fPower;
  m_uUserWord = check->m_uUserWord;
  const auto* entry = static_cast<const SData*>(data);
  setHitData(&s_nlColliResult, direction, entry != nullptr ? entry->getID() : 0, check);
}

void VRBCollisionGridModule::deleteBulletMark() {
  if (s_bulletMarkNotice == nullptr) return;
  for (int i = 0; i < m_iDataNum; ++i) s_bulletMarkNotice(m_pData[i].getMatrixPtr());
}

void VRBCollisionGridModule::terminate() { deallocateData(); }

void VRBCollisionGridModule::deallocateData() {
  if (m_pData == nullptr) return;
  // The links and matrix pointers live inside the entries, so unlinking and telling the marks must
  // both come before the delete. Clearing the pointer afterwards makes a second call return at
  // once, without telling the marks again.
  unlink();
  deleteBulletMark();
  delete[] m_pData;
  m_pData = nullptr;
  m_iDataNum = 0;
}
