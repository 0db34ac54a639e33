// VrbObjEventManager (g_pObjEventManager): turns stage events addressed to
// the receiver "vrbObj" into game objects. Parameter 0 of a record is the
// category, 1 the stage (category 1) or sub-kind, 2 the cue, 3-7 values
// (ints, or floats as each row reads them). The script is one table of rows
// (category, stage or sub-kind, cue) each naming what it does:
//
//   category 0  the allied jeep: 1 sub-mode p3, 100 the fight chase, 101 the
//               enemy group counter, 110 the suggested route, 120 the boss
//               escape, -1 delete; every category-0 command then sets the
//               receiver's owner state to 2 (waiting)
//   category 1  the stages' scripted people, props and animals
//   category 2  sub-kind 1 a spider on the ride vehicle, 3 a chicken
//   category 3  sub-kind 1 makes the moving stage body, -1 ends it
//   category -1 sub-kind 1 sets the objects' sound mode to p2
//
// While the owner state is not 0, every idle frame runs the follow-up of
// the last record: after category 0 sub-kind 0 cue 0 it waits for the jeep
// to report its advance, then posts the release (7) and clears the state;
// after category 2 sub-kind 0 it tries a butterfly (p3 at most, life p4,
// distance p6). The manager tracks one object (its "cell"), which later
// cues end or hand to a new owner and s_getCellPos reports.
//
// Rows skip an object its factory did not make, with the rest of that
// object's settings. Without a stage manager the rows of stages 3, 5 and 6
// and stage 7 do nothing, and the chicken is placed by the Game camera.
// Stage 5 cues 33 and 41 put the rider's scene on the ride elephant's
// neck; they do nothing when the ride vehicle is not the elephant.
//
// Main thread only: made at the play's set-up after the direction manager,
// stepped after it each frame, deleted at the play's end.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"

class VRBEventModule;

class VrbObjEventManager {
 public:
  // No tracked object; the receiver "vrbObj".
  VrbObjEventManager();
  // finish().
  virtual ~VrbObjEventManager();
  VrbObjEventManager(const VrbObjEventManager&) = delete;
  VrbObjEventManager& operator=(const VrbObjEventManager&) = delete;

  // Makes the receiver when there is none (the constructor did).
  void init();
  // Deletes the receiver.
  void finish();
  // procEventCheck, then procPost.
  void calc();
  // Forgets the tracked object once its handle no longer resolves.
  void procPost();
  void draw() {}
  // The script: the receiver's command, then the follow-up.
  void procEventCheck();

  // Whether the manager exists and its tracked object lives.
  static bool s_hasCell();
  // The tracked object's position while s_hasCell holds, else zero.
  static ov::_sSerial::_sVector3d s_getCellPos();

  // Tracks the object (its handle and world matrix).
  void track(int id, ov::_sSerial::_sMatrix34* matrix);

  VRBEventModule* m_pEvent = nullptr;
  int m_iCellID = -1;
  ov::_sSerial::_sMatrix34* m_pCellMatrix = nullptr;
};
