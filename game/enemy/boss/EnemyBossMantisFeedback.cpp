// The mantis boss's cabinet feedback: seat vibration rows.
#include "game/enemy/boss/EnemyBossMantisLocal.h"

void TEnemyBossMantis::set_seat_vibration(int row, bool direct) {
  if (row > 9) return;
  if (row < 0) {
    // -1 would stop whatever vibration runs; only a vibration this boss
    // started is its to stop.
    if (m_iSeatSwing >= 0) SpecialCtrlSetSeatSwingStop(m_iSeatSwing);
    return;
  }
  const SMantisSeatRow& r = DataBossMantis_SeatVib[row];
  if (r.type != 7 && r.type != 8 && r.type != 9) return;
  // Type 9 takes (b, c); the seat call's a is not read for it.
  const int id = r.type == 9 ? SpecialCtrlSetSeatSwing0(direct, 9, r.b, r.c, 100)
                             : SpecialCtrlSetSeatSwing0(direct, r.type, r.a, r.b, r.c);
  if (r.type == 7 && r.c < 1) m_iSeatSwing = id;
}
