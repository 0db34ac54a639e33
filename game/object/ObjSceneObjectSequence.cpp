// The sequencer of the scene-object module: requests and their priorities,
// entering sequences and starting steps, actions and the stack.
#include <cstring>

#include "anim/Animation.h"
#include "game/object/ObjSceneObject.h"
#include "game/shell/debug/Console.h"

// Prints the refusal and changes no state. Being void, it lets callers write return refuse(...)
// and leave in one statement.
void VrbObjModuleSceneObject::refuse(const char* operation, const char* what, int index) const {
  g_dbgConsole.errPrintf("VrbObjModuleSceneObject::%s: no %s %d\n", operation, what, index);
}

// The negative test comes before the cast because -1 as a u32 would be a huge number. A null entry
// inside the table counts as no sequence, so callers may dereference the entry once this holds.
bool VrbObjModuleSceneObject::isSequence(int sequence) const {
  return m_ppSequence != nullptr && sequence >= 0 && static_cast<u32>(sequence) < m_ulSequenceNum &&
         m_ppSequence[sequence] != nullptr;
}

// A forced restart makes this false even at the same place, so callers that skip a needless enter
// will enter again.
bool VrbObjModuleSceneObject::isAt(int sequence, int step) const {
  return sequence == m_current.sequence && step == m_current.step && !m_bForceSequenceRestart;
}

// enter leaves priorities alone, so the callers settle them here beforehand. A second call for the
// same change would overwrite the previous priority with the new one.
void VrbObjModuleSceneObject::takePriority(int priority) {
  m_previous.sequencePriority = m_current.sequencePriority;
  m_current.sequencePriority = priority;
}

int VrbObjModuleSceneObject::getSequencePriority(int sequence) const {
  return isSequence(sequence) ? m_ppSequence[sequence]->priority : 0;
}

int VrbObjModuleSceneObject::getSequenceCategory(int sequence) const {
  return isSequence(sequence) ? m_ppSequence[sequence]->category : -1;
}

int VrbObjModuleSceneObject::getDefaultSequence(int category) const {
  switch (category) {
    case CATEGORY_DAMAGE: return m_iDefaultDamageSequence;
    case CATEGORY_DEATH: return m_iDefaultDeathSequence;
    default: return 0;
  }
}

void VrbObjModuleSceneObject::setDefaultSequence(int category, int sequence) {
  if (category == CATEGORY_DAMAGE) m_iDefaultDamageSequence = sequence;
  if (category == CATEGORY_DEATH) m_iDefaultDeathSequence = sequence;
}

// A miss, a null table and a null name also give 0, so the result cannot be told from a match on
// the first entry. The table has to end in a null pointer or "END".
int VrbObjModuleSceneObject::nameIndex(const char* const* table, const char* name) {
  if (table == nullptr || name == nullptr) return 0;
  for (int i = 0; table[i] != nullptr; ++i) {
    if (std::strcmp(table[i], name) == 0) return i;
    // After the comparison, so that "END" itself is found.
    if (std::strcmp(table[i], "END") == 0) return 0;
  }
  return 0;
}

// A null table counts as empty whatever n says: the loop does not run and isSequence refuses every
// index.
void VrbObjModuleSceneObject::initSequence(u32 n, const SSequence* const* table) {
  m_ulSequenceNum = table != nullptr ? n : 0;
  m_ppSequence = table;
  for (u32 i = 0; i < m_ulSequenceNum; ++i) {
    const SSequence* s = table[i];
    if (s == nullptr) continue;
    // The first of each category wins while its default is still 0, so a
    // first one at index 0 gives way to the next.
    if (s->category == CATEGORY_DAMAGE && m_iDefaultDamageSequence == 0) m_iDefaultDamageSequence = static_cast<int>(i);
    if (s->category == CATEGORY_DEATH && m_iDefaultDeathSequence == 0) m_iDefaultDeathSequence = static_cast<int>(i);
  }
  takePriority(getSequencePriority(0));
  if (!isAt(0, 0)) enter(0, 0);
}

// Checks sequence and step before changing anything, so a refused call leaves the running sequence
// as it was. The category is compared while m_current still describes the old sequence; after the
// assignments below it would compare the new one with itself, and m_iFramesInCategory would never
// restart.
void VrbObjModuleSceneObject::enter(int sequence, int step) {
  if (!isSequence(sequence)) return refuse("enter", "sequence", sequence);
  const SSequence* record = m_ppSequence[sequence];
  if (step < 0 || step >= record->stepNum) return refuse("enter", "step", step);
  m_iFramesInSequence = 0;
  m_iLoopsInSequence = 0;
  if (record->category != getCurrentSequenceCategory()) m_iFramesInCategory = 0;
  m_previous.sequence = m_current.sequence;
  m_current.sequence = sequence;
  m_previous.record = m_current.record;
  m_current.record = record;
  m_bSequenceEnded = false;
  m_bForceSequenceRestart = false;
  setSequenceAnimation(step);
}

