// The bank manager's start and end: the banks opened at start-up, the start
// set, the resident list, and the fonts of the 2D layout runtime.
#include <cstdio>
#include <cstring>

#include "base/files/File.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "game/shell/BankManager.h"
#include "game/shell/Main.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/debug/Console.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "platform/arcade/game/System.h"

namespace {

// ---------------------------------------------------------------------------
// The resident list: the files that stay loaded across stage changes. The
// start set loads the same names in the same order, except the guide model
// (resident only; the preload driver loads it in its display variant) and
// the last pair of the extra group (loaded only).

enum ListUse : u8 { kBoth = 0, kResidentOnly = 1, kLoadOnly = 2 };

// One run of file names sharing a prefix. forCommonNames joins the prefix with each item, so a
// table of short tails stands for full bank names.
struct Group {
  // Holds the bank, the folder and the common start of the file names.
  const char* prefix;
  const char* const* items;  // null-terminated; each completes the prefix
  // The collision-grid form "<prefix><item>_col/coldiv_<item>_col.pvo".
  bool grid;
  // Items from this index on are used only as `tailUse` says.
  int tailFrom;
  // Items before tailFrom count as kBoth whatever this says.
  ListUse tailUse;
};

// The first item gives "stage1:stage1/anim/char/arm/stage01/kw_arm_st1_b02l.ixo". The closing null
// must stay last in each of these tables, as the walk has no other end.
const char* const kArmStage1[] = {
    "b02l.ixo",  "b03l.ixo",  "b04l.ixo",  "b04la.ixo", "b04lb.ixo", "b06la.ixo", "b06lb.ixo", "b07la.ixo",
    "b07lb.ixo", "b08l.ixo",  "b08r.ixo",  "n02la.ixo", "n02lb.ixo", "n03g.ixo",  "n03l.ixo",  "n03r.ixo",
    "n04l.ixo",  "n05l.ixo",  "n05la.ixo", "n05lb.ixo", "n06la.ixo", "n06lb.ixo", "n07la.ixo", "n07lb.ixo",
    "n08la.ixo", "n08lb.ixo", "n09la.ixo", "n09lb.ixo", "n10la.ixo", "n10lb.ixo", "n11l.ixo",  "n11r.ixo",
    nullptr};
// These items start in different ways (out, st2_, oar_), so the group's prefix stops at "kw_arm_"
// and the items carry the rest.
const char* const kArmStage2[] = {
    "out00r.ixo",      "st2_b01la.ixo",   "st2_b01lb.ixo",   "st2_b03l.ixo",    "st2_b03r.ixo",    "st2_b04l.ixo",
    "st2_b04o.ixo",    "st2_b04r.ixo",    "st2_b05l.ixo",    "st2_b06l.ixo",    "st2_b06o.ixo",    "st2_b06r.ixo",
    "st2_n01l.ixo",    "st2_n01m.ixo",    "st2_n01r.ixo",    "st2_n03l.ixo",    "st2_n03m.ixo",    "st2_n03r.ixo",
    "st2_n04l.ixo",    "st2_n04r.ixo",    "st2_n05l.ixo",    "st2_n05o.ixo",    "st2_n05r.ixo",    "st2_n06l.ixo",
    "st2_n06o.ixo",    "st2_n06r.ixo",    "st2_n07l.ixo",    "st2_n07o.ixo",    "st2_n07r.ixo",    "oar_b01l.ixo",
    "oar_b01o.ixo",    "oar_b01r.ixo",    "oar_b02l.ixo",    "oar_b02o.ixo",    "oar_b02r.ixo",    "oar_b03l.ixo",
    "oar_b03la.ixo",   "oar_b03lb.ixo",   "oar_b03lc.ixo",   "oar_b03o.ixo",    "oar_b03oa.ixo",   "oar_b03ob.ixo",
    "oar_b03oc.ixo",   "oar_b03r.ixo",    "oar_b03ra.ixo",   "oar_b03rb.ixo",   "oar_b03rc.ixo",   "oar_b04la.ixo",
    "oar_b04lb.ixo",   "oar_b04oa.ixo",   "oar_b04ob.ixo",   "oar_b04ra.ixo",   "oar_b04rb.ixo",   "oar_n01l.ixo",
    "oar_n01o.ixo",    "oar_n01r.ixo",    "oar_n02l.ixo",    "oar_n02o.ixo",    "oar_n02r.ixo",    "oar_n03l.ixo",
    "oar_n03la.ixo",   "oar_n03lb.ixo",   "oar_n03lc.ixo",   "oar_n03o.ixo",    "oar_n03oa.ixo",   "oar_n03ob.ixo",
    "oar_n03oc.ixo",   "oar_n03r.ixo",    "oar_n03ra.ixo",   "oar_n03rb.ixo",   "oar_n03rc.ixo",   "oar_n04la.ixo",
    "oar_n04lb.ixo",   "oar_n04oa.ixo",   "oar_n04ob.ixo",   "oar_n04ra.ixo",   "oar_n04rb.ixo",   "oar_out00l.ixo",
    "oar_out00o.ixo",  "oar_out00r.ixo",  "st2_b08l.ixo",    "st2_b08p.ixo",    "st2_b08r.ixo",    "st2_n08l.ixo",
    "st2_n08p.ixo",    "st2_n08r.ixo",    nullptr};
const char* const kButterfly[] = {
    "body_1.pvo",    "body_2.pvo",    "body_3.pvo",    "body_4.pvo",    "body_5.pvo",    "hane_a1_L.pvo",
    "hane_a1_R.pvo", "hane_a2_L.pvo", "hane_a2_R.pvo", "hane_a3_L.pvo", "hane_a3_R.pvo", "hane_a4_L.pvo",
    "hane_a4_R.pvo", "hane_a5_L.pvo", "hane_a5_R.pvo", "hane_b1_L.pvo", "hane_b1_R.pvo", "hane_b2_L.pvo",
    "hane_b2_R.pvo", "hane_b3_L.pvo", "hane_b3_R.pvo", "hane_b4_L.pvo", "hane_b4_R.pvo", "hane_b5_L.pvo",
    "hane_b5_R.pvo", "hane_c1_L.pvo", "hane_c1_R.pvo", "hane_c2_L.pvo", "hane_c2_R.pvo", "hane_c3_L.pvo",
    "hane_c3_R.pvo", "hane_c4_L.pvo", "hane_c4_R.pvo", "hane_c5_L.pvo", "hane_c5_R.pvo", "head.pvo",
    "leg_a1_L.pvo",  "leg_a1_R.pvo",  "leg_a2_L.pvo",  "leg_a2_R.pvo",  "leg_a3_L.pvo",  "leg_a3_R.pvo",
    "leg_a4_L.pvo",  "leg_a4_R.pvo",  "leg_b1_L.pvo",  "leg_b1_R.pvo",  "leg_b2_L.pvo",  "leg_b2_R.pvo",
    "leg_b3_L.pvo",  "leg_b3_R.pvo",  "leg_b4_L.pvo",  "leg_b4_R.pvo",  "leg_c1_L.pvo",  "leg_c1_R.pvo",
    "leg_c2_L.pvo",  "leg_c2_R.pvo",  "leg_c3_L.pvo",  "leg_c3_R.pvo",  "leg_c4_L.pvo",  "leg_c4_R.pvo",
    nullptr};
const char* const kLethocerus[] = {"body.pvo", "forearm1_L.pvo", "forearm2_L.pvo", "forearm3_L.pvo", "head2.pvo",
                                   nullptr};
// For groups whose prefix is already a full file name; the single item makes the walk give that
// name once.
const char* const kWhole[] = {"", nullptr};
// Each .fnd stands just before its .fnr, and the list is loaded in this order. Keep the pairs
// together when adding effects.
const char* const kEffects5[] = {"mn_firesmoke01.fnd", "mn_firesmoke01.fnr", "mn_firesmoke02.fnd",
                                 "mn_firesmoke02.fnr", "mn_firesmoke03.fnd", "mn_firesmoke03.fnr",
                                 "ny_firewood01.fnd",  "ny_firewood01.fnr",  nullptr};
const char* const kEffects6[] = {"02.fnd", "02.fnr", "04.fnd", "04.fnr", "06.fnd",     "06.fnr",     "07.fnd",
                                 "07.fnr", "08.fnd", "08.fnr", "11.fnd", "11.fnr", "loop01.fnd", "loop01.fnr",
                                 nullptr};
// The group's tailFrom of 4 counts into this table: items 0 to 3 are shared and the auth_fadeout
// pair at 4 and 5 is the tail. An item added before that pair needs tailFrom raised with it.
const char* const kExtra[] = {"gamestop.fnd",     "gamestop.fnr",     "gameclear.fnd", "gameclear.fnr",
                              "auth_fadeout.fnd", "auth_fadeout.fnr", nullptr};
const char* const kParts2[] = {"a.ixo", "b_01.ixo", "b_02.ixo", "b_04.ixo", nullptr};
const char* const kParts5[] = {"a.ixo", "b.ixo", nullptr};
// Grid items carry no extension, because the name goes into the path twice, once for the folder
// and once for the file.
const char* const kGrid1[] = {"st1_parts01a_01", "st1_parts01a_02", "st1_parts01b_01", "st1_parts01b_02",
                              "st1_parts01b_03", "st1_parts01b_04", "st1_parts02a",    "st1_parts03a_01",
                              "st1_parts03a_02", nullptr};
const char* const kGrid2[] = {"st2_parts01a",    "st2_parts01b",    "st2_parts01c",    "st2_parts02a",
                              "st2_parts02b_01", "st2_parts02b_02", "st2_parts02b_03", nullptr};
const char* const kGrid3[] = {"st3_parts01a",    "st3_parts01b_01", "st3_parts01b_02", "st3_parts01b_03",
                              "st3_parts01b_04", "st3_parts01b_05", "st3_parts01c",    "st3_parts01d_01",
                              "st3_parts01d_02", "st3_parts01d_03", nullptr};
const char* const kGrid5[] = {"st5_parts01a", "st5_parts01b", "st5_parts02a",
                              "st5_parts02b", "st5_parts08a", "st5_parts08b", nullptr};

// 1073741824, far beyond any item index, so a group with this tailFrom has no tail.
constexpr int kAll = 1 << 30;

// Rows are walked from top to bottom, so this is also the load order. The last row matters to
// set_CommonFlag, which returns the hit count of the last name.
const Group kCommonList[] = {
    {"stage1:stage1/anim/char/arm/stage01/kw_arm_st1_", kArmStage1, false, kAll, kBoth},
    {"stage2:stage2/anim/char/arm/stage02/kw_arm_", kArmStage2, false, kAll, kBoth},
    {"stage6:stage6/collision/enemy/su_butterfly_col/col_colli_j_bu", kButterfly, false, kAll, kBoth},
    {"stage2:stage2/collision/enemy/ny_lethocerus_col/col_colli_j_", kLethocerus, false, kAll, kBoth},
    {"stage2:stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", kWhole, false, kAll, kBoth},
    {"stage5:stage5/other/fenwirth/effect/stage5/", kEffects5, false, kAll, kBoth},
    {"stage6:stage6/other/fenwirth/effect/stage6/mn_st6_", kEffects6, false, kAll, kBoth},
    {"extra:extra/other/fenwirth/extra/ok_sp_", kExtra, false, 4, kLoadOnly},
    {"stage2:stage2/anim/field/stage2/st2_parts02", kParts2, false, kAll, kBoth},
    {"stage5:stage5/anim/field/stage5/st5_parts08", kParts5, false, kAll, kBoth},
    {"stage5:stage5/model/char/si_guide/si_guide.efo", kWhole, false, 0, kResidentOnly},
    {"stage1:stage1/collision/field/stage1/", kGrid1, true, kAll, kBoth},
    {"stage2:stage2/collision/field/stage2/", kGrid2, true, kAll, kBoth},
    {"stage3:stage3/collision/field/stage3/", kGrid3, true, kAll, kBoth},
    {"stage5:stage5/collision/field/stage5/", kGrid5, true, kAll, kBoth},
};

// Calls f(name) for every name of the list the use selects, in order.
template <typename F>
void forCommonNames(ListUse use, F f) {
  // One buffer serves all names and is overwritten on each turn, so f must use the name at once or
  // copy it. A name longer than the buffer would be cut short, not overflow it.
  char name[vrbBankManager::kNameSize];
  for (const Group& group : kCommonList) {
    for (int i = 0; group.items[i] != nullptr; ++i) {
      // In the extra group item 3 is still kBoth while item 4 is kLoadOnly, so a kResidentOnly
      // walk skips item 4. The guide group has tailFrom 0, so its one item is all tail.
      const ListUse itemUse = i >= group.tailFrom ? group.tailUse : kBoth;
      if (itemUse != kBoth && itemUse != use) continue;
      if (group.grid) {
        // The item st5_parts01a becomes
        // "stage5:stage5/collision/field/stage5/st5_parts01a_col/coldiv_st5_parts01a_col.pvo".
        std::snprintf(name, sizeof name, "%s%s_col/coldiv_%s_col.pvo", group.prefix, group.items[i], group.items[i]);
      } else {
        std::snprintf(name, sizeof name, "%s%s", group.prefix, group.items[i]);
      }
      f(static_cast<const char*>(name));
    }
  }
}

// ---------------------------------------------------------------------------
// Start-up

struct Archive {
  int bank;
  const char* path;
};
// Kept apart from the other archives because it must be open before the fonts are read, while the
// rest are opened after that.
const Archive kSystemArchive = {vrbBankManager::BANK_SYSTEM, "./data/bank_system.xaf"};
const Archive kArchives[] = {
    {vrbBankManager::BANK_COMMON, "./data/bank_common.xaf"},   {vrbBankManager::BANK_STAGE1, "./data/bank_stage1.xaf"},
    {vrbBankManager::BANK_STAGE2, "./data/bank_stage2.xaf"},   {vrbBankManager::BANK_STAGE3, "./data/bank_stage3.xaf"},
    {vrbBankManager::BANK_STAGE5, "./data/bank_stage5.xaf"},   {vrbBankManager::BANK_STAGE6, "./data/bank_stage6.xaf"},
    {vrbBankManager::BANK_ARRANGE, "./data/bank_arrange.xaf"}, {vrbBankManager::BANK_EXTRA, "./data/bank_extra.xaf"},
};
// Closed at shutdown, in this order.
const int kCloseOrder[] = {10, 9, 8, 7, 5, 4, 3, 2, 1, 0};

// The layouts every run needs; the action layouts come in the region's
// language (region 1: Japanese texts), the system layout (the coin and
// credit display) in the screen mode's variant: the wide screen's, or the
// 4:3 one in the 4:3 windows.
void loadStartSet(vrbBankManager* banks) {
  // Layouts go in as pairs, the .fnd before its .fnr, here and in the table below.
  banks->load("system:system/other/fenwirth/hud/continue.fnd", false);
  banks->load("system:system/other/fenwirth/hud/continue.fnr", false);
  // Only region 1 takes the first pair; all other regions share the English one.
  if (acpSystem::getRegion() == 1) {
    banks->load("/ok_sp_action.fnd", false);
    banks->load("/ok_sp_action.fnr", false);
  } else {
    banks->load("/ok_sp_English_action.fnd", false);
    banks->load("/ok_sp_English_action.fnr", false);
  }
  // Mode 0 alone counts as wide. Both system files are chosen by this one flag, so the .fnd and
  // .fnr cannot come from different variants.
  const bool wide = g_iScreenMode == 0;
  const char* const kLayouts[] = {
      "/ok_sp_game.fnd",
      "/ok_sp_game.fnr",
      wide ? "/ok_system.fnd" : "/ok_43_system.fnd",
      wide ? "/ok_system.fnr" : "/ok_43_system.fnr",
      "system:system/other/fenwirth/hud/serihu.fnd",
      "system:system/other/fenwirth/hud/serihu.fnr",
      "system:system/other/fenwirth/qv_dummy.fnd",
      "system:system/other/fenwirth/qv_dummy.fnr",
  };
  for (const char* path : kLayouts) banks->load(path, false);
}

// ---------------------------------------------------------------------------
// Fonts

struct FontRow {
  // One font file, the member that holds it and the manager slots that use it.
  const char* file;
  // Index into m_fontDatabase; the rows must not share one, or a later font would be created over
  // an earlier one.
  int database;  // member index
  int slots[2];  // font manager slots; -1 none
  const char* failure;
};
// The database index and the slot are separate numbers: the first font fills slots 0 and 1 from
// member 1, and the last sits in member 6 but slot 10.
const FontRow kFonts[] = {
    {"system:system/other/font/vrbFont_0000.mfo", 1, {0, 1}, "Font Create Failed 1."},
    {"system:system/other/font/vrbFont_0001.mfo", 2, {2, -1}, "Font Create Failed 2."},
    {"system:system/other/font/vrbFont_0002.mfo", 3, {3, -1}, "Font Create Failed 3."},
    {"system:system/other/font/vrbFont_0003.mfo", 4, {4, -1}, "Font Create Failed 4."},
    {"system:system/other/font/vrbFont_video.mfo", 5, {5, -1}, "Font Create Failed 5."},
    {"system:system/other/font/vrbFont_ThaiVRB.mfo", 6, {10, -1}, "Font Create Failed 10."},
};

}  // namespace

