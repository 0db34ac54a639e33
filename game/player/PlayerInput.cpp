// The gun: calibration, the aim point, the trigger, and the button queries
// other parts of the game ask.
#include <algorithm>

#include "game/player/Player.h"
#include "game/player/PlayerLocal.h"
#include "game/shell/GameState.h"
#include "game/shell/debug/DebugContext.h"
#include "platform/arcade/game/Cbord.h"
#include "platform/arcade/input/Interface.h"
#include "platform/arcade/input/InterfaceJvs.h"

using namespace playerlocal;

namespace {

// The keyboard-and-mouse input's port mask for the players.
constexpr unsigned long kMousePort = 0;

bool mouseMode() { return g_ctxDebug.m_bKeyboardPlay; }

// One axis: raw below the centre scales by the minus span, else by the plus
// span; a span of 0 scales by 0. The fraction 0..1 before clamping.
f32 axisFraction(s32 raw, s32 centre, s32 minus, s32 plus) {
  // minus and plus are end readings, not lengths. With centre 128, minus 28 and plus 228, raw 78
  // gives a span of 100, u of -0.5 and a fraction of 0.25; raw 228 gives 1.
  const s32 span = raw < centre ? centre - minus : plus - centre;
  // A zero span thus yields 0.5, the centre, rather than a division by zero.
  const f32 k = span != 0 ? 1.0f / static_cast<f32>(span) : 0.0f;
  const f32 u = static_cast<f32>(raw - centre) * k;
  return (u + 1.0f) * 0.5f;
}

bool startPressed(const acpPlayer& p) {
  if (p.autoStart) return p.bufShot != 0;
  return _sInterfaceJvs::checkTrgOn(static_cast<unsigned long>(p.jvsPort), acpPlayer::kStartBit) ||
         _sInterface::checkTrgOn(kMousePort, acpPlayer::kMouseBit);
}

bool playing(const acpPlayer& p, bool force) {
  return force || p.status == acpPlayer::STATUS_PLAY || p.status == acpPlayer::STATUS_IN_GAME;
}

const acpPlayer* playerOf(int n) { return n == 0 || n == 1 ? *PlayerAddr[n] : nullptr; }

}  // namespace

u16 acpPlayer::plgetStickX() const {
  if (inputBuffer && !g_bTestMode) return static_cast<u16>(bufStickX);
  // Each player has two neighbouring analog channels: index 0 reads 0 for X and 1 for Y, index 1
  // reads 2 and 3.
  return static_cast<u16>(_sInterfaceJvs::getAnalog(static_cast<unsigned long>(jvsPort),
                                                    static_cast<unsigned long>(index) * 2));
}

u16 acpPlayer::plgetStickY() const {
  if (inputBuffer && !g_bTestMode) return static_cast<u16>(bufStickY);
  return static_cast<u16>(_sInterfaceJvs::getAnalog(static_cast<unsigned long>(jvsPort),
                                                    static_cast<unsigned long>(index) * 2 + 1));
}

