/*
 * Builds the prop or boat that an arranged object carries and passes the object's state on to it.
 * A table built at compile time turns a kind into a prop type and variant; init looks the row up,
 * creates the prop on the object's world matrix and keeps its pointer and task id. Later calls
 * reach the prop through prop(), which checks that id first, so a prop that ended by itself is
 * noticed. calcFunc and drawFunc hand on the enables and the scene state, and finish ends the prop
 * with its object.
 */
#include "game/object/arrange/ArrangeConnectObj.h"

#include "engine/task/IdManager.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjVehicleBoat.h"
#include "game/object/props/PropFactory.h"
#include "game/shell/debug/Console.h"

namespace {

struct SPair {
  int kind;
  int variant;
};
// Holds either an explicit list of pairs or, with pairNum 0, a span of consecutive kinds; makeList
// and countRows pick the form by pairNum.
struct SRun {
  int type;
  const SPair* pairs;
  int pairNum;
  int firstKind;  // with pairNum 0: kinds firstKind.. as variants firstVariant..
  int lastKind;
  int firstVariant;
};

// kind -> variant, by prop type, in list order.
constexpr SPair kType1[] = {{23, 0}, {24, 1}, {25, 2}, {26, 3}, {49, 4}, {28, 5}, {27, 6}};
constexpr SPair kType2[] = {{18, 0}, {19, 1}, {20, 2}};
constexpr SPair kType3[] = {{21, 0}, {44, 1}, {45, 2}};
constexpr SPair kType4[] = {{30, 0}, {31, 1}, {32, 2}};
// Type 6 variant 1 has no row; the variants otherwise run from 0 to 28.
constexpr SPair kType6[] = {{33, 0},  {29, 2},  {34, 3},  {35, 4},  {36, 5},  {37, 6},  {39, 7},
                            {41, 8},  {42, 9},  {50, 10}, {51, 11}, {54, 12}, {55, 13}, {70, 14},
                            {56, 15}, {57, 16}, {58, 17}, {67, 18}, {68, 19}, {69, 20}, {59, 21},
                            {60, 22}, {61, 23}, {62, 24}, {63, 25}, {64, 26}, {73, 27}, {15, 28}};
constexpr SPair kType7[] = {{22, 0}, {53, 1}, {65, 2}, {43, 3}, {66, 4}, {75, 5}};
constexpr SPair kType9[] = {{46, 0}, {47, 1}, {48, 2}};
constexpr SPair kType11[] = {{38, 0}, {40, 1}, {52, 2}};
constexpr SPair kType5Last[] = {{136, 0}};
constexpr SPair kType12[] = {{138, 0}, {139, 1}, {140, 2}, {141, 3}, {142, 4}, {143, 5}};

// N comes from the array itself, so a pair added to a list needs no count edited here.
template <size_t N>
constexpr SRun pairs(int type, const SPair (&p)[N]) {
  return {type, p, static_cast<int>(N), 0, -1, 0};
}

constexpr SRun kRuns[] = {
    pairs(1, kType1), pairs(2, kType2),  pairs(3, kType3), pairs(4, kType4),
    pairs(6, kType6), pairs(7, kType7),  pairs(9, kType9), {10, nullptr, 0, 77, 97, 0},
    pairs(11, kType11), {5, nullptr, 0, 99, 135, 1}, pairs(5, kType5Last), pairs(12, kType12),
};

constexpr int countRows() {
  int n = 0;
  for (const SRun& r : kRuns) n += r.pairNum > 0 ? r.pairNum : r.lastKind - r.firstKind + 1;
  return n;
}
// A wrong total would leave zeroed rows at the end of the table or write past it, so kAOCOlistNum
// must change with the lists.
static_assert(countRows() == kAOCOlistNum);

constexpr std::array<SAOConnectRec, kAOCOlistNum> makeList() {
  std::array<SAOConnectRec, kAOCOlistNum> t{};
  size_t i = 0;
  for (const SRun& r : kRuns) {
    const eOBJOSOTYPE type = static_cast<eOBJOSOTYPE>(r.type);
    if (r.pairNum > 0) {
      for (int j = 0; j < r.pairNum; ++j) t[i++] = {r.pairs[j].kind, type, r.pairs[j].variant, true, {0, 0, 0}};
    } else {
      // In the type 5 span, kind 104 gets variant 1 + 104 - 99 = 6.
      for (int k = r.firstKind; k <= r.lastKind; ++k) t[i++] = {k, type, r.firstVariant + k - r.firstKind, true, {0, 0, 0}};
    }
  }
  return t;
}

}  // namespace

