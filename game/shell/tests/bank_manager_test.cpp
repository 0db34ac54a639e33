// The bank manager over fixture archives: opening and naming banks, loads by
// name, lookups and their on-demand loads, unloading with and without the
// resident flags, capacities, file packs, start-up and fonts, and the shadow
// roles of the effect models by the stage.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "base/files/FileManager.h"
#include "base/files/VolumeXAF.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tests/RecordCompare.h"
#include "engine/runtime/scene/Model.h"
#include "engine/text/tesmir/Database.h"
#include "game/presentation/ShaderConstantParam.h"
#include "game/presentation/ShadowStates.h"
#include "game/presentation/Stage.h"
#include "game/shell/GameLoop.h"
#include "game/shell/GameState.h"
#include "game/shell/LoadRequest.h"
#include "game/shell/Main.h"
#include "game/shell/tests/BankFixtures.h"
#include "game/stage/StageManager.h"
#include "layout/kernel/FnkDataInst.h"
#include "platform/arcade/game/System.h"
#include "testkit/CaptureOutput.h"
#include "testkit/Wait.h"

namespace banktest {

namespace bank_manager_test {
namespace {

// Bank 0: its number shows up in the expected lines below, as "(0)" in the changed-archive line
// and as "bank[0]" in the report of a database that cannot be created.
constexpr int kSystem = vrbBankManager::BANK_SYSTEM;
// State of a file after a load. The other state these tests check for is a plain 0, a file that is
// not loaded.
constexpr int kLoaded = vrbBankManager::FILE_LOADED;

// The fast name rule against the plain pattern search it stands for.
TEST(BankNames, ContainsIsThePatternSearchAndEndsWithComparesTheTail) {
  struct Row {
    const char* name;
    const char* pattern;
  };
  // No row carries an expected answer: the expectation comes from the plain search itself. The
  // rows therefore only have to cover the shapes that could split the two, such as a line break in
  // the name or in the pattern, a pattern longer than the name, and either side empty.
  const Row rows[] = {
      {"system:system/model/box.efo", ""},
      {"system:system/model/box.efo", "system:system/model/box.efo"},
      {"system:system/model/box.efo", "model/box.efo"},
      {"system:system/model/box.efo", "box.efo"},
      {"system:system/model/box.efo", "box.efo\nanything after the line"},
      {"system:system/model/box.efo", "x.efo"},
      {"system:system/model/box.efo", "system:system/model/box.efo2"},
      {"abc\nbox.efo", "box.efo"},
      {"ab", "abc"},
      {"", ""},
      {"", "a"},
  };
  for (const Row& r : rows) {
    // The name is measured by the same function as the pattern, so a line break inside a name is
    // treated by the rule it has inside a pattern.
    const u32 nameLength = vrbBankManager::patternLength(r.name);
    const bool fast = vrbBankManager::contains(r.name, nameLength, r.pattern, vrbBankManager::patternLength(r.pattern));
    // A result of zero or more is a hit. Testing for "greater than zero" would lose the rows where
    // the whole name or the empty pattern matches.
    EXPECT_EQ(fast, sh(r.pattern, r.name) >= 0) << r.name << " / " << r.pattern;
  }
  // The four cases are a real tail, the empty tail, which matches, a tail longer than the name,
  // which must not be compared before the name's start, and text that is in the name but not at
  // its end.
  EXPECT_TRUE(vrbBankManager::endsWith("system:system/model/box.efo", "model/box.efo"));
  EXPECT_TRUE(vrbBankManager::endsWith("system:system/model/box.efo", ""));
  EXPECT_FALSE(vrbBankManager::endsWith("box.efo", "system:box.efo"));
  EXPECT_FALSE(vrbBankManager::endsWith("system:system/model/box.efo", "model"));
}

// The order checked here is relied on by later tests, which name files by index: common/box.pvo is
// index 2 and model/broken.efo is index 4.
TEST_F(BankSuite, OpeningNamesEveryFileInListOrderAndRegistersTheVolume) {
  openSystem();
  const char* expected[] = {
      "system:system/anim/walk.ixo",
      "system:system/collision/box_col.pvo",
      "system:system/common/box.pvo",
      "system:system/model/box.efo",
      "system:system/model/broken.efo",
      "system:system/other/fenwirth/hud/menu.fnd",
      "system:system/other/fenwirth/hud/menu.fnr",
      "system:system/other/fenwirth/hud/solo.efo",
      "system:system/other/fenwirth/hud/solo.fnr",
      "system:system/other/font/vrbFont_0000.mfo",
      "system:system/readme.txt",
      "system:system/zz_broken.pvo",
  };
  // This has to stop the test when it fails, because the loop below runs to the bank's own count
  // and would read past the end of the expected array if the bank held more files.
  ASSERT_EQ(banks->getFileNum(kSystem), static_cast<int>(std::size(expected)));
  for (int i = 0; i < banks->getFileNum(kSystem); ++i) EXPECT_STREQ(banks->getName(kSystem, i), expected[i]);
  EXPECT_STREQ(banks->getVolumeName(kSystem), "system");
  EXPECT_TRUE(banks->checkFilePack(kSystem));
  ASSERT_NE(brevo::FileManager::getInstance()->searchVolume("system"), nullptr);
  // The file manager's entry must point at the bank's own volume object, not at a second one
  // opened on the same archive.
  EXPECT_EQ(brevo::FileManager::getInstance()->searchVolume("system")->pVolume,
            reinterpret_cast<brevo::Volume*>(banks->getVolume(kSystem)));

  console.clear();
  // The bank is refused because it is already open, whatever the archive. The checks at the end of
  // this test still find its files.
  EXPECT_FALSE(banks->openFileXaf(kSystem, dir.file("system.xaf").c_str()));
  EXPECT_EQ(console.lines(), std::vector<std::string>{"ERROR:Something is already open."});

  // A missing archive: the bank stays closed and keeps no volume, so no walk
  // takes it for a bank with an archive.
  console.clear();
  const std::string missing = dir.file("missing.xaf");
  EXPECT_FALSE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, missing.c_str()));
  // The number in brackets is the bank: BANK_STAGE1 is 3, as in the layout report "bank 3 stage1"
  // further down.
  EXPECT_EQ(console.lines(), std::vector<std::string>{"ERROR:BANK:cannot open " + missing + "(3)\n"});
  EXPECT_FALSE(banks->checkFilePack(vrbBankManager::BANK_STAGE1));
  EXPECT_EQ(banks->getVolume(vrbBankManager::BANK_STAGE1), nullptr);
  // The empty pattern matches each name, so the hit count is the number of files in the open
  // banks. It equals the system bank's count only if the failed open added nothing. Null outputs
  // are accepted when just the count is wanted.
  EXPECT_EQ(banks->searchBankFile("", nullptr, nullptr), banks->getFileNum(kSystem));

  // An archive whose volume name is taken is refused the same way.
  const std::string twin = pack(dir, "twin.xaf", {{"system/other.txt", text("x")}});
  // The volume name comes from the paths in the archive, not from the archive's file name:
  // twin.xaf holds system/other.txt and so collides with the open "system" volume.
  EXPECT_FALSE(banks->openFileXaf(vrbBankManager::BANK_STAGE2, twin.c_str()));
  EXPECT_EQ(banks->getVolume(vrbBankManager::BANK_STAGE2), nullptr);
}

TEST_F(BankSuite, LoadOfTheEmptyPatternLoadsEveryFileOnceAndAMissOfAPathSaysNothing) {
  openSystem();
  banks->load("", false);
  struct Row {
    const char* name;
    int state;
  };
  // A 0 after a load of everything has two causes here: broken.efo could not be made into a
  // database, while the font and the text file are not taken up by this load. Fonts go through
  // initFenwirthSystem instead.
  const Row rows[] = {
      {"system:system/anim/walk.ixo", kLoaded},
      {"system:system/collision/box_col.pvo", kLoaded},
      {"system:system/common/box.pvo", kLoaded},
      {"system:system/model/box.efo", kLoaded},
      {"system:system/model/broken.efo", 0},
      {"system:system/other/fenwirth/hud/menu.fnd", kLoaded},
      {"system:system/other/fenwirth/hud/menu.fnr", kLoaded},
      {"system:system/other/fenwirth/hud/solo.efo", kLoaded},
      {"system:system/other/fenwirth/hud/solo.fnr", kLoaded},
      {"system:system/other/font/vrbFont_0000.mfo", 0},
      {"system:system/readme.txt", 0},
      {"system:system/zz_broken.pvo", kLoaded},  // loaded as a slot without an object: not read again
  };
  for (const Row& r : rows) EXPECT_EQ(stateOf(kSystem, r.name), r.state) << r.name;
  // Mode 2 makes no on-demand load for a scene, so a result here can only come from the load
  // above.
  _sSceneDatabase* box = banks->getSceneDatabase("system:system/model/box.efo", 2);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getShapeHeaderNumber(), 2);

