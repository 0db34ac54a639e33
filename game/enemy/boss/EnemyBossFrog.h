// TEnemyBossFrog: the frog boss that closes the water stage (enemy kind 21).
// It surfaces at one of three base points in the water around the boat,
// jumps onto the deck, bites, lashes its tongue, releases a swarm of small
// frogs, leaps at the riders, swallows one of the two characters with two
// players, and in its last phase throws a gas bottle whose blast kills it.
// Each attack opens weak-point sights for a limited time; breaking them all
// is a success of the event, a time-up a failure. Successes drive the fight
// from phase to phase (the phase table is in EnemyBossFrogPhase.cpp).
//
// Made by new_BossFrog (both forms) on the current game task manager; the
// enemy framework ends its task after its death. s_vecWaterLevel are the
// two four-float vectors the water shaders read every draw, zero while no
// frog lives. m_pGasbombe is the bottle it threw last (not owned; null when
// none), whose sight the attract auto-player aims at.
//
// Main thread only.
#pragma once

#include <vector>

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemyCollision.h"
#include "game/enemy/boss/EnemyBossBase.h"
#include "game/enemy/boss/EnemyBossFrogTongueMath.h"
#include "game/enemy/boss/EnemyKidnapPair.h"
#include "game/shell/TaskSystem.h"

class TObjOsoGasbombe;
class VRBEnemyOptionData;
namespace ov {
class _sNode;
}  // namespace ov

class TEnemyBossFrog : public _acpTask<TEnemyBossFrog>, public VRBEnemyBossBase {
 public:
  // The fight's phases and an event's sub-phases.
  enum PHASE : int {
    PHASE_APPEAR = 0,
    PHASE_OAR = 1,
    PHASE_OAR2 = 2,
    PHASE_TONGUE = 3,
    PHASE_BITE = 4,
    PHASE_FROG = 5,
    PHASE_JUMP = 6,
    PHASE_2P = 7,
    PHASE_TONGUE_2 = 8,
    PHASE_LAST = 9,
    PHASE_END = 10,
    PHASE_NUM = 11,
  };
  enum SUBPHASE : int {
    SUBPHASE_INIT = 0,
    SUBPHASE_PREPARE_EVENT = 1,
    SUBPHASE_WAIT_BEGIN_EVENT = 2,
    SUBPHASE_IN_EVENT = 3,
    SUBPHASE_FINISH_EVENT_SUCCESS = 4,
    SUBPHASE_FINISH_EVENT_FAIL = 5,
    SUBPHASE_NUM = 6,
  };
  static constexpr int kKind = 21;
  static constexpr int kBasePointNum = 3;
  static constexpr int kTongueJointNum = 25;
  static constexpr float kBaseDistance = 120.0f;  // base points from the camera
  static constexpr int kKeepSoundCue = 0x485205;  // the swallowed character's struggle

  // Built at m on the current game task manager; option may be null.
  TEnemyBossFrog(const ov::_sSerial::_sMatrix34& m, const VRBEnemyOptionData* option);
  // Releases the kept struggle loop, zeroes s_vecWaterLevel, ends a live
  // hair chain.
  ~TEnemyBossFrog() override;

  // Both water levels back to zero (each new enemy manager; the frog's
  // end).
  static void initWaterLevel();
  static void terminateWaterLevel() { initWaterLevel(); }

  // A corner of the boat, placed on the current area: its local matrix,
  // its world position this frame and its water state.
  struct SShipCorner {
    ov::_sSerial::_sMatrix34 local = ov::_sSerial::_sMatrix34::unit;
    ov::_sSerial::_sVector3d world = ov::_sSerial::_sVector3d::zero;
    bool under = false;
    int wet = 0;   // A: +3 a frame under water, -1 above down to 0
    int rise = 0;  // B: +5 while under water and not sinking, 0 when sinking, -1 above
  };
  static constexpr int kShipCornerNum = 4;
  static constexpr int kSplashPointNum = 4;

  // The task's frame (calc level) and drawing (draw level).
  void calc();
  void draw();

  // Requests the phase after the current one (LAST with toLast).
  void setNextPhase(bool toLast);
  // The seat position of the current phase (phases without one leave it).
  void setSeatPosByPhase();

  // The phase machine's hooks.
  void calcPhaseFunc() override;
  void initPhaseFunc(int phase) override;
  void initSubPhaseFunc(int subPhase) override;
  void beginEventFunc() override;
  void endEventFunc() override;

  // The swallowed characters each frame (models, head target, hair chain)
  // and their drawing; calc calls calcRikMirel before calcShip.
  void calcRikMirel();
  void drawRikMirel();
  // The kidnap commands: the character of the two-player counter's parity
  // (even: the first player's) shown with a row (20, 22, 28) or a hit
  // reaction pushed over its struggle (23 to 27); the swallow (36) and the
  // release (37) of that player; the struggle (21) each frame.
  int kidnapIndex() const { return m_iTwoPlayerCounter & 1; }
  void kidnapShow(int row);
  void kidnapReaction(int row);
  void kidnapSwallow();
  void kidnapRelease();
  void kidnapStruggle();
  // While the boat rocks: props thrown, the deck pushed down 60 frames of
  // every 120.
  void calcShip();
  void createOSO();
  // The corners against the area's water: s_vecWaterLevel, the splashes
  // where the sides dip in and the spray along the water line.
  void calcWaterLevel();
  // The point of the edge from the upper corner a to the lower corner b at
  // height h (a itself when the two heights are within float precision).
  static void calcWaterLevel_calcPoint(const ov::_sSerial::_sVector3d& a, const ov::_sSerial::_sVector3d& b,
                                       ov::_sSerial::_sVector3d& out, float h);
  // The jaw went under water (true) or came up: splash, cue and air.
  void shiftDiveFunc(bool dive) override;

