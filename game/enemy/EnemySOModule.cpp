/*
 * Runs an enemy's sequences, tables of animation steps, on its model. Requests for a sequence or
 * an action wait in one pending slot each; processSequence weighs the sequence request against the
 * running priority, then moves on to the next step or sequence, while processAction only records
 * the accepted action. setSequence picks the table record and setSequenceAnimation starts the
 * step's animation, with or without a blend from the one before. processPost advances the model
 * and notes whether the step ended, which the next processSequence acts on. m_current and
 * m_previous carry the state between them.
 */
#include "game/enemy/EnemySOModule.h"

#include "anim/Animation.h"
#include "anim/SceneObject.h"
#include "engine/runtime/scene/Tree.h"

#include "game/enemy/EnemyBase.h"
#include "game/enemy/EnemyModules.h"
#include "game/shell/debug/Console.h"

namespace {

// Index into m_iDefault, in the order normal, damage, death; -1 for another category, which the
// callers test before indexing.
int categorySlot(int category) {
  switch (category) {
    case VRB_SEQ_CATEGORY_NORMAL: return 0;
    case VRB_SEQ_CATEGORY_DAMAGE: return 1;
    case VRB_SEQ_CATEGORY_DEATH: return 2;
    default: return -1;
  }
}

}  // namespace

// A default already set by setDefaultSequence is kept: only slots still at -1 take what the table
// search found. A null table counts as zero sequences, whatever n says.
void VRBEnemySOModule::initSequence(u32 n, const SSequence* const* table) {
  m_ulSequenceNum = table != nullptr ? n : 0;
  m_ppSequence = table;
  const VRBSequenceDefaults found = vrbFindDefaultSequences(m_ulSequenceNum, table);
  const int defaults[3] = {found.normal, found.damage, found.death};
  for (int i = 0; i < 3; ++i) {
    if (m_iDefault[i] == -1) m_iDefault[i] = defaults[i];
  }
  takePriority(m_iDefault[0]);
  setSequence(m_iDefault[0], 0);
}

// setSequence leaves the priority alone, so callers run this just before it. What is stored is the
// table's priority of the sequence, not the one a request was made with.
void VRBEnemySOModule::takePriority(int sequence) {
  m_previous.sequencePriority = m_current.sequencePriority;
  m_current.sequencePriority = getSequencePriority(sequence);
}

int VRBEnemySOModule::getSequenceCategory(int sequence) const {
  return isSequence(sequence) && m_ppSequence[sequence] != nullptr ? m_ppSequence[sequence]->category : -1;
}

int VRBEnemySOModule::getSequencePriority(int sequence) const {
  return isSequence(sequence) && m_ppSequence[sequence] != nullptr ? m_ppSequence[sequence]->priority : 0;
}

// An equal priority replaces the pending request, so the later of two equals wins: with 5 pending,
// another 5 takes over and a 4 is dropped. The return value is the priority used, not a sign of
// acceptance. Replacing also wipes the attached action, so requestSequenceAction has to come
// afterwards.
int VRBEnemySOModule::requestSequence(int sequence, int priority) {
  if (priority == -1) priority = getSequencePriority(sequence);
  if (!m_seqRequest.on || priority >= m_seqRequest.priority) {
    m_seqRequest.on = true;
    m_seqRequest.sequence = sequence;
    m_seqRequest.priority = priority;
    m_seqRequest.action = -1;
    m_seqRequest.actionPriority = -1;
  }
  return priority;
}

void VRBEnemySOModule::requestSequenceAction(int sequence, int action, int) {
  if (sequence != m_seqRequest.sequence) {
    g_dbgConsole.errPrintf("illegal sequenceID(%d <> %d) (requestSequenceAction:%d)\n", sequence,
                           m_seqRequest.sequence, action);
    return;
  }
  m_seqRequest.action = action;
}

// With priority -1 the action number serves as its priority. Unlike requestSequence, an equal
// priority loses: after action 7 with -1, a later request needs 8 or more, or force.
int VRBEnemySOModule::requestAction(int action, int priority, bool force) {
  if (priority == -1) priority = action;
  if (!m_actRequest.on || m_actRequest.priority < priority || force) {
    m_actRequest.on = true;
    m_actRequest.action = action;
    m_actRequest.priority = priority;
  }
  return priority;
}