  // Loaded files are not read again.
  banks->load("", false);
  // The same pointer shows that the second load kept the database. A reload would have had to make
  // another one and leave holders of the first with an old pointer.
  EXPECT_EQ(banks->getSceneDatabase("system:system/model/box.efo", 2), box);
  int objects = 0;
  // A slot counts as taken by its name, not by its object. The three are box_col.pvo,
  // common/box.pvo and zz_broken.pvo, whose slot has no object. A second reading in the repeated
  // load would raise the number.
  for (int i = 0; i < vrbBankManager::kSlotNum; ++i) objects += banks->getObjectSlot(i).name[0] != '\0' ? 1 : 0;
  EXPECT_EQ(objects, 3);
  // The file that did not read is never handed out.
  console.clear();
  // Mode 0 allows on-demand loads, yet the lookup still gives null: the file's state is already
  // loaded, so the loads have nothing to read, and the miss is reported once.
  EXPECT_EQ(banks->getPalvorenObject("zz_broken.pvo", 0), nullptr);
  EXPECT_EQ(count("cannot find [ zz_broken.pvo ]\n"), 1);

  console.clear();
  banks->load("no/such/file.pvo", false);
  EXPECT_TRUE(console.lines().empty());
}

TEST_F(BankSuite, LookupsFindAFileByFullNamePathAndBareName) {
  openSystem();
  banks->load("", false);
  struct Row {
    const char* full;
    const char* path;
    const char* bare;
  };
  // Full name, path and bare name are tails of one another, which is how one lookup can serve all
  // three forms.
  const Row rows[] = {
      {"system:system/model/box.efo", "system/model/box.efo", "box.efo"},
      {"system:system/collision/box_col.pvo", "system/collision/box_col.pvo", "box_col.pvo"},
      {"system:system/other/fenwirth/hud/menu.fnr", "system/other/fenwirth/hud/menu.fnr", "menu.fnr"},
      {"system:system/other/fenwirth/hud/menu.fnd", "system/other/fenwirth/hud/menu.fnd", "menu.fnd"},
  };
  console.clear();
  for (const Row& r : rows) {
    for (const char* form : {r.full, r.path, r.bare}) {
      const std::string name = r.full;
      // The extension picks the lookup: databases, objects, layout resources and layout data are
      // kept in separate tables with a getter each.
      if (name.ends_with(".efo")) {
        _sSceneDatabase* db = banks->getSceneDatabase(form, 1);
        ASSERT_NE(db, nullptr) << form;
        // Whichever form was asked for, the database carries the full name, volume included,
        // because the bank renames it at the load.
        EXPECT_STREQ(db->name.c_str(), r.full);
        EXPECT_TRUE(banks->isSceneDatabase(form));
      } else if (name.ends_with(".pvo")) {
        EXPECT_NE(banks->getPalvorenObject(form, 2), nullptr) << form;
      } else if (name.ends_with(".fnr")) {
        const int slot = banks->getFNDataNo(form, 1);
        ASSERT_GE(slot, 0) << form;
        EXPECT_STREQ(banks->getLayoutResourceSlot(slot).name, r.full);
      } else {
        const int slot = banks->getFNNativeNo(form, 1);
        ASSERT_GE(slot, 0) << form;
        EXPECT_STREQ(banks->getLayoutDataSlot(slot).name, r.full);
      }
    }
  }
  // Scene lookups in mode 1 and object lookups in mode 2 print a line when they miss, so an empty
  // console also shows that no form was first missed and then found.
  EXPECT_TRUE(console.lines().empty());

  // The layout instance is built on the data chunk before the resource.
  const auto& res = banks->getLayoutResourceSlot(banks->getFNDataNo("menu.fnr", 2));
  // The instance exists because menu.fnd comes before menu.fnr in the list, so a load of the whole
  // bank has the data ready when it reaches the resource.
  ASSERT_NE(res.pInstance, nullptr);
  const auto& data = banks->getLayoutDataSlot(banks->getFNNativeNo("menu.fnd", 2));
  // The instance works on the bank's own buffers, not on copies. Neither buffer may be released
  // while the instance lives, which is why unloading the data also has to drop the instance.
  EXPECT_EQ(res.pInstance->getData(), reinterpret_cast<ZvChunk*>(data.pBuffer));
  EXPECT_EQ(res.pInstance->getDataSize(), data.size);
  EXPECT_EQ(res.pInstance->getResource(), reinterpret_cast<ZvChunk*>(res.pBuffer));
  EXPECT_EQ(res.pInstance->getResourceSize(), res.size);
  // It serves the writer-made layout's records and resources.
  FnkDataInst& layout = *res.pInstance;
  EXPECT_FALSE(layout.isFailed());
  EXPECT_EQ(layout.GetTrunkDataNum(), 1u);
  // The selections come in order, branch first and then leaf, and the later checks read the
  // current branch and leaf that these calls set. They stop the test on failure so that nothing is
  // read through an unset selection.
  ASSERT_EQ(layout.SetCurrentBranchData(0), 1);
  EXPECT_EQ(layout.getCurrentBranch()->id, 1);
  ASSERT_EQ(layout.SetCurrentLeafData(0), 1);
  EXPECT_EQ(layout.CheckVirtualResourceAttached(layout.getCurrentLeaf()), 1);
  EXPECT_EQ(layout.GetResourceKind(0), FNK_KIND_FONT);

  // Animation databases are found by their animation name, which the load
  // sets to the file's full name.
  ixo::AnimDatabase* walk = banks->getAnimDatabase("system:system/anim/walk.ixo", 2);
  ASSERT_NE(walk, nullptr);
  EXPECT_STREQ(walk->_pSceneProperty->_animationName.c_str(), "system:system/anim/walk.ixo");
  // The renamed animation answers to path and bare name with the same pointer, so the three forms
  // do not lead to three loads.
  EXPECT_EQ(banks->getAnimDatabase("system/anim/walk.ixo", 2), walk);
  EXPECT_EQ(banks->getAnimDatabase("walk.ixo", 2), walk);
}

TEST_F(BankSuite, APathOfSeveralBanksLoadsInAllAndSearchesTakeTheFirst) {
  openSystem();
  // The object is made with seed 3 and the fixture's common/box.pvo with seed 2. The seed comes
  // back as m_uMatNum, which lets the end of the test tell the two objects apart.
  const std::string stage1 = pack(dir, "stage1.xaf", {{"stage1/common/box.pvo", objectBytes(dir, 3)}});
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, stage1.c_str()));
  console.clear();
  int bank = -1, index = -1;
  // The return value counts the hits in all open banks, while the outputs name the first: bank 0,
  // index 2. The printed line is the only place where the second hit can be seen.
  EXPECT_EQ(banks->searchBankFile("common/box.pvo", &bank, &index), 2);
  EXPECT_EQ(bank, kSystem);
  EXPECT_EQ(index, 2);
  EXPECT_EQ(console.lines(), std::vector<std::string>{
                                 "ERROR:search data HIT NUM = 2 [ common/box.pvo ] -> [ stage1:stage1/common/box.pvo ]\n"});
  // A miss leaves the outputs alone.
  EXPECT_EQ(banks->searchBankFile("nothing", &bank, &index), 0);
  // The value is still the one written by the search before, so a caller must test the returned
  // count before it uses bank or index.
  EXPECT_EQ(bank, kSystem);

  // Unlike the search, the load acts on each hit: one path in two banks gives two loaded files. A
  // caller who wants just one must put the volume or its directory in the pattern.
  banks->load("common/box.pvo", false);
  EXPECT_EQ(stateOf(kSystem, "system:system/common/box.pvo"), kLoaded);
  EXPECT_EQ(stateOf(vrbBankManager::BANK_STAGE1, "stage1:stage1/common/box.pvo"), kLoaded);
  // The longer paths are needed because common/box.pvo alone now fits both objects.
  auto* first = VRBPal::CollisionObject::dynamicCast(banks->getPalvorenObject("system/common/box.pvo", 2));
  auto* second = VRBPal::CollisionObject::dynamicCast(banks->getPalvorenObject("stage1/common/box.pvo", 2));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->m_uMatNum, 2);
  EXPECT_EQ(second->m_uMatNum, 3);
}

