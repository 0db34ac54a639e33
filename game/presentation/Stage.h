// acpStage (g_pStage): the stage's surroundings that travel with the
// players, put into the main 3D layer (layer 8) every frame: a sky model
// centred on the ride vehicle and turned to the stage's north, and up to
// five far models (a distant part of stage 3, the river of stage 5, the
// ocean of stage 6, the far sky of stage 7 and of a change to sky type 4)
// that follow the vehicle or stay where stage events put them. It also holds
// the flag the bank manager reads when it gives the effect models their
// shadow roles on stage 3.
//
// The play loop creates it at a stage's start, calls init with the stage
// number and exec every frame after the stage manager queued the stage, and
// deletes it at the stage's end. The stage's direction events call
// changeSky and setFarModelMat and set or clear the effect-shadow flag; the
// story-scene player dresses its own sky models with setSky.
//
// Models come from the bank manager (g_pBankManager): without it, or when a
// database lacks the shape or cannot be read, a model is not used (never
// queued, moved or dressed), whatever it was bound to before: a database
// that is gone leaves its models pointing at nothing. Angles are radians;
// the north angle is the light manager's (0 without one).
//
// Ownership: the sky model, the five far models and their world matrices
// belong to the object; the shape headers belong to the bank's databases.
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/runtime/scene/Model.h"

class acpStage {
 public:
  static constexpr int kFarModels = 5;
  static constexpr int kStages = 10;
  static constexpr u16 kSkySortGroup = 0xFFFF;

  // The sky model and the five far models empty, each on its own world
  // matrix (unit).
  acpStage();
  // The far models go first, the last first, then the sky model.
  ~acpStage() = default;
  acpStage(const acpStage&) = delete;
  acpStage& operator=(const acpStage&) = delete;

  // The stage's sky and far models; the effect-shadow flag is cleared on
  // stage 3 and set on every other. A stage outside 0 to 9 takes sky type 1
  // and no far models. More matching far shapes than five load the first
  // five, with a console message.
  void init(int stage);
  // Places and queues the models (nothing while a story scene plays).
  void exec();
  // Loads shape 0 of the sky type's database into the model, installs the
  // type's sky-dome callback on every state, puts the model in sort group
  // 0xFFFF and makes every shape punch-through (the header recounted), so
  // that in layer 8 it draws after the opaque shapes and before the
  // transparent ones. The states are the database's: every model of it is
  // dressed alike. True when the sky loaded; false for a null model and when
  // the bank has no such sky, the model then left as it was and not to be
  // used.
  static bool setSky(ov::_sStandardModel* model, int skyType);
  // A new sky type; type 4 also loads the far sky into far model 0 (count
  // 1), which becomes a shadow caster and receiver when it loads.
  void changeSky(int skyType);
  // Every far model in use takes the matrix turned about the world y axis
  // by the north angle (rows 1 and 3, translation included; 0 on stage 5
  // unless the sky type is 4).
  void setFarModelMat(const ov::_sSerial::_sMatrix34& matrix);
  // Far models are no longer moved or queued.
  void terminate() { m_bFarModelActive = false; }

  // The models' names in the bank: the sky type's database ("sky01.efo" for
  // any type outside 2 to 4) and a stage's sky type (1 outside 0 to 9).
  static const char* skyDatabaseName(int skyType);
  static int skyTypeOfStage(int stage);

  ov::_sStandardModel& skyModel() { return m_skyModel; }
  ov::_sStandardModel& farModel(int i) { return m_farModel[i]; }

  // Set: the effect models of stage 3 cast and receive shadows; clear: they
  // receive only.
  bool m_bEffectShadow = true;
  s32 m_iSkyType = 1;
  // The result of the last far-model load; far models move and are queued
  // only while it is set.
  bool m_bFarModelActive = false;
  s32 m_iFarModelNum = 0;
  // The sky model, and each far model, loaded by its last load; only these
  // are queued and moved.
  bool m_bSkyLoaded = false;
  bool m_bFarModelLoaded[kFarModels] = {};

 private:
  // Loads shape `shape` of the database into far model `i`; the active
  // flag takes the result, and a model that loaded casts and receives.
  void loadFarModel(int i, const char* database, int shape);
  // The far models of stages 3, 5 and 6: the shapes whose names hold the
  // stage's word.
  void loadStageFarModels(const char* database, const char* word);
  void loadFarSky();
  // The far models' north angle of setFarModelMat.
  f32 farModelAngle() const;

  ov::_sStandardModel m_skyModel;
  ov::_sSerial::_sMatrix34 m_mtxSky = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sMatrix34 m_mtxFar[kFarModels];
  ov::_sStandardModel m_farModel[kFarModels];
};

extern acpStage* g_pStage;
