/*
 * Turns a bone name into a kind, and a kind into an arranged object. VRBArrangeObject_decodeKind
 * reads the digits after the key, g_arrangeKindTbl gives the kind's model, class and argument, and
 * new_ArrangeObject builds the matching class or returns null. The base constructor writes the
 * object into its element and counts it, and the base destructor has it taken out of a manager
 * list that still holds it. The static budgets and switches are shared by all arranged objects and
 * read by the code that runs their hooks.
 */
#include "game/object/arrange/ArrangeObjectBase.h"

#include <cstring>

#include "game/layout/FNScene.h"
#include "game/object/ObjBase.h"
#include "game/object/arrange/ArrangeConnectObj.h"
#include "game/object/arrange/ArrangePlant.h"
#include "game/shell/BankManager.h"

bool VRBArrangeObjectBase::s_bCalc = true;
bool VRBArrangeObjectBase::s_bDraw = true;
// These limit hook calls that return non-zero, not objects visited: a call that returns 0 leaves
// the budget untouched.
int VRBArrangeObjectBase::s_iCalcNumMax = 80;
int VRBArrangeObjectBase::s_iDrawNumMax = 48;
int VRBArrangeObjectBase::s_iCalcNum = 0;
int VRBArrangeObjectBase::s_iDrawNum = 0;
int VRBArrangeObjectBase::s_iTotalNum = 0;
bool VRBArrangeObjectBase::s_bSetDefault = false;

// Recognised by its address: m_pElem is compared with it to tell objects that stand on no element.
VRBArrangeArrayElem g_ElemDummy;

VRBArrangeObjectBase::VRBArrangeObjectBase(int kind, VRBArrangeArrayElem& element) : m_pElem(&element), m_iKind(kind) {
  // The dummy is shared, so its user pointer is not written; on a real element this pointer is how
  // the manager's calc and draw callbacks find the object.
  if (&element != &g_ElemDummy) element.user = this;
  ++s_iTotalNum;
}

// The count raised in the constructor is not lowered here directly: VRBArrangeObject_forget lowers
// it when the object is still in a list, and deleteArrangeObject lowers it for objects it has
// unlinked first.
VRBArrangeObjectBase::~VRBArrangeObjectBase() { VRBArrangeObject_forget(this); }

