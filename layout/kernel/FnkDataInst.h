// FnkDataInst: one loaded layout, the solved layout data chunk of a ".fnd"
// file with the resources built from its ".fnr" file attached. The bank
// manager builds one per layout bank (FnkDataInst(data, size, false), then
// AttachResource(resource, size, 0)), each chunk with the byte size of its
// file, and keeps both chunks alive for the instance's life. Trunks,
// branches, leaves and modules read the layout records through the shared
// cursors and take their models, textures, motions, cameras and text-table
// fonts from the resource slots.
//
// Cursors: trunk, branch, leaf control and momentum record. Selecting a
// level clears the levels below it; a selection that is out of range
// answers 0 and changes nothing. Every trunk of an instance shares them, so
// each operation selects its own records again before reading.
//
// Slots: five tables sized by the resource count of the first attached
// chunk (objects, kind tags, attach generations, virtual ids, slot flags).
// A later chunk with more resources attaches its first slot-count entries;
// the rest are reported on the console. Slot indexes read from layout files
// are checked against the slot count. A slot's object comes with its kind
// tag (FnkResourceKind), which users check before they cast.
//
// Resources built: scene databases (a QvModel when they have shape headers,
// else a QvTexture), animation databases (QvMotion), text tables
// (QvTesmirFont, registered with the system object under their name),
// camera records (a QvCamera registered in the environment of their camera
// id; a camera id of 48 or more builds nothing and is reported). A scene
// database whose dependencies are missing waits in QvEnv's registry and is
// initialised when a later database completes them.
//
// Failures set FLAG_FAILED and the attach state: STATE_NULL_CHUNK for a null
// resource chunk (AttachResource answers 0), STATE_RESOURCE_ERROR when a
// built resource reports an error (later slots are skipped),
// STATE_NO_MEMORY when the tables cannot be allocated. While failed,
// GetResourcePtr answers null and the overwrites refuse; detaching still
// releases what the slots hold. A ".fnd" that does
// not solve leaves the instance without trunks; a ".fnr" that does not solve
// attaches nothing.
//
// Asynchronous mode (fixed at construction): attaching leaves the scene and
// animation databases to loaders on the engine's thread pool; the owner
// polls isFinished() and then calls registResources() on the main thread.
//
// Ownership: the chunks stay the caller's; the slot objects are the
// instance's unless a slot is marked as the caller's (an overwrite with
// owned = 0). Main thread only, except the loaders' work.
#pragma once

#include <memory>

#include "base/platform/Types.h"
#include "layout/kernel/FnkBase.h"
#include "layout/kernel/FnkDataFormat.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial
namespace ixo {
class AnimDatabase;
}  // namespace ixo
namespace palvoren {
class Object;
}  // namespace palvoren
class VudFenwirthSystem;

class FnkDataInst : public _fnkBase {
 public:
  enum AttachState : s32 {
    STATE_NORMAL = 1,
    STATE_NULL_CHUNK = 2,
    STATE_RESOURCE_ERROR = 4,
    STATE_NO_MEMORY = 8,
  };
  // Slot flag: the object is the caller's and is never destroyed here.
  static constexpr u8 SLOT_CALLERS = 0x1;

  class LoadObj;

  // Whether a newly loaded camera is attached to its scene manager, and
  // whether render environments select a camera as it is registered. Set
  // through the system object; true at start.
  static inline bool _bAutoAttachCamera = true;

  // Solves the layout data chunk of `size` bytes and selects trunk 0; no
  // resources attached.
  FnkDataInst(ZvChunk* data, u32 size, bool async);
  // Detaches every slot in slot order (caller-owned objects stay) and drops
  // loaders still held.
  ~FnkDataInst() override;

  // Cursors.
  u32 GetTrunkDataNum() const;
  bool CheckExistTrunkData(u32 i) const;
  u32 GetOptionParam(u32 i) const;
  s32 SetCurrentTrunkData(u32 i);
  s32 SetCurrentBranchData(u32 b);
  s32 SetCurrentLeafData(u32 l);
  // The current leaf control's momentum list with that id (-1: its first
  // list's id), or null.
  _fndMomentumList* GetMomlist(s32 id) const;
  u32 GetMomNum(u32 id) const;
  s32 SetCurrentMomData(u32 id, u32 i);
  // True, with the list id written, when one of the current leaf control's
  // lists holds that momentum record (the record a module runs).
  bool searchMomentumListID(const _fndMomentum* momentum, s32* listId) const;

  _fndHeader* getHeader() const { return m_pHeader; }
  _fndTrunkControl* getCurrentTrunk() const { return m_pTrunk; }
  _fndBranchControl* getCurrentBranch() const { return m_pBranch; }
  _fndLeafControl* getCurrentLeaf() const { return m_pLeaf; }
  _fndMomentum* getCurrentMomentum() const { return m_pMomentum; }

