// VRBEventModule: a named stage-event receiver, a mailbox that its owner
// links into the stage manager's receiver list and polls once per frame.
// The stage manager delivers a course event by name: it copies the eight
// parameter words and writes the command word (1 fire); the owner acts, then
// sets the command back to 8 (idle). The owner answers through the reply
// word: 6 hold the ride's script, 7 release it, 8 nothing.
//
// Owners create one with new, link it (g_pStageManager->add) and set its
// name; deleting it unlinks it from the stage manager's list.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "game/shell/util/LinkList.h"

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