namespace {

using K = EArrangeClass;

// Runs of kinds: first, last, model, class, argument. Later runs overwrite
// earlier ones; kinds no run names have no model.
struct SKindRun {
  // Both ends are inclusive, and the kinds of a run share one model, class and argument; the run
  // 59 to 64 fills six entries.
  int first;
  int last;
  const char* model;
  K klass;
  int arg;
};
constexpr SKindRun kKindRuns[] = {
    // first last model                                  class        argument
    {1, 1, "plants/si_plant_a/si_plant_a.efo", K::kGrass, 1},
    {2, 2, "plants/si_ash/si_ash.efo", K::kGrass, 2},
    {3, 3, "plants/si_reed/si_reed.efo", K::kGrass, 3},
    {4, 4, "plants/si_banana/si_banana.efo", K::kGrass, 4},
    {5, 5, "plants/si_lipstick/si_lipstick.efo", K::kGrass, 5},
    {6, 6, "plants/si_fern/si_fern.efo", K::kGrass, 6},
    {7, 7, "plants/si_rope/si_rope.efo", K::kGrass, 7},
    {8, 8, "plants/si_vine/si_vine.efo", K::kGrass, 8},
    {9, 9, "plants/si_sugar/si_sugar.efo", K::kGrass, 9},
    {11, 11, "ny_powerboat01.efo", K::kConnect, 1},
    {12, 12, "mn_butuzou.efo", K::kSimple, 0},
    {15, 15, "oso_ti_sanchan.efo", K::kConnect, 0},
    {16, 16, "oso_tt_diffuser.efo", K::kSimple, 1},
    {18, 18, "ny_bottle_a.efo", K::kConnect, 0},
    {19, 19, "ny_bottle_b.efo", K::kConnect, 0},
    {20, 20, "ny_bottle_c.efo", K::kConnect, 0},
    {21, 21, "ny_bottlecase_a.efo", K::kConnect, 0},
    {22, 22, "ny_drumcan.efo", K::kConnect, 0},
    {23, 23, "oso_ny_fruit_a.efo", K::kConnect, 0},
    {24, 24, "oso_ny_fruit_b.efo", K::kConnect, 0},
    {25, 25, "oso_ny_fruit_c.efo", K::kConnect, 0},
    {26, 26, "oso_ny_fruit_d.efo", K::kConnect, 0},
    {27, 27, "oso_ny_fruit_e.efo", K::kConnect, 0},
    {28, 28, "oso_ny_fruit_f.efo", K::kConnect, 0},
    {29, 29, "oso_ny_fruitstand.efo", K::kConnect, 0},
    {30, 30, "oso_ny_coin_s.efo", K::kConnect, 0},
    {31, 31, "oso_ny_coin_g.efo", K::kConnect, 0},
    {32, 32, "oso_ny_coin_b.efo", K::kConnect, 0},
    {33, 33, "oso_ny_pipechair.efo", K::kConnect, 0},
    {34, 34, "oso_ny_tank_oil.efo", K::kConnect, 0},
    {35, 35, "oso_ny_tank_water.efo", K::kConnect, 0},
    {36, 36, "oso_ny_tank_water_b.efo", K::kConnect, 0},
    {37, 37, "oso_ny_coconut.efo", K::kConnect, 0},
    {38, 38, "oso_ny_firedrum.efo", K::kConnect, 0},
    {39, 39, "oso_ny_bamboocase.efo", K::kConnect, 0},
    {40, 40, "oso_ny_18lcan.efo", K::kConnect, 0},
    {41, 42, "oso_ny_rock.efo", K::kConnect, 0},
    {43, 43, "oso_ny_wood.efo", K::kConnect, 0},
    {44, 44, "ny_bottlecase_b.efo", K::kConnect, 0},
    {45, 45, "ny_bottlecase_c.efo", K::kConnect, 0},
    {46, 46, "oso_ny_garlic.efo", K::kConnect, 0},
    {47, 47, "oso_ny_sausage01.efo", K::kConnect, 0},
    {48, 48, "oso_ny_sausage02.efo", K::kConnect, 0},
    {49, 49, "oso_ny_fruit_e_group.efo", K::kConnect, 0},
    {50, 50, "oso_ny_woodchair.efo", K::kConnect, 0},
    {51, 51, "oso_ny_bamboostool.efo", K::kConnect, 0},
    {52, 52, "oso_ny_firewood.efo", K::kConnect, 0},
    {53, 53, "oso_ny_gldrumcan.efo", K::kConnect, 0},
    {54, 54, "oso_ny_candlestand.efo", K::kConnect, 0},
    {55, 55, "ny_chemicaltank.efo", K::kConnect, 0},
    {56, 56, "oso_ny_jar01.efo", K::kConnect, 0},
    {57, 57, "oso_ny_jar02.efo", K::kConnect, 0},
    {58, 58, "oso_ny_jar03.efo", K::kConnect, 0},
    {59, 64, "oso_ti_sanchan.efo", K::kConnect, 0},
    {65, 65, "ny_gldrumcan_leaking.efo", K::kConnect, 0},
    {66, 66, "oso_ny_drumcan_spot.efo", K::kConnect, 0},
    {67, 67, "oso_ny_jar01_spot.efo", K::kConnect, 0},
    {68, 68, "oso_ny_jar02_spot.efo", K::kConnect, 0},
    {69, 69, "oso_ny_jar03_spot.efo", K::kConnect, 0},
    {70, 70, "oso_ny_candlestand", K::kConnect, 0},  // no extension: only its presence matters
    {71, 74, "oso_ti_sanchan.efo", K::kConnect, 0},
    {75, 75, "oso_ny_bosstank_set.efo", K::kConnect, 0},
    {77, 96, "oso_ti_sanchan.efo", K::kConnect, 0},
    {97, 97, "oso_ti_sanchan.efo", K::kNone, 0},
    {99, 103, "oso_ny_coinjar01.efo", K::kConnect, 0},
    {104, 109, "oso_ny_coinjar02.efo", K::kConnect, 0},
    {110, 110, "oso_ny_coinjar03.efo", K::kConnect, 0},
    {111, 116, "oso_ny_woodenbox.efo", K::kConnect, 0},
    {117, 122, "oso_ny_coinjar01.efo", K::kConnect, 0},
    {123, 128, "oso_ny_coinjar02.efo", K::kConnect, 0},
    {129, 129, "oso_ny_coinjar03.efo", K::kConnect, 0},
    {130, 135, "oso_ny_woodenbox.efo", K::kConnect, 0},
    {136, 136, "oso_ny_coinjar01.efo", K::kConnect, 0},
    {138, 138, "oso_ty_st5_hasira.efo", K::kConnect, 1},  // kept as the data names it
    {139, 139, "oso_ny_Pedestal.efo", K::kConnect, 2},
    {140, 140, "oso_ny_pedestal_before_p01.efo", K::kConnect, 2},
    {141, 141, "oso_ny_pedestal_before_p02.efo", K::kConnect, 2},
    {142, 142, "oso_ny_pedestal_before_p03.efo", K::kConnect, 2},
    {143, 143, "oso_ny_pedestal_before_p04.efo", K::kConnect, 2},
};

// Evaluated at compile time, where a run reaching past kind 143 would fail to build instead of
// writing outside the array.
constexpr std::array<SArrangeKind, kArrangeKindNum> makeKindTbl() {
  std::array<SArrangeKind, kArrangeKindNum> t{};
  for (SArrangeKind& k : t) k = {nullptr, K::kNone, 0};
  for (const SKindRun& r : kKindRuns) {
    for (int k = r.first; k <= r.last; ++k) t[static_cast<size_t>(k)] = {r.model, r.klass, r.arg};
  }
  return t;
}

// Counts kinds, not runs, and includes kind 97, which has a model but class kNone.
constexpr int countModels(const std::array<SArrangeKind, kArrangeKindNum>& t) {
  int n = 0;
  for (const SArrangeKind& k : t) n += k.model != nullptr ? 1 : 0;
  return n;
}

// The group digits' offsets, '0' first.
constexpr int kGroupOffset[] = {0, 10, 17, 76, 98, 137};

constexpr char kDecodeKey[] = "__ssp__";

}  // namespace