  // Builds the resources of the resource chunk of `size` bytes into the
  // empty slots and returns this attach's generation (1 for the first, one
  // more for each further one); 0 for a null chunk. `param` carries nothing.
  s32 AttachResource(ZvChunk* resource, u32 size, u32 param);
  // 1: detaches every slot of that generation (all = 0) or every slot.
  s32 DetachResource(u32 generation, u32 all);
  // The slot's object; null for slot -1, a slot not below the slot count,
  // an empty slot or a failed instance.
  void* GetResourcePtr(s32 slot) const;
  // The slot's kind tag (0: empty, or slot out of range).
  u32 GetResourceKind(s32 slot) const;
  // 1 when every resource the leaf control refers to is attached (by leaf
  // kind: 0 lists 1 to 4; 4 to 7 lists 1 and 2; 8 and 9 list 1; others
  // never).
  s32 CheckVirtualResourceAttached(const _fndLeafControl* control) const;
  // Rebuilds the first slot of that virtual id from the resource chunk; 1
  // when a slot matched.
  s32 OverwriteResource(ZvChunk* resource, u32 size, s32 virtualId, u32 param);
  // Puts the object with tag into every slot of that virtual id (each
  // detached first); owned = 0 marks it the caller's. 1 when a slot matched.
  s32 OverwriteResourceInstance(void* object, u32 tag, s32 virtualId, u32 owned, u32 reserved);
  // One model over the database in every slot of that virtual id (HMDL with
  // shape headers, HTEX without); false, the model destroyed, when no slot
  // matched.
  bool OverwriteResourceInstance(ov::_sSerial::_sSceneDatabase* database, s32 virtualId, bool modelFlag,
                                 bool reserved);

  // The builders attaching uses.
  void registSceneDatabase(ov::_sSerial::_sSceneDatabase* database, u32 slot);
  void registAnimDatabase(ixo::AnimDatabase* database, u32 slot);
  bool deserializeSceneDatabase(const u8* chunk, u32 size, u32 slot);
  bool deserializeAnimDatabase(const u8* chunk, u32 size, u32 slot);
  // A chunk of no known root class: a scene or animation database if it
  // reads as one, else an object (a text table or a camera). `objectRoot`:
  // its header names a root class that is neither database, whose readers
  // are then not tried (they would only report that it is not theirs).
  void deserializeAnonymous(const u8* chunk, u32 size, u32 slot, bool objectRoot = false);

  // Asynchronous mode: true once every loader of the last attach finished
  // (also with none); registResources then fills their slots.
  bool isFinished() const;
  void registResources();

  // The resource count of a resource chunk (solving it), and resource i
  // read as a reflected object with one reference for the caller (a scene
  // database is read again into a new database slot), or null.
  static u32 getResourceNumber(ZvChunk* resource, u32 size);
  static palvoren::Object* getResource(ZvChunk* resource, u32 size, u32 i);

  ZvChunk* getData() const { return m_pData; }
  ZvChunk* getResource() const { return m_pResource; }
  u32 getDataSize() const { return m_ulDataSize; }
  u32 getResourceSize() const { return m_ulResourceSize; }
  bool isAsync() const { return m_bAsync; }
  s32 getAttachState() const { return m_iState; }
  u32 getSlotCount() const { return m_ulSlotCount; }
  s32 getVirtualId(u32 slot) const { return slot < m_ulSlotCount ? m_pVirtualId[slot] : -1; }
  s32 getSlotGeneration(u32 slot) const { return slot < m_ulSlotCount ? m_pGeneration[slot] : 0; }
  u8 getSlotFlags(u32 slot) const { return slot < m_ulSlotCount ? m_pSlotFlags[slot] : 0; }

 protected:
  virtual void _attachResource(const u8* chunk, u32 size, u32 slot, u32 param);
  virtual void _detachResource(u32 slot);

 private:
  bool allocateTables(u32 count);
  void put(u32 slot, void* object, u32 tag);
  // The error test after a slot was built: a slot object whose status word
  // has the error bit fails the instance.
  void testSlot(u32 slot);
  void attachCamera(palvoren::Object* object, const char* name, u32 slot);
  bool overwriteable(s32 virtualId) const;

  ZvChunk* m_pData;
  ZvChunk* m_pResource = nullptr;
  u32 m_ulDataSize;
  u32 m_ulResourceSize = 0;
  _fndHeader* m_pHeader;
  _fndTrunkControl* m_pTrunk = nullptr;
  _fndBranchControl* m_pBranch = nullptr;
  _fndLeafControl* m_pLeaf = nullptr;
  _fndMomentum* m_pMomentum = nullptr;
  void** m_pObject = nullptr;
  u32* m_pTag = nullptr;
  s32* m_pGeneration = nullptr;
  s32* m_pVirtualId = nullptr;
  u8* m_pSlotFlags = nullptr;
  u32 m_ulSlotCount = 0;
  s32 m_iGeneration = 0;
  bool m_bAsync;
  std::unique_ptr<LoadObj> m_pLoadObj;
  u32 m_ulPendingScenes = 0;
  u32 m_ulPendingAnims = 0;
  s32 m_iState = STATE_NORMAL;
  // The system object, looked up when the first text table is attached.
  VudFenwirthSystem* m_pSystem = nullptr;
  bool m_bSystemLooked = false;
};