// Asking for the sequence and step already running changes nothing unless m_bRestartSequence is
// set, so callers may repeat the call each frame without restarting the animation.
void VRBEnemySOModule::setSequence(int sequence, int step) {
  if (sequence == m_current.sequence && step == m_current.step && !m_bRestartSequence) return;
  // Option data and arrangement parameters carry sequence numbers: one
  // outside the table is refused rather than read past it.
  if (!isSequence(sequence) || m_ppSequence[sequence] == nullptr) {
    g_dbgConsole.errPrintf("VRBEnemySOModule::setSequence: no sequence %d\n", sequence);
    return;
  }
  m_iFramesInSequence = 0;
  // Compared before m_current changes below; afterwards both sides would name the new sequence and
  // the category count would never restart.
  if (getSequenceCategory(sequence) != getCurrentSequenceCategory()) m_iFramesInCategory = 0;
  // The species' hook runs while m_current still describes the old sequence.
  m_pOwner->ebSetSequenceFunc(sequence, step);
  // Tested again because the hook has run since the first test, and the record is read from the
  // table just below.
  if (!isSequence(sequence) || m_ppSequence[sequence] == nullptr) {
    g_dbgConsole.errPrintf("VRBEnemySOModule::setSequence: no sequence %d\n", sequence);
    return;
  }
  m_previous.sequence = m_current.sequence;
  m_previous.record = m_current.record;
  m_bSequenceFinished = false;
  m_bRestartSequence = false;
  m_current.sequence = sequence;
  m_current.record = m_ppSequence[sequence];
  setSequenceAnimation(step);
}

// No comparison with the running priority; later requests are still measured against the new
// sequence's table priority.
void VRBEnemySOModule::setSequenceForce(int sequence, int, int step) {
  takePriority(sequence);
  setSequence(sequence, step);
}

// The priority given only decides whether the change is let in. For example, 9 gets past a running
// 5, but if the table gives the sequence 2, the running priority is then 2.
void VRBEnemySOModule::setSequenceNormal(int sequence, int priority, int step) {
  if (priority == -1) priority = getSequencePriority(sequence);
  if (priority < m_current.sequencePriority) return;
  takePriority(sequence);
  setSequence(sequence, step);
}

// Both flags are needed: setSequence would return early for the same sequence and step 0, and
// setSequenceAnimation for the same row and step.
void VRBEnemySOModule::resetCurrentSequence() {
  takePriority(m_current.sequence);
  m_bRestartSequence = true;
  m_bRestartStep = true;
  setSequence(m_current.sequence, 0);
}

