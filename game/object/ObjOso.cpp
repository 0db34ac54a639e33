#include "game/object/ObjOso.h"

#include "game/object/ArrangeObject.h"
#include "game/object/ObjDecoration.h"
#include "game/shell/debug/Console.h"
#include "game/shell/util/StandInLog.h"

namespace {

constexpr int kTypeShounyu = 1;
constexpr int kTypeDainyu = 2;
constexpr int kTypeKanban = 3;

void oso(const char* name, int type, const ov::_sSerial::_sMatrix34& m) {
  g_standInLog.add(g_pOsoManager, "%s(%g, %g, %g)", name, m.m[0][3], m.m[1][3], m.m[2][3]);
  if (g_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("%s: no breakable-scenery manager\n", name);
    return;
  }
  g_pOsoManager->setOso(type, m);
}

}  // namespace

void new_ObjOsoSphere_BossFrogGun(int ownerId) {
  TObjSphere* made = nullptr;
  if (TObjBase::canCreate("new_ObjOsoSphere_BossFrogGun")) {
    made = new TObjSphere("ny_fal.efo", 4.0f, TObjSphere::SHADE_CASTER_RECEIVER);
    if (ownerId != -1) made->m_Core.setAttach(static_cast<ov::_sSerial::_sMatrix34*>(nullptr), ownerId);
  }
  g_standInLog.add(made, "new_ObjOsoSphere_BossFrogGun(%d)", ownerId);
}

void new_OsoKanban() {
  g_standInLog.add(g_pOsoManager, "new_OsoKanban()");
  if (g_pOsoManager == nullptr) {
    g_dbgConsole.errPrintf("new_OsoKanban: no breakable-scenery manager\n");
    return;
  }
  g_pOsoManager->setOso(kTypeKanban, ov::_sSerial::_sMatrix34::unit);
}

void new_OsoShounyuM(ov::_sSerial::_sMatrix34 matrix) { oso("new_OsoShounyuM", kTypeShounyu, matrix); }

void new_OsoDainyuM(ov::_sSerial::_sMatrix34 matrix) { oso("new_OsoDainyuM", kTypeDainyu, matrix); }

TObjBase* newObjOso(eOBJOSOTYPE type, int variant, ov::_sSerial::_sMatrix34 matrix, ov::_sSerial::_sMatrix34* attach,
                    int ownerId) {
  g_standInLog.add(nullptr, "newObjOso(%d, %d, %g, %g, %g, %s, %d)", static_cast<int>(type), variant, matrix.m[0][3],
                   matrix.m[1][3], matrix.m[2][3], attach != nullptr ? "set" : "null", ownerId);
  return nullptr;
}
