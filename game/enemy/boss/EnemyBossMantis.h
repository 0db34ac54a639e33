// The mantis boss's geometry that other enemies and subsystems share. The
// boss itself is EnemyBossMantisLocal.h; its factory is in
// EnemyBossFactories.h.
//
// calc_max2ang, get_angle_ppos_opos_Y, get_angle_ppos_opos_YX: plain
// functions, any thread. get_stage_part_name, debug_enemy_drive_fly: main
// thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "platform/arcade/input/Interface.h"

// The angles (x pitch, y yaw, z roll, radians) whose orientation
// Ry(y) * Rx(x) * Rz(z) equals the rotation part of m; the translation is
// ignored and m is not changed. For any such rotation with |x| < pi/2 the
// result is (x, y, z) with y and z in (-pi, pi]. A forward axis along +-y
// gives yaw 0 and pitch -+pi/2; a degenerate matrix never gives a NaN (the
// zero matrix gives (pi/2, 0, pi)).
void calc_max2ang(ov::_sSerial::_sMatrix34& m, ov::_sSerial::_sVector3d& out);

// The yaw from o toward p (radians, atan2 of d.x, d.z with d = p - o) into
// out.y, and the horizontal distance as the result; out.x and out.z are
// left alone. With d.z = 0 the yaw is pi/2, -pi/2 or 0 by the sign of d.x.
float get_angle_ppos_opos_Y(const ov::_sSerial::_sVector3d& p, const ov::_sSerial::_sVector3d& o,
                            ov::_sSerial::_sVector3d& out);

// The pitch from o toward p into out.x (positive down) and the yaw into
// out.y, the 3D distance as the result; out.z is left alone. Straight above
// gives pitch -pi/2, p = o pitch pi/2, both with yaw 0.
float get_angle_ppos_opos_YX(const ov::_sSerial::_sVector3d& p, const ov::_sSerial::_sVector3d& o,
                             ov::_sSerial::_sVector3d& out);

// The name of the course area n places from the current one (-3 to 3,
// through the stage manager); "" without a stage manager or such an area.
const char* get_stage_part_name(int n);

// A steering reader for debugging a flying enemy from stick B of the port
// (16-bit values): move and rot are zeroed; with bit 25 of the port's
// switches held rot.x = fine(stick Y) and rot.y = -fine(stick X), otherwise
// move.x = -coarse(stick X); always move.z = coarse(stick Y). coarse spans
// about -1 to 1 and fine about -0.0625 to 0.0625 over the stick's range.
void debug_enemy_drive_fly(ov::_sSerial::_sVector3d& move, ov::_sSerial::_sVector3d& rot,
                           _sInterface::PORT_NUMBER port);