void VRBEnemySOModule::setSequenceAnimation(int step) {
  const SSequence* record = m_current.record;
  if (record == nullptr || step < 0 || step >= record->stepNum) return;
  const SSequenceAnim& anim = record->steps[step];
  const int row = anim.animation;
  // Going to another sequence whose step has the same number and animation row lets the animation
  // run on, and the step's counters and flags stay as they are.
  if (!m_bRestartStep && row == m_current.animation && step == m_current.step) return;
  m_previous.step = m_current.step;
  m_current.step = step;
  // A blend still running from the step before ends here.
  if (m_previous.anim != nullptr) m_previous.anim->stop(0.0f);
  m_previous.animation = m_current.animation;
  m_current.animation = row;
  // The old animation is kept as the blend's source only with blending on; a null here leads to
  // the plain start further down.
  m_previous.anim = m_bBlending ? m_current.anim : nullptr;
  m_iFramesInStep = 0;
  m_iLoopCount = 0;
  // A row outside the table starts nothing (the tables are data). It is said
  // as the step starts, not as the table is installed: variants share one
  // sequence table over animation tables of their own, and the sequences of
  // rows another variant's model alone has are never played by this one.
  m_current.anim = getAnimation(row);
  if (m_pSceneObject != nullptr && (row < 0 || row >= m_iAnimationNum)) {
    g_dbgConsole.errPrintf("VRBEnemySOModule::setSequenceAnimation: sequence %d step %d: no animation row %d\n",
                           getCurrentSequence(), step, row);
  }
  const auto mode = anim.loop.get() ? ixo::Animation::PLAY_LOOP : ixo::Animation::PLAY_ONCE;
  m_iBlendFrames = anim.blend == -1 ? m_iDefaultBlendFrames : anim.blend;
  // One animation object cannot be both source and target of a blend, so a step repeating the same
  // animation drops the source and starts over from frame 0.
  if (m_previous.anim != nullptr && m_previous.anim == m_current.anim) {
    m_previous.anim = nullptr;
    m_previous.animation = -1;
  }
  // The override serves one step start, taking precedence over the step's own blend length and the
  // default.
  if (m_bBlendOverride) {
    m_iBlendFrames = m_iBlendOverride;
    m_bBlendOverride = false;
  }
  // The source is put at the last recorded previous frame and frozen with speed 0, so the blend
  // leaves from a still pose. A source that has already stopped is started again just before that
  // frame, e.g. at 19.99 for frame 20. The new animation starts from the frame it last stood at,
  // not from 0.
  if (m_previous.anim != nullptr && m_iBlendFrames > 0) {
    ixo::Animation* source = m_previous.anim;
    if (source->_state != ixo::Animation::STATE_STOP) {
      source->setCurrentFrame(m_previous.frame);
    } else if (ixo::Animation* held = getAnimation(m_previous.animation)) {
      held->start(ixo::Animation::PLAY_ONCE, m_previous.frame - 0.01f);
    }
    source->_speed = 0.0f;
    if (m_current.anim != nullptr) m_current.anim->start(mode, m_current.anim->_currentFrame);
  } else {
    stopAnimation(m_previous.animation);
    m_previous.anim = nullptr;
    if (m_current.anim != nullptr) m_current.anim->start(mode, 0.0f);
  }
  if (m_current.anim != nullptr) m_current.anim->_speed = compensated(anim.speed);
  // These flags belong to the step just left; kept, an old advance request or hold would act on
  // the new step.
  m_bStepEnded = false;
  m_bAdvanceNow = false;
  m_bAdvanceAtEnd = false;
  m_bHoldAtEnd = false;
  m_bRestartStep = false;
  // Done last because the blend above still needs the old m_previous.frame.
  m_previous.frame = m_current.frame;
  m_current.frame = m_current.anim != nullptr ? m_current.anim->_currentFrame : 0.0f;
}

// With stepNum 3, step 1 goes on to step 2, and from step 2 only the finished flag is set;
// processSequence then picks the next sequence in the same call.
void VRBEnemySOModule::setNextSequenceAnimation() {
  const SSequence* record = m_current.record;
  if (record != nullptr && m_current.step + 1 < record->stepNum) {
    setSequenceAnimation(m_current.step + 1);
  } else {
    m_bSequenceFinished = true;
  }
}

void VRBEnemySOModule::pushSequence() { m_stack.emplace_back(m_current.sequence, m_current.step); }

// An empty stack gives {-1, -1}, which is no sequence; setNextSequence tests for emptiness first.
std::pair<int, int> VRBEnemySOModule::popSequence() {
  if (m_stack.empty()) return {-1, -1};
  const std::pair<int, int> top = m_stack.back();
  m_stack.pop_back();
  return top;
}

// Goes in at the front while popSequence takes from the back, so it plays after everything already
// stacked: with A then B pushed, enqueuing C gives the order B, A, C. A sequence of -1 stores the
// current one with its step.
void VRBEnemySOModule::enqueueSequence(int sequence) {
  const std::pair<int, int> pair =
      sequence == -1 ? std::pair<int, int>{m_current.sequence, m_current.step} : std::pair<int, int>{sequence, 0};
  m_stack.insert(m_stack.begin(), pair);
}

