/*
 * Turns commands left in three event receivers into direction objects. Each calc polls sound, then
 * layout, then stage; a check takes the command, which idles the receiver, and then reads the
 * parameter words still lying in it. Some words are integers and others hold float bits, so their
 * meaning depends on the receiver and command. The manager keeps no pointer to what it creates:
 * the clock countdown and the id search walk the list from TDirection::s_pLast.
 */
#include <bit>

#include "audio/frontend/vrb_sound_data.h"
#include "game/stage/Direction.h"
#include "game/stage/EventModule.h"

namespace {

// A parameter word read as the bits of a float.
float asFloatDirectionManager(s32 word) { return std::bit_cast<float>(word); }

// Takes the receiver's command, leaving it idle; -1 without a receiver.
int take(VRBEventModule* receiver) {
  // The -1 fails every caller's test for 0 or 1, which is what keeps them from dereferencing a
  // null receiver afterwards.
  if (receiver == nullptr) return -1;
  const int command = receiver->command;
  receiver->command = VRBEventModule::IDLE;
  return command;
}

s32 waitModeOf(int command) { return command == 0 ? TDirection::WAIT_ENEMIES : TDirection::WAIT_NONE; }

void newVoice(const VRBEventModule& r, int command) {
  auto* voice = new TDirectionSound;
  voice->initSubtitle(vrbSoundGetOSQFileName(r.p[0]), asFloatDirectionManager(r.p[4]), asFloatDirectionManager(r.p[5]));
  voice->m_bForce = false;
  voice->m_iWaitMode = waitModeOf(command);
}

}  // namespace

VrbDirectionManager::~VrbDirectionManager() { finish(); }

void VrbDirectionManager::init() {
  m_pEventStage = new_EventModule("vrbDirectionStage");
  m_pEventFenwirth = new_EventModule("vrbDirectionFenwirth");
  m_pEventSound = new_EventModule("vrbDirectionSound");
}

void VrbDirectionManager::finish() {
  delete_EventModule(m_pEventStage);
  delete_EventModule(m_pEventFenwirth);
  delete_EventModule(m_pEventSound);
}

void VrbDirectionManager::calc() {
  checkSound();
  checkFenwirth();
  checkStage();
}

void VrbDirectionManager::checkSound() {
  const int command = take(m_pEventSound);
  if (command != 0 && command != 1) return;
  const VRBEventModule& r = *m_pEventSound;
  if (command == 0) {
    newVoice(r, command);
    return;
  }
  // Only command 1 reads word 7, and only its sign counts: 1.0 makes a sound environment, -1.0 an
  // audio environment and 0.0 an ordinary voice without a wait.
  const float kind = asFloatDirectionManager(r.p[7]);
  if (kind > 0.0f) {
    new TDirectionSoundEnv(r.p[0], r.p[1], r.p[2], r.p[3]);
  } else if (kind < 0.0f) {
    new TDirectionAudioEnv(static_cast<u32>(r.p[0]), r.p[1], r.p[2], asFloatDirectionManager(r.p[4]),
                           asFloatDirectionManager(r.p[5]));
  } else {
    newVoice(r, command);
  }
}

void VrbDirectionManager::checkFenwirth() {
  const int command = take(m_pEventFenwirth);
  if (command != 0 && command != 1) return;
  const VRBEventModule& r = *m_pEventFenwirth;
  // A nonzero first word drops the command, which take has already consumed.
  if (r.p[0] != 0) return;
  auto* line = new TDirectionFenwirth("serihu.fnr", asFloatDirectionManager(r.p[4]), asFloatDirectionManager(r.p[5]),
                                      r.p[1], r.p[2], r.p[3]);
  line->m_iWaitMode = waitModeOf(command);
}

void VrbDirectionManager::checkStage() {
  const int command = take(m_pEventStage);
  if (command != 0 && command != 1) return;
  const VRBEventModule& r = *m_pEventStage;
  auto* stage = new TDirectionStage;
  if (command == 0) {
    // Word 1 is both the hold and the seconds the direction lives after its
    // delay: with 0 its life equals its delay and the event never runs.
    stage->initSubtitle(r.p[0], static_cast<float>(r.p[1]), asFloatDirectionManager(r.p[4]));
  } else {
    stage->initSubtitle(r.p[0], asFloatDirectionManager(r.p[4]), asFloatDirectionManager(r.p[5]));
  }
  // A hold of 1 makes the direction send the release reply when it finishes. Under command 0 with
  // word 4 at 2.0, that same 1 also gives a life of 3.0.
  stage->m_iHold = r.p[1];
  stage->m_iWaitMode = waitModeOf(command);
}

int VrbDirectionManager::getWorkDirection() const {
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    if (static_cast<s32>(d->m_ulId) == m_iWorkDirection) return 1;
  }
  return 0;
}

void VrbDirectionManager::countupDirectionAll(float seconds) {
  for (TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    d->m_clock.delay -= seconds;
    d->m_clock.life -= seconds;
  }
}

// Ignores its argument and starts a fixed pair together after one second, the layout with a life
// of 3.0 and the voice with 6.0.
void new_Direction(void*) {
  new TDirectionFenwirth("stage1_subtitle.fnr", 2.0f, 1.0f, 0, 4, 0);
  auto* voice = new TDirectionSound;
  voice->initSubtitle("PM_006.osq", 5.0f, 1.0f);
  voice->m_iWaitMode = TDirection::WAIT_NONE;
}
