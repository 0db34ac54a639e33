// The course's scripted direction: timed direction tasks, each one piece of
// staging (a voice, a cue, a subtitle, a seat move, an air blast, a camera
// path, an arm or vehicle animation, an action sequence, a further stage
// event, a function call, a looping environment sound) performed once its
// delay has run out; the direction manager and the object event manager.
//
// Times are single-precision seconds counted down by 1/60 every frame;
// a life of -1 is endless. Every set-up stores the life as the duration
// after the delay plus the delay, since the life runs down during the delay
// too:
//
//   auto* voice = new TDirectionSound;
//   voice->initSubtitle("RIK_SP_014.osq", 1.219f, 6.0f);  // plays 6 s from now, lives 1.219 s more
//   voice->m_iWaitMode = 2;                                // ... counted once no enemy is alive
//
// A direction is a game task: it joins the current task manager of the game
// task system when made, at the tail of its group, so that directions that
// come due on the same frame act in the order they were made; it ends by
// itself (its life out, or its kind's end condition), through
// TDirection::AllClear, or with its manager. Every
// TDirection is linked in one chain, newest first (s_pLast), that the wait
// rules, the fast-forward and AllClear walk; a direction that ended itself
// during the frame's walk stays in the chain until the walk is over.
// TDirectionCall is built on TDirection2, outside the chain.
//
// Destruction performs each kind's end effect (a stage hold released, the
// game status put back, a layout slot freed, reserved sound channels and
// kept handles released).
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class VRBEventModule;

// The countdown both direction bases share.
struct SDirectionClock {
  enum Step { WAITING, READY, ENDED };
  static constexpr f32 kDefaultLife = 3.0f;
  static constexpr f32 kEndless = -1.0f;
  static constexpr f32 kFrame = 1.0f / 60.0f;

  // Life exactly -1: ready whatever the delay. Otherwise the life runs down
  // a frame (ended at or below 0), then the delay (waiting while it was
  // above 0).
  Step step();

  f32 life = kDefaultLife;
  f32 delay = 0.0f;
};

class TDirection : public _acpTask<TDirection> {
 public:
  enum WaitMode : s32 { WAIT_NONE = 0, WAIT_OLDER = 1, WAIT_ENEMIES = 2 };

  // Life 3, delay 0, wait mode 0; linked at the chain's head and counted.
  TDirection();
  // Unlinks it from the chain and uncounts it.
  ~TDirection() override;

  // Resets id, life, delay and wait mode.
  void init();
  // The end effect, which the destructor also performs.
  virtual void finish() {}
  // The frame: the wait-mode gate (for the kinds that honour it), the
  // countdown, then the kind's action when ready.
  virtual void calc();
  void draw() {}

  // The countdown as a call: true when the direction may act this frame;
  // terminates the direction when its life is out.
  bool alivetimer();

  // Requests the end of every chained direction, newest first.
  static void AllClear();

  u32 m_ulId = 0;  // the task's handle, taken at construction
  SDirectionClock m_clock;
  s32 m_iWaitMode = WAIT_NONE;
  TDirection* m_pNext = nullptr;  // the next older direction
  TDirection* m_pPrev = nullptr;  // the next newer direction

  static TDirection* s_pLast;  // the newest live direction
  static int s_iCount;         // live directions
  static int s_iCountTotal;    // directions ever made

 protected:
  // Whether calc tests the wait mode before the countdown.
  virtual bool honoursWaitMode() const { return false; }
  // The kind's action on a ready frame.
  virtual void act() {}
  // True while the wait mode holds the direction; clears the mode (and
  // still holds this frame) when its condition is met.
  bool waiting();
};

// The base of TDirectionCall: the countdown without chain, counters or wait
// mode.
class TDirection2 : public _acpTask<TDirection2> {
 public:
  TDirection2();
  ~TDirection2() override = default;

  void init();
  virtual void finish() {}
  virtual void calc();
  void draw() {}
  bool alivetimer();

  u32 m_ulId = 0;
  SDirectionClock m_clock;
  s32 m_iSpare = 0;