// Starts the animation of one step of the current record. The checks and the early return come
// before any change, so an animation that is already current plays on untouched unless
// m_bForceAnimationRestart is set.
void VrbObjModuleSceneObject::setSequenceAnimation(int step) {
  const SSequence* record = m_current.record;
  if (record == nullptr || step < 0 || step >= record->stepNum) return refuse("setSequenceAnimation", "step", step);
  const SSequenceStep& s = record->steps[step];
  if (!isAnimation(s.animation)) return refuse("setSequenceAnimation", "animation", s.animation);
  if (!m_bForceAnimationRestart && s.animation == m_current.animation) return;
  m_previous.step = m_current.step;
  m_current.step = step;
  // A fade still running from the change before is cut here, as there is only one slot for an
  // outgoing animation.
  if (m_pFadeOutAnim != nullptr) m_pFadeOutAnim->stop(0.0f);
  m_previous.animation = m_current.animation;
  m_current.animation = s.animation;
  // Taken before m_current.anim is replaced below, so this is the animation being left.
  m_pFadeOutAnim = m_bCrossFadeEnabled ? m_current.anim : nullptr;
  m_iFramesInStep = 0;
  m_current.anim = m_ppAnimation[s.animation];
  const auto mode = s.loop ? ixo::Animation::PLAY_LOOP : ixo::Animation::PLAY_ONCE;
  // A step's -1 means the default length. With a default of 8, a step with -1 fades over 8 and a
  // step with 0 does not fade; a pending override of 3 replaces either value once and is then used
  // up.
  m_iCrossFade = s.crossFade == -1 ? m_iDefaultCrossFade : s.crossFade;
  // An animation cannot fade out against itself. Setting the previous index to -1 also keeps the
  // stop below from touching the object that is about to start.
  if (m_pFadeOutAnim != nullptr && m_pFadeOutAnim == m_current.anim) {
    m_pFadeOutAnim = nullptr;
    m_previous.animation = -1;
  }
  if (m_bOverrideCrossFade) {
    m_iCrossFade = m_iOverrideCrossFade;
    m_bOverrideCrossFade = false;
  }
  if (m_pFadeOutAnim != nullptr && m_iCrossFade > 0) {
    // The outgoing animation holds the pose it showed last while the new one
    // fades in over it.
    m_pFadeOutAnim->setCurrentFrame(m_fLastFrame);
    m_pFadeOutAnim->_speed = 0.0f;
    // While fading, the new animation starts at the frame it already holds; without a fade it
    // starts at frame 0.
    if (m_current.anim != nullptr) m_current.anim->start(mode, m_current.anim->_currentFrame);
  } else {
    // Reached with no outgoing animation or a fade length of 0: the old animation is stopped at
    // once. An index below 0 means there is nothing to stop.
    if (m_previous.animation >= 0) stopAnimation(m_previous.animation);
    m_pFadeOutAnim = nullptr;
    if (m_current.anim != nullptr) m_current.anim->start(mode, 0.0f);
  }
  if (m_current.anim != nullptr) m_current.anim->_speed = s.speed;
  m_bStepEnded = false;
  m_bAdvanceStep = false;
  m_bAdvanceAtLoop = false;
  m_bHoldStepEnd = false;
  m_bForceAnimationRestart = false;
}

// The default case names the current step again, which restarts it only if
// m_bForceAnimationRestart is set or its animation is no longer the current one.
void VrbObjModuleSceneObject::setSequenceAnimation(SAIDX which) {
  const SSequence* record = m_current.record;
  if (record == nullptr) return refuse("setSequenceAnimation", "sequence", m_current.sequence);
  switch (which) {
    case SAIDX_FIRST: return setSequenceAnimation(0);
    case SAIDX_LAST: return setSequenceAnimation(record->stepNum - 1);
    default: return setSequenceAnimation(m_current.step);
  }
}

// On the last step, or with no record, it only marks the end, and processSequence then turns to
// the stack. With stepNum 3, step 1 moves on to step 2, and step 2 sets m_bSequenceEnded.
void VrbObjModuleSceneObject::setNextSequenceAnimation() {
  const SSequence* record = m_current.record;
  if (record != nullptr && m_current.step < record->stepNum - 1) {
    setSequenceAnimation(m_current.step + 1);
  } else {
    m_bSequenceEnded = true;
  }
}