// The miss paths: how many on-demand loads each lookup makes ("irregular
// load" lines) before it gives up, and what it says.
TEST_F(BankSuite, LookupMissesLoadAsTheirModeAllowsThenSaySo) {
  openSystem();
  // The argument is the lookup's mode, loads is the number of on-demand loads it announces, and
  // reported tells whether it ends with a "cannot find" line.
  struct Row {
    const char* what;
    int argument;
    int loads;
    bool reported;
  };
  // The same mode does not mean the same thing for each kind. Mode 1 loads once for an animation
  // or object but not for a scene, and mode 2 is silent for scenes and layouts but still reports
  // animations and objects. Layout lookups print no "irregular load" line here in either mode.
  const Row rows[] = {
      {"scene", 0, 1, true},  {"scene", 1, 0, true},  {"scene", 2, 0, false}, {"anim", 0, 2, true},
      {"anim", 1, 1, true},   {"anim", 2, 0, true},   {"object", 0, 2, true}, {"object", 1, 1, true},
      {"object", 2, 0, true}, {"layout", 0, 0, true}, {"layout", 2, 0, false}, {"native", 0, 0, true},
      {"native", 2, 0, false},
  };
  for (const Row& r : rows) {
    console.clear();
    const std::string what = r.what;
    const char* path = "nowhere.bin";
    bool missed = false;
    if (what == "scene") missed = banks->getSceneDatabase(path, r.argument) == nullptr;
    if (what == "anim") missed = banks->getAnimDatabase(path, r.argument) == nullptr;
    if (what == "object") missed = banks->getPalvorenObject(path, r.argument) == nullptr;
    // Layout lookups give a slot number, so their miss is -1. Slot 0 is a valid answer and must
    // not be taken for a miss.
    if (what == "layout") missed = banks->getFNDataNo(path, r.argument) == -1;
    if (what == "native") missed = banks->getFNNativeNo(path, r.argument) == -1;
    EXPECT_TRUE(missed) << r.what << " " << r.argument;
    EXPECT_EQ(count("irregular load [ nowhere.bin ]\n"), r.loads) << r.what << " " << r.argument;
    EXPECT_EQ(count("cannot find [ nowhere.bin ]\n"), r.reported ? 1 : 0) << r.what << " " << r.argument;
  }

  // An on-demand load that finds the file.
  console.clear();
  // The first look finds nothing, one load brings the file in and the next look succeeds, so the
  // lookup ends with one load line and no miss line.
  ASSERT_NE(banks->getSceneDatabase("model/box.efo", 0), nullptr);
  EXPECT_EQ(count("irregular load [ model/box.efo ]\n"), 1);
  EXPECT_EQ(count("cannot find"), 0);
  // A layout resource is loaded with the data file before it.
  const int slot = banks->getFNDataNo("hud/menu.fnr", 0);
  // Slot numbers start at 0, and -1 would be used as an index in the next line, so a miss must
  // stop the test here.
  ASSERT_GE(slot, 0);
  EXPECT_NE(banks->getLayoutResourceSlot(slot).pInstance, nullptr);
}

// The bank's archive changes under the open bank before a file of it is
// read: cut inside the file, cut by the file's last byte, removed, or grown.
// A read past the archive's new end is refused with one line naming the
// archive, the bank and the file, synchronous or queued; what was loaded
// stays, and a file the archive still holds whole reads as before.
TEST_F(BankSuite, AnArchiveThatChangesUnderTheOpenBankRefusesReadsPastItsNewEnd) {
  enum Change { kCutInside, kCutLastByte, kRemoved, kGrown };
  struct Row {
    const char* name;
    Change change;
    bool refused;
  };
  // The cut by one byte is the boundary case: a check that compared only the file's start with the
  // archive's end would let it through. Growth must not count as a change that refuses reads,
  // since each old offset still holds.
  const Row rows[] = {
      {"cut inside the file", kCutInside, true},
      {"cut by its last byte", kCutLastByte, true},
      {"removed", kRemoved, true},
      {"grown", kGrown, false},
  };
  const std::string victim = "system:system/model/box.efo";
  for (const Row& r : rows) {
    for (const bool queued : {false, true}) {
      SCOPED_TRACE(std::string(r.name) + (queued ? ", queued" : ", synchronous"));
      // Each pass changes the archive on disk, so each of the eight passes, four changes by two
      // ways of loading, starts from a new manager.
      banks.reset();  // the file library goes with its manager
      openSystem();
      const std::string archive = dir.file("system.xaf");
      brevo::VolumeXAF* volume = banks->getVolume(kSystem);
      // The records are taken before the archive changes, so the offsets below are those the bank
      // learned when it opened.
      const auto* box = volume->searchRecordByPath("system/model/box.efo");
      const auto* walk = volume->searchRecordByPath("system/anim/walk.ixo");
      const auto* col = volume->searchRecordByPath("system/collision/box_col.pvo");
      ASSERT_TRUE(box != nullptr && walk != nullptr && col != nullptr);
      // A record gives its start in sectors. The cast comes before the multiplication, so the byte
      // offset is computed in off_t and cannot wrap in 32 bits.
      const auto at = [](u32 sector) { return static_cast<off_t>(sector) * vrbBankManager::kArchiveSectorSize; };
      const off_t boxStart = at(box->startSector);
      // The fixture lists these two before the database: the cuts leave them whole.
      ASSERT_LE(at(walk->startSector) + walk->storedSize, boxStart);
      ASSERT_LE(at(col->startSector) + col->storedSize, boxStart);
      // Loaded while the archive is whole, this file shows at the end of the pass that a refused
      // read does not disturb what is already in memory.
      banks->load("walk.ixo", false);
      ASSERT_EQ(stateOf(kSystem, "system:system/anim/walk.ixo"), kLoaded);

      switch (r.change) {
        // Both cuts keep the start of the file. With a stored size of 100 bytes, this one leaves
        // 50 of them and the next one leaves 99.
        case kCutInside: ASSERT_EQ(truncate(archive.c_str(), boxStart + box->storedSize / 2), 0); break;
        case kCutLastByte: ASSERT_EQ(truncate(archive.c_str(), boxStart + box->storedSize - 1), 0); break;
        case kRemoved: ASSERT_EQ(unlink(archive.c_str()), 0); break;
        case kGrown: {
          FILE* f = std::fopen(archive.c_str(), "ab");
          ASSERT_NE(f, nullptr);
          // The bytes go after the old end, so no record moves and the read must succeed.
          std::fputs(std::string(5000, 'x').c_str(), f);
          std::fclose(f);
          break;
        }
      }
      // Cleared after the change, so that the single line expected below can only come from the
      // load of the victim.
      console.clear();
      // Standard error is captured to show that it stays empty: the refusal is told on the console
      // alone.
      const std::string err = vrtest::captureOutput(stderr, 2, [&] {
        if (queued) {
          // The file layer's threads get a minute of real time.
          banks->loadRequest("model/box.efo", false);
          // A queued request needs calc to be called again and again until isLoading turns false.
          // The deadline ends the loop if that never happens, and the checks after it then judge
          // the state that was reached.
          for (const vrtest::Deadline deadline(60); !deadline.passed() && banks->isLoading(); vrtest::pause(100)) {
            banks->calc();
          }
        } else {
          banks->load("model/box.efo", false);
        }
      });
      EXPECT_EQ(err, "");
      EXPECT_EQ(stateOf(kSystem, victim), r.refused ? 0 : kLoaded);
      // A refused request must leave the queue as well. If it stayed, the bank would go on trying
      // a file it cannot read.
      EXPECT_EQ(banks->getRequestCount(), 0);
      if (r.refused) {
        // Exactly one line in all, so neither a second report nor a general load error may follow
        // the refusal.
        ASSERT_EQ(console.lines().size(), 1u);
        EXPECT_EQ(count("BANK:" + archive + "(0) changed since it was opened, cannot read [ " + victim + " ]\n"), 1);
      } else {
        EXPECT_EQ(count("BANK:"), 0);
      }
      EXPECT_EQ(stateOf(kSystem, "system:system/anim/walk.ixo"), kLoaded);
      EXPECT_NE(banks->getAnimDatabase("walk.ixo", 2), nullptr);
      // A file the archive still holds whole reads as before.
      if (r.change != kRemoved) {
        // This object lies before the cut, as asserted above, so only the pass without an archive
        // has to skip it. The refusal is for one file and does not shut the bank.
        banks->load("box_col.pvo", false);
        EXPECT_EQ(stateOf(kSystem, "system:system/collision/box_col.pvo"), kLoaded);
      }
    }
  }
}