 protected:
  virtual void act() {}
};

// A name buffer of the directions: names are copied, never used as
// formats, and cut (with a console line) past 63 characters.
constexpr int kDirectionNameSize = 64;
void directionCopyName(char (&out)[kDirectionNameSize], const char* name, const char* who);

class TDirectionSound : public TDirection {
 public:
  // The voice file, played `delay` seconds from now; alive `duration`
  // seconds after it.
  void initSubtitle(const char* name, float duration, float delay);

  char m_szName[kDirectionNameSize] = {};
  u8 m_bPending = 0;
  u8 m_bObjSound = 0;  // play through a sound object following m_matrix
  ov::_sSerial::_sMatrix34 m_matrix = ov::_sSerial::_sMatrix34::unit;
  bool m_bForce = false;  // passed with the voice request

 protected:
  bool honoursWaitMode() const override { return true; }
  void act() override;
};

class TDirectionAudio : public TDirection {
 public:
  void initSubtitle(int cue, float duration, float delay);

  u32 m_ulCue = 0;
  u8 m_bPending = 0;
  u8 m_bObjSound = 0;
  ov::_sSerial::_sMatrix34 m_matrix = ov::_sSerial::_sMatrix34::unit;

 protected:
  bool honoursWaitMode() const override { return true; }
  void act() override;
};

// Runs a direction event; with hold 1 it releases one stage-event hold on
// the direction manager's "vrbDirectionStage" receiver when destroyed,
// whether or not it ran.
class TDirectionStage : public TDirection {
 public:
  ~TDirectionStage() override;
  void initSubtitle(int event, float duration, float delay);
  void finish() override;

  u8 m_bPending = 0;
  s32 m_iHold = 0;
  s32 m_iEvent = 0;

 protected:
  bool honoursWaitMode() const override { return true; }
  void act() override;
};

class TDirectionAction : public TDirection {
 public:
  void initSubtitle(int sequence, float duration, float delay);

  u8 m_bPending = 0;
  s32 m_iSequence = 0;

 protected:
  bool honoursWaitMode() const override { return true; }
  void act() override;
};

// A seat command: 0-5 a move, 7-9 a vibration, 17-19 a base vibration.
class TDirectionSeat : public TDirection {
 public:
  void initSubtitle(int command, int p1, int p2, int p3, float delay);

  u8 m_bPending = 0;
  s32 m_iCommand = 0;
  s32 m_iParam[3] = {};

 protected:
  void act() override;
};

class TDirectionAir : public TDirection {
 public:
  void initSubtitle(int type, int time, float delay);

  u8 m_bPending = 0;
  s32 m_iType = 0;
  s32 m_iTime = 0;

 protected:
  void act() override;
};

// Mode 0 flies a camera path on the spline camera; mode 1 registers a
// target of the automatic camera every ready frame.
class TDirectionCamera : public TDirection {
 public:
  enum Mode : s32 { MODE_PATH = 0, MODE_TARGET = 1 };
  static constexpr f32 kWholePath = 9999.9f;

  TDirectionCamera(int mode, float length, float delay, bool status, bool endFlag);
  ~TDirectionCamera() override;
  void finish() override;

  void setSplineFile(const char* name);
  void setPosOffset(const ov::_sSerial::_sVector3d& offset) { m_vOffset = offset; }
  // The point (in the Game camera's frame) and the two target values.
  void setTargetCam(const ov::_sSerial::_sVector3d* position, int a, int b);
  // Holds the path for `frames` frames once it passes `frame` (mode 0, while
  // slot 3 is a spline camera).
  void setPausePoint(float frame, int frames);
  void setAttachField(bool attach) { m_bAttach = attach ? 1 : 0; }

