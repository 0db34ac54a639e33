// TObjLookAtTarget: an invisible object that gives the automatic camera a
// point to look at for a while: a fixed place, or a point following a
// matrix while its owner lives. Each frame, while m_iAutoCamKind is above
// 0, it registers its position with the weight m_fCollisionR of its body;
// type 2 ends it on the first frame no enemy is alive (registering in that
// frame still).
//
//   TObjLookAtTarget* look = TObjLookAtTarget::s_Create(-1, nullptr, TObjLookAtTarget::eLOOKATTYPE(0), 1.0f);
//   look->m_core.m_matWorld = place;        // then the creator places it
//   look->m_iAutoCamKind = 3;               // and registers it
//   look->m_core.m_fCollisionR = 20.0f;     // with this weight
//
// The fixed form registers with kind 3 and weight 0 and does not fall; the
// following form keeps the base's kind (nothing registered until set) and
// a weight of 20.
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

class TObjLookAtTarget : public TObjBase, public TObjKindCount<TObjLookAtTarget> {
 public:
  enum eLOOKATTYPE : int {
    eLOOKATTYPE_ENEMY_ALIVE = 2,  // ends once no enemy is alive
  };
  static constexpr float kFollowWeight = 20.0f;
  static constexpr int kFixedAutoCamKind = 3;

  // Construct only while TObjBase::canCreate holds.
  TObjLookAtTarget(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type);
  TObjLookAtTarget(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type);
  ~TObjLookAtTarget() override;

  void init(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type);
  void init(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type);
  void finish() {}
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  void calc() override;
  void draw() override {}

  // The following / fixed form with `life` seconds (-1: endless); null
  // (said) when no object can be made.
  static TObjLookAtTarget* s_Create(int ownerId, ov::_sSerial::_sMatrix34* m, eLOOKATTYPE type, float life);
  static TObjLookAtTarget* s_Create(ov::_sSerial::_sMatrix34 m, eLOOKATTYPE type, float life);

  VrbObjModulePhysicsCore m_core;
  eLOOKATTYPE m_eLookAtType;

 private:
  void name();
};

// Debug spawners: make nothing.
TObjLookAtTarget* g_NewObjLookAtTarget(void*);
TObjLookAtTarget* g_NewObjLookAtTarget(char*, int);
