// TAOConnectObj: the arranged object that hangs a shootable prop on its bone
// (a bottle, a fruit stand, a drum, a jar of coins, a box, a pedestal, made
// by newObjOso from its row of eAOCOlist) or moors the powerboat (kind 11).
// The prop follows the object's world matrix with the object's task as its
// owner and ends with the object, in the same call; it runs in run mode 2,
// calculating and drawing only in the frame after the object was given its
// budget turn. The prop does everything else by itself; one shot to pieces
// leaves the object returning 0 until its area is built again.
//
// Alive modes: 0 plain; 1 (the boat, kind 138) the prop is not drawn while
// a story scene is requested or playing, and is drawn otherwise even when
// the object's draw is off; 2 (pedestals) the prop is told to end when the
// object is calculated while a story scene is requested or playing.
//
// A kind without a row says "EM:NO OSO <kind> " on the console and keeps no
// prop.
//
// Main thread only.
#pragma once

#include <array>

#include "game/object/arrange/ArrangeObjectBase.h"
#include "game/object/props/ObjOsoManager.h"

class TObjBase;

// One row of the connected-parts list.
struct SAOConnectRec {
  int kind;
  eOBJOSOTYPE type;
  int variant;
  bool attached;
  ov::_sSerial::_sVector3d offset;
};
inline constexpr int kAOCOlistNum = 121;
// In list order; the first row of a kind holds.
extern const std::array<SAOConnectRec, kAOCOlistNum> eAOCOlist;
// The first row of the kind, or null.
const SAOConnectRec* TAOConnectObj_find(int kind);

class TAOConnectObj : public VRBArrangeObjectBase, public _acpTask<TAOConnectObj> {
 public:
  enum eALIVEMODE : int { ALIVE_NORMAL = 0, ALIVE_SCENE_HIDE = 1, ALIVE_SCENE_END = 2 };

  // Joins the tail of group 0 of the current game task manager, then init.
  TAOConnectObj(int kind, VRBArrangeArrayElem& element, ov::_sSerial::_sMatrix34 matrix, eALIVEMODE mode,
                const char* name);
  // Ends a prop that still exists at once (its task and its collision
  // links with it).
  ~TAOConnectObj() override;

  void init(ov::_sSerial::_sMatrix34 matrix, eALIVEMODE mode, const char* name);
  void finish();

  u8 ctrlFunc() override { return 0; }
  u8 calcFunc() override;
  u8 drawFunc() override;

  // The prop, while its task lives; null otherwise.
  TObjBase* prop() const;

  int m_iTaskID = 0;
  eALIVEMODE m_eAliveMode = ALIVE_NORMAL;
  int m_iPropID = 0;
  TObjBase* m_pProp = nullptr;
};
