// The elephant's motion machine: the script's mode requests, the phases
// that chain the motions and trigger the trample, and the playing of one
// animation of the scene object at a time.
#include <cmath>

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "audio/frontend/vrb_audio.h"
#include "engine/math/Random.h"
#include "engine/runtime/scene/Node.h"
#include "engine/runtime/scene/Tree.h"
#include "game/player/PlayerShot.h"
#include "game/player/Vehicle.h"

namespace {

// Cues of the elephant's motions.
constexpr u32 kCueSway = 0x693D04;
constexpr u32 kCueAttack = 0x693D00;
constexpr u32 kCueFinish = 0x693D01;

// Motion numbers count from 1 and match the rows of ElephantAnimDataTbl: 2 is the looping run, 5
// the looping middle of the second attack and 6 its closing part.
constexpr s32 kMotionRun = 2;
constexpr s32 kMotionLoopAttack = 5;
constexpr s32 kMotionLastAttack = 6;

// The phases of the machine.
enum : s32 { PHASE_REST, PHASE_SWAY, PHASE_ATTACK, PHASE_CHAIN1, PHASE_CHAIN2, PHASE_CHAIN3, PHASE_UNUSED, PHASE_FINISH };

void cue(u32 id) { vrbAudio_request_add_base(id, 0, false); }

}  // namespace

// Only records the request; execMotion acts on it. The rest phase reads it at once and the attack
// phase when its motion ends. The other phases don't read it and clear the mode on returning to
// rest, so a request made during them is lost.
void acpVehicle::setAnimModeReq(int mode, int motion) {
  m_iModeReq = mode;
  m_iModeMotion = motion;
}

// Holds one request, so a second call before execMotion replaces the first. Motion 0 means no
// request. With interrupt set, the new motion cuts off a one-shot that is still playing; without
// it, the request waits.
acpVehicle* acpVehicle::setMotion(int motion, bool interrupt) {
  m_iMotionReq = motion;
  m_bMotionInterrupt = interrupt;
  return this;
}

// A motion whose animation is missing counts as ended, so the phases move on instead of waiting
// for it.
bool acpVehicle::isMotionEnd() const {
  return m_iPlayState == 0 || m_pMotion == nullptr || m_pMotion->_state == ixo::Animation::STATE_STOP;
}

int acpVehicle::getMotionStatus() const { return m_pMotion != nullptr ? m_pMotion->_state : 0; }

// Leaves the phase as it is. With the play state at 0, isMotionEnd is true, so the next execMotion
// takes the end branch of whichever phase was running.
void acpVehicle::stopMotion() {
  if (m_pMotion != nullptr) m_pMotion->stop(0.0f);
  m_iPlayState = 0;
  m_iMotionReq = 0;
  m_bMotionInterrupt = true;
}