TEST_F(BankSuite, ModelsAreBoundToTheShapesOfBankDatabases) {
  openSystem();
  struct Row {
    int shape;
    int result;
  };
  // The database has two shapes, so 0 and 1 are the valid numbers. The number just past the end
  // and a negative one both give 0 and leave the model unavailable.
  for (const Row& r : {Row{0, 1}, Row{1, 1}, Row{2, 0}, Row{-1, 0}}) {
    ov::_sStandardModel model;
    EXPECT_EQ(banks->initModel(&model, "model/box.efo", r.shape), r.result) << r.shape;
    EXPECT_EQ(model.isAvailable(), r.result == 1) << r.shape;
  }
  _sSceneDatabase* box = banks->getSceneDatabase("box.efo", 2);
  ASSERT_NE(box, nullptr);
  // The database's ID doubles as its slot number, which the other forms of initModel take in place
  // of a path.
  const int slot = static_cast<int>(box->getID());
  struct NameRow {
    const char* shape;
    int result;
    const char* bound;
  };
  // Without a shape name the first shape, "body", is bound. An unknown name does not fall back on
  // it but fails.
  for (const NameRow& r : {NameRow{nullptr, 1, "body"}, NameRow{"lid", 1, "lid"}, NameRow{"wing", 0, nullptr}}) {
    ov::_sStandardModel byPath, bySlot;
    EXPECT_EQ(banks->initModel(&byPath, "model/box.efo", r.shape), r.result);
    // The slot form is given "body" by name in the row without a shape, so both models are
    // expected to end on the same shape.
    EXPECT_EQ(banks->initModel(&bySlot, slot, r.shape != nullptr ? r.shape : "body"), r.result);
    if (r.bound != nullptr) {
      EXPECT_STREQ(byPath.getShapeHeader()->name.c_str(), r.bound);
      EXPECT_STREQ(bySlot.getShapeHeader()->name.c_str(), r.bound);
    }
  }
  ov::_sStandardModel model;
  // The one model is used three times: a valid shape of the slot, a shape number past its two
  // shapes, and a slot that holds no database. The last two must give 0.
  EXPECT_EQ(banks->initModel(&model, slot, 1), 1);
  EXPECT_EQ(banks->initModel(&model, slot, 5), 0);
  EXPECT_EQ(banks->initModel(&model, 511, 0), 0);
}

TEST_F(BankSuite, DelIgnoresResidentFlagsAndBankWideUnloadsKeepResidentFiles) {
  openSystem();
  banks->load("", false);
  const int object = indexOf(kSystem, "system:system/collision/box_col.pvo");
  const int model = indexOf(kSystem, "system:system/model/box.efo");
  // A flag of 1 makes the file resident. One object and one scene database are marked, so that
  // both kinds of unload are tried against the flag.
  banks->setFlag(kSystem, object, 1);
  banks->setFlag(kSystem, model, 1);
  EXPECT_EQ(banks->getFlag(kSystem, object), 1);

  // An animation destroyed behind the bank's back is said at the bank-wide
  // unload, and its file counts as unloaded.
  banks->destroyAnimDatabase("system:system/anim/walk.ixo");
  console.clear();
  // This unloads the files but leaves the bank open: its names and volume stay, and the load of
  // walk.ixo further down still works.
  banks->deleteFileXaf(kSystem);
  EXPECT_EQ(count("irregular destroy [ system:system/anim/walk.ixo ]\n"), 1);
  EXPECT_EQ(stateOf(kSystem, "system:system/anim/walk.ixo"), 0);
  EXPECT_EQ(banks->getState(kSystem, object), kLoaded);
  EXPECT_EQ(banks->getState(kSystem, model), kLoaded);
  // The state alone would not prove that the resident object survived, so it is also looked up.
  // Mode 2 keeps the lookup from loading it again.
  EXPECT_NE(banks->getPalvorenObject("box_col.pvo", 2), nullptr);
  EXPECT_EQ(stateOf(kSystem, "system:system/common/box.pvo"), 0);
  EXPECT_EQ(stateOf(kSystem, "system:system/other/fenwirth/hud/menu.fnr"), 0);
  EXPECT_EQ(banks->getPalvorenObject("common/box.pvo", 2), nullptr);
  EXPECT_EQ(banks->getFNDataNo("menu.fnr", 2), -1);
  EXPECT_EQ(banks->getFNNativeNo("menu.fnd", 2), -1);
  EXPECT_EQ(banks->getSceneDatabase("solo.efo", 2), nullptr);

  banks->load("walk.ixo", false);
  ASSERT_NE(banks->getAnimDatabase("walk.ixo", 2), nullptr);
  // del takes a pattern like load does, so "walk" is enough. A short pattern can reach more files
  // than intended.
  banks->del("walk");
  EXPECT_EQ(banks->getAnimDatabase("walk.ixo", 2), nullptr);
  EXPECT_EQ(stateOf(kSystem, "system:system/anim/walk.ixo"), 0);

  // This matches box_col.pvo, common/box.pvo and box.efo. The first and the last are resident and
  // go all the same, so the flag protects only against unloads of a whole bank.
  banks->del("box");
  EXPECT_EQ(banks->getState(kSystem, object), 0);
  EXPECT_EQ(banks->getState(kSystem, model), 0);
  EXPECT_EQ(banks->getPalvorenObject("box_col.pvo", 2), nullptr);
  // A destroyed database waits for its frame delay in its slot, but is
  // never handed out again: a new load makes a new one.
  EXPECT_EQ(banks->getSceneDatabase("box.efo", 2), nullptr);
  banks->load("box.efo", false);
  _sSceneDatabase* again = banks->getSceneDatabase("box.efo", 2);
  ASSERT_NE(again, nullptr);
  // The new database may exist beside the old one, which still waits in its slot. The lookup must
  // pass over the dying one although both have the same name.
  EXPECT_FALSE(again->isDeath());
}

// A layout pair the layout runtime refuses is named in its report on
// standard error: the bank, its volume and the file, the data file for the
// data chunk and the resource file for the resource chunk.
TEST_F(BankSuite, ARefusedLayoutIsNamedWithItsBankAndEntryOnStandardError) {
  openSystem();
  const std::string stage1 = pack(dir, "stage1.xaf",
                                  {{"stage1/other/fenwirth/bad.fnd", text("not a layout's data chunk")},
                                   {"stage1/other/fenwirth/bad.fnr", text("not a layout's resources")}});
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, stage1.c_str()));
  const std::string said = vrtest::captureStderr([&] {
    // The data goes first and the resource second, one load each, so each report can be tied to
    // the file that caused it.
    banks->load("bad.fnd", false);
    banks->load("bad.fnr", false);
  });
  EXPECT_NE(said.find("[Fnk][Err]FNDA is wrong. (bank 3 stage1, [ stage1:stage1/other/fenwirth/bad.fnd ])\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("[Fnk][Err]FNRS is wrong. (bank 3 stage1, [ stage1:stage1/other/fenwirth/bad.fnr ])\n"),
            std::string::npos)
      << said;
  // Nothing of it on standard output, and no report outside the load names
  // a file.
  EXPECT_EQ(vrtest::captureStdout([&] { banks->del("bad.fnr"); }), "");
  // The same kind of error, raised by a direct call after the loads. The bank and file must be
  // gone from the report by then, or later errors would be blamed on the last file loaded.
  const std::string outside = vrtest::captureStderr([] { FnkSolveChunkFNDA(nullptr, 0); });
  EXPECT_NE(outside.find("[Fnk][Err]FNDA chunk is NULL.\n"), std::string::npos) << outside;
  EXPECT_EQ(outside.find("bank"), std::string::npos) << outside;
}

TEST_F(BankSuite, ALayoutResourceWithoutItsDataKeepsNoInstanceAndDataGoesBeforeItsInstance) {
  openSystem();
  console.clear();
  // The archive has no solo.fnd but does have solo.efo, which is not loaded here. The line names
  // the .efo, whereas for menu, which has a data file, it names the .fnd.
  banks->load("solo.fnr", false);
  EXPECT_EQ(console.lines(), std::vector<std::string>{"cannot find [ system:system/other/fenwirth/hud/solo.efo ]\n"});
  const int solo = banks->getFNDataNo("solo.fnr", 2);
  ASSERT_GE(solo, 0);
  // The resource counts as found and has a slot even so. Code that takes an instance from a slot
  // must be ready for null.
  EXPECT_EQ(banks->getLayoutResourceSlot(solo).pInstance, nullptr);

  // The resource loaded before its data also stays without an instance.
  console.clear();
  banks->load("menu.fnr", false);
  EXPECT_EQ(console.lines(), std::vector<std::string>{"cannot find [ system:system/other/fenwirth/hud/menu.fnd ]\n"});
  // Loading the data late does not go back to the waiting resource. The resource has to be
  // unloaded and loaded again, as the next steps do, before it gets an instance.
  banks->load("menu.fnd", false);
  EXPECT_EQ(banks->getLayoutResourceSlot(banks->getFNDataNo("menu.fnr", 2)).pInstance, nullptr);
  banks->del("menu.fnr");

  // Unloading the data first takes the instance built on it.
  banks->load("menu.fnr", false);
  // The slot number is kept because the slot is looked at again after each unload, when a lookup
  // by name would no longer find it.
  const int menu = banks->getFNDataNo("menu.fnr", 2);
  ASSERT_NE(banks->getLayoutResourceSlot(menu).pInstance, nullptr);
  banks->del("menu.fnd");
  EXPECT_EQ(banks->getLayoutResourceSlot(menu).pInstance, nullptr);
  // Only the instance goes with the data. The resource's own buffer stays until the resource is
  // unloaded by its name.
  EXPECT_NE(banks->getLayoutResourceSlot(menu).pBuffer, nullptr);
  banks->del("menu.fnr");
  EXPECT_EQ(banks->getLayoutResourceSlot(menu).pBuffer, nullptr);
}

