// The data instance's records and slots: construction, the cursors, the slot
// tables, attaching and detaching, the lookups and the overwrites. The
// builders of each resource kind are in FnkDataInstBuild.cpp.
#include "layout/kernel/FnkDataInst.h"

#include <cstdio>

#include "engine/core/Debug.h"
#include <new>

#include "engine/database/SceneDatabase.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/kernel/FnkDataInstLoad.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvTesmirFont.h"

// The initialisers build on each other: FnkSolveChunkFNDA gives a null header for a refused chunk,
// FnkGetTrunkData then gives a null trunk, and the cursors below refuse instead of reading the
// image. m_pHeader must stay declared before m_pTrunk, since members are initialised in
// declaration order.
FnkDataInst::FnkDataInst(ZvChunk* data, u32 size, bool async)
    : m_pData(data),
      m_ulDataSize(size),
      m_pHeader(FnkSolveChunkFNDA(data, size)),
      m_pTrunk(FnkGetTrunkData(m_pHeader, 0)),
      m_bAsync(async) {}

FnkDataInst::~FnkDataInst() {
  // Loaders still running write into their jobs: they finish before the
  // slots go, and databases they read but nobody claimed are destroyed.
  m_pLoadObj.reset();
  // _detachResource reads the object, tag and flag tables and clears other slots that share an
  // object, so the tables are deleted only after this loop.
  for (u32 i = 0; i < m_ulSlotCount; ++i) _detachResource(i);
  delete[] m_pObject;
  delete[] m_pTag;
  delete[] m_pGeneration;
  delete[] m_pVirtualId;
  delete[] m_pSlotFlags;
}

// ---------------------------------------------------------------------------
// Cursors

u32 FnkDataInst::GetTrunkDataNum() const { return FnkGetTrunkNum(m_pHeader); }

// False both for an index past the count and for a table entry of 0, which marks an index without
// a trunk.
bool FnkDataInst::CheckExistTrunkData(u32 i) const { return FnkGetTrunkData(m_pHeader, i) != nullptr; }

u32 FnkDataInst::GetOptionParam(u32 i) const { return FnkGetTrunkParam(m_pHeader, i); }

// The lower cursors point into the old trunk's tree, so they are cleared with the change. An index
// past the count changes nothing and gives 0. An empty table entry still gives 1 but leaves
// m_pTrunk null, and SetCurrentBranchData then returns 0.
s32 FnkDataInst::SetCurrentTrunkData(u32 i) {
  if (i >= GetTrunkDataNum()) return 0;
  m_pBranch = nullptr;
  m_pLeaf = nullptr;
  m_pMomentum = nullptr;
  m_pTrunk = FnkGetTrunkData(m_pHeader, i);
  return 1;
}

s32 FnkDataInst::SetCurrentBranchData(u32 b) {
  if (m_pTrunk == nullptr || b >= m_pTrunk->branchCount) return 0;
  m_pLeaf = nullptr;
  m_pMomentum = nullptr;
  // The first get reaches the array of pointers, the second the record itself. The solver's walk
  // has refused images with a null entry in such an array, so the result needs no test.
  m_pBranch = m_pTrunk->branches.get()[b].get();
  return 1;
}

s32 FnkDataInst::SetCurrentLeafData(u32 l) {
  if (m_pBranch == nullptr || l >= m_pBranch->leafCount) return 0;
  m_pMomentum = nullptr;
  m_pLeaf = m_pBranch->leaves.get()[l].get();
  return 1;
}

// Finds a list of the current leaf by its id, not its position; with duplicate ids the first one
// wins. An id of -1 stands for the first list: with ids 5 and 9, -1 becomes 5 and gives list 0.
_fndMomentumList* FnkDataInst::GetMomlist(s32 id) const {
  if (m_pLeaf == nullptr || m_pLeaf->momentumListCount == 0) return nullptr;
  ZvPtr<_fndMomentumList>* lists = m_pLeaf->momentumLists.get();
  if (id == -1) id = lists[0].get()->id;
  for (u32 i = 0; i < m_pLeaf->momentumListCount; ++i) {
    if (lists[i].get()->id == id) return lists[i].get();
  }
  return nullptr;
}

// The id is unsigned here but is cast back for the search, so 0xFFFFFFFF becomes -1 and counts the
// first list.
u32 FnkDataInst::GetMomNum(u32 id) const {
  const _fndMomentumList* list = GetMomlist(static_cast<s32>(id));
  return list != nullptr ? list->momentumCount : 0;
}

s32 FnkDataInst::SetCurrentMomData(u32 id, u32 i) {
  const _fndMomentumList* list = GetMomlist(static_cast<s32>(id));
  if (list == nullptr || i >= list->momentumCount) return 0;
  m_pMomentum = list->momenta.get()[i].get();
  return 1;
}

