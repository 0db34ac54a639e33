// TEnemySpider360: the spiders that crawl in every orientation over walls
// and ceilings (enemy kinds 14 to 17, types TYPE_360, TYPE_360P,
// TYPE_360AMENBO and TYPE_SPIDER5). The move module runs the all-direction
// transform; the AI first works through the command queue the stage script
// fills (EnemySpiderCommand, EnemyGroupFactories.h), keeps its distance to
// the camera, waits at the spider boss and flies the missile attack.
// Beyond s_fLODDistance only a small model of its eyes, following the
// spider's "j_chest", is drawn (the stage-5 spider is always drawn whole).
//
// The spider boss is reached through SpiderBossAnchors: the boss (kind 22)
// offers the four points its waiting spiders walk to.
//
// Main thread only; construct it while a game task manager is current.
#pragma once

#include "engine/runtime/scene/Tree.h"
#include "game/enemy/group/EnemySpider.h"

// What the spider boss offers its waiting spiders: anchor n (0 to 3) in
// the world, null when it has none.
class SpiderBossAnchors {
 public:
  virtual ~SpiderBossAnchors() = default;
  virtual const ov::_sSerial::_sVector3d* getMinionAnchor(int n) const = 0;
};

class TEnemySpider360 : public TEnemySpiderBase {
 public:
  static float s_fLODDistance;        // 220: beyond it only the eyes are drawn
  static float s_fAttackDstDistance;  // 22
  static float s_fAttackBezier0Y;     // 15
  static float s_fAttackBezier1Y;     // 0
  static float s_fDeathSpdLength;     // 0.2
  static float s_fDeathSpdY;          // 2

  static constexpr const char* kEyeModel = "su_camel_spider_eye.efo";
  static constexpr int kLifetimeFrames = 1800;
  static constexpr s32 kWallKinds = 0x24000;  // enemy wall and the all-direction land
  static constexpr int kOutOfScreenLimit = 300;

  TEnemySpider360(const Mat34& matrix, const VRBEnemyOptionData* option, TYPE type);
  ~TEnemySpider360() override;

  // The approach's destination offset from the camera: the held attack
  // position (m_iDstMode 1), else the surface 50 ahead of the camera.
  void setDstPos();

  void beginDeathFunc() override;
  void beginToAttackFunc() override;
  int getSoundCodeFunc(VRBEnemySoundModule::ITEM_SE item) override;
  void ebProcessAIFunc() override;
  void drawFunc() override;
  void attachModelFunc() override;
  int Act2Seq(int action) override;
  void esbProcessSequenceFunc(int sequence) override;
  void esbAnimLoopFunc() override;

  // The missile curve's parameter for the sight's played part t: a fast
  // start (0.5 x (2t)^(1/4)) up to the middle, then t; within 0..1.
  static float missileCurve(float t);
  // Whether the far representation was drawn in the last draw.
  bool drewEyes() const { return m_bDrewEyes; }

  ov::_sTree m_treeEye;
  int m_iDstMode = 0;
  float m_fMotSpdParam = 20;
  float m_fReserved = -1.0f;  // written by script command 15, read by nothing
  Vec3 m_vecDstPos = Vec3::zero;
  int m_iOutOfScreenCnt = 0;

 private:
  // The spider boss's anchors, when the boss is there.
  static const SpiderBossAnchors* bossAnchors();
  void commandQueue();
  void moveToTarget();
  void approach360();
  void approachAmenbo();
  void attackCheck();
  void attackWait();
  void missileFlight();
  void endApproach();
  void startAttack();
  // Appends a walk back into the amenbo's band.
  void queueWalkToBand();
  void copyChestToEyes();
  bool m_bDrewEyes = false;
};