TEST_F(BankSuite, ClosingUnloadsTheBankAndANewOpenReadsTheArchiveAgain) {
  openSystem();
  banks->load("", false);
  banks->closeFileXaf(kSystem);
  EXPECT_FALSE(banks->checkFilePack(kSystem));
  // The volume's name is free again after the close. Without that, the open of other.xaf below
  // would be refused, since it also brings a volume called "system".
  EXPECT_EQ(brevo::FileManager::getInstance()->searchVolume("system"), nullptr);
  EXPECT_EQ(banks->getSceneDatabase("box.efo", 2), nullptr);
  EXPECT_EQ(banks->getPalvorenObject("box.pvo", 2), nullptr);
  banks->load("", false);  // a closed bank has no files to load
  EXPECT_EQ(banks->getSceneDatabase("box.efo", 2), nullptr);
  banks->closeFileXaf(kSystem);  // closing a closed bank does nothing

  const std::string other = pack(dir, "other.xaf", {{"system/model/cone.efo", sceneBytes("cone")}});
  ASSERT_TRUE(banks->openFileXaf(kSystem, other.c_str()));
  // The count is 1 and not 13: the names of the first archive are gone, not added to.
  ASSERT_EQ(banks->getFileNum(kSystem), 1);
  EXPECT_STREQ(banks->getName(kSystem, 0), "system:system/model/cone.efo");
  banks->loadFileXaf(kSystem);
  EXPECT_NE(banks->getSceneDatabase("cone.efo", 2), nullptr);
}

TEST_F(BankSuite, BankWideLoadsGoByKindAndReportDatabasesTheyCannotCreate) {
  openSystem();
  console.clear();
  // Each of these calls touches one kind of file, so the scene database next to the objects must
  // still be at 0.
  banks->createPVODataBank(kSystem);
  EXPECT_EQ(stateOf(kSystem, "system:system/common/box.pvo"), kLoaded);
  EXPECT_EQ(stateOf(kSystem, "system:system/model/box.efo"), 0);
  banks->createSceneDatabaseBank(kSystem);
  EXPECT_EQ(stateOf(kSystem, "system:system/model/box.efo"), kLoaded);
  // The second number is the file's index in the bank: 4 is broken.efo in the list order checked
  // by the first test.
  EXPECT_EQ(count("ERROR:cannot create from memory bank[0] [4]\n"), 1);
  banks->createFNDataBank(kSystem);
  // The instance shows that the layout load brings in the data as well as the resource, and the
  // data first.
  EXPECT_NE(banks->getLayoutResourceSlot(banks->getFNDataNo("menu.fnr", 2)).pInstance, nullptr);
  banks->destroyPVODataBank(kSystem);
  EXPECT_EQ(stateOf(kSystem, "system:system/common/box.pvo"), 0);
  EXPECT_EQ(stateOf(kSystem, "system:system/model/box.efo"), kLoaded);
}

// What the bank hands out is what the writers wrote.
TEST_F(BankSuite, EveryObjectOfTheFixtureReadsBackAsWritten) {
  openSystem();
  banks->load("", false);

  // A second copy of the fixture's box is built here, with the shapes "body" and "lid" in the same
  // order, because the comparison walks both graphs side by side.
  ov::sdb::SceneBuilder builder("box");
  {
    auto* material = builder.addMaterial("box_material", {});
    for (const char* shape : {"body", "lid"}) {
      builder.addShapeHeader(shape, {{builder.addQuad(std::string(shape) + "_quad"), material}});
    }
  }
  builder.bytes();  // fills in the file size
  recordtest::GraphCompare scene;
  // The bank renames the database and releases what went to the graphics.
  scene.ignored = {"name", "constant", "file", "vertexArray"};
  EXPECT_TRUE(scene.same(builder.database(), banks->getSceneDatabase("box.efo", 2))) << scene.difference;

  {
    // The written animation is made apart from the bank and released by unlink below. The one from
    // the lookup belongs to the bank and is not released here.
    ixo::AnimDatabase* written = ixo::writer::build(walkAnimation());
    recordtest::GraphCompare animation;
    animation.ignored = {"_animationName"};  // the bank renames it
    EXPECT_TRUE(animation.same(written, banks->getAnimDatabase("walk.ixo", 2))) << animation.difference;
    written->unlink();
  }

  // The seeds must be those the fixture packed, 1 for the collision object and 2 for the common
  // one.
  for (auto [path, seed] : {std::pair{"collision/box_col.pvo", 1}, {"common/box.pvo", 2}}) {
    const Bytes bytes = objectBytes(dir, seed);
    palvoren::Serializer reader;
    palvoren::Object* written = reader.deserializeFromMemory(bytes.data(), static_cast<u32>(bytes.size()),
                                                             palvoren::Serializer::BUFFER_TYPE_BINARY);
    recordtest::GraphCompare object;
    EXPECT_TRUE(object.same(written, banks->getPalvorenObject(path, 2))) << path << ": " << object.difference;
    written->unlink();
  }

  // The layout pair: each buffer holds its file, solved in place.
  const banktest::LayoutPair menu = banktest::layoutPair("menu");
  for (auto [path, file] : {std::pair{"menu.fnd", &menu.fnd}, {"menu.fnr", &menu.fnr}}) {
    const std::string name = path;
    const u8* buffer;
    u32 size;
    if (name.ends_with(".fnd")) {
      const auto& slot = banks->getLayoutDataSlot(banks->getFNNativeNo(path, 2));
      buffer = slot.pBuffer;
      size = slot.size;
    } else {
      const auto& slot = banks->getLayoutResourceSlot(banks->getFNDataNo(path, 2));
      buffer = slot.pBuffer;
      size = slot.size;
    }
    ASSERT_EQ(size, file->size()) << path;
    // Just the first four bytes are compared. Solving changes the chunk where it lies, so a
    // comparison of the whole buffer with the file would fail on a correct load.
    EXPECT_EQ(std::memcmp(buffer, file->data(), 4), 0) << path;
    EXPECT_NE(reinterpret_cast<const ZvChunk*>(buffer)->state & kFnkChunkSolved, 0) << path;
  }

  // The font of bank 0 goes to its slots at the font set-up.
  banks->initFenwirthSystem();
  // Font database 1 is the one filled from vrbFont_0000.mfo. It is there only after the set-up
  // call, since the load of the whole bank leaves font files at state 0.
  ov::_sFontDatabase* font = banks->getFontDatabase(1);
  ASSERT_NE(font->pDatabase, nullptr);
  const Bytes bytes = fontBytes("font0");
  palvoren::Serializer reader;
  palvoren::Object* written =
      reader.deserializeFromMemory(bytes.data(), static_cast<u32>(bytes.size()), palvoren::Serializer::BUFFER_TYPE_BINARY);
  recordtest::GraphCompare fontCompare;
  EXPECT_TRUE(fontCompare.same(written, font->pDatabase)) << fontCompare.difference;
  written->unlink();
}