constinit const std::array<SAOConnectRec, kAOCOlistNum> eAOCOlist = makeList();

const SAOConnectRec* TAOConnectObj_find(int kind) {
  for (const SAOConnectRec& r : eAOCOlist) {
    if (r.kind == kind) return &r;
  }
  return nullptr;
}

TAOConnectObj::TAOConnectObj(int kind, VRBArrangeArrayElem& element, ov::_sSerial::_sMatrix34 matrix,
                             eALIVEMODE mode, const char* name)
    : VRBArrangeObjectBase(kind, element), _acpTask<TAOConnectObj>(LINK_GROUP_TAIL) {
  init(matrix, mode, name);
}

TAOConnectObj::~TAOConnectObj() { finish(); }

TObjBase* TAOConnectObj::prop() const {
  // The id is looked up before the pointer is returned, since a prop may end on its own and leave
  // m_pProp dangling.
  if (m_pProp == nullptr || ov::_sIdManager::get(static_cast<vud::ULong>(m_iPropID)) == nullptr) return nullptr;
  return m_pProp;
}

// The prop ends with its object, not at its own next step: an object ends
// when its area falls behind or the play ends, and at the play's end the
// prop would get no next step before the collision grids go, which would
// find its bodies still linked in their cells.
void TAOConnectObj::finish() {
  TObjBase* p = prop();
  if (p == nullptr) return;
  // Cleared before terminate, so a second finish finds no prop.
  m_pProp = nullptr;
  p->terminate();
}

void TAOConnectObj::init(ov::_sSerial::_sMatrix34 matrix, eALIVEMODE mode, const char*) {
  m_matWorld = matrix;
  m_iTaskID = static_cast<int>(ulHandle);
  m_eAliveMode = mode;
  // Kind 11 has no row in eAOCOlist, so the boat must be handled before the lookup.
  if (m_iKind == 11) {
    auto* boat = new TObjVehicleBoat(const_cast<char*>("ny_powerboat_game.efo"), -1.0f, -1);
    boat->m_core.setAttach(&m_matWorld, m_iTaskID);
    boat->m_eAttachMode = TObjBase::ATTACHMODE_END;
    boat->preTranslate(m_matWorld);
    boat->m_fAliveTime = TObjBase::kEndless;
    boat->m_iAiMode = 2;
    boat->m_msd.setPramCollisionMode(3);
    boat->m_bEndWithScene = true;
    m_iPropID = boat->m_iID;
    m_pProp = boat;
    return;
  }
  const SAOConnectRec* rec = TAOConnectObj_find(m_iKind);
  if (rec == nullptr) {
    g_dbgConsole.errPrintf("EM:NO OSO %d \n", m_iKind);
    return;
  }
  ov::_sSerial::_sMatrix34 local = ov::_sSerial::_sMatrix34::unit;
  local.m[0][3] = rec->offset.x;
  local.m[1][3] = rec->offset.y;
  local.m[2][3] = rec->offset.z;
  // An attached prop gets its offset and a pointer to m_matWorld, through which later changes
  // reach it; a free one gets the product once and no pointer.
  TObjBase* p = rec->attached ? newObjOso(rec->type, rec->variant, local, &m_matWorld, m_iTaskID)
                              : newObjOso(rec->type, rec->variant, m_matWorld * local, nullptr, m_iTaskID);
  if (p == nullptr) return;  // the object keeps no prop
  m_iPropID = p->m_iID;
  m_pProp = p;
  p->m_iRunMode = 2;
}

u8 TAOConnectObj::calcFunc() {
  TObjBase* p = prop();
  if (p == nullptr) return 0;
  if (m_bCalc != 0 && s_bCalc) p->m_bCalcOn = true;
  if (m_eAliveMode == ALIVE_SCENE_END && VRBArrangeObject_sceneActive()) p->setTerminate(true);
  return 1;
}

u8 TAOConnectObj::drawFunc() {
  TObjBase* p = prop();
  if (p == nullptr) return 0;
  const bool f = m_bDraw != 0 && s_bDraw;
  p->m_bDrawOn = f;
  if (m_eAliveMode != ALIVE_SCENE_HIDE) return 1;
  if (!VRBArrangeObject_sceneActive()) {
    p->m_bDrawOn = true;
    return 1;
  }
  // With f false the flag is already off from above, so the prop is hidden either way; returning 0
  // keeps it out of the draw budget.
  if (f) p->m_bDrawOn = false;
  return 0;
}