// Compares addresses, not contents. Records may be shared between lists, so the id given is that
// of the first list holding the momentum. listId may be null, and is left untouched when nothing
// is found.
bool FnkDataInst::searchMomentumListID(const _fndMomentum* momentum, s32* listId) const {
  if (m_pLeaf == nullptr || momentum == nullptr) return false;
  ZvPtr<_fndMomentumList>* lists = m_pLeaf->momentumLists.get();
  for (u32 i = 0; i < m_pLeaf->momentumListCount; ++i) {
    const _fndMomentumList* list = lists[i].get();
    for (u32 m = 0; m < list->momentumCount; ++m) {
      if (list->momenta.get()[m].get() != momentum) continue;
      if (listId != nullptr) *listId = list->id;
      return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Slots

bool FnkDataInst::allocateTables(u32 count) {
  // The nothrow form turns a failed allocation into a null that is tested below, so AttachResource
  // can report STATE_NO_MEMORY instead of an exception passing through.
  m_pObject = new (std::nothrow) void*[count]();
  m_pTag = new (std::nothrow) u32[count]();
  m_pGeneration = new (std::nothrow) s32[count]();
  m_pVirtualId = new (std::nothrow) s32[count];
  m_pSlotFlags = new (std::nothrow) u8[count]();
  if (m_pObject == nullptr || m_pTag == nullptr || m_pGeneration == nullptr || m_pVirtualId == nullptr ||
      m_pSlotFlags == nullptr) {
    // The tables exist all together or not at all. Deleting a null pointer does nothing, and
    // resetting m_pObject to null lets a later AttachResource try the allocation again.
    delete[] m_pObject;
    delete[] m_pTag;
    delete[] m_pGeneration;
    delete[] m_pVirtualId;
    delete[] m_pSlotFlags;
    m_pObject = nullptr;
    m_pTag = nullptr;
    m_pGeneration = nullptr;
    m_pVirtualId = nullptr;
    m_pSlotFlags = nullptr;
    return false;
  }
  // -1 means no virtual id; overwriteable refuses it, so a slot that no resource table has named
  // cannot be matched by an overwrite.
  for (u32 i = 0; i < count; ++i) m_pVirtualId[i] = -1;
  m_ulSlotCount = count;
  return true;
}

// An emptied slot loses its tag too. _detachResource picks the class to cast to by the tag alone,
// so object and tag must change together.
void FnkDataInst::put(u32 slot, void* object, u32 tag) {
  m_pObject[slot] = object;
  m_pTag[slot] = object != nullptr ? tag : 0;
}

// Clearing the flags drops SLOT_CALLERS, so the object is released when the slot is detached. An
// object with the error status stays in its slot, but the whole instance turns failed and
// GetResourcePtr stops handing out objects.
void FnkDataInst::testSlot(u32 slot) {
  m_pSlotFlags[slot] = 0;
  // Every object a builder puts into a slot is a render-adapter container.
  const auto* object = static_cast<const QvContainer*>(m_pObject[slot]);
  if (object != nullptr && (object->_status & ZvBase::STATUS_ERROR) != 0) {
    flags |= FLAG_FAILED;
    m_iState = STATE_RESOURCE_ERROR;
  }
}

// Returns the generation number that DetachResource takes to undo this attach, or 0 for a null
// chunk. Slots are filled by position in the resource table.
s32 FnkDataInst::AttachResource(ZvChunk* resource, u32 size, u32 param) {
  if (resource == nullptr) {
    flags |= FLAG_FAILED;
    m_iState = STATE_NULL_CHUNK;
    return 0;
  }
  // An earlier failure is forgotten first, as the slot loop below stops at once while isFailed
  // holds.
  flags &= ~FLAG_FAILED;
  m_iState = STATE_NORMAL;
  m_pResource = resource;
  m_ulResourceSize = size;
  _fnrHeader* header = FnkSolveChunkFNRS(resource, size);
  const u32 count = FnkGetResourceNum(header);
  // The tables are sized once, by the attach that creates them. If that one had 4 entries, a later
  // resource with 6 fills at most slots 0 to 3.
  if (m_pObject == nullptr && !allocateTables(count)) {
    flags |= FLAG_FAILED;
    m_iState = STATE_NO_MEMORY;
  }
  const s32 generation = ++m_iGeneration;
  m_ulPendingScenes = 0;
  m_ulPendingAnims = 0;
  if (count > m_ulSlotCount) {
    ov::_sDebug::putConsole("[Fnk][Err] FnkDataInst::AttachResource: %u resources for %u slots; the rest are not attached.",
                count, m_ulSlotCount);
  }

  struct Pending {
    const u8* chunk;
    u32 size;
    u32 slot;
  };
  // Chunks left for the loaders are gathered first, because initialize needs both totals before
  // the first buffer is registered.
  std::vector<Pending> scenes, anims;
  const u8* base = reinterpret_cast<const u8*>(resource);
  for (u32 d = 0; d < m_ulSlotCount && d < count && !isFailed(); ++d) {
    // A filled slot keeps its object, generation and virtual id, so a further attach only fills
    // the gaps.
    if (m_pObject[d] != nullptr) continue;
    const u8* chunk = FnkGetResourceData(header, d);
    // Stored before the test for an empty entry, so a slot without a chunk can still be filled by
    // an overwrite through its virtual id.
    m_pVirtualId[d] = static_cast<s32>(FnkGetVirtualResourceId(header, d));
    if (chunk == nullptr) continue;
    // The solver has checked that the chunk lies whole inside the image.
    const u32 length = static_cast<u32>(FnkResourceChunkLength(chunk, size - static_cast<size_t>(chunk - base)));
    m_pGeneration[d] = generation;
    const u32 scenesBefore = m_ulPendingScenes, animsBefore = m_ulPendingAnims;
    _attachResource(chunk, length, d, param);
    // A pending counter that changed during _attachResource shows which loader list the chunk
    // belongs to.
    if (m_ulPendingScenes != scenesBefore) scenes.push_back({chunk, length, d});
    else if (m_ulPendingAnims != animsBefore) anims.push_back({chunk, length, d});
  }

  if (m_bAsync && !isFailed()) {
    m_pLoadObj = std::make_unique<LoadObj>();
    m_pLoadObj->initialize(static_cast<u32>(scenes.size()), static_cast<u32>(anims.size()));
    for (const Pending& p : scenes) m_pLoadObj->registSceneDBBuffer(p.chunk, p.size, 0, 0, p.slot);
    for (const Pending& p : anims) m_pLoadObj->registAnimDBBuffer(p.chunk, p.size, 0, p.slot);
    if (!m_pLoadObj->create()) {
      ov::_sDebug::putConsole("[Fnk][Err] FnkDataInst::AttachResource: the loaders could not start.");
    }
  }
  return generation;
}

// A nonzero `all` ignores the generation. OverwriteResourceInstance leaves m_pGeneration alone, so
// an object it puts in goes with the attach that filled the slot before.
s32 FnkDataInst::DetachResource(u32 generation, u32 all) {
  for (u32 i = 0; i < m_ulSlotCount; ++i) {
    if (all != 0 || m_pGeneration[i] == static_cast<s32>(generation)) _detachResource(i);
  }
  return 1;
}

void FnkDataInst::_detachResource(u32 slot) {
  if (slot >= m_ulSlotCount) return;
  void* object = m_pObject[slot];
  // Released also while failed: the failed state stops handing objects out,
  // and a slot forgotten without its release would never be freed.
  if (object != nullptr && (m_pSlotFlags[slot] & SLOT_CALLERS) == 0) {
    // One object may fill several slots (the overwrites): it goes once, and
    // the other slots forget it.
    for (u32 i = 0; i < m_ulSlotCount; ++i) {
      // Without this the other slots would keep a dangling pointer, and the destructor's loop
      // would release the object a second time.
      if (i != slot && m_pObject[i] == object) put(i, nullptr, 0);
    }
    switch (m_pTag[slot]) {
      case FNK_KIND_MOTION:
        static_cast<QvMotion*>(object)->Destroy();
        break;
      case FNK_KIND_FONT: {
        auto* font = static_cast<QvTesmirFont*>(object);
        // The table's name is read from the font, so the removal has to come before Destroy. The
        // system may already be gone, hence the test of _pInstance.
        if (VudFenwirthSystem::_pInstance != nullptr && font->_pTable != nullptr) {
          VudFenwirthSystem::_pInstance->removeTesmirTextTable(font->_pTable->getName(), this);
        }
        font->Destroy();
        break;
      }
      case FNK_KIND_TEXTURE: {
        auto* texture = static_cast<QvTexture*>(object);
        // A database still waiting for its dependencies leaves the registry
        // before it goes.
        if (QvEnv::g_pSceneDatabaseMap != nullptr) QvEnv::g_pSceneDatabaseMap->erase(texture->_pDatabase);
        texture->Destroy();
        break;
      }
      case FNK_KIND_MODEL:
      case FNK_KIND_BSP: {
        auto* model = static_cast<QvModel*>(object);
        if (QvEnv::g_pSceneDatabaseMap != nullptr) QvEnv::g_pSceneDatabaseMap->erase(model->_pDatabase);
        model->Destroy();
        break;
      }
      default:  // cameras stay registered in their environment
        break;
    }
  }
  // Reached for a caller's object as well, which is forgotten here without being destroyed.
  put(slot, nullptr, 0);
}

// While the instance is failed this gives null even for slots that were built correctly;
// GetResourceKind still reports their tags.
void* FnkDataInst::GetResourcePtr(s32 slot) const {
  if (slot < 0 || static_cast<u32>(slot) >= m_ulSlotCount || isFailed()) return nullptr;
  return m_pObject[slot];
}

u32 FnkDataInst::GetResourceKind(s32 slot) const {
  if (slot < 0 || static_cast<u32>(slot) >= m_ulSlotCount) return 0;
  return m_pTag[slot];
}

s32 FnkDataInst::CheckVirtualResourceAttached(const _fndLeafControl* control) const {
  if (control == nullptr) return 0;
  // The resource lists each leaf kind reads, by kind (0 to 9).
  constexpr u8 kLists[10] = {4, 0, 0, 0, 2, 2, 2, 2, 1, 1};
  // Kind 8 checks one list and kind 0 all four; kinds 1 to 3 and anything from 10 up have none and
  // give 0.
  const u32 lists = control->kind < 10 ? kLists[control->kind] : 0;
  if (lists == 0) return 0;
  for (u32 l = 0; l < lists; ++l) {
    const _fndResourceList& list = control->resources[l];
    for (u32 i = 0; i < list.count; ++i) {
      const _fndResourceRef* ref = list.refs.get()[i].get();
      // One missing object is enough to refuse the leaf, and so is a negative slot or a failed
      // instance. An empty list passes.
      if (GetResourcePtr(ref->slot) == nullptr) return 0;
    }
  }
  return 1;
}

bool FnkDataInst::overwriteable(s32 virtualId) const {
  return virtualId != -1 && !isFailed() && m_ulSlotCount != 0;
}

// Takes a single resource chunk, not an FNRS image, and `size` is used as its length. Only the
// first slot with the virtual id is replaced, whereas the instance overloads below fill every
// match.
s32 FnkDataInst::OverwriteResource(ZvChunk* resource, u32 size, s32 virtualId, u32 param) {
  if (resource == nullptr || !overwriteable(virtualId)) return 0;
  for (u32 i = 0; i < m_ulSlotCount; ++i) {
    if (m_pVirtualId[i] != virtualId) continue;
    _detachResource(i);
    _attachResource(reinterpret_cast<const u8*>(resource), size, i, param);
    return 1;
  }
  return 0;
}

// Puts the one object into every matching slot; _detachResource later releases it once. With
// `owned` 0 the slots are marked SLOT_CALLERS and detaching only forgets the object.
s32 FnkDataInst::OverwriteResourceInstance(void* object, u32 tag, s32 virtualId, u32 owned, u32) {
  if (object == nullptr || !overwriteable(virtualId)) return 0;
  s32 matched = 0;
  for (u32 i = 0; i < m_ulSlotCount; ++i) {
    if (m_pVirtualId[i] != virtualId) continue;
    _detachResource(i);
    put(i, object, tag);
    m_pSlotFlags[i] = owned == 0 ? SLOT_CALLERS : 0;
    matched = 1;
  }
  return matched;
}

// Wraps the database and puts the one wrapper into every matching slot. When it returns false, no
// slot holds the wrapper and the database is still the caller's.
bool FnkDataInst::OverwriteResourceInstance(ov::_sSerial::_sSceneDatabase* database, s32 virtualId, bool modelFlag,
                                            bool) {
  if (database == nullptr) return false;
  // A slot tagged as a texture is read as a QvTexture: a database without
  // shapes gets one, holding the database as a model would.
  QvContainer* model;
  u32 tag;
  if (database->getShapeHeaderNumber() != 0) {
    model = new QvModel(database, modelFlag);
    tag = FNK_KIND_MODEL;
  } else {
    auto* texture = new QvTexture(database);
    texture->_bOwnsDatabase = modelFlag;
    model = texture;
    tag = FNK_KIND_TEXTURE;
  }
  bool matched = false;
  if (overwriteable(virtualId)) {
    for (u32 i = 0; i < m_ulSlotCount; ++i) {
      if (m_pVirtualId[i] != virtualId) continue;
      _detachResource(i);
      put(i, model, tag);
      // The wrapper was made here, so it belongs to the instance whatever modelFlag says; that
      // flag concerns the database.
      m_pSlotFlags[i] = 0;
      matched = true;
    }
  }
  if (!matched) {
    // Never listed anywhere: the wrapper goes now and the database stays
    // the caller's.
    if (auto* m = dynamic_cast<QvModel*>(model)) m->_pDatabase = nullptr;
    if (auto* t = dynamic_cast<QvTexture*>(model)) t->_pDatabase = nullptr;
    delete model;
  }
  return matched;
}
