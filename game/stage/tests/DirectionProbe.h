// What a direction event made, written in the script's notation: one text
// per chained direction with its delay and stored life, oldest first.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "game/stage/Direction.h"

namespace directiontest {

// One chained direction as the script's notation writes it.
struct Made {
  std::string entry;
  // Copies of the direction's clock fields, delay and life, as they stand when the chain is read,
  // so later frames don't change them.
  float delay, end;
};

// The first cast that succeeds decides the text, so a class derived from another one tested here
// must come before its base. The buffer holds 159 characters; snprintf cuts a longer text without
// an error.
inline std::string describe(const TDirection* d) {
  char text[160];
  if (const auto* l = dynamic_cast<const TDirectionFenwirth*>(d)) {
    // For this one file the line number stands for the entry; any other name is printed without
    // its line.
    if (std::string(l->m_szName) == "serihu.fnr") {
      std::snprintf(text, sizeof text, "L%d", l->m_iLine);
    } else {
      std::snprintf(text, sizeof text, "F %s", l->m_szName);
    }
  } else if (const auto* v = dynamic_cast<const TDirectionSound*>(d)) {
    std::snprintf(text, sizeof text, "V%s %s", v->m_bForce ? "!" : "", v->m_szName);
  } else if (const auto* s = dynamic_cast<const TDirectionSeat*>(d)) {
    std::snprintf(text, sizeof text, "S%d(%d,%d,%d)", s->m_iCommand, s->m_iParam[0], s->m_iParam[1], s->m_iParam[2]);
  } else if (const auto* a = dynamic_cast<const TDirectionAir*>(d)) {
    std::snprintf(text, sizeof text, "A%d/%d", a->m_iType, a->m_iTime);
  } else if (const auto* u = dynamic_cast<const TDirectionUdeAnim*>(d)) {
    // The target is stored from 0 and printed from 1: m_iTarget 0 gives "U1".
    std::snprintf(text, sizeof text, "U%d %d(%d,%d,%d)", u->m_iTarget + 1, u->m_iMode, u->m_iParam[0], u->m_iParam[1],
                  u->m_iParam[2]);
  } else if (const auto* t = dynamic_cast<const TDirectionCamera*>(d);
             t != nullptr && t->m_iMode == TDirectionCamera::MODE_TARGET) {
    // A camera in another mode fails the mode test above and falls to the next branch, which casts
    // to the same type again.
    std::snprintf(text, sizeof text, "T(%g,%g,%g; %d,%d)", static_cast<double>(t->m_vTarget.x),
                  static_cast<double>(t->m_vTarget.y), static_cast<double>(t->m_vTarget.z), t->m_iTargetA,
                  t->m_iTargetB);
  } else if (const auto* c = dynamic_cast<const TDirectionCamera*>(d)) {
    // "end0" appears only when the end flag is clear, so the set flag leaves no mark.
    std::snprintf(text, sizeof text, "P %s %g%s%s", c->m_szPath, static_cast<double>(c->m_fEndFrame),
                  c->m_bEndFlag ? "" : " end0", c->m_bAttach ? " attach" : "");
  } else if (const auto* q = dynamic_cast<const TDirectionAudio*>(d)) {
    std::snprintf(text, sizeof text, "Q%u", q->m_ulCue);
  } else if (const auto* act = dynamic_cast<const TDirectionAction*>(d)) {
    std::snprintf(text, sizeof text, "Act%d", act->m_iSequence);
  } else if (const auto* env = dynamic_cast<const TDirectionSoundEnv*>(d)) {
    // A table takes precedence over m_iSound, and only its first entry is read, so it must have
    // one.
    std::snprintf(text, sizeof text, "SoundEnv(type %d, sound %d, count %d)", env->m_iType,
                  env->m_pTable != nullptr ? env->m_pTable[0].sound : env->m_iSound, env->m_iCount);
  } else if (const auto* e = dynamic_cast<const TDirectionAudioEnv*>(d)) {
    // The height is left out: positions that differ only in y read the same.
    std::snprintf(text, sizeof text, "AudioEnv(%u, %d, %d, %g, %g)", e->m_ulCue, e->m_iType, e->m_iStartDelay,
                  static_cast<double>(e->m_vPos.x), static_cast<double>(e->m_vPos.z));
  } else if (dynamic_cast<const TDirectionCall2*>(d) != nullptr) {
    std::snprintf(text, sizeof text, "f()!");
  } else {
    // Reached by a plain TDirection and by a kind with no branch above.
    std::snprintf(text, sizeof text, "?");
  }
  return text;
}

// The chain, oldest (first made) first.
inline std::vector<Made> chain() {
  std::vector<Made> made;
  for (const TDirection* d = TDirection::s_pLast; d != nullptr; d = d->m_pNext) {
    // The walk starts at the newest, so each older one goes in at the front: made 1, 2, 3, the
    // vector grows as 3, then 2 3, then 1 2 3.
    made.insert(made.begin(), {describe(d), d->m_clock.delay, d->m_clock.life});
  }
  return made;
}

}  // namespace directiontest
