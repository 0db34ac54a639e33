// FrogManager: the frog boss's spawner, one at a time (my). It releases
// plain frogs 100 above points around its centre, to the left or the right
// of the line from the centre to the camera, never more than seven alive,
// at waits that shorten as the release goes on, and reports when every
// frog it released is gone.
//
// The boss's use: getInstance()->init(), setAttackNum(20), setPos(p),
// startAttack(); isFinish() each frame; deleteInstance() once it is true.
// A new spawner starts with the values init gives, so one started without
// init reads nothing undefined; the side counts are the file's and run on
// across spawners, so no three releases in a row go to one side even then.
// A spawner ended while another has taken `my` leaves the new one in place.
//
// Main thread only; create it while a game task manager is current.
#pragma once

#include "engine/math/Vector.h"
#include "game/shell/TaskSystem.h"

class FrogManager : public _acpTask<FrogManager> {
 public:
  static constexpr int kAliveMax = 7;
  static constexpr int kDefaultAttackNum = 30;

  static inline FrogManager* my = nullptr;

  // The spawner; made (not started) when there is none.
  static FrogManager* getInstance();
  // Ends the spawner's task; nothing without one.
  static void deleteInstance();

  FrogManager() { init(); }
  ~FrogManager() override;

  void init();
  void setPos(const ov::_sSerial::_sVector3d& position) { m_vPos = position; }
  void setAttackNum(long n) { m_iAttackNum = static_cast<int>(n); }
  // From the next frame on, calc runs every frame.
  void startAttack();
  bool isStartAttack() const { return m_bStart; }
  bool isFinish() const { return m_bFinish; }
  // One frame of the release.
  void calc();
  // The wait after the release of frog `count` of `total`, in single
  // precision.
  static int releaseWait(int count, int total);

  bool m_bStart = false;
  bool m_bFinish = false;
  int m_iAliveMax = kAliveMax;
  int m_iFrame = 0;
  int m_iWait = 0;
  int m_iCount = 0;
  ov::_sSerial::_sVector3d m_vPos = ov::_sSerial::_sVector3d::zero;
  int m_iAttackNum = kDefaultAttackNum;

 private:
  void release();
};
