// The virtual resource table and the stage bindings: which model each
// virtual resource id of the story-scene layouts stands for, with the shadow
// role its scene database takes, and which ids each stage's scene layout
// binds before its scenes play.
#include <cstddef>
#include <span>

#include "game/layout/FNScene.h"
#include "game/layout/Fenwirth.h"
#include "game/presentation/ShadowStates.h"
#include "game/shell/BankManager.h"
#include "game/shell/debug/Console.h"
#include "layout/kernel/FnkDataInst.h"
#include "platform/arcade/game/System.h"

namespace {

using ov::_sSerial::_sSceneDatabase;

// A shadow mode: the role installer and its light-scattering flag; mode 0
// installs nothing.
struct ShadowMode {
  // Called with the model's scene database and the flag below; null means there is no role to
  // install.
  void (*install)(_sSceneDatabase*, bool);
  bool flag;
};
using Install = void (*)(_sSceneDatabase*, bool);
// The index is the mode number used in kVirtualResources. After mode 0 the roles come in pairs,
// the odd mode with the flag off and the even one with it on: 5 is caster and receiver without it,
// 6 the same role with it. Inserting a row in the middle would shift the meaning of every later
// number. The casts select the function with the (database, bool) signature.
constexpr ShadowMode kShadowModes[] = {
    {nullptr, false},
    {static_cast<Install>(setStateShadowCaster), false},
    {static_cast<Install>(setStateShadowCaster), true},
    {static_cast<Install>(setStateShadowReceiver), false},
    {static_cast<Install>(setStateShadowReceiver), true},
    {static_cast<Install>(setStateShadowCasterReceiver), false},
    {static_cast<Install>(setStateShadowCasterReceiver), true},
    {static_cast<Install>(setStateShadowCasterReceiverNoSelf), false},
    {static_cast<Install>(setStateShadowCasterReceiverNoSelf), true},
};

// One row per virtual resource id, in id order.
struct VirtualResource {
  // Repeats the row's position so that rowsInIdOrder can check it; lookups go by index and do not
  // read this field.
  int id;
  const char* path;  // the model's scene database
  int shadow;        // a mode of kShadowModes
};
// Columns: id, model, shadow mode.
constexpr VirtualResource kVirtualResources[] = {
    {0, "model/char/si_calder/si_calder.efo", 7},
    {1, "model/char/si_pessa/si_pessa.efo", 7},
    {2, "model/vehicle/su_jeep03/su_jeep03.efo", 5},
    {3, "model/char/si_crew_01/si_crew_01.efo", 7},
    {4, "model/char/si_crew_02/si_crew_02.efo", 7},
    {5, "model/char/si_crew_03/si_crew_03.efo", 7},
    {6, "model/char/si_crew_04/si_crew_04.efo", 7},
    {7, "model/char/si_crew_05/si_crew_05.efo", 7},
    {8, "model/char/si_crew_06/si_crew_06.efo", 7},
    {9, "model/enemy/tt_spider_a/tt_spider_a.efo", 1},
    {10, "model/enemy/tt_cobalt_spider/tt_cobalt_spider.efo", 1},
    {11, "model/accessories/stage01/stage01_action01_wall_first/stage01_action01_wall_first.efo", 6},
    {12, "model/accessories/stage01/stage01_action01_wall_second/stage01_action01_wall_second.efo", 6},
    {13, "model/accessories/stage01/stage01_action01_wall_last/stage01_action01_wall_last.efo", 6},
    {14, "model/accessories/stage01/stage01_boss_gate/stage01_boss_gate.efo", 6},
    {15, "model/vehicle/ny_powerboat01/ny_powerboat01.efo", 5},
    {16, "model/dummy/dummy.efo", 0},
    {17, "model/accessories/tt_guide_map/tt_guide_map.efo", 0},
    {18, "model/accessories/stage02/ny_oar_a/ny_oar_a.efo", 0},
    {19, "model/accessories/stage01/dirty_wood/dirty_wood.efo", 6},
    {20, "model/accessories/stage02/ny_fall/ny_fallout/ny_fallout.efo", 0},
    {21, "model/accessories/stage02/ny_fall/ny_fallin/ny_fallin.efo", 0},
    {22, "model/accessories/stage02/ny_fall/ny_fallbase_out/ny_fallbase_out.efo", 0},
    {23, "model/accessories/stage02/ny_fall/ny_fallbase_in/ny_fallbase_in.efo", 0},
    {24, "model/char/si_ulf/si_ulf.efo", 7},
    {25, "model/char/si_sorn/si_sorn.efo", 7},
    {26, "model/enemy/ny_snakefeeder/ny_snakefeeder.efo", 1},
    {27, "model/char/si_bram/si_bram.efo", 7},
    {28, "model/vehicle/su_helicopter/su_helicopter.efo", 5},
    {29, "model/enemy/su_mantis/su_mantis.efo", 1},
    {30, "model/accessories/ny_fal_auth/ny_fal_auth.efo", 0},
    {31, "model/accessories/ny_slingshot/ny_slingshot.efo", 0},
    {32, "model/enemy/su_camel_spider/su_camel_spider.efo", 1},
    {33, "model/accessories/stage03/action03_rocks/action03_rocks.efo", 6},
    {34, "model/char/si_arm_r_l/si_arm_r_l.efo", 5},
    {35, "model/char/si_arm_r_r/si_arm_r_r.efo", 5},
    {36, "model/char/si_arm_m_l/si_arm_m_l.efo", 5},
    {37, "model/char/si_arm_m_r/si_arm_m_r.efo", 5},
    {38, "model/accessories/stage03/parts01c_door/parts01c_door.efo", 4},
    {39, "model/accessories/stage01/stage01_action03_ab_boards/stage01_action03_ab_boards.efo", 6},
    {40, "model/accessories/stage01/stage01_action03_cd_boards/stage01_action03_cd_boards.efo", 6},
    {41, "model/accessories/stage02/ny_radio/ny_radio.efo", 0},
    {42, "model/accessories/stage03/ny_sunglass/ny_sunglass.efo", 0},
    {43, "model/enemy/su_flea/su_flea.efo", 1},
    {44, "model/char/si_pilot/si_pilot.efo", 7},
    {45, "model/accessories/stage03/mn_butuzou/mn_butuzou.efo", 6},
    {46, "model/accessories/si_rik_bag/si_rik_bag.efo", 7},
    {47, "model/accessories/si_mire_bag/si_mire_bag.efo", 7},
    {48, "model/accessories/stage05/tt_bird/tt_bird.efo", 0},
    {49, "model/vehicle/su_elephant02/su_elephant02.efo", 5},
    {50, "model/char/si_tobbo/si_tobbo.efo", 7},
    {51, "model/accessories/si_tobbo_pendant/si_tobbo_pendant.efo", 0},
    {52, "model/accessories/si_mire_pendant/si_mire_pendant.efo", 0},
    {53, "model/accessories/stage06/tt_ratline/tt_ratline.efo", 0},
    {54, "model/accessories/stage05/tt_village_sign/tt_village_sign.efo", 6},
    {55, "model/accessories/stage06/tt_mushroom/tt_mushroom.efo", 0},
    {56, "model/accessories/stage06/tt_mushroom_solid/tt_mushroom_solid.efo", 0},
    {57, "model/accessories/ny_stick/ny_stick.efo", 0},
    {58, "model/accessories/si_send_pendant/si_send_pendant.efo", 0},
    {59, "model/accessories/si_finalshot/si_finalshot.efo", 0},
    {60, "model/char/si_local_01/si_local_01.efo", 7},
    {61, "model/char/si_local_02/si_local_02.efo", 7},
    {62, "model/accessories/stage06/tt_mushroom_low/tt_mushroom_low.efo", 0},
    {63, "model/enemy/su_plant_flower_l/su_plant_flower_l.efo", 1},
    {64, "model/enemy/su_plant_flower_s/su_plant_flower_s.efo", 1},
    {65, "model/enemy/su_plant_stalk/su_plant_stalk.efo", 1},
    {66, "model/enemy/su_plant_syokusyu_a/su_plant_syokusyu_a.efo", 1},
    {67, "model/enemy/su_plant_syokusyu_moto/su_plant_syokusyu_moto.efo", 1},
    {68, "model/accessories/stage05/tt_ruin_wrecks/tt_ruin_wrecks.efo", 0},
    {69, "model/accessories/ny_chemicaltank/ny_chemicaltank.efo", 0},
    {70, "model/accessories/ny_gldrumcan/ny_gldrumcan.efo", 0},
    {71, "model/accessories/ny_gldrumcan_leaking/ny_gldrumcan_leaking.efo", 0},
    {72, "model/oso/oso_ti_tovrel/oso_ti_tovrel.efo", 6},
    {73, "model/accessories/ny_Pedestal/ny_Pedestal.efo", 6},
    {74, "model/accessories/ny_pedestal_before_p01/ny_pedestal_before_p01.efo", 6},
    {75, "model/accessories/stage05/ny_pedestal_after/ny_pedestal_after.efo", 6},
    {76, "model/accessories/stage05/tt_broken_column/tt_broken_column.efo", 6},
    {77, "model/enemy/su_butterfly_b/su_butterfly_b.efo", 1},
    {78, "model/enemy/su_butterfly_g/su_butterfly_g.efo", 1},
    {79, "model/enemy/su_butterfly_r/su_butterfly_r.efo", 1},
    {80, "model/char/si_bram_easy/si_bram_easy.efo", 7},
    {81, "model/char/si_ulf_easy/si_ulf_easy.efo", 7},
    {82, "model/char/si_sorn_easy/si_sorn_easy.efo", 7},
    {83, "model/char/si_calder_d/si_calder_d.efo", 7},
    {84, "model/char/si_pessa_d/si_pessa_d.efo", 7},
    {85, "model/enemy/su_mushroom_spider/su_mushroom_spider.efo", 1},
    {86, "model/enemy/su_plant_syokusyu_b/su_plant_syokusyu_b.efo", 1},
    {87, "model/accessories/ny_pedestal_before_p02/ny_pedestal_before_p02.efo", 6},
    {88, "model/accessories/ny_pedestal_before_p03/ny_pedestal_before_p03.efo", 6},
    {89, "model/accessories/ny_pedestal_before_p04/ny_pedestal_before_p04.efo", 6},
    {90, "model/accessories/ty_st5_hasira/ty_st5_hasira.efo", 6},
    {91, "model/accessories/stage05/tt_growing_plant/tt_growing_plant.efo", 6},
    {92, "model/enemy/su_butterfly/su_butterfly.efo", 1},
    {93, "model/accessories/stage02/mn_st2_kanpan/mn_st2_kanpan.efo", 6},
    {94, "model/enemy/su_flea_5/su_flea_5.efo", 6},
    {95, "model/char/si_guide/si_guide.efo", 7},
    {96, "model/oso/oso_tt_diffuser/oso_tt_diffuser.efo", 6},
    {97, "model/accessories/stage05/tt_calc/tt_calc.efo", 6},
    {98, "model/char/si_dum/si_dum.efo", 7},
};
// Ties the table's length to the bound that setVirtualResourceData tests before it indexes the
// table. A new row therefore needs kVirtualResourceNum raised with it.
static_assert(std::size(kVirtualResources) == vrbFenwirth::kVirtualResourceNum);

// Evaluated by the compiler through the static_assert below, so a misplaced row stops the build
// and costs nothing at run time.
constexpr bool rowsInIdOrder() {
  for (size_t i = 0; i < std::size(kVirtualResources); ++i) {
    const VirtualResource& r = kVirtualResources[i];
    // With nine shadow modes the valid numbers are 0 to 8. A row with id 12 placed at index 11
    // fails the first test, and a shadow mode of 9 fails the last one.
    if (r.id != static_cast<int>(i) || r.shadow < 0 || r.shadow >= static_cast<int>(std::size(kShadowModes))) {
      return false;
    }
  }
  return true;
}
static_assert(rowsInIdOrder(), "row n is id n and every shadow mode is known");

// The ids each stage binds into its scene layout, in binding order.
constexpr int kStage1[] = {0, 1, 2, 10, 11, 12, 13, 17, 19, 39, 40, 46, 47, 62, 95};
// The numbers are ids of kVirtualResources, so 93 here is the mn_st2_kanpan model. The lists are
// not checked at compile time; an id outside the table is dropped by setVirtualResourceData
// without a message.
constexpr int kStage2[] = {0, 1, 15, 18, 41, 46, 47, 62, 83, 84, 93, 95};
constexpr int kStage3[] = {0, 1, 26, 29, 30, 45, 95};
constexpr int kStage4[] = {0, 1};
constexpr int kStage5[] = {0,  1,  10, 15, 28, 30, 40, 44, 46, 47, 48, 49, 50, 51, 52, 54, 57, 58, 60, 61, 62, 63,
                           64, 65, 66, 67, 68, 69, 73, 74, 75, 76, 77, 78, 79, 86, 87, 88, 89, 90, 91, 94, 95};
constexpr int kStage6[] = {0, 1, 17, 28, 30, 31, 34, 35, 37, 44, 52, 53, 55, 58, 59, 60, 61, 62, 72, 92};
// Ids 80 to 82, the models with the _easy suffix, are bound by this stage alone, as are 96 and 97.
constexpr int kStage7[] = {0,  1,  10, 15, 28, 30, 34, 37, 40, 44, 46, 47, 48, 49, 50, 51, 52, 54, 58, 63, 64, 65, 66,
                           67, 68, 69, 73, 74, 76, 77, 78, 79, 80, 81, 82, 86, 87, 88, 89, 90, 91, 94, 95, 96, 97};

// Columns: stage, its scene layout, the ids it binds. Stage 4's layout is
// the 4:3 one when those layouts are in use; stage 7's lies in the stage-5
// folder.
struct StageBinding {
  int stage;
  const char* layout;
  // A view that owns nothing. It points into the kStage arrays above, which have static storage
  // and so outlive every use.
  std::span<const int> ids;
};
// Rows are found by comparing the stage field, not by position, so their order is free, but a
// stage should have one row only: the search stops at the first match.
constexpr StageBinding kStageBindings[] = {
    {1, "scene/stage1/stage1.fnr", kStage1},   {2, "scene/stage2/stage2.fnr", kStage2},
    {3, "scene/stage3/stage3.fnr", kStage3},   {4, "scene/affinity/affinity.fnr", kStage4},
    {5, "scene/stage5/stage5.fnr", kStage5},   {6, "scene/stage6/stage6.fnr", kStage6},
    {7, "scene/stage5/stage7.fnr", kStage7},
};

// The boss gate of stage 1 also stands in the spider's rising layout.
constexpr int kSpiderRisingId = 14;
// Looked up under its bare file name, whereas the stage layouts are looked up with their folder.
constexpr const char* kSpiderRising = "mn_spiderrising.fnr";

// The data instance of a loaded layout, or null. Data number 0 counts as
// not loaded, as it does throughout the stage bindings.
FnkDataInst* loadedLayout(const char* name) {
  // The bank manager is tested here so that setVirtualResource can run without one; it then finds
  // no layout and binds nothing.
  if (g_pBankManager == nullptr) return nullptr;
  const int data = g_pBankManager->getFNDataNo(name, 2);
  // The upper bound keeps the number inside the manager's slot table before it is used as an
  // index. Together with the lower bound it also turns a negative result of the lookup into null.
  if (data <= 0 || data >= vrbBankManager::kSlotNum) return nullptr;
  // The slot's instance may itself be null, which callers treat the same as a layout that is not
  // loaded.
  return g_pBankManager->getLayoutResourceSlot(data).pInstance;
}

}  // namespace

