// TObjSound: a 3D sound with a place and a life. Its physics body follows a
// matrix while the owner lives (or stands at a fixed world matrix) and the
// sound plays at the body's position, moves with it every frame and stops
// when the object ends, so a sound never outlives its object.
//
//   g_NewObjSound(crew->m_iID, &crew->m_core.m_matWorld, "BRM_009.osq", 10.0f);  // an OSQ file
//   TObjSound* s = g_NewObjSound(matrix, 0x6B3C02, 5.0f);                       // a cue, fixed
//   s->m_fDelay = 0.050000004f;                                                  // requested in the 5th frame
//
// A cue sound is one kept 3D cue (tracked for the cue ids 0x1F531C10,
// 0x3F005600 and 0x00774700 only), released without finishing at the end.
// A file sound reserves an OSQ channel, plays the file there at the body's
// position, moves it every frame and stops and frees the channel at the
// end; with no free channel it stays silent and touches none. The sound is
// requested once, after the delay (seconds, counted down by 1/60 per frame):
// a refused request leaves the object silent for the rest of its life.
//
// The life rules are the object base's with attach mode 1: when the owner
// dies the body lets go in its next step, the object sees it the frame after
// and ends at the alive check of the frame after that, so the sound plays on
// for two frames at the detached body's place (the body keeps its last
// velocity and has no gravity).
//
// Main thread only.
#pragma once

#include "game/object/ObjBase.h"
#include "game/object/ObjPhysicsCore.h"

// The objects' sound mode, set by the object script (initially 1); the props
// read it, the sound object does not.
extern int g_iVrbObjSoundMode;

class TObjSound : public TObjBase, public TObjKindCount<TObjSound> {
 public:
  enum : int { KIND_CUE = 0, KIND_FILE = 1 };
  // Longest file name kept, with its terminating zero.
  static constexpr int kFileSize = 256;

  // Construct only while TObjBase::canCreate holds. A file name of 256
  // characters or more is refused on the console: the sound stays silent.
  TObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, int cue);
  TObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file);
  ~TObjSound() override;

  void init(int ownerId, ov::_sSerial::_sMatrix34* m, int cue);
  void init(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file);
  // Stops the sound now (as the destructor does).
  void finish();
  void setForcedAttachOff() { m_core.setForcedAttachOff(); }
  void calc() override;
  void draw() override {}

  VrbObjModulePhysicsCore m_core;
  int m_iKind = KIND_CUE;
  int m_iHandle = -1;  // the kept cue handle or the OSQ channel; -1 until requested
  int m_iCue = -1;     // -1 for a file sound
  char m_szFile[kFileSize] = {};
  float m_fDelay = 0.0f;  // seconds before the request

 private:
  void setUp(int ownerId, ov::_sSerial::_sMatrix34* m);
  void request(const ov::_sSerial::_sVector3d& at);
  bool m_bRequested = false;
};

// A cue / an OSQ file following the matrix while the owner lives (-1: for
// ever), for `life` seconds (-1: endless). Null (said) when no object can
// be made or the file name is null.
TObjSound* g_NewObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, int cue, float life);
TObjSound* g_NewObjSound(int ownerId, ov::_sSerial::_sMatrix34* m, const char* file, float life);
// The same standing at the world matrix m, without owner.
TObjSound* g_NewObjSound(ov::_sSerial::_sMatrix34 m, int cue, float life);
TObjSound* g_NewObjSound(ov::_sSerial::_sMatrix34 m, const char* file, float life);
// The debug spawner: makes nothing.
TObjSound* g_NewObjSound(void*);
