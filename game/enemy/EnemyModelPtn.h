// VRBModelPtnChg: a flip-book of n consecutive models of one scene database
// drawn one at a time at one matrix, which the owner keeps current (the
// fleas' four poses). The owner chooses the model shown (m_iNow) or steps
// the book with update().
//
//   VRBModelPtnChg book(database, 0, 4, matrix, VRBModelPtnChg::PLAY_LOOP);
//   book.m_Matrix = world;   // every frame
//   book.m_iNow = 2;         // or book.update()
//   book.draw();
//
// Stand-in: what it leaves out. The models themselves: the book keeps its
// matrix, index, count, step and play mode as the real one does, draws its
// random start, and draw() queues nothing yet.
//
// Main thread only.
#pragma once

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"

namespace ov::_sSerial {
class _sSceneDatabase;
}  // namespace ov::_sSerial

class VRBModelPtnChg {
 public:
  // 0 stops at the ends, 1 wraps around, 2 turns back at the ends; other
  // values run without limits.
  enum PLAY_MODE : s32 { PLAY_STOP = 0, PLAY_LOOP = 1, PLAY_PINGPONG = 2 };

  // init(database, first, n, matrix, mode).
  VRBModelPtnChg(ov::_sSerial::_sSceneDatabase* database, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
                 PLAY_MODE mode);
  // Copies the matrix, stores n and the mode, step +1, and starts at a
  // random model (one getRandMT_U32 draw modulo n) so that the books of
  // one swarm do not beat in step.
  void init(ov::_sSerial::_sSceneDatabase* database, u32 first, u32 n, const ov::_sSerial::_sMatrix34& matrix,
            PLAY_MODE mode);
  // One step by the play mode.
  void update();
  // The current model into the scene (stand-in: nothing).
  void draw();

  ov::_sSerial::_sMatrix34 m_Matrix = ov::_sSerial::_sMatrix34::unit;
  ov::_sSerial::_sSceneDatabase* m_pDatabase = nullptr;
  u32 m_ulFirst = 0;
  s32 m_iNow = 0;
  s32 m_iNum = 0;
  s32 m_iStep = 1;
  PLAY_MODE m_eMode = PLAY_LOOP;
};
