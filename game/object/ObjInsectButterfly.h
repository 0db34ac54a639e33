// TObjInsectButterfly: a butterfly fluttering in place beside the course.
// The stage script keeps up to a count of them around the ride vehicle:
// each call of new_ObjInsectButterfly adds at most one, 50 to 90 to a side,
// 5 to 20 up and 100 to 200 ahead in the vehicle's frame, facing a random
// way, playing its looping animation ("ny_butterfly.efo" with
// "butterfly/butterfly.ixo"). It ends when its life runs out or when the
// vehicle is farther than its distance limit (not above 0: no limit).
//
//   new_ObjInsectButterfly(3, 10.0f, 500.0f);  // lives 5 to 15 s, ends beyond 500
//
// The vehicle is read through g_pVehicle every frame: without one the
// distance test is skipped, and the spawner makes nothing. Main thread only;
// construct only while TObjBase::canCreate holds.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjSceneObject.h"

class TObjInsectButterfly : public TObjBase, public TObjKindCount<TObjInsectButterfly> {
 public:
  static constexpr const char* kModel = "ny_butterfly.efo";

  TObjInsectButterfly();
  // The three floats are not used.
  TObjInsectButterfly(float, float, float);
  ~TObjInsectButterfly() override;

  void init();
  void finish() {}
  void calc() override;
  void draw() override;
  // The sequencer part of calc alone.
  void ModuleProcess();

  VrbObjModuleSceneObject m_sceneObject;
  ov::_sSerial::_sMatrix34 m_matPlace = ov::_sSerial::_sMatrix34::unit;
  float m_fDistanceLimit = -1.0f;  // not above 0: no limit
  bool m_bFollowVehicle = false;   // the distance is measured to g_pVehicle
};

// One butterfly near the ride vehicle with a life of 0.5 to 1.5 times
// `life`, while fewer than `count` live and there is a vehicle; returns the
// number alive before the call. Logged as
// "new_ObjInsectButterfly(count, life, distance)".
int new_ObjInsectButterfly(int count, float life, float distance);
// The debug spawner: one at the origin for 15 s with no distance limit.
void new_ObjInsectButterfly(void*);