// Stacked sequences come first, even for a dead enemy; then a dead enemy holds its pose; otherwise
// the normal default starts and the action is cleared.
void VRBEnemySOModule::setNextSequence() {
  if (!m_stack.empty()) {
    const std::pair<int, int> top = popSequence();
    takePriority(top.first);
    setSequence(top.first, top.second);
    return;
  }
  VRBEnemyModules* modules = m_pOwner->m_pModules;
  if (modules != nullptr && modules->m_LifeModule.m_fLife <= 0.0f) {
    // Dead with nothing stacked: the fade (the life module's second
    // countdown) starts once and the pose holds.
    VRBEnemyLifeModule& life = modules->m_LifeModule;
    // The finished flag stays set while the dead pose holds, so processSequence comes back here
    // every frame; this test keeps the fade from being started again.
    if (!life.m_bSecondCount) {
      life.m_bSecondCount = true;
      if (life.m_iSecondLimit != 0) {
        if (ov::_sTree* body = getTree(0)) body->enableForcedAlpha(true);
      }
    }
    return;
  }
  takePriority(m_iDefault[0]);
  setSequence(m_iDefault[0], 0);
  m_pOwner->ebSetActionFunc(-1, -1);
  m_previous.action = m_current.action;
  m_previous.actionPriority = m_current.actionPriority;
  m_current.action = -1;
  m_current.actionPriority = -1;
  m_pOwner->ebSetDefaultSequenceFunc();
}

// The hook is called before the fields change, so m_current.action still holds the old action
// inside it.
void VRBEnemySOModule::setAction(int action, int priority) {
  m_pOwner->ebSetActionFunc(action, priority);
  m_previous.action = m_current.action;
  m_previous.actionPriority = m_current.actionPriority;
  m_current.action = action;
  m_current.actionPriority = priority;
}

// Only the running action can be ended, so a late call for an earlier one cannot cut off its
// successor. With the action back at -1, processAction accepts a request of any priority.
void VRBEnemySOModule::endAction(int action) {
  if (action != m_current.action) {
    g_dbgConsole.errPrintf("endAction:%d %d\n", m_current.action, action);
    return;
  }
  m_pOwner->ebSetActionFunc(-1, -1);
  m_previous.action = m_current.action;
  m_previous.actionPriority = m_current.actionPriority;
  m_current.action = -1;
  m_current.actionPriority = -1;
}

void VRBEnemySOModule::clearActionRequest() { m_actRequest = {}; }

void VRBEnemySOModule::clearSequenceRequest() { m_seqRequest = {}; }

void VRBEnemySOModule::setDefaultSequence(int category, int sequence) {
  const int slot = categorySlot(category);
  if (slot >= 0) m_iDefault[slot] = sequence;
}

int VRBEnemySOModule::getDefaultSequence(int category) const {
  const int slot = categorySlot(category);
  return slot >= 0 ? m_iDefault[slot] : 0;
}

// Goes through the pending slot at the table's priority, so processSequence may still refuse it.
// With m_bDamageDeath off nothing is requested.
void VRBEnemySOModule::setDamageSequence() {
  if (m_bDamageDeath) requestSequence(m_iDefault[1], -1);
}

void VRBEnemySOModule::setDeathSequence() {
  if (m_bDamageDeath) requestSequence(m_iDefault[2], -1);
}

void VRBEnemySOModule::beginDamage() {
  m_iDamageFlash = kDamageFlashFrames;
  setDamageSequence();
}

// The stack is emptied first; otherwise setNextSequence would play what was stacked before
// reaching the dead enemy's hold.
void VRBEnemySOModule::beginDeath() {
  clearStack();
  setDeathSequence();
  if (ov::_sTree* body = getTree(0)) body->enableFilterColor(false);
}

// An equal priority is enough to replace the running action. The result goes to m_accepted and
// m_current.action is not touched here; the request is dropped whether accepted or not.
void VRBEnemySOModule::processAction() {
  if (m_actRequest.on && (m_current.action == -1 || m_actRequest.priority >= m_current.actionPriority)) {
    m_accepted = {m_actRequest.action, m_actRequest.priority};
  }
  clearActionRequest();
}