  // The tongue: one pass of its chain over the joints' records, a joint's
  // record from its node and back (joints outside the vector are ignored),
  // both over every joint; and the attachment of the tongue's base to the
  // mouth after each frame's transform (skipped for the one frame after
  // m_bTongueAttach was cleared).
  void calcTongue();
  void updateParam(size_t joint);
  void updateMatrix(size_t joint);
  void calcInitTongue();
  void updateTongue();
  void ebProcessTransformPostFunc() override;

  // The sequence hooks: the turn toward the riders, a finished sequence
  // held on its last frame, the deck alignment and the option commands
  // (EnemyBossFrogOption.cpp).
  void ebProcessSequenceFunc() override;
  void ebSetSequenceFunc(int& sequence, int& step) override;
  void ebProcessMotionFunc() override;
  void ebProcessAnimOptionDataFunc(const SAnimOptionData* record) override;

  // The sights and the damage (EnemyBossFrogDamage.cpp): the reactions to
  // a hit sight, the time-up, the damage filter with the phase's life
  // floor, the death and the sound items. bossFrogBombeCallback is the gas
  // bottle's death callback: it keeps the bottle's breaking player in
  // s_iBombeBreakPlayerID (a null bottle is ignored), whom the death
  // credits.
  void hitSightFunc() override;
  void beginSightTimeUpFunc() override;
  void decLifeFunc(float& damage) override;
  void beginDeathFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  static void bossFrogBombeCallback(void* bottle);
  static int s_iBombeBreakPlayerID;

  VRBEnemySOModule& so() { return m_Modules.m_SOModule; }
  VRBEnemyPhaseModule& phases() { return m_Modules.m_PhaseModule; }
  VRBEnemySightModule& sights() { return m_Modules.m_SightModule; }
  VRBEnemyMoveModule& move() { return m_Modules.m_MoveModule; }
  int phase() const { return m_Modules.m_PhaseModule.getPhase(); }
  int subPhase() const { return m_Modules.m_PhaseModule.getSubPhase(); }

  static ov::_sSerial::_sVector4d s_vecWaterLevel[2];

  bool m_bPhaseGoal = false;       // an event succeeded, or a command reached the goal
  bool m_bEventEnded = false;      // an event ended (either result)
  bool m_bKeepSoundRequest = false;  // set each frame while a swallowed character struggles
  int m_iKeepSoundHandle = -1;     // the kept struggle loop; -1 none
  ov::_sSerial::_sVector3d m_vJumpStart = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vLandingPoint = ov::_sSerial::_sVector3d::zero;
  ov::_sSerial::_sVector3d m_vBasePoint[kBasePointNum] = {};
  ov::_sSerial::_sVector3d m_vBaseDir[kBasePointNum] = {};  // horizontal unit vectors from the camera
  ov::_sSerial::_sVector3d m_vInitialCamera = ov::_sSerial::_sVector3d::zero;
  int m_iBaseIndex = 0;
  int m_iShipCounter = 0;     // frames since the boat began rocking
  bool m_bShipRocking = false;
  bool m_bTongueAttach = true;  // false skips one frame of the tongue's attachment
  bool m_bHoldStep = false;
  int m_iHoldTimer = 0;
  bool m_bSequenceFinished = false;  // a sequence ended without a follow-up
  int m_iTwoPlayerCounter = 1;       // its parity picks the character swallowed next
  VRBKidnapPair m_Kidnap;            // the two characters (index 0 the first player's)
  VRBEnemyCollisionModelModule m_Collision;
  VRBEnemyBossModules m_Modules;
  std::vector<ov::_sNode*> m_TongueJoints;  // j_tongue1 (the tip) on, as found
  std::vector<frogboss::TongueBone> m_TongueBones;  // their records, in the same order
  bool m_bGroundAlign = true;
  bool m_bAlignSmoothing = true;
  float m_fProbeDistance = 10.0f;
  float m_fNormalBlend = 0.1f;
  u32 m_ulGasbombeHandle = 0;
  bool m_bGasSightOn = false;
  bool m_bGasEventAnnounced = false;
  int m_iGasSightTime = 120;
  TObjOsoGasbombe* m_pGasbombe = nullptr;  // refreshed from the handle every frame
  // The bottle of m_ulGasbombeHandle while its task lives; null otherwise.
  TObjOsoGasbombe* gasbombe() const;
  SShipCorner m_ShipCorner[kShipCornerNum];
  bool m_bSplash[kSplashPointNum] = {};  // the splash points' water state

 private:
  void init(const ov::_sSerial::_sMatrix34& m, const VRBEnemyOptionData* option);
  void initBasePoints();
  void initShipCorners();
  void initKidnap();
  void calcKeepSound();
  // The sight set and time the phase opens at WAIT_BEGIN_EVENT.
  void openPhaseSights();
  void startPhaseAttack();
};