// Runs once per frame in two steps: the phase picks a motion, then the playing part below starts
// it. A motion chosen here can therefore start in the same call.
void acpVehicle::execMotion() {
  if (m_pElephant == nullptr) return;
  // Taken before the phases place a new request, so it describes the motion that was already
  // playing.
  const bool done = isMotionEnd();
  // Phases: which motion comes next.
  switch (m_iMotionPhase) {
    case PHASE_REST:
      switch (m_iModeReq) {
        case 1:
          setMotion(m_iModeMotion, true);
          cue(kCueSway);
          m_iModeReq = m_iModeMotion = 0;
          m_iMotionPhase = PHASE_SWAY;
          break;
        case 2:
          setMotion(m_iModeMotion, true);
          // Unlike the other modes, the request is not cleared here: PHASE_ATTACK reads it again
          // when the motion ends and attacks once more while it is still 2.
          ElephantAttack();
          cue(kCueAttack);
          m_iMotionPhase = PHASE_ATTACK;
          break;
        case 3:
          setMotion(m_iModeMotion, true);
          m_iModeReq = m_iModeMotion = 0;
          m_iMotionPhase = PHASE_CHAIN1;
          break;
        case 5:
          setMotion(m_iModeMotion, true);
          m_iModeReq = m_iModeMotion = 0;
          m_iMotionPhase = PHASE_FINISH;
          break;
        default:
          m_iModeReq = m_iModeMotion = 0;
          break;
      }
      break;
    case PHASE_SWAY: {
      // The eye sways on the neck's "offset" node, 1.5 over 90 frames.
      ov::_sNode* node = m_pElephant->_treeNumber > 0 ? m_pElephant->_pTreeArray[0]->getNodeByName("offset") : nullptr;
      if (node != nullptr && node->hasType(ov::_sNode::TYPE_SCENE_NODE)) {
        const ov::_sSerial::_sMatrix34& l = static_cast<ov::_sSceneNode*>(node)->mtxL;
        // One full sway takes 90 frames: the sine is 0 at frame 0, peaks between frames 22 and 23
        // (x + 1.5) and is back at 0 at frame 45. The eye also sits 18 above the node.
        m_vEyeOffset = {l.m[0][3] + std::sin(static_cast<f32>(m_uElephantFrame) * 3.1415927f * 0.022222223f) * 1.5f,
                        l.m[1][3] + 16.0f + 2.0f, l.m[2][3]};
      }
      if (done) {
        m_iMotionPhase = PHASE_REST;
        m_iModeReq = 0;
        setMotion(kMotionRun, true);
        // Puts back the fixed eye height; otherwise the eye would stay where the last sway frame
        // left it.
        m_vEyeOffset = {0.0f, 36.0f, 0.0f};
        m_iSubMode = 0;
      }
      break;
    }
    case PHASE_ATTACK:
      if (!done) break;
      if (m_iModeReq == 2) {
        setMotion(m_iModeMotion, false);
        ElephantAttack();
        // A repeated attack plays its cue only when the random bit is 0, about half the time; the
        // first attack always plays it.
        if ((ov::_sRandom::getRandMT_U32() & 1u) == 0) cue(kCueAttack);
      } else if (m_iModeReq == 5) {
        setMotion(m_iModeMotion, true);
        cue(kCueFinish);
        m_iModeReq = m_iModeMotion = 0;
        m_iMotionPhase = PHASE_FINISH;
      } else {
        // Any request other than 2 or 5 ends the attack and is dropped, not carried into the rest
        // phase.
        m_iMotionPhase = PHASE_REST;
        m_iModeReq = 0;
        setMotion(kMotionRun, false);
      }
      break;
    case PHASE_CHAIN1:
      if (done) {
        setMotion(kMotionLoopAttack, false);
        m_iMotionPhase = PHASE_CHAIN2;
      }
      break;
    case PHASE_CHAIN2:
      if (done) {
        setMotion(kMotionLastAttack, false);
        m_iMotionPhase = PHASE_CHAIN3;
      }
      break;
    case PHASE_CHAIN3:
    case PHASE_UNUSED:
    case PHASE_FINISH:
      if (done) {
        m_iMotionPhase = PHASE_REST;
        m_iModeReq = 0;
        setMotion(kMotionRun, false);
      }
      break;
    default:
      break;
  }

  // Playing: start the requested motion, or let the current one end.
  auto start = [&] {
    const s32 m = m_iMotionReq;
    // Motion numbers start at 1 and the array at 0, so motion 2 takes slot 1. Motion 0 or a number
    // past the array gives null.
    m_pMotion = m >= 1 && static_cast<u32>(m) <= m_pElephant->_animationNumber ? m_pElephant->_pAnimationArray[m - 1]
                                                                                 : nullptr;
    // A flag of -1 marks a motion whose file was not found at set-up; it becomes the current
    // motion but is not started.
    const s32 flag = m >= 0 && m < 10 ? m_iElephantMotionFlag[m] : -1;
    if (m_pMotion != nullptr && flag != -1) {
      m_pMotion->start(flag == 1 ? ixo::Animation::PLAY_LOOP : ixo::Animation::PLAY_ONCE, m_pMotion->_currentFrame);
    }
    m_iMotionNow = m;
    m_iMotionReq = 0;
  };
  const auto loops = [&](s32 m) { return m >= 0 && m < 10 && m_iElephantMotionFlag[m] == 1; };
  const bool playing = m_pMotion != nullptr && m_pMotion->_state != ixo::Animation::STATE_STOP;
  if (m_iPlayState == 0) {
    if (m_iMotionReq != 0) {
      m_bMotionInterrupt = false;
      start();
      m_iPlayState = 1;
    }
  } else if (m_iMotionReq != 0) {
    // Returning here keeps the request pending for the next frame. Motion 6 requested without
    // interrupt waits for one-shot motion 4 to stop, while a looping motion 2 gives way at once.
    if (!m_bMotionInterrupt && !loops(m_iMotionNow) && playing) return;
    if (m_pMotion != nullptr) m_pMotion->stop(0.0f);
    start();
    m_bMotionInterrupt = false;
  } else if (!playing && !loops(m_iMotionNow)) {
    // A one-shot has ended with nothing requested, so the machine goes idle and the next request
    // starts without waiting.
    if (m_pMotion != nullptr) m_pMotion->stop(0.0f);
    m_iPlayState = 0;
    m_iMotionNow = 0;
    m_iMotionReq = 0;
  }
}
