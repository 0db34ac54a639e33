// _sDisplayList: the 16-bit index data of one shape, drawn as one or more
// ranges (primitive lists) from the vertex buffer of its geometry.
//
// A display list whose `displayListRef` names another one (the owner) makes
// no buffer and draws from the owner's. With primitive restart on
// (_sSystem::FLAG_PRIMITIVE_RESTART), the set-up rebuilds the first range of
// each display list of a buffer into strips separated by 0xFFFF and replaces
// the owner's buffer by the rebuilt one (RestartIndex.h has the walk).
//
// Fields, in file order, followed in files by the named base's:
//   geometry        weak link, required: the geometry whose buffer is drawn
//   primitiveList   strong links: the draw ranges, in order
//   blendGeometry   weak links: further geometries kept with the list
//   index           u16 array: the indices
//   displayListRef  weak link: the owner of the buffer drawn from
//   polygonNumber   u32
//
// Set-up order (main thread, GL context current): initialize() on every
// display list in the database's order, then finishRestart() over all of
// them; terminate() before the database goes.
#pragma once

#include <span>

#include "engine/database/Geometry.h"
#include "engine/database/PrimitiveList.h"

namespace ov {

namespace _sSerial {

class _sDisplayList : public _sResource {
  PALVOREN_CLASS(_sDisplayList, _sResource)
 public:
  static constexpr u32 kTriangleStrip = 4;

  ~_sDisplayList() override;
  void postCreate() override;
  // A copy owns no buffer: it draws from its source's.
  void userCopy(const palvoren::Object* source) override;

  // Makes the GL side: an owner uploads `index` (false when it has none); a
  // sharer makes nothing. With restart on, each one's first range goes into
  // its owner's rebuild.
  bool initialize();
  // The rebuild of the first range into the owner's work list; returns the
  // entries written. Cancels the owner's rebuild (with a console message
  // for a fault of the data) when the range is not a triangle strip, reaches
  // past the owner's buffer, or the buffer cannot be mapped.
  u32 insertRestartIndex();
  // On an owner with a work list: replaces the buffer by the rebuilt list,
  // or drops the rebuild when it was cancelled.
  void updateIndexBuffer();
  // Puts the first range back as it was before the rebuild.
  void rollbackIndexBuffer();
  // True when the rebuild of the buffer this list draws from was cancelled.
  bool isRestartCanceled() const;
  // The buffer drawn from: follows displayListRef to the list that has none.
  // 0 when there is none (or the links form a loop).
  u32 getIndexBufferObjectID() const;
  // Deletes this list's own buffer, when it has one.
  void terminate();

  // Replaces the primitive lists by n new ones.
  void createPrimitiveList(vud::ULong n);
  // Gives each primitive list whose endNumber is 0 the highest index other
  // than 0xFFFF of its range (read from displayListRef's indices when set).
  void initializePrimitiveList();

  // The set-up's second step with restart on: every list whose buffer's
  // rebuild was cancelled takes back its range, so no range points at
  // indices its buffer does not hold; then every owner takes its rebuilt
  // buffer.
  static void finishRestart(std::span<_sDisplayList* const> lists);

  // The list whose buffer this one draws from (itself for an owner), or
  // null when the links loop.
  const _sDisplayList* getIndexBufferOwner() const { return owner(); }
  u32 getIndexBufferNumber() const { return indexBufferNumber; }
  u32 getIndexBufferObject() const { return indexBufferObject; }
  bool getRestartIndexCanceled() const { return restartIndexCanceled; }

  palvoren::ObjectVector<_sPrimitiveList, true> primitiveList;
  _sGeometry* geometry;
  palvoren::ObjectVector<_sGeometry, false> blendGeometry;
  _sDisplayList* displayListRef;
  palvoren::Vector<u16> index;
  u32 polygonNumber;

 private:
  // The list that owns the buffer this one draws from (itself for an
  // owner), or null when the links loop.
  const _sDisplayList* owner() const;
  void cancelRestart();

  u32 indexBufferNumber = 0;
  u32 indexBufferObject = 0;
  u16* restartIndexList = nullptr;
  u32 restartIndexNumber = 0;
  bool restartIndexCanceled = false;
  u32 savedIndexStart = 0;
  u32 savedIndexNumber = 0;
};

}  // namespace _sSerial

}  // namespace ov