TEST_F(BankSuite, FontSetUpFillsTheSlotsOfTheFontsItCanReadAndSaysWhatItLacks) {
  banks = std::make_unique<vrbBankManager>();
  // Two fonts that can be read, one file that is there but is no font, and nothing for the
  // remaining names, so that both kinds of failure occur in one set-up.
  std::map<std::string, Bytes> files = {
      {"system/other/font/vrbFont_0000.mfo", fontBytes("font0")},
      {"system/other/font/vrbFont_0001.mfo", fontBytes("font1")},
      {"system/other/font/vrbFont_0002.mfo", text("no font at all")},
  };
  ASSERT_TRUE(banks->openFileXaf(kSystem, pack(dir, "fonts.xaf", files).c_str()));
  acpMain main;
  // This pointer is the address of another object under a false type. It serves as a recognisable
  // value and must not be read through.
  ov::_sSceneManager* layer1 = reinterpret_cast<ov::_sSceneManager*>(&main);  // only compared
  main.m_pSceneManager1 = layer1;
  // Set before the set-up because the font slots take their scene manager from it, and cleared
  // right after because main is a local object.
  g_pAcpMain = &main;
  console.clear();
  banks->initFenwirthSystem();
  g_pAcpMain = nullptr;

  ov::_sFontManager* fonts = banks->getFontManager();
  EXPECT_EQ(fonts->ulDatabaseNum, 32u);
  EXPECT_EQ(fonts->ulGlyphMax, 2048u);
  EXPECT_EQ(fonts->ulRenderMode, 0u);
  struct Row {
    u32 slot;
    int database;  // member, -1 none
  };
  // Slots 0 and 1 share font database 1, so the first font serves two slots, while slot 2 uses
  // database 2. A font that could not be read leaves its slot inactive.
  for (const Row& r : {Row{0, 1}, Row{1, 1}, Row{2, 2}, Row{3, -1}, Row{4, -1}, Row{5, -1}, Row{10, -1}}) {
    const ov::_sFontManager::Slot* slot = fonts->getSlot(r.slot);
    if (r.database < 0) {
      EXPECT_FALSE(slot->bActive) << r.slot;
      continue;
    }
    EXPECT_TRUE(slot->bActive) << r.slot;
    EXPECT_EQ(slot->pDatabase, banks->getFontDatabase(r.database)) << r.slot;
    EXPECT_EQ(slot->pSceneManager, layer1) << r.slot;
  }
  ov::_sSerial::_sSceneDatabase* pages = banks->getFontDatabase(1)->pSceneDatabase;
  ASSERT_GT(pages->getTextureNumber(), 0);
  const ov::_sSerial::_sTexture* page = pages->getTexture(0);
  // The set-up changes the sampler settings of the font's texture pages. samplerPending marks that
  // the new filters are still to be applied.
  EXPECT_EQ(page->minFilter, 1);
  EXPECT_EQ(page->magFilter, 1);
  EXPECT_EQ(page->mipFilter, 1);
  EXPECT_TRUE(page->samplerPending);

  // The file that is present but no font gets this line. The files that are absent get the warning
  // below, so the two causes can be told apart.
  EXPECT_EQ(count("ERROR:Font Create Failed 3."), 1);
  for (const char* missing : {"vrbFont_0003.mfo", "vrbFont_video.mfo", "vrbFont_ThaiVRB.mfo"}) {
    EXPECT_EQ(count(std::string("warning: cannot read font [ system:system/other/font/") + missing + " ]\n"), 1);
  }
  ASSERT_NE(VudFenwirthSystem::_pInstance, nullptr);
  // One scene manager is registered, the one from g_pAcpMain, and the bank's font manager is
  // paired with it under the same index 0.
  EXPECT_EQ(VudFenwirthSystem::_pInstance->getSceneManagerCount(), 1u);
  EXPECT_EQ(VudFenwirthSystem::_pInstance->getSceneManager(0), layer1);
  EXPECT_EQ(VudFenwirthSystem::_pInstance->getFontManager(0), fonts);
}

// The start-up against the working directory's "./data".
TEST_F(BankSuite, StartUpWithoutDataSaysWhatIsMissingAndGoesOn) {
  dir.makeDirectory("data");
  // The start-up opens paths relative to "./data", so the working directory is switched for the
  // length of this scope.
  WorkingDirectory here(dir.path());
  std::string err;
  *g_dbgConsole.getDebugOutFlag() = false;
  {
    // The development echo: the game console's lines reach standard error.
    auto previous = ov::_sDebug::setConsoleSink(&ov::_sDebug::reportConsole);
    g_dbgConsole.setDevelopmentEcho();
    err = vrtest::captureStderr([] { new_BankManager(false); });
    ov::_sDebug::setConsoleSink(previous);
  }
  ASSERT_NE(g_pBankManager, nullptr);
  // Counts how often the text appears by searching again from one character past each hit.
  auto occurrences = [&](const std::string& text) {
    int n = 0;
    for (size_t at = err.find(text); at != std::string::npos; at = err.find(text, at + 1)) ++n;
    return n;
  };
  // Nine archives are tried at start-up. The next test supplies four of them and accordingly
  // expects five of these lines.
  EXPECT_EQ(occurrences("BANK:cannot open ./data/bank_"), 9) << err;
  // Six fonts are asked for: vrbFont_0000 to vrbFont_0003, the video font and the Thai font. A
  // missing one does not stop the others from being tried.
  EXPECT_EQ(occurrences("warning: cannot read font"), 6) << err;
  for (int bank = 0; bank < vrbBankManager::kBankNum; ++bank) EXPECT_FALSE(g_pBankManager->checkFilePack(bank));
  delete_BankManager(false);
  EXPECT_EQ(g_pBankManager, nullptr);
}

TEST_F(BankSuite, StartUpOpensTheBanksLoadsTheStartSetAndTheResidentList) {
  dir.makeDirectory("data");
  const banktest::LayoutPair hud = banktest::layoutPair("hud");
  // One layout pair is packed under three names. The content is the same, so only the names can
  // decide which of them the start set loads.
  pack(dir, "data/bank_system.xaf",
       {{"system/other/fenwirth/hud/continue.fnd", hud.fnd},
        {"system/other/fenwirth/hud/continue.fnr", hud.fnr},
        {"system/other/fenwirth/hud/ok_sp_English_action.fnd", hud.fnd},
        {"system/other/fenwirth/hud/ok_sp_English_action.fnr", hud.fnr},
        {"system/other/fenwirth/hud/ok_sp_action.fnd", hud.fnd},
        {"system/other/fenwirth/hud/ok_sp_action.fnr", hud.fnr},
        {"system/other/font/vrbFont_0000.mfo", fontBytes("font0")}});
  // The animation's content is a single letter and no real animation, so the loop below checks its
  // resident flag but leaves its load state out. extra.pvo is the file that is not on the resident
  // list.
  pack(dir, "data/bank_stage2.xaf",
       {{"stage2/anim/char/arm/stage02/kw_arm_out00r.ixo", text("i")},
        {"stage2/collision/enemy/tt_leech_col/col_colli_j_body_inner_3.pvo", objectBytes(dir, 4)},
        {"stage2/collision/field/stage2/st2_parts01a_col/coldiv_st2_parts01a_col.pvo", objectBytes(dir, 5)},
        {"stage2/model/extra.pvo", objectBytes(dir, 6)}});
  pack(dir, "data/bank_stage5.xaf",
       {{"stage5/collision/field/stage5/st5_parts08b_col/coldiv_st5_parts08b_col.pvo", objectBytes(dir, 7)},
        {"stage5/model/char/si_guide/si_guide.efo", sceneBytes("guide")}});
  pack(dir, "data/bank_common.xaf", {{"common/model/rock.efo", sceneBytes("rock")}});
  WorkingDirectory here(dir.path());
  console.clear();
  new_BankManager(false);
  vrbBankManager* b = g_pBankManager;
  ASSERT_NE(b, nullptr);
  // Nine archives are tried and four exist: system, stage2, stage5 and common.
  EXPECT_EQ(count("BANK:cannot open"), 5);  // 3, 5, 8, 9 and 10 are missing
  EXPECT_NE(b->getFontDatabase(1)->pDatabase, nullptr);
  // The start set in the region's language (not region 1: English).
  EXPECT_GE(b->getFNDataNo("continue.fnr", 2), 0);
  EXPECT_GE(b->getFNDataNo("ok_sp_English_action.fnr", 2), 0);
  // The plain layout is in the archive but must not be loaded. Mode 2 matters here, because mode 0
  // would load it on demand.
  EXPECT_EQ(b->getFNDataNo("/ok_sp_action.fnr", 2), -1);
  // All of bank "COMMON", and the start set of the resident list.
  EXPECT_NE(b->getSceneDatabase("rock.efo", 2), nullptr);
  constexpr int kStage2 = vrbBankManager::BANK_STAGE2;
  for (int i = 0; i < b->getFileNum(kStage2); ++i) {
    const std::string name = b->getName(kStage2, i);
    const bool listed = name.find("model/extra.pvo") == std::string::npos;
    EXPECT_EQ(b->getFlag(kStage2, i), listed ? 1 : 0) << name;
    if (name.ends_with(".pvo")) {
      EXPECT_EQ(b->getState(kStage2, i), listed ? kLoaded : 0) << name;
    }
  }
  // The guide is resident, not in the start set's list: the guide step that
  // ends it loads the plain guide (no display decoration) under its name.
  constexpr int kStage5 = vrbBankManager::BANK_STAGE5;
  // Index 1 is the guide and index 0 the collision file, since "collision" sorts before "model".
  EXPECT_EQ(b->getFlag(kStage5, 1), 1);
  EXPECT_EQ(b->getState(kStage5, 1), kLoaded);
  EXPECT_NE(b->getSceneDatabase("stage5:stage5/model/char/si_guide/si_guide.efo", 2), nullptr);
  EXPECT_EQ(b->getState(kStage5, 0), kLoaded);
  EXPECT_EQ(b->set_CommonFlag(1), 1);  // the last name of the list is bank 7's grid
  // Outside test mode the preload driver exists, with empty lists when the
  // data directory has none.
  ASSERT_NE(g_pLoadRequest, nullptr);
  EXPECT_EQ(count("preload lists [ ./data/preload.txt ] not found"), 1);

  delete_BankManager(false);
  EXPECT_EQ(g_pBankManager, nullptr);
  // The load request driver is made by new_BankManager and must go with the manager, so that it
  // cannot outlive the banks it works on.
  EXPECT_EQ(g_pLoadRequest, nullptr);
}

