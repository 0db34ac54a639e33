// The talk handle's record (`_osq_talk`), as far as the layers below the
// talk library need it: the handle owns one stream-joint decoder and one PCM
// output channel. The talk handle's own life cycle (creation, its states,
// its server) grows this record in place.
#pragma once

#include "base/platform/Types.h"
#include "audio/middleware/osqrna.h"
#include "audio/middleware/osqsjd.h"

constexpr s32 OSQT_MAX_OBJ = 16;

struct _osq_talk {
  u8 used;     // 1 while the handle exists
  s8 stat;     // 0 STOP .. 6 ERROR
  u8 srctype;  // where the stream comes from
  s8 maxnch;   // fixed at creation
  OSQSJD sjd;
  OSQRNA rna;
};
using OSQT = _osq_talk*;

// Speaker sends of a handle's output, levels in tenths of a decibel. Each
// holds the talk library's lock; a null handle or one not in use is
// reported through the OSQ error path and changes nothing (the get gives 0).
void OSQT_SetSendSpeakerLevel(OSQT h, s32 input, s32 speaker, s32 level);
s32 OSQT_GetSendSpeakerLevel(OSQT h, s32 input, s32 speaker);
void OSQT_ResetAllSendSpeakerLevel(OSQT h);
