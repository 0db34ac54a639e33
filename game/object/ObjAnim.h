// TObjAnim: a model playing one animation while its body follows a matrix.
// The stage scripts, the allied jeep and the boss stage's dolly make it for
// doors, ropes, sprays and characters that act out one motion.
//
//   TObjAnim* door = new_ObjAnim("parts01c_door.efo", "tt_door.ixo");
//   door->m_matAttach = area;
//   door->m_core.setAttach(&door->m_matAttach, -1);
//
// In mode 1 (the default) the object ends once its animation has played
// through: it freezes on the last frame and ends at once with attach mode 1,
// or once its position is off screen by 100 pixels with any other attach
// mode. In mode 2 it plays on and ends only by its life, a terminate request
// or an attach loss. A model or animation the banks do not give draws
// nothing and, in mode 1, counts as played through, so a run without data
// leaves no invisible object behind (the banks name the missing file).
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSceneObject.h"

class TObjAnim : public TObjBase, public TObjKindCount<TObjAnim> {
 public:
  static constexpr int kScreenMargin = 100;  // pixels, both axes

  TObjAnim(const char* model, const char* animation);
  ~TObjAnim() override;

  // The body on the land test, the model with its one looping animation,
  // mode 1, attach mode 1, m_matAttach the identity, the camera target at
  // the body.
  void init(const char* model, const char* animation);
  void finish() {}
  int setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId);
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }

  // Alive check, procAI, procModule, the attach-lost flag, the camera target
  // (weight 1.0).
  void calc() override;
  // The model, while s_bDrawAll and m_bDrawOn are set.
  void draw() override;
  virtual void beginDeathFunc() {}
  // The end by the animation (mode 1), then the low-life death call.
  virtual void procAI();
  // The body, the model placed on it, one frame of the sequencer.
  virtual void procModule();

  // Whether the animation has played through (or cannot play at all).
  bool isPlayedThrough() const;

  int m_iMode = 1;  // 2: the animation's end does not end the object
  ov::_sSerial::_sMatrix34 m_matAttach = ov::_sSerial::_sMatrix34::unit;
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleSceneObject m_sceneObject;

  static inline int s_iVoice = 0;
};

// The name of the animated object's one animation, "NORMAL", ended by
// "END" like the sequence and action names its sequencer takes. The
// sequencer keeps no animation names: nothing reads it.
extern const char* const Anim_NameTbl_AnimAnim[2];

// A model playing one animation; null (said) when a name is null or there
// is no task manager. The bones of the model that the tension-mass table
// lists get one decoration owned by the object (it ends with the object).
// Logged as "new_ObjAnim(model, animation)" for the scripts' tests.
TObjAnim* new_ObjAnim(const char* model, const char* animation);
// The debug spawner: the rope ladder of stage 6 following the ride vehicle's
// previous-frame matrix, attach mode 2, endless.
TObjAnim* new_ObjAnim(void*);