constinit const std::array<SArrangeKind, kArrangeKindNum> g_arrangeKindTbl = makeKindTbl();
// Eight kinds (0, 10, 13, 14, 17, 76, 98, 137) have no model.
static_assert(countModels(makeKindTbl()) == kArrangeKindNum - 8);

// Checks the range as well, so a caller that gets a model name may index g_arrangeKindTbl with the
// same kind.
const char* getOsoModelName(int kind) {
  if (kind < 0 || kind >= kArrangeKindNum) return nullptr;
  return g_arrangeKindTbl[static_cast<size_t>(kind)].model;
}

// Characters after the third digit are ignored, so a bone name may carry a suffix.
int VRBArrangeObject_decodeKind(const char* name, char lastGroup) {
  if (name == nullptr) return -1;
  const char* key = std::strstr(name, kDecodeKey);
  if (key == nullptr) return -1;
  // sizeof counts the terminating zero, so one is taken off to step over just the seven characters
  // of the key.
  const char* p = key + sizeof kDecodeKey - 1;
  // Each character is read only once the one before it was not the end.
  if (p[0] < '0' || p[0] > lastGroup || p[0] > '5') return -1;
  if (p[1] < '0' || p[1] > '9') return -1;
  if (p[2] < '0' || p[2] > '9') return -1;
  // Digits 312 give 12 + 76 = 88, and 506 gives 6 + 137 = 143. The largest result is 99 + 137 =
  // 236, beyond the kind table, so the range must be checked before the kind is used as an index.
  return (p[1] - '0') * 10 + (p[2] - '0') + kGroupOffset[p[0] - '0'];
}

bool VRBArrangeObject_sceneActive() { return g_pFNScene != nullptr && !g_pFNScene->m_bIdle; }

VRBArrangeObjectBase* new_ArrangeObject(int kind, const char*, ov::_sSerial::_sMatrix34& matrix,
                                        VRBArrangeArrayElem& element) {
  // Turns away negative and too large kinds as well as kinds without a model, so the table access
  // below stays in range.
  if (getOsoModelName(kind) == nullptr) return nullptr;
  const SArrangeKind& k = g_arrangeKindTbl[static_cast<size_t>(kind)];
  if (k.klass == K::kNone) return nullptr;
  // The classes built below join the current task manager in their constructors, so without one
  // nothing may be constructed.
  if (_acpTaskManager::getCurrentTaskManagerPtr() == nullptr) return nullptr;
  switch (k.klass) {
    case K::kConnect:
      return new TAOConnectObj(kind, element, matrix, static_cast<TAOConnectObj::eALIVEMODE>(k.arg), nullptr);
    case K::kSimple:
      return new TAOSimpleModel(kind, element, matrix, k.arg);
    case K::kGrass: {
      // Row 0, rows past the plant table and empty rows all give a null plant, and then nothing is
      // built.
      const SArrangeObject* plant = k.arg > 0 && k.arg < kPlantKindNum ? SAO_TBL[static_cast<size_t>(k.arg)] : nullptr;
      if (plant == nullptr || !VRBArrangeObjectPlant::buildable(kind, *plant)) return nullptr;
      return new TAOGrass(kind, element, *plant, matrix);
    }
    case K::kNone:
      break;
  }
  return nullptr;
}

// A missing bank manager or scene database leaves the tree uninitialized; the object still exists,
// and its hooks skip a tree that has no root.
TAOSimpleModel::TAOSimpleModel(int kind, VRBArrangeArrayElem& element, const ov::_sSerial::_sMatrix34& matrix,
                               int sceneHide)
    : VRBArrangeObjectBase(kind, element), _acpTask<TAOSimpleModel>(LINK_GROUP_HEAD), m_iSceneHide(sceneHide) {
  m_matWorld = matrix;
  ov::_sSerial::_sSceneDatabase* db =
      g_pBankManager != nullptr ? g_pBankManager->getSceneDatabase(getOsoModelName(kind), 0) : nullptr;
  if (db != nullptr) m_tree.initialize(TObjBase::getSceneManager(), db);
  m_tree.mtxBase = m_matWorld;
}

u8 TAOSimpleModel::calcFunc() {
  // The manager rewrites m_matWorld when the object's area moves to another slot, so the tree's
  // base is refreshed before update uses it.
  m_tree.mtxBase = m_matWorld;
  if (m_tree.getRoot() != nullptr) m_tree.update();
  return 1;
}

u8 TAOSimpleModel::drawFunc() {
  const bool hidden = m_iSceneHide == 1 && VRBArrangeObject_sceneActive();
  if (!hidden && m_tree.getRoot() != nullptr) m_tree.addScene();
  // Returns 1 even when hidden or without a tree, so the call still counts against the draw
  // budget.
  return 1;
}
