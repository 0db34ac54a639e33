/*
 * Stands in for operator and riders by adding presses to the panel's inputs and opening or closing
 * the belts on the cabinet. Decisions rest on the latest board view and on state kept from earlier
 * frames, so step() is meant to run once a frame, before the cabinet applies the inputs.
 */
#include "platform/arcade/panel/Attendant.h"

#include "platform/arcade/panel/Cabinet.h"

namespace vrpanel {

namespace {

// Request codes the game sends, by the phase they stand for.
constexpr u8 kWaitInitialize = 2;
constexpr u8 kWaitStart = 3;
constexpr u8 kAnswerStop = 16;
bool isAttract(u8 r) { return r == 5 || r == 6 || r == 24 || r == 25; }
bool isFreePlayAttract(u8 r) { return r == 6 || r == 25; }
bool isPreparation(u8 r) { return r == 7 || r == 8; }
bool isBoarding(u8 r) { return r >= 7 && r <= 11; }

// Board status codes.
constexpr u8 kPoweredUp = 1;
constexpr u8 kStopped = 16;
constexpr u8 kReturnWaitsForReset = 20;

}  // namespace

void Attendant::step(const CabinetView& view, PanelInput* input, Cabinet& cabinet) {
  m_pressedStart = false;
  if (!view.board) return;
  const bool startDown = input->isDown(Signal::Start1) || input->isDown(Signal::Start2);
  // Taken before the attendant adds its own START below, so its press cannot pass for a player's.
  const bool playerStart = startDown && !m_startWasDown;
  m_startWasDown = startDown;

  if (view.request == kWaitInitialize && view.status == kPoweredUp) input->set(Signal::Initialize);
  if (view.request == kAnswerStop && view.status == kStopped) input->set(Signal::Initialize);
  if (view.status == kReturnWaitsForReset) input->set(Signal::Reset);

  if (view.request != kWaitStart) {
    m_startWait = 0;
  } else if (m_startWait > 0) {
    --m_startWait;
  } else {
    m_pressedStart = !input->isDown(Signal::Start1);
    input->set(Signal::Start1);
    // The countdown uses up 30 frames: after a press on frame 0 the next comes on frame 31.
    m_startWait = kStartRetryFrames;
  }

  riders(view, playerStart, cabinet);
  // Updated last, because riders() compares it with the new request.
  m_lastRequest = view.request;
}

void Attendant::riders(const CabinetView& view, bool playerStart, Cabinet& cabinet) {
  const u8 r = view.request;
  const bool inAttract = isAttract(r) || isBoarding(r);
  if (!inAttract || (isBoarding(m_lastRequest) && isAttract(r))) m_boarded = false;
  if (m_unbuckled) {
    // The tick must have advanced, or a status from before the belts opened would count as seen.
    const bool seen = view.boardTicks > m_unbuckledAt && view.status >= 7 && view.status <= 11;
    if (seen || !inAttract) {
      cabinet.setRiderBits(kRideSensorBelts, false);
      m_unbuckled = false;
      m_boarded = seen;
    }
    return;
  }
  if (m_boarded) return;
  if (isPreparation(r) || (isFreePlayAttract(r) && playerStart)) {
    cabinet.setRiderBits(kRideSensorBelts, true);
    m_unbuckled = true;
    m_unbuckledAt = view.boardTicks;
  }
}

}  // namespace vrpanel
