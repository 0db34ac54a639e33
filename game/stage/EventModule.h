// Stage events and their receivers.
//
// SM_EVENT_DATA_TBL is one record of an area's event table: the stage
// manager fires it when the ride vehicle's window of this frame (course
// frames, or percent of the area's course) covers its trigger position, and
// delivers it by name to every receiver (VRBEventModule) of that name. A
// record without a name is a control record: command 6 opens a wait, 7
// releases one. Records of kind 2 that fire while waits are open are held in
// the wait list (VRBWaitEventList) until as many releases have come, which
// makes every table a sequential script.
//
// A receiver is a mailbox that its owner creates with new_EventModule after
// the stage manager exists, polls once per frame in its own update and
// destroys with delete_EventModule before the stage manager goes:
//   - command word: 8 idle; anything else is a delivered command that the
//     owner has not taken yet. The owner reads it and writes 8 back every
//     frame, which makes the receiver idle for the next record (a receiver
//     that is not idle makes the record wait, and it is retried each frame).
//   - parameter words p[0..7]: copied from the record with the command.
//   - reply word: the owner writes 6 to hold the ride's script or 7 to
//     release one wait; the stage manager reads it and writes 8 back each
//     frame.
//   - owner state word: the owner's own; the stage manager never touches it.
//
// Records and receivers are static data and plain objects of the program;
// no byte layout is pinned. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/shell/util/LinkList.h"

struct SM_EVENT_DATA_TBL {
  enum : s32 { STATE_DONE = -1, STATE_REARM = 1 };
  enum : s32 { KIND_ONCE = 0, KIND_EACH = 1, KIND_HELD = 2 };
  enum : s32 { CONTROL_HOLD = 6, CONTROL_RELEASE = 7, COMMAND_END = 5 };

  s32 state;        // -1 done, 1 re-arming, other values armed; set from kind when a stage starts
  s32 kind;         // 0 once, 1 at every crossing, 2 once but held while waits are open; others as 0
  float distance;   // trigger position in course frames from the area's start; negative: unused
  float percent;    // trigger position in percent of the area's course; negative: unused
  const char* name; // receiver name; null makes a control record
  s32 p[8];         // handed to the receivers unchanged
  s32 command;      // copied to the receivers; for a control record 6 hold, 7 release

  // The record that ends a table: both trigger positions negative.
  bool isEnd() const { return distance < 0.0f && percent < 0.0f; }
};

// The end record of a table as the stage content writes it.
#define SM_EVENT_END {-1, -1, -1.0f, -1.0f, nullptr, {0, 0, 0, 0, 0, 0, 0, 0}, SM_EVENT_DATA_TBL::COMMAND_END}

class VRBEventModule : public acpLinkList {
 public:
  enum : s32 { REPLY_HOLD = 6, REPLY_RELEASE = 7, IDLE = 8, COMMAND_FIRE = 1 };

  // Fresh link, zero parameters, no name, reply and command 8, state 0.
  VRBEventModule();
  // Unlinks it from g_pStageManager's receiver list when linked there.
  virtual ~VRBEventModule();
  VRBEventModule(const VRBEventModule&) = delete;
  VRBEventModule& operator=(const VRBEventModule&) = delete;

  s32 p[8] = {};                // parameter words p0 to p7
  const char* name = nullptr;   // not owned
  s32 reply = IDLE;
  s32 command = IDLE;
  s32 ownerState = 0;           // the owner's own word
};

// The receiver of the enemy set-up's sound events: a text buffer and a debug
// switch beside the mailbox.
class VRBSoundEventModule : public VRBEventModule {
 public:
  VRBSoundEventModule() = default;

  char buffer[128] = {};
  bool debug = false;
};

// One held record of the stage manager's wait list. Deleting it unlinks it
// from g_pStageManager's wait list.
class VRBWaitEventList : public acpLinkList {
 public:
  VRBWaitEventList(SM_EVENT_DATA_TBL* held, s32 releases);
  virtual ~VRBWaitEventList();
  VRBWaitEventList(const VRBWaitEventList&) = delete;
  VRBWaitEventList& operator=(const VRBWaitEventList&) = delete;

  SM_EVENT_DATA_TBL* record;  // not owned: the stage content's record
  s32 countdown;              // releases still to come; delivered at 0 or below
};

// Every owner creates its receivers through new_EventModule and destroys
// them through delete_EventModule.
//
// The new receiver is named `name` (a string that outlives it), idle, and
// linked at the tail of g_pStageManager's receiver list. Without a stage
// manager it stays unlinked and the console says so: it then receives
// nothing, and deleting it touches no list.
VRBEventModule* new_EventModule(const char* name);
VRBSoundEventModule* new_SoundEventModule(const char* name);
// Deletes the receiver (it leaves the list) and nulls the pointer; nothing
// for null.
void delete_EventModule(VRBEventModule*& module);
template <class Module>
void delete_EventModule(Module*& module) {
  VRBEventModule* base = module;
  delete_EventModule(base);
  module = nullptr;
}
