// The spider's option commands, shared by the command table
// (EnemySpiderOption.cpp) and the handlers of motion, facing and timing
// (EnemySpiderOptionMove.cpp). Private to the spider family.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "game/enemy/EnemySequence.h"
#include "game/enemy/group/EnemySpider.h"

namespace spideroption {

using S = TEnemySpiderBase;
using Vec3 = ov::_sSerial::_sVector3d;
using Mat34 = ov::_sSerial::_sMatrix34;

// The game camera of this frame; without one the origin looking down -z
// (unit matrices), so that no command reads through a null camera.
struct Camera {
  Vec3 pos;
  const Mat34* view;
  const Mat34* inv;
};
Camera camera();

inline bool firstStepFrame(const S& s) { return s.m_Modules.m_SOModule.getFramesInStep() == 0; }
inline bool is360(const S& s) { return s.m_eType >= S::TYPE_360 && s.m_eType <= S::TYPE_SPIDER5; }
// Camera priority 0, only for a spider that may drive the camera.
void cameraPriorityOff(S& s);
// The rotation of m becomes the camera's (its translation kept).
void takeCameraRotation(Mat34& m);
// The rotation part of m applied to v.
Vec3 rotate(const Mat34& m, const Vec3& v);
inline Vec3 column(const Mat34& m, int c) { return {m.m[0][c], m.m[1][c], m.m[2][c]}; }
// The current animation's playing rate, written as it is (no scale
// compensation); nothing without an animation.
void setAnimSpeed(S& s, float speed);
float animSpeed(const S& s);

void holdToEnd(S& s, const SAnimOptionData& e);       // 11
void hitSlide(S& s, const SAnimOptionData& e);        // 12
void death(S& s, const SAnimOptionData& e);           // 13
void facePlayer(S& s, const SAnimOptionData& e);      // 16
void faceCamera(S& s, const SAnimOptionData& e);      // 17
void alignView(S& s, const SAnimOptionData& e);       // 18
void forceOnGround(S& s, const SAnimOptionData& e);   // 19
void sideMove(S& s, const SAnimOptionData& e);        // 20
void waitInScreen(S& s, const SAnimOptionData& e);    // 23
void move(S& s, const SAnimOptionData& e);            // 24
void moveLR(S& s, const SAnimOptionData& e);          // 25
void terminate(S& s, const SAnimOptionData& e);       // 26
void lifeMax(S& s, const SAnimOptionData& e);         // 27

}  // namespace spideroption