void VRBEnemySOModule::processSequence() {
  // The sequence step plays the model's animations: nothing without one.
  if (m_pSceneObject == nullptr) return;
  if (m_seqRequest.on) {
    // Copied and cleared before it is carried out, so a request made by a hook during setSequence
    // survives for the next run.
    const auto request = m_seqRequest;
    clearSequenceRequest();
    if (request.sequence != -1) {
      const int priority = request.priority == -1 ? getSequencePriority(request.sequence) : request.priority;
      if (priority >= m_current.sequencePriority) {
        takePriority(request.sequence);
        setSequence(request.sequence, 0);
      }
      // Tested against the sequence now running: a refused sequence loses its action too, while
      // one that was already playing still receives it.
      if (request.action != -1 && request.sequence == m_current.sequence) {
        m_pOwner->ebSetActionFunc(request.action, request.actionPriority);
        m_previous.action = m_current.action;
        m_previous.actionPriority = m_current.actionPriority;
        m_current.action = request.action;
        m_current.actionPriority = request.actionPriority;
      }
    }
  }
  const bool wrapped = m_current.anim != nullptr && m_current.anim->_bOutOfRange;
  if (m_bStepEnded || m_bAdvanceNow || (m_bAdvanceAtEnd && wrapped)) {
    m_bAdvanceNow = false;
    m_bAdvanceAtEnd = false;
    setNextSequenceAnimation();
  }
  // Comes after the step advance, which may just have set the flag, so the following sequence
  // starts in the same frame.
  if (m_bSequenceFinished) setNextSequence();
  // Comes last because starting a step sets the animation's speed from the table and would
  // overwrite the requested one. A request naming a sequence other than the running one is
  // dropped; -1 fits whichever is running.
  if (m_bFrameSpeedRequest) {
    if (m_iSpeedSequence == -1 || m_iSpeedSequence == m_current.sequence) setFrameSpeed(m_fRequestedSpeed);
    m_bFrameSpeedRequest = false;
  }
}

void VRBEnemySOModule::processPost() {
  if (m_pSceneObject == nullptr) return;
  ixo::Animation* anim = m_current.anim;
  // Read before the update, so that m_previous.frame and m_current.frame span the frames the
  // animation moved through in this call.
  m_previous.frame = anim != nullptr ? anim->_currentFrame : m_current.frame;
  m_pSceneObject->updateAnimationState();
  anim = m_current.anim;
  m_current.frame = anim != nullptr ? anim->_currentFrame : m_current.frame;
  if (anim != nullptr) {
    const bool stopped = anim->_playMode == ixo::Animation::PLAY_ONCE && anim->_state == ixo::Animation::STATE_STOP;
    // A one-shot animation that has stopped ends the step, unless the hold is on: then it is set
    // back to one before its end frame, e.g. 29 for an end of 30, and the step does not advance by
    // itself.
    if (!m_bHoldAtEnd) {
      m_bStepEnded = stopped;
    } else if (stopped) {
      anim->setCurrentFrame(static_cast<float>(anim->_endFrame) - 1.0f);
    }
  }
  // Counted after the update, so a step started in processSequence reads 0 until this point, which
  // is what STEP_START tests for.
  ++m_iFramesInStep;
  if (anim != nullptr && anim->_bOutOfRange) {
    ++m_iLoopCount;
    m_pOwner->ebAnimLoopFunc();
  }
  calcCenterPos(0);
  calcFrontLeftUp();
  ++m_iFramesInSequence;
  ++m_iFramesInCategory;
}

// Null before a sequence is set or with the step outside its record; the option getters below rely
// on this.
const SSequenceAnim* VRBEnemySOModule::getCurrentAnimData() const {
  const SSequence* record = m_current.record;
  if (record == nullptr || m_current.step < 0 || m_current.step >= record->stepNum) return nullptr;
  return &record->steps[m_current.step];
}

int VRBEnemySOModule::getAnimOptionDataNum() const {
  const SSequenceAnim* step = getCurrentAnimData();
  return step != nullptr && step->options != nullptr ? step->options->count : 0;
}

// Null for an index outside 0 to count - 1 or a step without options. The entry belongs to the
// sequence table and is not the caller's to free.
const SAnimOptionData* VRBEnemySOModule::getAnimOptionData(int i) const {
  const SSequenceAnim* step = getCurrentAnimData();
  if (step == nullptr || step->options == nullptr || i < 0 || i >= step->options->count) return nullptr;
  return &step->options->entries[i];
}