// Neither compares nor changes priorities; setSequenceForce and setSequenceNormal do that before
// they come here.
void VrbObjModuleSceneObject::setSequence(int sequence, int step) {
  if (!isAt(sequence, step)) enter(sequence, step);
}

// Ignores the current priority. A priority of -1 stands for the one in the sequence's own record,
// and it is taken even when the sequence is already at that step.
void VrbObjModuleSceneObject::setSequenceForce(int sequence, int priority, int step) {
  if (!isSequence(sequence)) return refuse("setSequenceForce", "sequence", sequence);
  takePriority(priority == -1 ? getSequencePriority(sequence) : priority);
  setSequence(sequence, step);
}

void VrbObjModuleSceneObject::setSequenceNormal(int sequence, int priority, int step) {
  if (!isSequence(sequence)) return refuse("setSequenceNormal", "sequence", sequence);
  if (priority == -1) priority = getSequencePriority(sequence);
  // Equal priority passes: at a current priority of 5, a call with 5 goes through and one with 4
  // is dropped without a message.
  if (priority < m_current.sequencePriority) return;
  setSequenceForce(sequence, priority, step);
}

void VrbObjModuleSceneObject::resetCurrentSequence() {
  if (!isSequence(m_current.sequence)) return;
  // Both restarts forced, so that step 0 is entered again even when it is
  // current; entering clears them, and no restart is left for a later change.
  m_bForceSequenceRestart = true;
  m_bForceAnimationRestart = true;
  takePriority(getSequencePriority(m_current.sequence));
  setSequence(m_current.sequence, 0);
}

// Keeps a single request until processSequence reads it. A pending 5 survives a new 4 but gives
// way to a new 5. The result is the resolved priority even when the request was dropped, so it
// does not show acceptance. Replacing a request also discards its action.
int VrbObjModuleSceneObject::requestSequence(int sequence, int priority) {
  if (priority == -1) priority = getSequencePriority(sequence);
  if (m_seqRequest.pending && m_seqRequest.priority > priority) return priority;
  m_seqRequest.pending = true;
  m_seqRequest.sequence = sequence;
  m_seqRequest.priority = priority;
  m_seqRequest.action = -1;
  m_seqRequest.actionPriority = -1;
  return priority;
}

// Adds an action to the request already stored, so it has to follow requestSequence for the same
// sequence; if another request won, the action is refused.
void VrbObjModuleSceneObject::requestSequenceAction(int sequence, int action, int actionPriority) {
  if (sequence != m_seqRequest.sequence) {
    g_dbgConsole.errPrintf("illegal sequenceID(%d <> %d) (requestSequenceAction:%d)\n", sequence,
                           m_seqRequest.sequence, action);
    return;
  }
  m_seqRequest.action = action;
  m_seqRequest.actionPriority = actionPriority;
}

void VrbObjModuleSceneObject::setDamageSequence() {
  if (m_bDamageDeathEnabled) requestSequence(m_iDefaultDamageSequence, -1);
}

void VrbObjModuleSceneObject::setDeathSequence() {
  if (m_bDamageDeathEnabled) requestSequence(m_iDefaultDeathSequence, -1);
}

// The timer starts even when m_bDamageDeathEnabled is off and no sequence is requested.
void VrbObjModuleSceneObject::beginDamage() {
  m_iDamageTimer = kDamageFrames;
  setDamageSequence();
}

// The stack is emptied first, so that no sequence stored earlier resumes when the death sequence
// ends.
void VrbObjModuleSceneObject::beginDeath() {
  clearStack();
  setDeathSequence();
}

// On equal priority the first action stays, unlike in requestSequence, where the later one wins.
// With -1 the action number serves as priority: action 7 replaces a pending priority 6 but not a
// pending 7. force replaces regardless.
int VrbObjModuleSceneObject::requestAction(int action, int priority, bool force) {
  if (priority == -1) priority = action;
  if (!m_actRequest.pending || m_actRequest.priority < priority || force) {
    m_actRequest.pending = true;
    m_actRequest.action = action;
    m_actRequest.priority = priority;
  }
  return priority;
}

// The last call wins. processSequence applies the speed after any sequence change, and drops it if
// another sequence is then current; -1 fits whichever is running.
void VrbObjModuleSceneObject::requestFrameSpeed(float speed, int sequence) {
  m_bFrameSpeedPending = true;
  m_fRequestedFrameSpeed = speed;
  m_iFrameSpeedSequence = sequence;
}

