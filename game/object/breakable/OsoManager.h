// The breakable-scenery manager: the task of play that keeps the ids of the
// breakable pieces (stalactites, the large stalactite, the signboard set)
// made at the direction script's events, owns the stage receiver "vrbOso"
// and ends every piece still alive when it goes.
//
//   new VRBOsoManager;                 // the play loop, when g_pOsoManager is null
//   new_OsoShounyuM(boneMatrix);       // the direction script's event 101
//   new_OsoKanban();                   // event 141
//
// The id table holds 50 ids; a creation beyond it is refused on the game
// console. The count never goes down: ids of ended pieces stay and are
// checked against the id manager before use. Pieces also join a handle
// table (entry/leave) while they live, which the auto-player walks.
//
// Main thread only.
#pragma once

#include <array>
#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class TOsoBase;
class VRBEventModule;

class VRBOsoManager : public _acpTask<VRBOsoManager> {
 public:
  static constexpr int kIdNum = 50;

  // Joins the current game task manager, stores itself in g_pOsoManager,
  // zeroes the debug placement globals and makes the receiver "vrbOso"
  // (reply and command 8, owner word 0).
  VRBOsoManager();
  // Terminates every piece of the table still alive, deletes the receiver
  // and clears g_pOsoManager when it names this task.
  ~VRBOsoManager() override;

  // Level 1: takes the receiver's command (back to 8); a command 1 sets the
  // owner word to 2.
  void calc();
  // Level 2: nothing to draw; the pieces draw themselves.
  void draw() {}

  // A piece of the type (1 stalactite, 2 large stalactite: TOsoShounyu at
  // the matrix; 3 the signboard set, TOsoKanban, which ignores the matrix)
  // with its task id recorded; any other type builds nothing. The count
  // rises by one and comes back; a full table refuses the creation, with
  // nothing built, and returns the count unchanged.
  int setOso(int type, const ov::_sSerial::_sMatrix34& matrix);
  // The signboard set (type 3); other types build nothing. As above.
  int setOso(int type);
  // A piece at a position with two angles: type 0 returns the count
  // unchanged; any other type builds nothing (no piece of this game is
  // placed that way) and raises the count.
  int setOso(int type, const ov::_sSerial::_sVector3d& position, float angleY, float angleX);
  // Flags every bullet mark of the game for deletion (nothing without the
  // bullet-mark manager).
  static void DeleteBulletMark();

  // A piece joins and leaves the handle table (TOsoBase does both).
  void entry(TOsoBase* oso);
  void leave(TOsoBase* oso);
  int getOsoNum() const { return static_cast<int>(m_handles.size()); }
  TOsoBase* getOso(int i) const { return m_handles[static_cast<size_t>(i)]; }

  VRBEventModule* m_pEvent = nullptr;  // "vrbOso", owned
  std::array<int, kIdNum> m_aiId = {}; // task ids in creation order
  int m_iCount = 0;                    // entries used

 private:
  // Raises the count after storing `id` (0: nothing built); false, with a
  // console line, when the table is full.
  bool record(const char* who, int id);

  std::vector<TOsoBase*> m_handles;  // in the order they joined
};

extern VRBOsoManager* g_pOsoManager;

// Debug placement of the test entry points (zeroed by the manager).
extern int g_iOsoType;
extern float g_fOsoRotY;
extern float g_fOsoRotX;
extern float g_fOsoPosZ;
extern float g_fOsoPosY;
extern float g_fOsoPosX;
extern float g_fOsoFlame;
extern ov::_sSerial::_sVector3d g_vecOsoPos;

// The direction script's creators, through g_pOsoManager; each adds its call
// to the call log ("new_OsoShounyuM(x, y, z)", "new_OsoDainyuM(x, y, z)",
// "new_OsoKanban()"). Without a manager they build nothing and say so on
// the game console.
void new_OsoShounyuM(ov::_sSerial::_sMatrix34 matrix);
void new_OsoDainyuM(ov::_sSerial::_sMatrix34 matrix);
void new_OsoKanban();

// Debug entry points: g_fOsoPosX/Y/Z become g_vecOsoPos, then a lantern is
// asked for at it (new_OsoWood) or at the course point g_fOsoFlame ahead
// (new_OsoWood_Flame). The lantern is not a piece of this game: both go
// through the position form of setOso with type 0, which builds nothing.
void new_TestOso(void*);
void new_TestOso_Flame(void*);
void new_OsoWood(const ov::_sSerial::_sVector3d& position);
void new_OsoWood_Flame(float distance);