// Gives value to the flag of each resident file, 1 after loading and 0 before closing. The result
// is the hit count of the last name in the list, not a total.
int vrbBankManager::set_CommonFlag(int value) {
  int hits = 0;
  forCommonNames(kResidentOnly, [&](const char* name) {
    int bank = -1, index = -1;
    hits = searchBankFile(name, &bank, &index);
    // A name found in no bank leaves bank and index at -1 and must not reach setFlag. With several
    // hits only the first file is flagged.
    if (hits > 0) setFlag(bank, index, value);
  });
  return hits;
}

// Loads the shared names and the extra group's last pair. The kLoadOnly walk passes over the guide
// model, which is asked for separately at the end.
void vrbBankManager::load_Common() {
  forCommonNames(kLoadOnly, [&](const char* name) { load(name, false); });
  gLoadRequestGuide();
}

// Reads the fonts, gives them to the font manager, then starts the layout runtime. The system
// archive must already be open, as the font files come from it.
void vrbBankManager::initFenwirthSystem() {
  // Without the main object both layers are null, and the calls below receive null.
  ov::_sSceneManager* layer1 = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager1 : nullptr;
  ov::_sSceneManager* layer8 = g_pAcpMain != nullptr ? g_pAcpMain->m_pSceneManager8 : nullptr;
  m_fontManager.initialize(32, 2048);
  m_fontManager.ulRenderMode = 0;
  for (const FontRow& row : kFonts) {
    if (!readAuto(row.file)) {
      // Skipped, but said: a run without data names what it lacks.
      g_dbgConsole.printf("warning: cannot read font [ %s ]\n", row.file);
      // No freeAuto here, since nothing was read; past this point each path through the loop
      // reaches it once. One missing font does not stop the others.
      continue;
    }
    ov::_sFontDatabase& font = m_fontDatabase[row.database];
    // Nonzero means the font was created. The buffer belongs to the manager's shared file object
    // and is given up by freeAuto at the end of the turn.
    if (font.createFromMemory(m_pFile->getBuffer(), static_cast<u32>(m_pFile->getRealSize()), 0) != 0) {
      ov::_sSerial::_sSceneDatabase* pages = font.pSceneDatabase;
      // A font without a scene database counts as having no textures, so the filter loop is
      // skipped but the font is still registered.
      const int textures = pages != nullptr ? pages->getTextureNumber() : 0;
      for (int i = 0; i < textures; ++i) {
        ov::_sSerial::_sTexture* texture = pages->getTexture(i);
        if (texture == nullptr) continue;
        texture->minFilter = 1;
        texture->magFilter = 1;
        texture->mipFilter = 1;
        texture->samplerPending = true;
      }
      for (int slot : row.slots) {
        // Slot -1 must be skipped before the cast to unsigned. One font may fill two slots, both
        // pointing at the same member.
        if (slot >= 0) m_fontManager.setDatabase(static_cast<u32>(slot), &font, layer1);
      }
    } else {
      g_dbgConsole.errPrintf("%s", row.failure);
    }
    freeAuto();
  }
  // The runtime starts on layer 8; layer 1 is added afterwards together with the font manager,
  // which by now holds the fonts.
  VudFenwirthSystem::initialize(1, layer8, nullptr, 2048);
  // The instance is tested after initialize because layer 1 can only be added to an existing one.
  if (VudFenwirthSystem::_pInstance != nullptr) {
    VudFenwirthSystem::_pInstance->addSceneManager(layer1, &m_fontManager, false, 0);
  }
}