void VrbObjModuleSceneObject::clearSequenceRequest() { m_seqRequest = {}; }

void VrbObjModuleSceneObject::clearActionRequest() { m_actRequest = {}; }

void VrbObjModuleSceneObject::clearActionForSequence() { m_actionForSequence = {-1, -1}; }

void VrbObjModuleSceneObject::setAction(int action, int priority) {
  m_previous.action = m_current.action;
  m_previous.actionPriority = m_current.actionPriority;
  m_current.action = action;
  m_current.actionPriority = priority;
}

// Only the running action can be ended, so a late call for an older one does not clear its
// successor.
void VrbObjModuleSceneObject::endAction(int action) {
  if (action != m_current.action) {
    g_dbgConsole.errPrintf("endAction:%d %d\n", m_current.action, action);
    return;
  }
  setAction(-1, -1);
}

void VrbObjModuleSceneObject::pushSequence() { m_stack.emplace_back(m_current.sequence, m_current.step); }

std::pair<int, int> VrbObjModuleSceneObject::popSequence() {
  if (m_stack.empty()) return {-1, -1};
  const std::pair<int, int> top = m_stack.back();
  m_stack.pop_back();
  return top;
}

// Inserts at the bottom, while pushSequence adds at the top, so this entry is played after those
// already stored. With A then B pushed and C enqueued, the order out is B, A, C. -1 stores the
// current place.
void VrbObjModuleSceneObject::enqueueSequence(int sequence) {
  m_stack.insert(m_stack.begin(), sequence == -1 ? std::pair<int, int>{m_current.sequence, m_current.step}
                                                 : std::pair<int, int>{sequence, 0});
}

// The popped sequence takes its own priority without a comparison, so a less important one can
// follow. With an empty stack the ended sequence stays current.
void VrbObjModuleSceneObject::setNextSequence() {
  if (m_stack.empty()) return;
  const std::pair<int, int> top = popSequence();
  if (!isSequence(top.first)) return refuse("setNextSequence", "sequence", top.first);
  takePriority(getSequencePriority(top.first));
  if (!isAt(top.first, top.second)) enter(top.first, top.second);
}

// Passes the request on through m_actionForSequence and leaves m_current.action alone. A request
// that loses to the running action is discarded, not kept for later.
void VrbObjModuleSceneObject::processAction() {
  if (m_actRequest.pending && (m_current.action == -1 || m_actRequest.priority >= m_current.actionPriority)) {
    m_actionForSequence = {m_actRequest.action, m_actRequest.priority};
  }
  clearActionRequest();
}

// The order matters: a request is served first, then the step advances, then an ended sequence
// hands over to the stack, and the frame speed comes last so that it is matched against the
// sequence that results.
void VrbObjModuleSceneObject::processSequence() {
  if (m_pSceneObject == nullptr) return;
  if (m_seqRequest.pending) {
    // Copied and cleared before use, so the request is spent even when it is refused or loses on
    // priority.
    const auto request = m_seqRequest;
    clearSequenceRequest();
    if (request.sequence != -1) {
      if (!isSequence(request.sequence)) {
        refuse("processSequence", "sequence", request.sequence);
      } else {
        const int priority = request.priority == -1 ? getSequencePriority(request.sequence) : request.priority;
        if (priority >= m_current.sequencePriority) {
          takePriority(priority);
          // Past step 0 a request for the current sequence restarts it.
          if (!isAt(request.sequence, 0)) enter(request.sequence, 0);
        }
        // Tested apart from the priority, so an action for the sequence already running is set
        // even when the request itself lost.
        if (request.action != -1 && request.sequence == m_current.sequence) {
          setAction(request.action, request.actionPriority);
        }
      }
    }
  }
  const bool wrapped = m_current.anim != nullptr && m_current.anim->_bOutOfRange;
  if (m_bStepEnded || m_bAdvanceStep || (m_bAdvanceAtLoop && wrapped)) {
    setNextSequenceAnimation();
    m_bAdvanceStep = false;
    m_bAdvanceAtLoop = false;
  }
  if (m_bSequenceEnded) setNextSequence();
  if (m_bFrameSpeedPending) {
    if (m_iFrameSpeedSequence == -1 || m_iFrameSpeedSequence == m_current.sequence) {
      setFrameSpeed(m_fRequestedFrameSpeed);
    }
    m_bFrameSpeedPending = false;
  }
}
