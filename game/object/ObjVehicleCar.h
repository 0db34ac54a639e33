// TObjVehicleCar: a four-wheeled car on mass-spring physics, built like the
// boat (ObjVehicleBoat.h): nine masses (a top point, four body corners and
// four wheels) joined by 30 springs, whose pose drives the model "jeep_test.
// efo", driven from the first input port in drive mode. It carries streamer
// flags on chains, a scripted rider and two limp crew figures (ObjMsd.h)
// hanging from the flags, each ending about a second after the car.
//
// Only the debug spawner creates it; nothing in the game refers to it.
//
// A frame: the alive check (its set steps and the camera target is offered
// only while it passes); then, also on the frame it ends, the drive mode
// (mode 1), the pose from masses 0 to 4, the model placed, and the wheel
// step: the rear wheels push and brake, the front wheels turn by the
// rudder, and each tire node of a tree model moves along its up axis by its
// wheel's radius minus the body-to-wheel distance (a single-shape model or
// a missing tire node skips that tire).
//
// Main thread only.
#pragma once

#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Tree.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjModuleMass.h"
#include "game/object/ObjPhysicsCore.h"

class TObjVehicleCar : public TObjBase, public TObjKindCount<TObjVehicleCar> {
 public:
  using Mat34 = ov::_sSerial::_sMatrix34;

  struct STire {
    float fSpin = 0.0f;  // spin angle; nothing turns it
    char szNode[64] = {};
    int iBodyMass = 0;   // the body corner above the wheel
    int iWheelMass = 0;  // the wheel
  };

  // Construct only while TObjBase::canCreate holds; the integer is unused.
  TObjVehicleCar(const char* model, float radius, int);
  ~TObjVehicleCar() override;

  void init(const char* model, float radius, int);
  void initMSD();
  // The chains, the rider and the crew, each owned by the car in attach
  // mode 2.
  void initDecoration();
  void calc() override;
  void draw() override;
  void finish();
  void preTranslate(Mat34 m) { m_msd.preTranslateAllMass(m); }
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  // Into the physics body only.
  void setParamAll(float mass, float damping, float angularDamping, float restitution);
  void initHuman(int, int) {}
  void procPost() {}
  void procAiModeAi() {}
  // The drive mode while m_iAiMode is 1; nothing calls it.
  void procAiMode();
  void procAiModeControll();
  // The pose from the masses.
  void procGimmickPreUpdateTree();
  // Propulsion, rudder and the tire nodes.
  void procGimmickPostUpdateTree();

  bool m_bTree = false;
  ov::_sTree m_tree;
  ov::_sStandardModel m_model;
  Mat34 m_matModel = Mat34::unit;  // m_model's world matrix
  VrbObjModulePhysicsCore m_core;
  VrbObjModuleMSD m_msd;
  int m_iAiMode = 1;
  STire m_tire[4];
  float m_fSteer = 0.0f;
  float m_fThrottle = 0.0f;
  float m_fBrake = 0.0f;
  float m_fPowDrive = 4096.0f;  // acceleration at full throttle
  float m_fPowJump = 100.0f;    // vertical speed of a hop
};

// The debug spawner: a car 20 above the ride vehicle, thrown upward at
// random, endless, with its decorations. Null (said) without the ride
// vehicle or a task manager to join.
TObjVehicleCar* new_ObjVehicleCar(void*);