// Puts one model in place of virtual resource id in the given layout, then gives the model its
// shadow role. The id does double duty: it selects the row of kVirtualResources and is the
// resource number handed to the layout. For id 0 that means the si_calder database goes in as
// resource 0 and is then set up by mode 7, caster and receiver without self-shadowing, with the
// flag off.
void vrbFenwirth::setVirtualResourceData(FnkDataInst* instance, int id) {
  if (instance == nullptr || id < 0 || id >= kVirtualResourceNum || g_pBankManager == nullptr) return;
  const VirtualResource& row = kVirtualResources[id];
  _sSceneDatabase* database = g_pBankManager->getSceneDatabase(row.path, 2);
  // A model without a database is skipped silently, and the layout keeps whatever it had for this
  // id; the caller goes on with its next id.
  if (database == nullptr) return;
  // The replacement comes before the shadow setup, so a refused one is logged and leaves the
  // database's shadow states untouched.
  if (!instance->OverwriteResourceInstance(database, id, false, false)) {
    g_dbgConsole.errPrintf("OverwriteResourceInstance Failed [%s][%d]\n", row.path, id);
    return;
  }
  const ShadowMode& mode = kShadowModes[row.shadow];
  // The role is installed on the scene database itself, not on the layout instance. A model with
  // mode 0, such as id 16, keeps the states its database already has.
  if (mode.install != nullptr) mode.install(database, mode.flag);
}

