// QvContainer: the base of the render adapter's resource objects (cameras,
// models, textures, motions, object instances, fonts). An object is never
// deleted at once: Destroy hands it to the deferred-delete list, and the
// check that the system object runs once a frame deletes it two checks later,
// so that render packets the engine queued in this frame never point at freed
// memory.
//
// The list starts with the size Init gives (512 unless the system object is
// told otherwise). A list with no free entry grows: a released object is
// always deleted in the end. An object released twice is listed once.
//
// Main thread only; the list is an unsynchronised global.
#pragma once

#include <vector>

#include "base/platform/Types.h"
#include "layout/math/ZvBase.h"

class QvContainer : public ZvBase {
 public:
  QvContainer() = default;
  ~QvContainer() override = default;

  // Makes the list with `size` empty entries; objects still listed are
  // deleted first.
  static void Init(u32 size);
  // Lists the object for deletion. Subclasses set the countdown to 1 before
  // they call this. Returns 1.
  s32 Destroy();
  // Once a frame: each listed object whose countdown is 0 or less is deleted,
  // the others count down by one. Objects a destructor releases into later
  // entries are examined in the same pass.
  static void DeleteCheck();
  // Deletes every listed object at once (also those their destructors
  // release) and empties the list; at shutdown.
  static void DeleteAll();

  static u32 getDeleteListSize() { return static_cast<u32>(_ppDestroyList.size()); }
  // Listed objects now.
  static u32 getDeleteListCount();

  s32 _deleteCount = 0;  // frames to wait, counted down by DeleteCheck

  static inline std::vector<QvContainer*> _ppDestroyList;
};
