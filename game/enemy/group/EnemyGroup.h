// TEnemyGroupRoot (group_root): the registry the members of enemy groups
// share their state through, 16 slots keyed by (group ID, kind): how many
// members are left, which member is nearest the screen's centre line, how
// often the group hit, the air cue it was handed. The slot of group ID 255
// is the manager group: it paces the water striders' attacks through the
// five rows of GerrisGroupActionTable and turns the seat and the automatic
// camera between rows, and to a final setting near and in "parts02c".
//
//   group_root = new TEnemyGroupRoot;             // a game task
//   const int no = group_root->add_member(3, 7);   // 1, 2, 3 ... never reused
//   group_root->entry_center(3, 7, no, pos, type); // a centre candidate
//   if (group_root->get_center(3, 7, no) == no) ...
//   group_root->sub_member(3, 7);                  // the slot is freed at the next calc
//
// Every operation takes the key first; a key not found changes nothing and
// gives the result its comment names. With 16 slots in use a new key gets
// -1. Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

// One slot (a plain record). A slot is in use while m_iGroupID >= 0.
struct TEnemyGroup {
  s32 m_iKind = -1;
  s32 m_iGroupID = -1;        // 255: the manager group
  s32 m_iMemberNum = 0;       // live members; -1 after a release
  s32 m_iMemberNo = -1;       // the number given last (1, 2, 3 ...)
  s32 m_iActionNo = -1;       // manager: row of GerrisGroupActionTable
  s32 m_iActionTimer = -1;    // manager: frames left of the pause after a row change
  s32 m_iCenter = -1;         // member published as nearest the centre line; -1 none
  s32 m_iCenterEntry = -1;    // best candidate since the last publication
  f32 m_fCenterDist = 0;      // its distance from the centre line
  s32 m_iAttackSuccess = 0;   // hits, 0 to 100; manager: the attack delay timer (frames)
  bool m_bFinalNear = false;  // manager: the final area is near or reached
  bool m_bFinalSeat = false;  // manager: the final setting was sent
  s32 m_iAirID = 0;           // air cue, 0 none; manager: attacks since the row change
};

// One row of the manager's table.
struct SGerrisGroupAction {
  s16 need;        // attacks before the next row; -1 the final row
  s16 attackType;  // the water-strider attack type of the row
  s32 seatPos;     // vrbSeatManager::set position
  s32 seatSpeed;   // and speed
  f32 cameraYaw;   // the automatic camera's home yaw, degrees
};
inline constexpr int kGerrisGroupActions = 5;
extern const SGerrisGroupAction GerrisGroupActionTable[kGerrisGroupActions];

class TEnemyGroupRoot : public _acpTask<TEnemyGroupRoot> {
 public:
  static constexpr int kSlots = 16;
  static constexpr int kManagerGroup = 255;
  static constexpr int kSuccessMax = 100;

  // Every slot free, no manager; calc at level 1, draw at level 2. The
  // creator stores it in group_root.
  TEnemyGroupRoot();
  // Clears group_root and the manager.
  ~TEnemyGroupRoot() override;

  // Publishes the centre winners, frees emptied group slots, steps the
  // manager group.
  void calc();
  void draw() {}

  // The slot index 0-15; -1 not found.
  int get_group_exist(int group, int kind) const;
  int check_group_exist(int group, int kind) const { return get_group_exist(group, kind); }
  // Takes the first free slot for the key with one member numbered 1;
  // -1 when none is free.
  int create_group_exist(int group, int kind);
  // The new member's number (a new key starts at 1); -1 when no slot is
  // free.
  int add_member(int group, int kind);
  // One member fewer; always -1 (the caller's member number afterwards).
  int sub_member(int group, int kind);
  int get_group_member_num(int group, int kind) const;       // 0 not found
  int set_attack_success_count(int group, int kind, int n);  // 1; 0 not found
  int get_attack_success_count(int group, int kind) const;   // 0 not found
  // One more, not past 100; 1, or 0 not found.
  int add_attack_success_count(int group, int kind);
  int set_air_id(int group, int kind, int id);  // 1; 0 not found
  // The air ID, once: it is 0 afterwards; 0 not found.
  int get_air_id(int group, int kind);
  // Offers a member at a world position as the centre candidate while the
  // manager's row lets its attack type attack; the nearest to the game
  // camera's vertical centre line wins (the first on a tie).
  void entry_center(int group, int kind, int memberNo, const ov::_sSerial::_sVector3d& pos, int type);
  int get_center(int group, int kind, int memberNo) const;  // -1 not found
  // The manager group: created (row 0) when there is none, whatever the
  // mode, returning 0 (-1 with no free slot); on an existing one mode 0
  // removes it and mode 1 sets its attack delay timer to value, returning -2.
  int manager_create_group(int group, int kind, int mode, int value);
  // The manager exists and its attack delay timer is 0.
  bool manager_attack_check(int group, int kind) const;
  // An attack started: counted toward the row's need.
  void manager_attack_count(int group, int kind);
  // The manager exists, its row is not the final one and its pause is over.
  bool manager_check_enemy_count(int group, int kind) const;

  TEnemyGroup m_group[kSlots];

 private:
  TEnemyGroup* find(int group, int kind);
  const TEnemyGroup* find(int group, int kind) const;
  void calcManager(TEnemyGroup& g);
};

// The registry, or null; new_VRBEnemySetup creates it when null.
extern TEnemyGroupRoot* group_root;