// Finds the stage's row and passes each of its ids to setVirtualResourceData in list order. The
// layout and its models have to be obtainable from the bank manager at the time of the call,
// because whatever is not found is skipped and nothing here tries again. A stage number without a
// row does nothing.
void vrbFenwirth::setVirtualResource(int stage) {
  for (const StageBinding& b : kStageBindings) {
    if (b.stage != stage) continue;
    const char* layout = b.layout;
    // Only the layout name changes in the 4:3 modes; the ids still come from the stage 4 row.
    if (stage == 4 && g_iScreenMode != 0) layout = "scene/affinity/affinity43.fnr";
    if (FnkDataInst* instance = loadedLayout(layout)) {
      for (const int id : b.ids) setVirtualResourceData(instance, id);
    }
    if (stage == 1) {
      // Looked up separately from the stage layout, so either one can be bound when the other is
      // not loaded. Id 14 is not in kStage1, so this is the one place that binds it.
      if (FnkDataInst* rising = loadedLayout(kSpiderRising)) setVirtualResourceData(rising, kSpiderRisingId);
    }
    // Ends the search once the stage's row is handled, whether or not its layout was loaded.
    return;
  }
}

// Binds nothing itself: it hands the stage number to the scene player's startOpening, and does
// nothing when there is no scene player.
void vrbFenwirth::preSetVirtualResource(int stage) {
  if (g_pFNScene != nullptr) g_pFNScene->startOpening(stage);
}