// The start set takes the system layout (the coin and credit display) of
// the screen mode: the wide screen's in mode 0, which the cabinet's
// 2048-wide window is, the 4:3 one in the 640 and 800 windows.
TEST_F(BankSuite, TheStartSetTakesTheSystemLayoutOfTheScreenMode) {
  dir.makeDirectory("data");
  const banktest::LayoutPair credit = banktest::layoutPair("credit");
  // Both layouts are in the archive, so the screen mode alone decides which one is loaded, and the
  // other one can be shown to be left out.
  pack(dir, "data/bank_system.xaf",
       {{"system/other/fenwirth/ok_system.fnd", credit.fnd},
        {"system/other/fenwirth/ok_system.fnr", credit.fnr},
        {"system/other/fenwirth/ok_43_system.fnd", credit.fnd},
        {"system/other/fenwirth/ok_43_system.fnr", credit.fnr}});
  WorkingDirectory here(dir.path());
  const int kept = g_iScreenMode;
  struct Row {
    int mode;
    const char* loaded;
    const char* left;
  };
  for (const Row& r : {Row{0, "/ok_system.fnr", "/ok_43_system.fnr"}, Row{2, "/ok_43_system.fnr", "/ok_system.fnr"}}) {
    g_iScreenMode = r.mode;
    // The mode has to be set before the manager is made, since the start set is loaded while it is
    // being made.
    new_BankManager(true);
    ASSERT_NE(g_pBankManager, nullptr);
    // The leading slash ties the pattern to the whole file name.
    EXPECT_GE(g_pBankManager->getFNDataNo(r.loaded, 2), 0) << r.mode;
    EXPECT_EQ(g_pBankManager->getFNDataNo(r.left, 2), -1) << r.mode;
    delete_BankManager(true);
    // The start-up's layout system goes with its banks, as the fixture's
    // tear-down does.
    delete VudFenwirthSystem::_pInstance;
    VudFenwirthSystem::_pInstance = nullptr;
  }
  g_iScreenMode = kept;
}

TEST_F(BankSuite, ArchiveEntriesPastTheTablesAreLeftOutWithALine) {
  banks = std::make_unique<vrbBankManager>();
  // Names of 254 and 255 characters, the longest entry of a directory of
  // 64-character components.
  const std::string component(60, 'd');
  // The total includes the volume prefix "system:", 7 characters, which is not part of the path.
  // The directories take 190 and ".pvo" 4, so a total of 254 leaves 53 letters n and a total of
  // 255 leaves 54.
  auto entry = [&](size_t total, const std::string& tail) {
    std::string path = "system/" + component + "/" + component + "/" + component + "/";
    path += std::string(total - std::strlen("system:") - path.size() - tail.size(), 'n') + tail;
    return path;
  };
  const std::string fits = entry(254, ".pvo"), over = entry(255, ".pvo");
  // Packed from a relative directory: the writer takes host paths of at most
  // 255 characters.
  dir.write("s/" + fits, objectBytes(dir, 7));
  dir.write("s/" + over, objectBytes(dir, 8));
  const std::string archive = dir.file("long.xaf");
  {
    WorkingDirectory here(dir.path());
    char error[256] = {};
    ASSERT_TRUE(brevo::xaf::packDirectory("s", "long.xaf", {}, error, sizeof error)) << error;
  }
  console.clear();
  ASSERT_TRUE(banks->openFileXaf(kSystem, archive.c_str()));
  EXPECT_EQ(console.lines(), std::vector<std::string>{"ERROR:BANK:name too long, left out [ system:" + over + " ]\n"});
  // The entry left out still counts and keeps its index, with an empty name, so the indexes of the
  // bank go on matching those of the archive.
  ASSERT_EQ(banks->getFileNum(kSystem), 2);
  EXPECT_EQ(banks->getName(kSystem, 0), "system:" + fits);
  EXPECT_STREQ(banks->getName(kSystem, 1), "");
  // The refused name matches nothing: not its own tail, nor (cut) the name
  // it would have been cut into.
  EXPECT_EQ(banks->searchBankFile(("/" + std::string(54, 'n') + ".pvo").c_str(), nullptr, nullptr), 0);
  // The last 20 characters, 16 letters n and ".pvo", are a tail of both paths. A single hit
  // therefore proves that the long name is not searched.
  EXPECT_EQ(banks->searchBankFile(fits.substr(fits.size() - 20).c_str(), nullptr, nullptr), 1);
  banks->load("", false);
  EXPECT_NE(banks->getPalvorenObject(fits.c_str(), 2), nullptr);
  banks.reset();

  // An archive of 1025 files keeps the first 1024.
  banks = std::make_unique<vrbBankManager>();
  std::map<std::string, Bytes> many;
  // Counting from 10000 gives each name five digits, so text order and number order agree. The
  // names run from f10000 to f11024, and the last one is left out.
  for (int i = 0; i < vrbBankManager::kFileNum + 1; ++i) many["system/f" + std::to_string(10000 + i) + ".txt"] = {};
  console.clear();
  ASSERT_TRUE(banks->openFileXaf(kSystem, pack(dir, "many.xaf", many).c_str()));
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"ERROR:BANK:SYSTEM holds 1025 files; the files past 1024 are left out\n"});
  EXPECT_EQ(banks->getFileNum(kSystem), vrbBankManager::kFileNum);
  // Index 1023 is the last place in the table and holds f11023, the 1024th file.
  EXPECT_STREQ(banks->getName(kSystem, 1023), "system:system/f11023.txt");
}

// The name indexes built when a bank opens give the answers, the first hit
// and the lines of a walk over every name, for patterns of every kind.
TEST_F(BankSuite, IndexedSearchesAnswerAsTheWalkOverEveryName) {
  banks = std::make_unique<vrbBankManager>();
  std::map<std::string, Bytes> system, stage;
  // The bank is filled to its limit, so an index that goes wrong at the last entry would show up.
  for (int i = 0; i < vrbBankManager::kFileNum; ++i) system["system/f" + std::to_string(10000 + i) + ".txt"] = {};
  // Steps of three give f10000, f10003 and so on up to f10117. Some names are then in both banks
  // and others in one.
  for (int i = 0; i < 40; ++i) stage["stage1/f" + std::to_string(10000 + i * 3) + ".txt"] = {};
  stage["stage1/model/f10005.txt.efo"] = {};
  ASSERT_TRUE(banks->openFileXaf(kSystem, pack(dir, "system.xaf", system).c_str()));
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, pack(dir, "stage1.xaf", stage).c_str()));
  // The patterns include single letters, text across a slash or a colon, matches in the middle of
  // a name, f11024 just past the last file, and a line break at the end, in the middle and at the
  // start.
  const char* const patterns[] = {
      "",           "s",       "f1",         "f10005.txt",      "system:system/f10020.txt", "f10020.txt\nrest",
      "0.t",        "m/f",     "1:stage1/f", "f10005.txt.efo", "stage1/model/",            "nothing",
      "f11023.txt", "f11024",  "10003",      ".txt",            "txt\n",                   "\nsystem",
  };
  // Runs the indexed and the plain search from the same starting values and compares count,
  // printed lines and outputs. Starting at -1 also shows that both leave the outputs alone on a
  // miss.
  auto compare = [&] {
    for (const char* pattern : patterns) {
      int bank = -1, index = -1, plainBank = -1, plainIndex = -1;
      console.clear();
      const int hits = banks->searchBankFile(pattern, &bank, &index);
      const std::vector<std::string> lines = console.lines();
      console.clear();
      EXPECT_EQ(hits, banks->searchBankFilePlain(pattern, &plainBank, &plainIndex)) << pattern;
      EXPECT_EQ(lines, console.lines()) << pattern;
      EXPECT_EQ(bank, plainBank) << pattern;
      EXPECT_EQ(index, plainIndex) << pattern;
    }
  };
  compare();
  int bank = -1, index = -1;
  // The hits are system/f10005.txt and stage1/model/f10005.txt.efo, where the pattern ends before
  // the name does. The stage's numbered files skip 10005 because 5 is no multiple of three.
  EXPECT_EQ(banks->searchBankFile("f10005.txt", &bank, &index), 2);
  EXPECT_EQ(bank, kSystem);
  EXPECT_EQ(index, 5);
  // A bank closed and opened on another archive is searched by its new names.
  banks->closeFileXaf(vrbBankManager::BANK_STAGE1);
  // No line or hit may come from the closed bank, so its index has to go together with its names.
  EXPECT_EQ(banks->searchBankFile("stage1/", nullptr, nullptr), 0);
  stage.clear();
  stage["stage1/f10007.txt"] = {};
  ASSERT_TRUE(banks->openFileXaf(vrbBankManager::BANK_STAGE1, pack(dir, "stage1b.xaf", stage).c_str()));
  compare();
  // One hit in each bank. The first stage archive had no f10007, so a stale index would give 1
  // here.
  EXPECT_EQ(banks->searchBankFile("f10007.txt", nullptr, nullptr), 2);
}

