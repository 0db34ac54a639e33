/*
 * Runs an object that plays a single animation and, once it has looped, freezes on the last frame
 * and ends. An unattached object ends at once, one with another attach mode only when it is off
 * screen. Each calc decides the ending first, then moves the body and poses the model. The
 * new_ObjAnim functions are the checked way to create one.
 */
#include "game/object/ObjAnim.h"

#include "anim/Animation.h"
#include "game/object/ObjTensionalMass.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace {

using SO = VrbObjModuleSceneObject;

// The one sequence: animation 0 looping at speed 1 with the default
// cross-fade.
const SO::SSequenceStep Sequence_NORMAL_animTbl[] = {{0, 1.0f, -1, nullptr, true}};
const SO::SSequence Sequence_NORMAL = {0, 0, 1, Sequence_NORMAL_animTbl};
const SO::SSequence* const tblSequence_AnimAnim[] = {&Sequence_NORMAL};
const char* const Action_NameTbl_AnimAnim[] = {"NORMAL", "END"};
const char* const Sequence_NameTbl_AnimAnim[] = {"NORMAL", "END"};

}  // namespace

const char* const Anim_NameTbl_AnimAnim[2] = {"NORMAL", "END"};

TObjAnim::TObjAnim(const char* model, const char* animation) { init(model, animation); }

TObjAnim::~TObjAnim() = default;

void TObjAnim::init(const char* model, const char* animation) {
  m_core.init();
  m_core.setCollisionMode(2);
  // The module reads the row while it builds the model; it keeps no pointer.
  const SO::SAnimationTable row = {animation, 0};
  m_sceneObject.initSceneObject(model, 1, &row);
  m_sceneObject.initSequence(1, tblSequence_AnimAnim);
  m_sceneObject.setSeqNameTbl(Sequence_NameTbl_AnimAnim);
  m_sceneObject.setActNameTbl(Action_NameTbl_AnimAnim);
  m_sceneObject.requestSequence(0, -1);
  // Any mode but 2 lets procAI end the object after one play-through.
  m_iMode = 1;
  m_eAttachMode = ATTACHMODE_END;
  m_matAttach = ov::_sSerial::_sMatrix34::unit;
  // Points at the body's own matrix, so the camera target follows it without being set again.
  m_pAutoCamMatrix = &m_core.m_matWorld;
}

// Returns this object's id, not the owner's. m_eAttachMode is left alone, so a caller who wants
// the object to stay after its loop must set it as well.
int TObjAnim::setAttach(ov::_sSerial::_sMatrix34* matrix, int ownerId) {
  m_core.setAttach(matrix, ownerId);
  return m_iID;
}

// procAI comes first, so it judges the loop count and position left by the previous step.
void TObjAnim::calc() {
  if (!alivetimer()) return;
  procAI();
  procModule();
  m_bAttachLost = m_core.m_bAttachLost;
  procAutoCamTarget(kAutoCamWeightAnim);
}

void TObjAnim::draw() {
  if (s_bDrawAll && m_bDrawOn) m_sceneObject.draw();
}

// Having no current animation counts as played through, so such an object ends instead of waiting
// for a loop that cannot come.
bool TObjAnim::isPlayedThrough() const {
  return m_sceneObject.m_iLoopsInSequence > 0 || m_sceneObject.getCurrentAnimation() == nullptr;
}

void TObjAnim::procAI() {
  if (m_iMode != 2 && isPlayedThrough()) {
    m_sceneObject.freezeOnLastFrame();
    const ov::_sSerial::_sVector3d position = {m_core.m_matWorld.m[0][3], m_core.m_matWorld.m[1][3],
                                               m_core.m_matWorld.m[2][3]};
    // ATTACHMODE_END is tested first and needs no look at the screen.
    if (m_eAttachMode == ATTACHMODE_END || !isInScreen(position, kScreenMargin, kScreenMargin)) setTerminate(true);
  }
  if (m_fAliveTime != kEndless && m_fAliveTime <= 3.0f) beginDeathFunc();
}

// The body must be calculated before its matrix is handed over, or the model would be posed one
// step behind.
void TObjAnim::procModule() {
  m_core.calc();
  m_sceneObject.setWorldMatrix(&m_core.m_matWorld);
  m_sceneObject.processAll();
}

TObjAnim* new_ObjAnim(const char* model, const char* animation) {
  TObjAnim* made = nullptr;
  if (model == nullptr || animation == nullptr) {
    g_dbgConsole.errPrintf("new_ObjAnim: no model or animation\n");
  } else if (TObjBase::canCreate("new_ObjAnim")) {
    made = new TObjAnim(model, animation);
    // Needs the finished object, since the tree belongs to the model built in the constructor.
    new_ObjTensionalMassSerch(made->m_sceneObject.getTree(0), made->m_iID);
  }
  g_standInLog.add(made, "new_ObjAnim(%s, %s)", model != nullptr ? model : "null",
                   animation != nullptr ? animation : "null");
  return made;
}

// The argument is ignored. The default attach mode would end the rope after one loop, so it is
// replaced, and the endless life keeps procAI from starting the timed death.
TObjAnim* new_ObjAnim(void*) {
  TObjAnim* rope = new_ObjAnim("tt_ratline.efo", "tt_ratline_st6_b.ixo");
  if (rope == nullptr) return nullptr;
  rope->m_core.m_bFollowVehicle = true;
  rope->m_core.m_bVehiclePrev = true;
  rope->m_eAttachMode = TObjBase::ATTACHMODE_LIFE;
  rope->m_fAliveTime = TObjBase::kEndless;
  return rope;
}