// Brings the manager up in a fixed order: system archive, fonts, other archives, start set, and
// outside test mode the resident files and the load request object.
void new_BankManager(bool testMode) {
  vrbBankManager* banks = new vrbBankManager();
  g_pBankManager = banks;
  if (banks == nullptr) return;
  // Must come before initFenwirthSystem, whose font names all begin with "system:".
  banks->openFileXaf(kSystemArchive.bank, kSystemArchive.path);
  banks->initFenwirthSystem();
  for (const Archive& archive : kArchives) banks->openFileXaf(archive.bank, archive.path);
  // Some start names, such as "/ok_sp_game.fnd", name no bank, so they are asked for once all the
  // archives are open.
  loadStartSet(banks);
  // Test mode stops with the archives open and the start set requested: no common or arrange bank
  // loads, no resident flags, and no load request object is made here.
  if (testMode) return;
  banks->loadFileXaf(vrbBankManager::BANK_COMMON);
  banks->load_Common();
  // Follows the loads and marks the same shared names, so load_Common and the flags must keep
  // using one list.
  banks->set_CommonFlag(1);
  banks->loadFileXaf(vrbBankManager::BANK_ARRANGE);
  g_pLoadRequest = new vrbLoadRequest();
}

// Takes down what new_BankManager set up, starting with the load request object and ending with
// the manager. The bool argument has no effect.
void delete_BankManager(bool) {
  vrbBankManager* banks = g_pBankManager;
  if (banks == nullptr) return;
  // After a test mode start this may be null, and deleting null does nothing.
  delete g_pLoadRequest;
  g_pLoadRequest = nullptr;
  // Stops the file library's reads before the handle goes.
  banks->destroyFileHandle();
  // The flags are found by searching the bank lists, so they are cleared while the banks are still
  // open.
  banks->set_CommonFlag(0);
  for (int bank : kCloseOrder) banks->closeFileXaf(bank);
  delete banks;
  // A second call then stops at the null test above.
  g_pBankManager = nullptr;
}