  u8 m_bStarting = 1;
  s32 m_iMode = MODE_PATH;
  u8 m_bStatus = 0;  // g_GameStatus 1 from the start, 0 at the end
  u8 m_bEndFlag = 0;
  u8 m_bAttach = 0;
  char m_szPath[128] = {};
  f32 m_fEndFrame = 0.0f;
  u8 m_bEnded = 0;
  s32 m_iTargetB = 0;
  s32 m_iTargetA = 0;
  ov::_sSerial::_sVector3d m_vTarget = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vOffset = ov::_sSerial::_sVector3d::zero;
  u8 m_bPausing = 0;
  f32 m_fPauseFrame = -1.0f;
  s32 m_iPauseFrames = 0;

 protected:
  void act() override;

 private:
  void actTarget();
  void actPath();
};

// An arm animation request of player 1 or 2 (targets 0 and 1) or an
// animation request of the ride vehicle (target 2). The set-up answers
// whether the request may be made at all (the player in play, or the
// vehicle an elephant); when it may not, its creator terminates it.
class TDirectionUdeAnim : public TDirection {
 public:
  enum Target : s32 { TARGET_PLAYER1 = 0, TARGET_PLAYER2 = 1, TARGET_VEHICLE = 2 };

  [[nodiscard]] bool initSubtitle(int target, int mode, int a1, int a2, int a3, float delay);

  s32 m_iTarget = 0;
  s32 m_iMode = 0;
  s32 m_iParam[3] = {};

 protected:
  void act() override;
};

// One entry of an environment sound table: an index into the OSQ file
// table and the speaker routing.
struct __dir_sound_data {
  s32 sound;
  s32 speaker;
};
static_assert(sizeof(__dir_sound_data) == 8);

// A looping environment sound, by type: 0 a reserved channel fading to a
// volume, 1 the OMQ stream, 2 two channels panned by the Game camera's roll,
// 3 two channels at -60, 4 one channel by the vehicle's speed, 5 a fade-out
// of a sound already playing. Uses neither life, delay nor wait mode.
class TDirectionSoundEnv : public TDirection {
 public:
  enum Type : s32 {
    TYPE_NONE = -1,
    TYPE_FADE_TO = 0,
    TYPE_STREAM = 1,
    TYPE_ROLL = 2,
    TYPE_PAIR = 3,
    TYPE_SPEED = 4,
    TYPE_FADE_OUT = 5,
  };

  // Fade-out of a sound over `fadeFrames` frames, `startDelay` frames from
  // now.
  TDirectionSoundEnv(int sound, int fadeFrames, int startDelay);
  // One sound at once: a negative speaker starts the OMQ stream of that
  // number; otherwise a reserved channel at `volume` (faded in over
  // `fadeFrames` frames when not 0).
  TDirectionSoundEnv(int sound, int speaker, int fadeFrames, int volume);
  // The sounds of a table (not owned), `startDelay` frames from now.
  TDirectionSoundEnv(int type, const __dir_sound_data* table, int count, int startDelay);
  // Releases every reserved channel.
  ~TDirectionSoundEnv() override;
  TDirectionSoundEnv(const TDirectionSoundEnv&) = delete;
  TDirectionSoundEnv& operator=(const TDirectionSoundEnv&) = delete;
  void finish() override;
  void calc() override;
  void start();

  s32* m_pChannel = nullptr;  // count entries, -1 where none is reserved
  const __dir_sound_data* m_pTable = nullptr;
  s32 m_iCount = 0;
  s32 m_iType = TYPE_NONE;
  s32 m_iStartDelay = 0;
  f32 m_fVolume = 0.0f;
  s32 m_iFadeFrames = 0;
  s32 m_iSound = 0;
  s32 m_iSpeaker = 0;

 private:
  void step();
  bool anyPlaying() const;
  void releaseChannels();
};

// A cue placed around the riders: type 0 at (x, 0, z), 1 panned locally,
// 2 and 3 placed by the current area (3 tracked), 4 stops the cue.
class TDirectionAudioEnv : public TDirection {
 public:
  TDirectionAudioEnv(unsigned long cue, int type, int startDelay, float x, float z);
  // Releases the kept handle, which stops its cue.
  ~TDirectionAudioEnv() override;
  void finish() override;
  void calc() override;
  void start();

  s32 m_iHandle = 0;
  u32 m_ulCue = 0;
  s32 m_iType = 0;
  s32 m_iStartDelay = 0;
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;
};