// Turns the stick or mouse reading into gunX and gunY, then into the sight's position and the
// trigger. The trigger starts at 0, so a path that does not set it leaves it released.
void acpPlayer::input() {
  trigger = 0;
  const f32 w = windowWidth(), h = windowHeight();
  const unsigned long port = static_cast<unsigned long>(jvsPort);
  if (mouseMode()) {
    checkFlag = index == 0 ? 2 : 4;
    // Window pixels become -1 to 1 around the middle: in a window 1280 wide, x 960 gives 0.5. Y is
    // negated because pixel rows grow downwards while gunY grows upwards.
    gunX = (static_cast<f32>(_sInterface::getMousePosX()) - w / 2) / (w / 2);
    gunY = -(static_cast<f32>(_sInterface::getMousePosY()) - h / 2) / (h / 2);
  } else {
    // Set A while the riders face the front, set B while they face the rear.
    loadCalibration(g_pCbord == nullptr || g_pCbord->m_bFront ? 0 : 1);
    // gunX and gunY keep their last values in this case, so the aim stays where the gun last
    // pointed.
    if (_sInterfaceJvs::checkStsOn(port, kOffScreenBit)) {
      offScreen = 1;
    } else {
      const f32 fx = axisFraction(plgetStickX(), adjXCentre, adjXMinus, adjXPlus);
      const f32 fy = axisFraction(plgetStickY(), adjYCentre, adjYMinus, adjYPlus);
      const f32 cx = std::clamp(fx, 0.0f, 1.0f), cy = std::clamp(fy, 0.0f, 1.0f);
      // A fraction changed by the clamp means the gun points past its calibrated range; a reading
      // exactly at an end still counts as on screen.
      offScreen = cx != fx || cy != fy;
      gunX = (cx - 0.5f) * 2.0f;
      gunY = (cy - 0.5f) * 2.0f;
    }
  }
  gunX = std::clamp(gunX, -1.0f, 1.0f);
  gunY = std::clamp(gunY, -1.0f, 1.0f);

  const bool autoPlay = !inGame() || !g_bNotAutoPlayCheck ||
                        (index == 0 ? g_ctxDebug.m_bAutoPlay1P : g_ctxDebug.m_bAutoPlay2P);
  if (autoPlay) {
    if (status == STATUS_PLAY || status == STATUS_IN_GAME) autoPlayer();
  } else {
    // The gun's full swing covers the game view, the whole window: the sight
    // stands where the gun points, across the wide screen.
    screenX = w * 0.5f + w * 0.5f * gunX;
    screenY = h * 0.5f - h * 0.5f * gunY;
    // With buffered input, or once setStartLastShoot has set the phase, the trigger stays 0
    // although the sight still moves.
    if (!inputBuffer && lastShootPhase == 0) {
      if (status == STATUS_PLAY || status == STATUS_IN_GAME) {
        trigger = _sInterfaceJvs::checkStsOn(port, kTriggerBits) ||
                  (mouseMode() && _sInterface::checkStsOn(kMousePort, kMouseBit));
      } else {
        trigger = bufShot;
      }
    }
  }
  // Comes last so that the continue pause wins whichever branch ran above.
  if (g_bContinuePause) trigger = 0;
}

// Reads the button itself and not the trigger member, so neither auto play nor the continue pause
// masks it. force replaces only the status test; buffered input still answers from bufShot.
bool acpPlayer::plcheckStsOnShotB(bool force) const {
  if (!inputBuffer && playing(*this, force)) {
    return _sInterfaceJvs::checkStsOn(static_cast<unsigned long>(jvsPort), kTriggerBits) ||
           (mouseMode() && _sInterface::checkStsOn(kMousePort, kMouseBit));
  }
  return bufShot != 0;
}

bool acpPlayer::plcheckTrgOnShotB(bool force) const {
  if (!inputBuffer && playing(*this, force)) {
    return _sInterfaceJvs::checkTrgOn(static_cast<unsigned long>(jvsPort), kTriggerBits) ||
           (mouseMode() && _sInterface::checkTrgOn(kMousePort, kMouseBit));
  }
  // bufShot is not consulted here, so buffered input does not report a fresh press.
  return false;
}

bool acpPlayer::plcheckTrgOnStartB(bool force) const { return playing(*this, force) && startPressed(*this); }

bool acpPlayer::plcheckStsOnStartB(bool force) const {
  return playing(*this, force) && (_sInterfaceJvs::checkStsOn(static_cast<unsigned long>(jvsPort), kStartBit) ||
                                   _sInterface::checkStsOn(kMousePort, kMouseBit));
}

bool checkPlayerTrgOnStartB(int n) {
  const acpPlayer* p = playerOf(n);
  return p != nullptr && playing(*p, false) && startPressed(*p);
}

bool checkPlayerTrgOnShotB(int n) {
  const acpPlayer* p = playerOf(n);
  return p != nullptr && !p->inputBuffer && playing(*p, false) && p->plcheckTrgOnShotB(false);
}

bool checkPlayerTrgOnStartBHarrok() { return checkPlayerTrgOnStartBAlways(0) || checkPlayerTrgOnStartBAlways(1); }

// Status is not checked, so a player who is out or waiting to continue can answer too.
bool checkPlayerTrgOnStartBAlways(int n) {
  const acpPlayer* p = playerOf(n);
  return p != nullptr && startPressed(*p);
}

void setPlayerInputBuffer(bool b) {
  for (acpPlayer** slot : PlayerAddr) {
    if (acpPlayer* p = *slot) {
      // The buffered shot is dropped on switching either way, so an old press does not carry over.
      p->inputBuffer = b;
      p->bufStickX = 0;
      p->bufShot = 0;
    }
  }
}