TEST_F(BankSuite, AnObjectLoadWithEverySlotTakenReleasesTheObjectAndLeavesTheFileUnloaded) {
  openSystem();
  for (int i = 0; i < vrbBankManager::kSlotNum; ++i) {
    // A null object with a name is enough to take a slot. The slots must be handed out in order
    // from 0, which also shows that none was taken before.
    ASSERT_EQ(banks->setPVOData(nullptr, ("filler" + std::to_string(i)).c_str()), i);
  }
  console.clear();
  banks->load("box_col.pvo", false);
  // The state stays 0, so the file does not count as loaded although its bytes were read.
  EXPECT_EQ(stateOf(kSystem, "system:system/collision/box_col.pvo"), 0);
  EXPECT_EQ(console.lines(),
            std::vector<std::string>{"ERROR:BANK:no free object slot for [ system:system/collision/box_col.pvo ]\n"});
}

TEST_F(BankSuite, AFilePackBankHandsOutItsEntries) {
  banks = std::make_unique<vrbBankManager>();
  const Bytes scene = sceneBytes("packed");
  const Bytes object = objectBytes(dir, 9);
  auto entry = [](const char* name, const Bytes& bytes) {
    auto* f = make<VRBPal::FileObject>();
    f->m_DataName = name;
    // The data is held in units of four bytes, so the size is rounded up: 10 bytes take (10 + 3) /
    // 4 = 3 units, and the two bytes left over are zeroed below.
    f->m_Data.setSize(static_cast<s32>((bytes.size() + 3) / 4));
    std::memset(f->m_Data.data(), 0, static_cast<size_t>(f->m_Data.getSize()) * 4);
    std::memcpy(f->m_Data.data(), bytes.data(), bytes.size());
    return f;
  };
  auto* pack = make<VRBPal::FilePackObject>();
  pack->m_uDataNum = 4;
  pack->m_DataTbl.setSize(4);
  // col.txt holds the very bytes of col.pvo, a valid object. When it is refused at the end, the
  // reason can only be its name.
  VRBPal::FileObject* entries[] = {entry("stage/packed.efo", scene), entry("stage/col.pvo", object),
                                   entry("stage/col.pvz", objectBytes(dir, 9, "pvz")),
                                   entry("stage/col.txt", object)};
  for (s32 i = 0; i < 4; ++i) {
    pack->m_DataTbl.set(i, entries[i]);
    // The table keeps its own reference once the entry is set, so the one from make is given up
    // here. Without this the entries would outlive the pack.
    entries[i]->unlink();
  }
  const std::string path = dir.file("pack.pvo");
  {
    palvoren::Serializer writer;
    ASSERT_TRUE(writer.serialize(pack, path.c_str()));
  }
  // The pack built in memory is gone before the load, so what the bank hands out must come from
  // the file.
  pack->unlink();

  constexpr int kPack = vrbBankManager::BANK_STAGE;
  const std::string printed = vrtest::captureStdout([&] { banks->loadFilePack(kPack, path.c_str()); });
  EXPECT_NE(printed.find("FilePackObject :"), std::string::npos);
  ASSERT_TRUE(banks->checkFilePack(kPack));
  EXPECT_NE(banks->getFileObject(0, kPack), nullptr);
  // Name and index lead to the same entry object. Both forms give null when nothing fits, and
  // index 4 is the first past the end.
  EXPECT_EQ(banks->getFileObject("stage/col.pvo", kPack), banks->getFileObject(1, kPack));
  EXPECT_EQ(banks->getFileObject(4, kPack), nullptr);
  EXPECT_EQ(banks->getFileObject("none", kPack), nullptr);

  _sSceneDatabase* db = banks->createSceneDatabase("stage/packed.efo", kPack);
  ASSERT_NE(db, nullptr);
  // The database keeps the name it was written with. It is not renamed to its file, as one loaded
  // from an archive is.
  EXPECT_STREQ(db->name.c_str(), "packed");
  for (s32 i : {1, 2}) {
    palvoren::Object* read = banks->deserializePVObject(i, kPack);
    ASSERT_NE(VRBPal::CollisionObject::dynamicCast(read), nullptr) << i;
    EXPECT_EQ(VRBPal::CollisionObject::dynamicCast(read)->m_uMatNum, 9) << i;
    // The object read from a pack belongs to the caller, who must release it.
    read->unlink();
  }
  EXPECT_EQ(banks->deserializePVObject(3, kPack), nullptr);  // neither "o" nor "z" ends the name
  banks->closeFileXaf(kPack);
  EXPECT_FALSE(banks->checkFilePack(kPack));
  EXPECT_EQ(banks->getFileObject(0, kPack), nullptr);
}

// The effect models that layouts bring in get their shadow roles by the
// stage: list A always casts and receives, then the stage environment and
// the stage decide what lists A and B become. Databases not loaded are
// skipped.
TEST_F(BankSuite, EffectModelsTakeTheirShadowRolesByTheStage) {
  // The function under test has no parameters and reads g_pBankManager, g_pStage and pGameLoop, so
  // all three have to be set up here and cleared at the end.
  g_pBankManager = openSystem();
  // Databases named as the layouts' resources name them: one of list A only,
  // one of list B only, one of both, one of neither.
  const char* const names[] = {"ny_rock_p01", "ny_coinjar01_p01_spot", "ny_drumcan_p01", "ny_other"};
  std::vector<Bytes> files;
  std::vector<_sSceneDatabase*> dbs;
  for (const char* name : names) {
    files.push_back(sceneBytes(name));
    dbs.push_back(_sSceneDatabase::createFromMemory(files.back().data(), static_cast<u32>(files.back().size()), 0, 0));
    ASSERT_NE(dbs.back(), nullptr) << name;
    ASSERT_EQ(g_pBankManager->getSceneDatabase(name, 2), dbs.back()) << name;
  }
  enum Env { kNoStage, kEffectShadow, kNoEffectShadow };
  // The roles are compared by address, so a state must point at one of these two shared tables and
  // not at a copy with equal content.
  const ShadowUserData* const cr = &SUD_SCSR;
  const ShadowUserData* const r = &SUD_NDSR;
  struct Row {
    const char* name;
    Env env;
    int stage;
    const ShadowUserData* listA;
    const ShadowUserData* listB;
    const ShadowUserData* both;
  };
  // The fourth row shows the order of the steps. A model on both lists first gets the
  // cast-and-receive role from list A and is then overwritten as part of list B, which ends in
  // receive only. In stage 1 list B is left alone, so the same model keeps the role from list A.
  const Row rows[] = {
      {"stage environment with effect shadows, stage 3", kEffectShadow, 3, cr, cr, cr},
      {"stage environment without effect shadows, stage 3", kNoEffectShadow, 3, r, r, r},
      {"stage environment, stage 1", kEffectShadow, 1, cr, nullptr, cr},
      {"no stage environment, stage 3", kNoStage, 3, cr, r, r},
      {"no stage environment, stage 1", kNoStage, 1, cr, nullptr, cr},
  };
  usrGameLoop loop;
  pGameLoop = &loop;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    for (_sSceneDatabase* db : dbs) {
      // The states are wiped before each row. A null expected in one row would otherwise meet the
      // pointer left by the row before.
      for (s32 i = 0; i < db->getStateNumber(); ++i) {
        db->getState(i)->pUserData = nullptr;
        db->getState(i)->fpCallBack = nullptr;
      }
    }
    acpStage stage;
    stage.m_bEffectShadow = row.env == kEffectShadow;
    // The stage object is always built, but without a stage environment the global stays null and
    // its effect shadow flag is not seen.
    g_pStage = row.env == kNoStage ? nullptr : &stage;
    loop.m_iStage = row.stage;
    setStateShadow_EffectModel();
    // The order follows the names above: list A only, list B only, both, neither. The last must
    // stay untouched in each row.
    const ShadowUserData* const expected[] = {row.listA, row.listB, row.both, nullptr};
    for (size_t d = 0; d < dbs.size(); ++d) {
      ASSERT_GT(dbs[d]->getStateNumber(), 0);
      const ov::_sSerial::_sState* s = dbs[d]->getState(0);
      EXPECT_EQ(s->pUserData, expected[d]) << names[d];
      // The callback has to match the role: each of the two tables goes with its own function, and
      // a state without a role has no callback either.
      const acpCallBack fn = expected[d] == cr ? procCallBackSCSRLSG : expected[d] == r ? procCallBackSRLSG : nullptr;
      EXPECT_EQ(s->fpCallBack, fn) << names[d];
    }
  }
  // The stage and the game loop are local objects, so the globals must not keep pointing at them
  // after the test.
  g_pStage = nullptr;
  pGameLoop = nullptr;
  g_pBankManager = nullptr;
}

}  // namespace

}  // namespace bank_manager_test
}  // namespace banktest