// Calls a function once after its delay, then ends; outside the chain.
class TDirectionCall : public TDirection2 {
 public:
  TDirectionCall() = default;
  TDirectionCall(float delay, void (*fn)());
  void initSubtitle(float delay, void (*fn)());

  void (*m_pFunc)() = nullptr;

 protected:
  void act() override;
};

// The same in the chain (AllClear ends it).
class TDirectionCall2 : public TDirection {
 public:
  void initSubtitle(float delay, void (*fn)());

  void (*m_pFunc)() = nullptr;

 protected:
  void act() override;
};

// Shows a 2D layout (a subtitle line) from its delay to its end. The line of
// "serihu.fnr" is the English one (503 further) outside region 1.
class TDirectionFenwirth : public TDirection {
 public:
  static constexpr int kEnglishLines = 503;

  TDirectionFenwirth() = default;
  // The name is copied; wait mode 0.
  TDirectionFenwirth(const char* name, float duration, float delay, int line, int a, int b);
  // Frees the layout slot.
  ~TDirectionFenwirth() override;
  void finish() override;
  // The name formatted from the format and the arguments after `b`; the
  // wait mode keeps its value.
  void initSubtitle(const char* format, float duration, float delay, int line, int a, int b, ...)
      __attribute__((format(printf, 2, 8)));
  // Stores the life (the first float) and the name (copied).
  void initSubtitle(const char* name, float life, float, float, float);

  s32 m_iSlot = -1;
  s32 m_iLine = 0;
  s32 m_iSpare[2] = {};
  char m_szName[kDirectionNameSize] = {};

 protected:
  bool honoursWaitMode() const override { return true; }
  void act() override;
};

// A one-word holder; nothing uses it.
struct DirSoundBox {
  DirSoundBox() : value(-1) {}
  s32 value;
};

// Runs direction event `id` of the script (DirectionScript.h): creates its
// directions in order and performs its immediate actions. -1 clears every
// chained direction (the same walk as TDirection::AllClear); ids without
// entries do nothing.
void new_DirectionStageEvent(int id);

// Turns stage events addressed to its three receivers into directions:
// "vrbDirectionSound" a voice or an environment sound, "vrbDirectionFenwirth"
// a subtitle line, "vrbDirectionStage" a delayed direction event (which may
// hold the stage's events until it ends). Each check takes its receiver's
// command once a frame (commands other than 0 and 1 are consumed without
// effect); command 0 makes a direction that waits until no enemy lives.
// It also answers whether a direction is alive and fast-forwards the chain.
class VrbDirectionManager {
 public:
  VrbDirectionManager() = default;
  // Runs finish().
  virtual ~VrbDirectionManager();
  VrbDirectionManager(const VrbDirectionManager&) = delete;
  VrbDirectionManager& operator=(const VrbDirectionManager&) = delete;

  // Creates the receivers in the order stage, layout, sound.
  void init();
  // Destroys them in the same order; the directions made live on.
  void finish();
  // checkSound, checkFenwirth, checkStage.
  void calc();
  void draw() {}

  void checkSound();
  void checkFenwirth();
  void checkStage();

  void setWorkDirection(int id) { m_iWorkDirection = id; }
  // 1 while a chained direction has the work direction's id.
  int getWorkDirection() const;
  // Takes `seconds` off every chained direction's delay and life (the story
  // scene catching up with its sound).
  static void countupDirectionAll(float seconds);

  VRBEventModule* m_pEventStage = nullptr;
  VRBEventModule* m_pEventFenwirth = nullptr;
  VRBEventModule* m_pEventSound = nullptr;
  s32 m_iWorkDirection = 0;
};

// A layout and a voice direction of samples; nothing in play calls it.
void new_Direction(void*);

// The object event manager (ObjEventManager.h).
class VrbObjEventManager;

// The play's direction and object event managers, set by the play loop's
// build; null outside play.
extern VrbDirectionManager* g_pDirectionManager;
extern VrbObjEventManager* g_pObjEventManager;
