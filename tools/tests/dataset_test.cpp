// The data set generator: the set the build writes, made twice into
// temporary directories from the repository's recipes and the build's faces,
// and recipes with a fault in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "audio/frontend/dataset/sound_dataset.h"
#include "audio/middleware/osq_linux.h"
#include "audio/middleware/osqm.h"
#include "base/files/VolumeXAF.h"
#include "base/reflection/System.h"
#include "engine/text/tesmir/Database.h"
#include "testkit/TempDir.h"
#include "game/enemy/EnemySample.h"
#include "game/enemy/boss/EnemyBossMantisLocal.h"
#include "game/enemy/plant/EnemyPlant.h"
#include "game/enemy/plant/EnemyPlantData.h"
#include "game/enemy/plant/EnemyPlantSeed.h"
#include "game/enemy/tests/FixtureWaves.h"
#include "game/layout/FenwirthEffectTables.h"
#include "game/object/arrange/ArrangeConnectObj.h"
#include "game/object/arrange/ArrangeObjectBase.h"
#include "game/object/breakable/OsoKanban.h"
#include "game/object/breakable/OsoSightModule.h"
#include "game/object/props/PropBossFrog.h"
#include "game/object/props/PropFactoryTable.h"
#include "game/object/props/PropSteps.h"
#include "game/stage/StageArea.h"
#include "game/stage/VehicleAlly.h"
#include "game/stage/tools/StageWriter.h"
#include "tools/dataset/DataSet.h"
#include "tools/dataset/FixtureCourse.h"
#include "tools/dataset/FixtureSample.h"
#include "tools/dataset/StageSet.h"

namespace dataset_test {

namespace {

namespace fs = std::filesystem;

std::vector<char> readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every regular file under root by its relative path.
std::map<std::string, std::vector<char>> filesUnder(const fs::path& root) {
  std::map<std::string, std::vector<char>> files;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), root).string()] = readAll(entry.path());
  }
  return files;
}

std::vector<std::string> archiveList(const std::string& path) {
  std::vector<std::string> names;
  brevo::VolumeXAF* volume = brevo::VolumeXAF::create();
  if (volume != nullptr && volume->open(path.c_str(), 2048) && volume->createFileList()) {
    for (u32 i = 0; i < volume->getFileCount(); ++i) names.emplace_back(volume->getFileList()[i]);
    volume->destroyFileList();
  }
  brevo::VolumeXAF::destroy(volume);
  return names;
}

class DataSet : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    palvoren::System::initializeSystem(0, nullptr);
    // The archive reader reads through the file access layer.
    s_fileAccess = OSQLINUX_SetupFileAccess(nullptr, OSQM_FRAMEWORK_NOTHRD) == 1;
  }
  static void TearDownTestSuite() {
    if (s_fileAccess) OSQLINUX_ShutdownFileAccess();
    palvoren::System::terminateSystem();
  }
  static bool s_fileAccess;

  bool generate(const std::string& recipes, const std::string& out, std::string* error) {
    return dataset::generate({recipes, VR_FACES_DIR}, out, error);
  }
  vrtest::TempDir m_dir{"dataset"};
};

bool DataSet::s_fileAccess = false;

TEST_F(DataSet, TheSetIsTheSameBytesEveryTimeAndHoldsEveryBankAndFont) {
  std::string error;
  ASSERT_TRUE(generate(VR_RECIPES_DIR, m_dir.file("a"), &error)) << error;
  ASSERT_TRUE(generate(VR_RECIPES_DIR, m_dir.file("b"), &error)) << error;
  const auto a = filesUnder(m_dir.file("a"));
  const auto b = filesUnder(m_dir.file("b"));
  ASSERT_EQ(a.size(), b.size());
  size_t total = 0;
  for (const auto& [name, bytes] : a) {
    ASSERT_TRUE(b.count(name)) << name;
    EXPECT_TRUE(bytes == b.at(name)) << name << " differs between two runs";
    total += bytes.size();
  }
  EXPECT_LT(total, 21u << 20);  // the plant boss's parts and motions took it past 20 MiB
  // No work files stay behind.
  EXPECT_FALSE(fs::exists(m_dir.file("a/.dataset-work")));
  // The manifest names every other file of the set, and the set is as it
  // says.
  std::set<std::string> listed;
  const std::vector<char> manifest = a.at(dataset::kManifest);
  std::istringstream lines(std::string(manifest.begin(), manifest.end()));
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line[0] != '#') listed.insert(line.substr(line.rfind(' ') + 1));
  }
  std::set<std::string> held;
  for (const auto& [name, bytes] : a) held.insert(name);
  held.erase(dataset::kManifest);
  EXPECT_EQ(listed, held);
  EXPECT_EQ(dataset::damage(m_dir.file("a")), std::vector<std::string>());

  for (const char* bank : {"system", "common", "stage1", "stage2", "stage3", "stage5", "stage6", "arrange", "extra"}) {
    const std::vector<std::string> names = archiveList(m_dir.file(std::string("a/data/bank_") + bank + ".xaf"));
    ASSERT_FALSE(names.empty()) << bank;
    // The bank manager takes the volume name from the first entry's directory.
    EXPECT_EQ(names[0].substr(0, names[0].find('/')), bank) << names[0];
  }
  const std::vector<std::string> system = archiveList(m_dir.file("a/data/bank_system.xaf"));
  for (const char* font : {"0000", "0001", "0002", "0003", "0004", "video", "ThaiVRB", "FinalAishoSP"}) {
    const std::string name = std::string("system/other/font/vrbFont_") + font + ".mfo";
    EXPECT_NE(std::find(system.begin(), system.end(), name), system.end()) << name;
  }
  // The name entry's rejected words, one a line.
  const std::string words = "system/other/disabled_word_list.txt";
  EXPECT_NE(std::find(system.begin(), system.end(), words), system.end());
  // The skies and stage 7's far model under the names the stage environment
  // looks up, in the banks open when it does.
  const std::pair<const char*, const char*> skies[] = {
      {"stage1", "stage1/model/sky/sky01.efo"}, {"stage2", "stage2/model/sky/sky02.efo"},
      {"stage3", "stage3/model/sky/sky02.efo"}, {"stage5", "stage5/model/sky/sky02.efo"},
      {"stage6", "stage6/model/sky/sky03.efo"}, {"common", "common/model/sky/sky04.efo"},
      {"common", "common/model/sky/sky04b.efo"},
  };
  for (const auto& [bank, name] : skies) {
    const std::vector<std::string> names = archiveList(m_dir.file(std::string("a/data/bank_") + bank + ".xaf"));
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
  }
  // The fixture course beside stage 1's own course, where the stage
  // manager and the vehicle look its files up.
  const std::vector<std::string> stage1 = archiveList(m_dir.file("a/data/bank_stage1.xaf"));
  for (const char* name : {"stage1/model/field/stage1/fixture.efo", "stage1/anim/field/stage1/fx_a.ixo",
                           "stage1/anim/field/stage1/fx_b.ixo",
                           "stage1/collision/field/stage1/fx_a_col/coldiv_fx_a_col.pvo",
                           "stage1/collision/field/stage1/fx_b_col/coldiv_fx_b_col.pvo"}) {
    EXPECT_NE(std::find(stage1.begin(), stage1.end(), name), stage1.end()) << name;
  }
  // Every area of it, its waves' areas too, and the arrangement points
  // of those waves in the arrange bank.
  for (const _sm_stage_data_tbl* const* area = dataset::fixtureCourse(); *area != nullptr; ++area) {
    const std::string spline = std::string("stage1/anim/field/stage1/") + (*area)->branch[0].spline;
    EXPECT_NE(std::find(stage1.begin(), stage1.end(), spline), stage1.end()) << spline;
  }
  const std::vector<std::string> arrange = archiveList(m_dir.file("a/data/bank_arrange.xaf"));
  EXPECT_NE(std::find(arrange.begin(), arrange.end(), "arrange/enemyctrl/stage01/stage01.efo"), arrange.end());
  // The plant standing beside the course, with its motions and collision.
  for (const char* file : {"arrange/plants/si_plant_a/si_plant_a.efo", "arrange/plants/si_plant_a/si_plant_a_roop.ixo",
                           "arrange/plants/si_plant_a/si_plant_a_shot.ixo",
                           "arrange/plants/si_plant_a/si_plant_a_crush.ixo",
                           "arrange/plants/si_plant_a/col_colli_yure_ye_shita_kusa_m_a.pvo"}) {
    EXPECT_NE(std::find(arrange.begin(), arrange.end(), file), arrange.end()) << file;
  }
  // The reference species that stands on it: its model, its collision box
  // and every distinct motion its table names.
  std::vector<std::string> sample = {"stage1/model/enemy/tt_spider_a/tt_spider_a.efo",
                                     std::string("stage1/collision/") + Collision_Sample[0].m_pFileName};
  for (const auto& row : Animation_Sample) sample.push_back(std::string("stage1/anim/enemy/spider/") + row.file);
  for (const std::string& name : sample) {
    EXPECT_NE(std::find(stage1.begin(), stage1.end(), name), stage1.end()) << name;
  }
  EXPECT_EQ(dataset::fixtureSampleAnimationCount(), 41);
  // The players' arm and weapon motions, every one their lists name, in the
  // common bank (the shared, player 1's and the weapons' files among them).
  const std::vector<std::string> common = archiveList(m_dir.file("a/data/bank_common.xaf"));
  const std::set<std::string> motions = dataset::armMotionNames();
  for (const char* name :
       {"kw_arm_wait01l.ixo", "kw_arm_out00g.ixo", "kw_arm_r_st1_01l.ixo", "kw_arm_oar_out00o.ixo"}) {
    EXPECT_EQ(motions.count(name), 1u) << name;
  }
  for (const std::string& name : motions) {
    EXPECT_NE(std::find(common.begin(), common.end(), "common/anim/char/arm/" + name), common.end()) << name;
  }
  // Every species' motions, every one its table names, in the bank its
  // model lives in; a table's name that keeps folders ("/anim/enemy/dra/")
  // lies under them, where the game's lookup by that tail finds it.
  struct SpeciesCase {
    const char* bank;
    const char* folder;
    const char* species;
    const char* oneFile;  // a file of the table, as the bank names it
  } const speciesCases[] = {
      {"stage2", "stage2/anim/enemy/tt_water_spider_b/", "tt_water_spider_b", nullptr},
      {"stage2", "stage2/anim/enemy/ny_lethocerus/", "ny_lethocerus", nullptr},
      {"stage1", "stage1/anim/enemy/su_camel_spider/", "su_camel_spider", nullptr},
      {"stage1", "stage1/anim/enemy/tt_spider_a/", "tt_spider_a", nullptr},
      {"stage2", "stage2/anim/enemy/tt_water_spider_a/", "spiderwc", nullptr},
      {"stage2", "stage2/anim/enemy/tt_water_spider_a/", "tt_water_spider_a", nullptr},
      {"stage2", "stage2/anim/enemy/tt_water_spider_b/", "spiderwb", nullptr},
      {"stage2", "stage2/anim/enemy/tt_kid_frog/", "tt_kid_frog", "stage2/anim/enemy/tt_kid_frog/kw_sfrog_jump01.ixo"},
      {"common", "common/", "ny_snakefeeder", "common/anim/enemy/dra/kw_dra_attack05.ixo"},
      {"common", "common/", "tt_leech", "common/anim/enemy/leech/tt_leech_wait.ixo"},
      {"stage3", "stage3/", "su_dango", "stage3/anim/enemy/dango/kw_dan_pose01.ixo"},
      {"stage5", "stage5/", "su_dango", "stage5/anim/enemy/dango/kw_dan_pose04.ixo"},
      {"stage2", "stage2/anim/enemy/tt_asia_frog/", "tt_asia_frog", "stage2/anim/enemy/tt_asia_frog/kw_bfrog_attack01a.ixo"},
      {"stage2", "stage2/anim/char/kidnap/", "si_calder", "stage2/anim/char/kidnap/kw_rik_frog03.ixo"},
      {"stage2", "stage2/anim/char/kidnap/", "si_pessa", "stage2/anim/char/kidnap/kw_mire_frog03.ixo"},
      {"stage5", "stage5/anim/enemy/su_plant_stalk/", "su_plant_stalk", nullptr},
      {"stage5", "stage5/anim/enemy/su_plant_syokusyu_a/", "su_plant_syokusyu_a", nullptr},
      {"stage5", "stage5/anim/enemy/su_plant_syokusyu_b/", "su_plant_syokusyu_b", nullptr},
      {"stage5", "stage5/anim/enemy/su_plant_flower_l/", "su_plant_flower_l", nullptr},
      {"stage5", "stage5/anim/enemy/su_plant_flower_s/", "su_plant_flower_s", nullptr},
      {"stage5", "stage5/anim/char/kidnap/", "plant_rik", "stage5/anim/char/kidnap/tt_rik_at4c.ixo"},
      {"stage5", "stage5/anim/char/kidnap/", "plant_mirel", "stage5/anim/char/kidnap/tt_mirel_dam4.ixo"},
  };
  for (const SpeciesCase& c : speciesCases) {
    const std::vector<std::string> names = archiveList(m_dir.file(std::string("a/data/bank_") + c.bank + ".xaf"));
    const std::set<std::string> files = dataset::speciesMotionNames(c.species);
    EXPECT_FALSE(files.empty()) << c.species;
    for (const std::string& name : files) {
      const std::string path = c.folder + name.substr(name.find_first_not_of('/'));
      EXPECT_NE(std::find(names.begin(), names.end(), path), names.end()) << path;
    }
    if (c.oneFile != nullptr) {
      EXPECT_NE(std::find(names.begin(), names.end(), c.oneFile), names.end()) << c.oneFile;
    }
  }
  // The spiders' models and both boxes of their shared collision rows in
  // the banks of their models.
  for (const auto& [bank, file] : {std::pair{"stage1", "stage1/model/enemy/tt_spider_a/tt_spider_a.efo"},
                                   {"stage1", "stage1/collision/enemy/tt_spider_a/col_colli_j_belly2.pvo"},
                                   {"stage1", "stage1/collision/enemy/tt_spider_a/col_colli_j_chest.pvo"},
                                   {"stage2", "stage2/model/enemy/tt_water_spider_a/tt_water_spider_a.efo"},
                                   {"stage2", "stage2/model/enemy/tt_water_spider_b/tt_water_spider_b.efo"},
                                   {"stage2", "stage2/collision/enemy/tt_spider_a/col_colli_j_belly2.pvo"},
                                   {"stage2", "stage2/collision/enemy/tt_spider_a/col_colli_j_chest.pvo"}}) {
    const std::vector<std::string> names = archiveList(m_dir.file(std::string("a/data/bank_") + bank + ".xaf"));
    EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
  }
  // The frog boss, the characters it swallows and the hair chain, and its
  // shot collision boxes under the names its table looks up.
  const std::vector<std::string> stage2 = archiveList(m_dir.file("a/data/bank_stage2.xaf"));
  for (const char* file : {"stage2/model/enemy/tt_asia_frog/tt_asia_frog.efo", "stage2/model/char/si_calder/si_calder.efo",
                           "stage2/model/char/si_pessa/si_pessa.efo", "stage2/model/char/si_nhair/si_nhair.efo",
                           "stage2/collision/enemy/tt_asia_frog/col_colli_j_pelvis.pvo",
                           "stage2/collision/enemy/tt_asia_frog/col_colli_j_neck.pvo",
                           "stage2/collision/enemy/tt_asia_frog/col_colli_j_ankle_L.pvo"}) {
    EXPECT_NE(std::find(stage2.begin(), stage2.end(), file), stage2.end()) << file;
  }
  // The plant boss: its stalk, bulbs, arms and flowers under the names its
  // tables give, a shot box under every collision row's name, and its seed.
  const std::vector<std::string> stage5 = archiveList(m_dir.file("a/data/bank_stage5.xaf"));
  const auto inStage5 = [&](const std::string& tail) {
    return std::any_of(stage5.begin(), stage5.end(), [&](const std::string& file) {
      return file.size() > tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0 &&
             file[file.size() - tail.size() - 1] == '/';
    });
  };
  std::vector<std::string> plantFiles = {EnemyBossPlantData.model, TEnemyBossPlant::name_arm_base, TEnemySeed::kModel};
  for (const auto* data : {&EnemyBossPlantData, &EnemyPlantArmAData, &EnemyPlantArmBData, &EnemyPlantFlowerLData,
                           &EnemyPlantFlowerSData}) {
    plantFiles.emplace_back(data->model);
    for (int i = 0; i < data->collisionCount; ++i) {
      plantFiles.push_back(std::string("collision/enemy/") + data->collisions[i].m_pFileName);
    }
  }
  for (const std::string& file : plantFiles) EXPECT_TRUE(inStage5(file)) << file;
  // The allied jeep's body collision, under the name the game looks up.
  EXPECT_NE(std::find(stage1.begin(), stage1.end(), "stage1/collision/col_colli_jeep1.pvo"), stage1.end());
  // The layouts, each data file just before its resource file: the bank
  // manager builds a layout from the pair.
  const std::pair<const char*, const char*> layouts[] = {
      {"system", "system/other/fenwirth/ok_system"},
      {"system", "system/other/fenwirth/ok_43_system"},
      {"system", "system/other/fenwirth/hud/ok_sp_game"},
      {"system", "system/other/fenwirth/qv_dummy"},
      {"common", "common/other/fenwirth/effect/ny_machinegun00"},
      {"common", "common/other/fenwirth/effect/ny_machinegun01"},
      {"common", "common/other/fenwirth/effect/ny_slingshot00"},
      {"common", "common/other/fenwirth/effect/ny_hit_metal01"},
      {"extra", "extra/other/fenwirth/extra/ok_sp_gamestop"},
      {"stage1", "stage1/other/fenwirth/scene/stage1/stage1"},  // its bank named again: added to the sky
      {"stage5", "stage5/other/fenwirth/effect/stage5/mn_seed01"},  // the plant boss's seed's glow
  };
  for (const auto& [bank, name] : layouts) {
    const std::vector<std::string> names = archiveList(m_dir.file(std::string("a/data/bank_") + bank + ".xaf"));
    const auto fnd = std::find(names.begin(), names.end(), std::string(name) + ".fnd");
    ASSERT_NE(fnd, names.end()) << name;
    ASSERT_NE(fnd + 1, names.end()) << name;
    EXPECT_EQ(fnd[1], std::string(name) + ".fnr");
  }
  // Every model and crash effect the prop factory's rows name, and the
  // crash effects of the frog boss's throws and of the crate's own set-up,
  // in the common bank where the bank manager's lookup by the name's tail
  // finds them.
  const auto heldByTail = [&](const std::string& name) {
    const std::string tail = name[0] == '/' ? name : "/" + name;
    return std::any_of(common.begin(), common.end(), [&](const std::string& file) {
      return file.size() >= tail.size() && file.compare(file.size() - tail.size(), tail.size(), tail) == 0;
    });
  };
  std::vector<std::string> propFiles = {"ny_explode_L.fnr", "ny_bottlecase_crash01.fnr", "ny_pipechair_crash01.fnr"};
  const auto addRow = [&](const props::OsoRow& row) {
    if (row.model != nullptr) propFiles.emplace_back(row.model);
    if (row.crash[0] != '\0') propFiles.emplace_back(row.crash);
  };
  for (const props::OsoRow& row : props::kFruit) addRow(row);
  for (const props::OsoRow& row : props::kBottle) addRow(row);
  for (const props::OsoRow& row : props::kCrate) addRow(row);
  for (const props::OsoRow& row : props::kFurniture) addRow(row);
  for (const props::OsoRow& row : props::kDrum) addRow(row);
  for (const props::OsoRow& row : props::kPillar) addRow(row);
  for (const props::OsoRow* row : {&props::kCrateFallback, &props::kFurnitureFallback, &props::kDrumFallback,
                                   &props::kBurningSphere}) {
    addRow(*row);
  }
  for (const props::OsoJarGroup& group : props::kJarGroups) {
    propFiles.emplace_back(group.model);
    propFiles.emplace_back(group.crash);
  }
  for (const props::OsoRope& rope : props::kRopes) propFiles.emplace_back(rope.model);
  propFiles.emplace_back(props::kRopeFallback.model);
  for (const props::OsoBurning& burning : props::kBurning) propFiles.emplace_back(burning.model);
  // The bosses' props: the gas bottle, the drum can's dolly with its motion
  // and rolling dust, the boxes their shots stop at, the mushroom.
  for (const char* name : {"ny_gasbottle_a.efo", "col_colli_gasbottle.pvo", "ny_gas01.fnr", "tt_dolly.efo",
                           "si_dolly_sp_rolling_drum_c.ixo", "mn_rolling_drum_a.fnr", "mn_rolling_drum_b.fnr",
                           "col_colli_ny_bosstank.pvo", "su_mushroom.efo", "mn_hit_mushspider02.fnr"}) {
    propFiles.emplace_back(name);
  }
  // The loose props thrown in the run: the frog boss's spheres, flying gun
  // and crate, the allied jeep's cargo, the rock spheres of the frog stage's
  // boat, and the layout of the splash they make in water.
  for (const props::FrogRow& row : props::kFrogRows) {
    propFiles.emplace_back(row.model);
    propFiles.emplace_back(row.crash);
  }
  for (const char* name : {props::kFrogGunModel, props::kFrogCrateModel, props::kFrogCrateCrash, "ny_slingshot.efo"}) {
    propFiles.emplace_back(name);
  }
  for (const char* name : TVehicleAlly::kCargoModel) propFiles.emplace_back(name);
  propFiles.emplace_back(fenwirth_effect::kPieces[props::kSplashSetPiece].far);
  for (const std::string& name : propFiles) EXPECT_TRUE(heldByTail(name)) << name;
  // The sound data set where the sound start-up reads it.
  int cueSheets = 0, sounds = 0;
  for (const auto& [name, bytes] : a) {
    cueSheets += name.rfind("data/csb/", 0) == 0;
    sounds += name.rfind("data/osq/", 0) == 0;
  }
  EXPECT_EQ(cueSheets, 91);
  // Every sound the game can request by name, once.
  const std::vector<std::string> requested = sounddata::requestedNames();
  EXPECT_EQ(sounds, static_cast<int>(requested.size()));
  for (const std::string& name : requested) EXPECT_TRUE(a.count("data/osq/" + name)) << name;
}

TEST_F(DataSet, FontsHoldTheCodesTheRecipeNamesAndNoOthers) {
  const std::string recipes = m_dir.file("recipes");
  const std::string text =
      "font fix/fix_pc_k.mfz unifont.bdf codes 20-7E FF61-FF9F\n"
      "font thai.mfo unifont.bdf point 16 codes 20-7E E01-E5B\n";
  m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(text.begin(), text.end()));
  std::string error;
  ASSERT_TRUE(generate(recipes, m_dir.file("out"), &error)) << error;
  struct Case {
    const char* file;
    u16 code;
    bool held;
  } const cases[] = {
      {"out/fix/fix_pc_k.mfz", u'A', true},   {"out/fix/fix_pc_k.mfz", 0xFF71, true},
      {"out/fix/fix_pc_k.mfz", 0x4E00, false}, {"out/fix/fix_pc_k.mfz", 0x0E01, false},
      {"out/thai.mfo", 0x0E01, true},          {"out/thai.mfo", 0xFF71, false},
  };
  for (const Case& c : cases) {
    tesmir::Database* font = tesmir::Database::createFromFile(m_dir.file(c.file).c_str());
    ASSERT_NE(font, nullptr) << c.file;
    EXPECT_EQ(font->getGlyphByUNICODE(c.code) != nullptr, c.held) << c.file << " " << std::hex << c.code;
    font->destroy();
  }
}

// A small BDF face: an 8 by 8 box for each code.
std::string tinyFace(const std::vector<u32>& codes) {
  std::string text = "STARTFONT 2.1\nFONT tiny\nSIZE 8 75 75\nFONTBOUNDINGBOX 8 8 0 0\nSTARTPROPERTIES 2\n"
                     "FONT_ASCENT 8\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS " + std::to_string(codes.size()) + "\n";
  for (u32 code : codes) {
    text += "STARTCHAR c\nENCODING " + std::to_string(code) + "\nDWIDTH 8 0\nBBX 8 8 0 0\nBITMAP\n";
    for (int row = 0; row < 8; ++row) text += "FF\n";
    text += "ENDCHAR\n";
  }
  return text + "ENDFONT\n";
}

// "chars" adds every character of its text files and of the set's layouts'
// texts to the ranges, whatever block they lie in; a character the face
// lacks fails the run.
TEST_F(DataSet, AFontCarriesEveryCharacterOfItsTextsAndOfTheLayouts) {
  auto write = [this](const std::string& name, const std::string& text) {
    m_dir.write(name, std::vector<unsigned char>(text.begin(), text.end()));
  };
  write("faces/tiny.bdf",
        tinyFace({' ', '#', '$', '0', '[', ']', 'A', 0x3002, 0x30A2, 0x4E00, 0x5B57, 0x5FA9, 0x65E7, 0x6F22}));
  write("recipes/dataset.txt",
        "font words.mfo tiny.bdf codes 41-41 chars words.txt layouts\n"
        "font plain.mfo tiny.bdf codes 20-7E\n"
        "bank b.xaf\nlayout b/menu words.layout\nend\n");
  write("recipes/words.txt", "# \u5FA9\u65E7\n\u30A2\t\u3002\n");
  write("recipes/words.layout", "textTable words\n  text \u6F22 $[0]\n  value string \u5B57\n  value int 3\ntrunk\n");
  std::string error;
  ASSERT_TRUE(dataset::generate({m_dir.file("recipes"), m_dir.file("faces")}, m_dir.file("out"), &error)) << error;
  struct Case {
    const char* file;
    u16 code;
    bool held;
  } const cases[] = {
      {"out/words.mfo", u'A', true},    {"out/words.mfo", u'#', true},    {"out/words.mfo", u'$', true},
      {"out/words.mfo", 0x5FA9, true},  {"out/words.mfo", 0x65E7, true},  {"out/words.mfo", 0x30A2, true},
      {"out/words.mfo", 0x3002, true},  {"out/words.mfo", 0x6F22, true},  {"out/words.mfo", 0x5B57, true},
      {"out/words.mfo", 0x4E00, false}, {"out/words.mfo", u'3', false},   {"out/plain.mfo", 0x5FA9, false},
      {"out/plain.mfo", 0x6F22, false}, {"out/plain.mfo", u'A', true},
  };
  for (const Case& c : cases) {
    tesmir::Database* font = tesmir::Database::createFromFile(m_dir.file(c.file).c_str());
    ASSERT_NE(font, nullptr) << c.file;
    EXPECT_EQ(font->getGlyphByUNICODE(c.code) != nullptr, c.held) << c.file << " " << std::hex << c.code;
    font->destroy();
  }
  write("recipes/words.txt", "\u5FA9\uE000\uE001");
  EXPECT_FALSE(dataset::generate({m_dir.file("recipes"), m_dir.file("faces")}, m_dir.file("out"), &error));
  EXPECT_EQ(error, "dataset.txt:1: words.mfo: tiny.bdf has no glyph for U+E000 of its texts (nor for 1 more)");
}

TEST_F(DataSet, AFaultyRecipeNamesItsLine) {
  struct Case {
    const char* recipe;
    const char* error;
  } const cases[] = {
      {"# a comment\nshine a.txt\n", "dataset.txt:2: unknown command 'shine'"},
      {"bank b.xaf\ntext b/x.txt x\n", "dataset.txt:2: bank b.xaf has no \"end\""},
      {"end\n", "dataset.txt:1: \"end\" without a bank"},
      {"font f.mfo unifont.bdf codes 7E-20\n", "dataset.txt:1: '7E-20' is no FIRST-LAST range"},
      {"font f.mfo none.bdf codes 20-7E\n", "dataset.txt:1: can not read the face"},
      {"font f.mfo unifont.bdf codes 20-7E chars\n", "dataset.txt:1: chars needs a text file or \"layouts\""},
      {"font f.mfo unifont.bdf codes 20-7E chars none.txt\n", "dataset.txt:1: can not read"},
      {"font f.mfo unifont.bdf codes 20-7E chars bad.txt\n", "dataset.txt:1: bad.txt: no UTF-8 at byte 2"},
      {"font f.mfo unifont.bdf codes 20-7E chars wide.txt\n",
       "dataset.txt:1: wide.txt: U+1F600 lies beyond the fonts' 16-bit codes"},
      {"bank b.xaf\nsounds\nend\n", "dataset.txt:2: the sound data set lies outside the banks"},
      {"scene s.efo missing.recipe\n", "dataset.txt:1: can not read"},
      {"fixture\n", "dataset.txt:1: the fixture course lies inside a bank"},
      {"bank b.xaf\nfixture 1\nend\n", "dataset.txt:2: fixture takes no argument"},
      {"bank b.xaf\nfixturepoints\nend\n", "dataset.txt:2: fixturepoints takes the bank's volume"},
      {"bank b.xaf\nplant 10 b\nend\n", "dataset.txt:2: plant takes a kind from 1 to 9 and the bank's volume"},
      {"armmotions a\n", "dataset.txt:1: the arm motions lie inside a bank"},
      {"bank b.xaf\nspeciesmotions b/m frog\nend\n", "dataset.txt:2: no motion table for the species 'frog'"},
      {"bank b.xaf\ncollision b/c.pvo 0\nend\n", "dataset.txt:2: collision takes a path and a half size above 0"},
      {"bank b.xaf\ncollision b/c.pvo\nend\n", "dataset.txt:2: collision takes a path and a half size above 0"},
      {"bank b.xaf\ncollision b/c.pvo 1 2\nend\n", "dataset.txt:2: collision takes a path and a half size above 0"},
      {"bank b.xaf\ncollision b/c.pvo 1 2 -3\nend\n", "dataset.txt:2: collision takes a path and a half size above 0"},
      {"bank b.xaf\nlinemotion b/m.ixo offset 0 0 0 0 1 0 0\nend\n",
       "dataset.txt:2: linemotion takes a path, a bone, frames above 0, a start and a step"},
      {"bank b.xaf\nlinemotion b/m.ixo offset 20 0 0 0 1 0\nend\n",
       "dataset.txt:2: linemotion takes a path, a bone, frames above 0, a start and a step"},
      {"bank b.xaf\npreload data/preload.txt lists.txt\nend\n", "dataset.txt:2: the preload lists lie outside the banks"},
      {"preload data/preload.txt\n", "dataset.txt:1: preload takes a path and a recipe"},
      {"preload data/preload.txt none.txt\n", "dataset.txt:1: can not read"},
      {"lines\n", "dataset.txt:1: lines needs a path"},
  };
  // The text files the fonts' cases name: a byte that starts no UTF-8
  // character, and a character beyond 16 bits (both found before the face
  // is read).
  m_dir.write("recipes/bad.txt", {'a', 'b', 0xFF, 'c'});
  m_dir.write("recipes/wide.txt", {'a', 0xF0, 0x9F, 0x98, 0x80});
  for (const Case& c : cases) {
    const std::string text = c.recipe;
    m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(text.begin(), text.end()));
    std::string error;
    EXPECT_FALSE(generate(m_dir.file("recipes"), m_dir.file("out"), &error)) << c.recipe;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
  }
}

// The manifest of a complete run records each file of the set; damage()
// names every one that went missing or changed since, and a run that fails
// leaves no manifest behind.
TEST_F(DataSet, TheManifestShowsEveryFileThatWentMissingOrChanged) {
  const std::string recipe =
      "bank bank_a.xaf\ntext a/one.txt one\nend\n"
      "bank bank_b.xaf\ntext b/two.txt two\nend\n"
      "text top.txt top\n";
  m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(recipe.begin(), recipe.end()));
  const std::string out = m_dir.file("out");
  std::string error;
  ASSERT_TRUE(generate(m_dir.file("recipes"), out, &error)) << error;
  const std::string written = std::to_string(fs::file_size(out + "/data/bank_b.xaf"));
  struct Case {
    const char* what;
    std::function<void()> harm;
    std::vector<std::string> damage;
  } const cases[] = {
      {"nothing", [] {}, {}},
      {"a bank deleted", [&] { fs::remove(out + "/data/bank_a.xaf"); }, {"data/bank_a.xaf is missing"}},
      {"a bank truncated", [&] { fs::resize_file(out + "/data/bank_b.xaf", 300); },
       {"data/bank_b.xaf holds 300 bytes, not the " + written + " written"}},
      {"a file changed in place", [&] { m_dir.write("out/top.txt", {'T', 'O', 'P', '\n'}); },
       {"top.txt changed since it was written (its checksum differs)"}},
      {"two files gone", [&] { fs::remove(out + "/top.txt"); fs::remove(out + "/data/bank_a.xaf"); },
       {"data/bank_a.xaf is missing", "top.txt is missing"}},
      {"the manifest gone", [&] { fs::remove(out + "/data/dataset.manifest"); },
       {"no data/dataset.manifest (no complete set was written)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(generate(m_dir.file("recipes"), out, &error)) << error;
    c.harm();
    EXPECT_EQ(dataset::damage(out), c.damage);
  }
  const std::string broken = recipe + "shine\n";
  m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(broken.begin(), broken.end()));
  EXPECT_FALSE(generate(m_dir.file("recipes"), out, &error));
  EXPECT_FALSE(fs::exists(out + "/data/dataset.manifest"));
}

// The preload lists are written as their recipe holds them once each entry
// names exactly one file of the banks before them, by its full name (the
// volume, a colon, the path in the archive) or a part of one.
TEST_F(DataSet, ThePreloadListsNameOneFileOfTheBanksEach) {
  const std::string bank = "bank b.xaf\ntext b/one.txt 1\ntext b/two.txt 2\nend\npreload data/preload.txt lists.txt\n";
  m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(bank.begin(), bank.end()));
  std::string full;
  for (int i = 0; i < 254; ++i) full += "7 b:b/one.txt\n";
  struct Case {
    std::string lists;
    const char* error;  // null: written
  } const cases[] = {
      {"# a comment\n\n0 b:b/one.txt\n39   two.txt  \n", nullptr},
      {full, nullptr},
      {full + "7 b:b/one.txt\n", "dataset.txt:5: lists.txt:255: list 7 is full"},
      {"0 b:b/one.txt\n40 two.txt\n", "dataset.txt:5: lists.txt:2: no list id 0-39"},
      {"x two.txt\n", "dataset.txt:5: lists.txt:1: no list id 0-39"},
      {"3\n", "dataset.txt:5: lists.txt:1: no file name"},
      {"3 " + std::string(255, 'o') + "\n", "dataset.txt:5: lists.txt:1: file name too long"},
      {"3 three.txt\n", "dataset.txt:5: lists.txt:1: three.txt is in no bank"},
      {"3 .txt\n", "dataset.txt:5: lists.txt:1: .txt is in 2 bank files"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lists.substr(0, 40));
    m_dir.write("recipes/lists.txt", std::vector<unsigned char>(c.lists.begin(), c.lists.end()));
    fs::remove_all(m_dir.file("out"));
    std::string error;
    const bool written = generate(m_dir.file("recipes"), m_dir.file("out"), &error);
    if (c.error == nullptr) {
      ASSERT_TRUE(written) << error;
      const std::vector<char> out = readAll(m_dir.file("out/data/preload.txt"));
      EXPECT_EQ(std::string(out.begin(), out.end()), c.lists);
    } else {
      EXPECT_FALSE(written);
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
      EXPECT_FALSE(fs::exists(m_dir.file("out/data/preload.txt")));
    }
  }
}

}  // namespace

// The fixture course's later areas carry a spawn event of every set-up kind
// but 11, of water spider A (18; the other spiders' and the other bosses'
// kinds are not among the course's waves) and of the plant, butterfly, frog and mantis bosses,
// each from a fixture wave's row, with the
// horseflies' group command and a fly-away of each flying swarm, the
// horseflies' ended by the stage's kill at their stop and the boss by one
// held until its release; every wave stops the vehicle and holds the script
// until a watch sees none of it left.
TEST(FixtureCourse, ItsLaterAreasCarryAWaveOfEverySetUpKind) {
  std::set<int> kinds;
  int holds = 0, watches = 0, horseflyCommands = 0, flyAways = 0, kills = 0;
  const _sm_stage_data_tbl* const* course = dataset::fixtureCourse();
  for (const _sm_stage_data_tbl* const* area = course + 2; *area != nullptr; ++area) {
    for (const SM_EVENT_DATA_TBL* e = (*area)->event; !e->isEnd(); ++e) {
      const std::string name = e->name != nullptr ? e->name : "";
      if (name == "vrbEnemySetup" && e->p[1] > 0) kinds.insert(e->p[0]);
      if (name == "vrbEnemySetup" && e->p[0] == 3 && e->p[3] == -1) ++flyAways;
      if (name == "vrbEnemySetupCom0" && e->p[0] == 8) ++horseflyCommands;
      if (name == "vrbEnemySetupCom0" && e->p[0] == 8 && e->p[1] == 5) ++flyAways;
      kills += name == "vrbEnemySetupCom0" && e->p[0] == -1;
      holds += e->name == nullptr && e->command == SM_EVENT_DATA_TBL::CONTROL_HOLD;
      watches += name == "vrbEnemyWatch" && e->p[0] == 3 && e->p[1] == 0;
    }
  }
  EXPECT_EQ(kinds, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 14, 16, 18, 19, 20, 21, 23, 24, 30}));
  // The plant boss's wave holds twice more, for its two commands; the
  // mantis's once more, for its stage release.
  EXPECT_EQ(holds, static_cast<int>(std::size(dataset::fixture::kCourseWaves)) + 3);
  EXPECT_EQ(watches, static_cast<int>(std::size(dataset::fixture::kCourseWaves)));
  EXPECT_EQ(horseflyCommands, 4);  // the group of 25 of both horsefly waves, the fly-away and the timers
  EXPECT_EQ(flyAways, 2);
  EXPECT_EQ(kills, 3);  // the horseflies flown out of sight, the butterfly and plant bosses let go
  // The course ends: its last area, and only it, queues stage 1's closing
  // scene once past its wave.
  std::vector<std::string> closings;
  for (const _sm_stage_data_tbl* const* area = course; *area != nullptr; ++area) {
    for (const SM_EVENT_DATA_TBL* e = (*area)->event; !e->isEnd(); ++e) {
      if (e->name == nullptr || std::string(e->name) != "vrbFNScene") continue;
      closings.push_back(std::string((*area)->partName) + " " + std::to_string(e->p[0]) + "x" + std::to_string(e->p[1]) +
                         " at " + std::to_string(static_cast<int>(e->distance)));
    }
  }
  size_t areas = 0;
  while (course[areas] != nullptr) ++areas;
  EXPECT_EQ(closings, (std::vector<std::string>{std::string(course[areas - 1]->partName) + " 20x1 at " +
                                                std::to_string(static_cast<int>(dataset::fixture::kClosingAt))}));
  for (const dataset::fixture::CourseWave& wave : dataset::fixture::kCourseWaves) {
    EXPECT_NE(dataset::courseRow(wave.row), nullptr) << wave.row;
  }
}

// The sound-test water spiders stand where their creation puts them: their
// wave comes one spider a row, each at a place of its own across, far
// enough ahead to stand in view.
TEST(FixtureCourse, ItsSoundTestWaterSpidersComeOneARowEachAtItsOwnPlace) {
  std::set<float> across;
  int spiders = 0;
  for (const _sm_stage_data_tbl* const* area = dataset::fixtureCourse(); *area != nullptr; ++area) {
    for (const SM_EVENT_DATA_TBL* e = (*area)->event; !e->isEnd(); ++e) {
      if (e->name == nullptr || std::string(e->name) != "vrbEnemySetup" || e->p[0] != 30) continue;
      EXPECT_EQ(e->p[1], 1);
      spiders += e->p[1];
      across.insert(std::bit_cast<float>(e->p[4]));
      EXPECT_LE(std::bit_cast<float>(e->p[6]), -dataset::fixture::kSpiderWCAhead);
    }
  }
  EXPECT_EQ(spiders, dataset::fixture::kSpiderWCRow.words[1]);
  EXPECT_EQ(across.size(), static_cast<size_t>(spiders));
}

// The water spiders B's places and leap are set for their wave alone: the
// rows before them close up the formation's places and send the leap at
// the screen's centre; held rows, once the ride goes on, set both back.
TEST(FixtureCourse, ItsWaterSpidersBPlacesAndLeapAreSetForTheirWaveAlone) {
  std::vector<std::string> seen;
  for (const _sm_stage_data_tbl* const* area = dataset::fixtureCourse(); *area != nullptr; ++area) {
    for (const SM_EVENT_DATA_TBL* e = (*area)->event; !e->isEnd(); ++e) {
      const std::string name = e->name != nullptr ? e->name : "";
      const std::string held = e->kind == SM_EVENT_DATA_TBL::KIND_HELD ? "held " : "";
      if (name == "vrbEnemySetup" && e->p[0] == 19) seen.push_back(held + "spiders");
      if (name == "vrbEnemySetupCom0" && e->p[0] == -21) {
        seen.push_back(held + "places " + std::to_string(static_cast<int>(std::bit_cast<float>(e->p[4]))) + "/" +
                       std::to_string(static_cast<int>(std::bit_cast<float>(e->p[5]))));
      }
      if (name == "vrbEnemySetupCom0" && e->p[0] == 13 && e->p[1] == 9) {
        seen.push_back(held + "centre " + std::to_string(e->p[2]));
      }
    }
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"places 120/20", "centre 1", "spiders", "held places 180/50",
                                            "held centre 0"}));
}

// The second area's scenery: each bone's name, as the data set writes it,
// decodes to the kind the course means, and the kind has a model to build.
TEST(FixtureCourse, ItsSceneryBonesNameTheKindsTheyBuild) {
  const _sm_stage_data_tbl* const* course = dataset::fixtureCourse();
  for (const dataset::fixture::CourseScenery& s : dataset::fixture::kScenery) {
    const std::string bone = std::string(course[dataset::fixture::kSceneryArea]->partName) + "_" + s.key;
    EXPECT_EQ(VRBArrangeObject_decodeKind(bone.c_str()), s.kind) << bone;
    EXPECT_NE(getOsoModelName(s.kind), nullptr) << bone;
  }
}

// The second area's coin jars between them pay every kind of coin (150,
// 50 and 5 points), and its group of fruit bursts into fruit: the props
// their kinds connect hold those death props.
TEST(FixtureCourse, ItsSceneryPaysEveryCoinAndBurstsFruit) {
  constexpr int kFruitType = 1, kCoinType = 4, kJarType = 5;  // the factory's prop types
  std::set<int> coins;
  bool fruit = false;
  for (const dataset::fixture::CourseScenery& s : dataset::fixture::kScenery) {
    const SAOConnectRec* rec = TAOConnectObj_find(s.kind);
    if (rec == nullptr) continue;
    if (rec->type == kJarType) {
      const props::OsoJarGroup& group = props::kJarGroups[0];
      ASSERT_LT(rec->variant, group.first + group.rows) << s.key;
      const props::OsoDeath& death = props::kJarCoins[static_cast<size_t>(rec->variant - group.first)];
      if (death.type == kCoinType) coins.insert(death.variant);
    }
    if (rec->type == kFruitType) {
      const props::OsoDeath& death = props::kFruit[static_cast<size_t>(rec->variant)].death;
      fruit = fruit || (death.type == kFruitType && death.count > 1);
    }
  }
  EXPECT_EQ(coins, (std::set<int>{0, 1, 2}));
  EXPECT_TRUE(fruit);
}

// The second area's breakables: its direction events put them up before
// the vehicle comes within their sights' start distance, and every bone the
// signboard set hangs its parts on, and a stalactite of each size, has a
// point in that area.
TEST(FixtureCourse, ItsBreakablesArePutUpOnPointsOfTheirArea) {
  namespace fx = dataset::fixture;
  const _sm_stage_data_tbl* area = dataset::fixtureCourse()[fx::kBreakableArea];
  std::map<s32, f32> events;
  for (const SM_EVENT_DATA_TBL* e = area->event; !e->isEnd(); ++e) {
    if (e->name != nullptr && std::string(e->name) == "vrbDirectionStage") events[e->p[0]] = e->distance;
  }
  auto nearest = [&](const std::string& key) {
    f32 z = -1.0f;
    for (const fx::CoursePoint& p : fx::kPoints) {
      if (p.area == fx::kBreakableArea && std::string(p.key).starts_with(key) && (z < 0.0f || p.z < z)) z = p.z;
    }
    return z;
  };
  struct Piece {
    std::string key;
    s32 event;
  };
  std::vector<Piece> pieces = {{"parts02c__esp__shounyu", 101}, {"parts02c__esp__dainyu01", 101}};
  for (const TOsoKanban::Part& part : TOsoKanban::kParts) pieces.push_back({part.bone, 141});
  for (const Piece& piece : pieces) {
    const f32 z = nearest(piece.key);
    ASSERT_GE(z, 0.0f) << piece.key;
    ASSERT_EQ(events.count(piece.event), 1u) << piece.event;
    EXPECT_LT(events[piece.event], z - static_cast<f32>(VRBOsoSightModule::s_iStartDist)) << piece.key;
  }
}

// The plant boss's area: the riders stop kPlantDistance from where the
// plant roots itself, with their backs to it, where its rows of smaller
// arms rise where its camera interest looks; the area's course starts
// behind its origin, on its grid. At the stop
// the script holds three times: the plant's first release lets its first
// kind-24 command through, the second its second, the third the ride on
// and the stage's end of the boss.
TEST(FixtureCourse, ThePlantBossStandsBehindTheRidersAtTheStopAndTheStageAnswersItsThreeReleases) {
  namespace fx = dataset::fixture;
  EXPECT_NEAR(fx::kPlantFrom + fx::kPlantAt + fx::kPlantBehind, fx::kPlantDistance, 1e-3f);
  EXPECT_EQ(fx::kPlantBehind, -TEnemyBossPlant::offset_pos.z);
  const vrbStageTools::GroundShape ground = dataset::fixtureGround(fx::kPlantArea);
  EXPECT_TRUE(ground.walls.empty() && !ground.sea.has_value() && ground.waterTo <= ground.waterFrom);
  EXPECT_LE(-ground.halfWidth, fx::kPlantFrom);
  EXPECT_EQ(dataset::fixtureFrom(fx::kPlantArea), fx::kPlantFrom);
  EXPECT_EQ(dataset::fixtureFrom(fx::kPlantArea - 1), 0.0f);

  const _sm_stage_data_tbl* area = dataset::fixtureCourse()[fx::kPlantArea];
  std::vector<std::string> rows;
  for (const SM_EVENT_DATA_TBL* e = area->event; !e->isEnd(); ++e) {
    const std::string name = e->name != nullptr ? e->name : "hold";
    if (name.starts_with("vrbVehicle") || name == "vrbEnemyWatch") continue;
    rows.push_back(name + " " + std::to_string(e->name != nullptr ? e->p[0] : e->command) +
                   (e->distance == fx::kPlantAt ? " at the stop" : " before it") +
                   (e->kind == SM_EVENT_DATA_TBL::KIND_HELD ? " held" : ""));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"vrbEnemySetup 24 before it", "hold 6 at the stop",
                                            "vrbEnemySetupCom0 24 at the stop held", "hold 6 at the stop",
                                            "vrbEnemySetupCom0 24 at the stop held", "hold 6 at the stop",
                                            "vrbEnemySetupCom0 -1 at the stop held"}));
}

// The first area's ford: the riders first fire as its near bank passes
// under the jeep's hood, and fight the wave at their stop with the ford
// ahead of them. Its grid holds water from where the water-wave event
// fires to the area's end: under the hood's reach, the wave's stand and
// past it, where shots at the wave land; the later areas keep their water
// short of their late waves' stands.
TEST(FixtureCourse, TheFirstAreasFordLiesAheadOfTheRidersUnderTheWaveTheyFight) {
  namespace fx = dataset::fixture;
  const vrbStageTools::GroundShape ford = dataset::fixtureGround(fx::kFordArea);
  EXPECT_EQ(ford.waterFrom, fx::kWaterFrom);
  EXPECT_EQ(ford.waterTo, fx::kLength);
  const vrbStageTools::GroundShape later = dataset::fixtureGround(2);
  EXPECT_EQ(later.waterTo, fx::kWaterTo);
  EXPECT_LT(later.waterTo, fx::kLateAt);
  bool waveEvent = false;
  for (const SM_EVENT_DATA_TBL* e = dataset::fixtureCourse()[fx::kFordArea]->event; !e->isEnd(); ++e) {
    waveEvent |= e->name != nullptr && std::string(e->name) == "vrbShader" && e->distance == ford.waterFrom;
  }
  EXPECT_TRUE(waveEvent) << "the water waves start at the ford";
  palvoren::System::initializeSystem(0, nullptr);  // the grid's object classes
  VRBPal::CollisionDivObject* grid = vrbStageTools::groundRows(ford).build();
  ASSERT_NE(grid, nullptr);
  // Whether the cell under (x, z) holds a triangle of the colour; the grid
  // runs from one cell before the course, a cell of halfWidth each way.
  auto holds = [&](f32 x, f32 z, u32 colour) {
    const int cx = static_cast<int>(std::floor((x + ford.halfWidth) / ford.halfWidth));
    const int cz = static_cast<int>(std::floor((z - ford.start + ford.halfWidth) / ford.halfWidth));
    const VRBPal::CollisionObject* cell = grid->m_DataTbl[cx + cz * grid->m_iGridNumX];
    for (s32 i = 0; cell != nullptr && i < cell->m_Data.getSize(); ++i) {
      if (static_cast<u32>(cell->m_Data[i]) == colour) return true;
    }
    return false;
  };
  struct Place {
    const char* what;
    f32 x, z;
    bool water;
  } const places[] = {
      {"before the ford", 0.0f, fx::kWaterFrom - 10.0f, false},
      {"past the hood at the stop", 0.0f, fx::kWaveAt + 40.0f, true},
      {"the wave's left sample", fx::kWaveX[0], fx::kWaveAt + fx::kWaveAhead, true},
      {"the wave's right sample", fx::kWaveX[fx::kWave - 1], fx::kWaveAt + fx::kWaveAhead, true},
      {"past the wave", fx::kWaveX[0], fx::kLength - 10.0f, true},
      {"the next area's start", 0.0f, fx::kLength + 10.0f, false},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.what);
    EXPECT_EQ(p.z >= ford.waterFrom && p.z < ford.waterTo, p.water);
    EXPECT_EQ(holds(p.x, p.z, vrbColliTools::kColourWater), p.water);
  }
  grid->unlink();
  palvoren::System::terminateSystem();
}

// The mantis's stretch: four areas under the part names its phases read,
// the first and third riding round on themselves until the mantis takes
// their branch on; the mantis comes in the first, ahead of the riders by
// about the distance it keeps; the third holds the ride until the mantis's
// release takes its branch on; the fourth stops the ride past where the
// mantis's ground fight waits for it, and lets it go on once the mantis is
// gone.
TEST(FixtureCourse, TheMantisStretchLeadsOnAsTheMantisBranchesAndReleasesIt) {
  namespace fx = dataset::fixture;
  const _sm_stage_data_tbl* const* course = dataset::fixtureCourse();
  const _sm_stage_data_tbl* const* m = course + fx::kMantisArea;
  EXPECT_STREQ(m[0]->partName, life_table[1].area);
  EXPECT_STREQ(m[2]->partName, life_table[2].area);
  struct Branch {
    int area, branch;
    const _sm_stage_data_tbl* next;
  } const branches[] = {
      {0, 0, m[0]}, {0, 1, m[1]}, {1, 0, m[2]}, {1, 1, nullptr},
      {2, 0, m[2]}, {2, 1, m[3]}, {3, 0, course[fx::kClosingArea]}, {3, 1, nullptr},
  };
  for (const Branch& b : branches) {
    EXPECT_EQ(m[b.area]->branch[b.branch].next, b.next) << m[b.area]->partName << " branch " << b.branch;
    if (b.next != nullptr) {
      EXPECT_STREQ(m[b.area]->branch[b.branch].spline, m[b.area]->branch[0].spline);
    }
  }
  EXPECT_EQ(course[fx::kSeaArea]->branch[0].next, m[0]);
  // The mantis stands up at its area's origin, ahead of the vehicle there.
  const f32 ahead = -fx::kMantisFrom - fx::kMantisAt;
  EXPECT_NEAR(ahead, TEnemyBossMantis::fDistanceNeutralPhase1, 20.0f);
  EXPECT_GE(fx::kMantisStop, 30.0f);

  std::vector<std::string> rows;
  for (int i = 0; i < fx::kMantisAreas; ++i) {
    for (const SM_EVENT_DATA_TBL* e = m[i]->event; !e->isEnd(); ++e) {
      const std::string name = e->name != nullptr ? e->name : "hold";
      const s32 word = e->name == nullptr ? e->command : name == "vrbVehicle" ? e->p[4] : e->p[0];
      rows.push_back(std::to_string(i) + " " + name + " " + std::to_string(word) + " at " +
                     std::to_string(static_cast<int>(e->distance)) +
                     (e->kind == SM_EVENT_DATA_TBL::KIND_HELD ? " held" : ""));
    }
  }
  const auto speed = [](f32 v) { return std::to_string(std::bit_cast<s32>(v)); };
  const auto frame = [](f32 v) { return std::to_string(static_cast<int>(v)); };
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "0 vrbVehicle " + speed(fx::kSpeed) + " at 0",
                      "0 vrbDirectionStage 132 at 1",
                      "0 vrbEnemySetup 23 at " + frame(fx::kMantisAt - fx::kSpeed / 216.0f),
                      "1 vrbVehicle " + speed(fx::kSpeed) + " at 0",
                      "2 vrbVehicle " + speed(fx::kSpeed) + " at 0",
                      "2 vrbVehicle " + speed(0.0f) + " at " + frame(fx::kMantisHoldAt),
                      "2 hold 6 at " + frame(fx::kMantisHoldAt),
                      "2 vrbCourseChange 0 at " + frame(fx::kMantisHoldAt) + " held",
                      "2 vrbVehicle " + speed(fx::kSpeed) + " at " + frame(fx::kMantisHoldAt) + " held",
                      "3 vrbVehicle " + speed(fx::kSpeed) + " at 0",
                      "3 vrbVehicle " + speed(0.0f) + " at " + frame(fx::kMantisStop),
                      "3 hold 6 at " + frame(fx::kMantisStop),
                      "3 vrbEnemyWatch 3 at " + frame(fx::kMantisStop),
                      "3 vrbVehicle " + speed(fx::kSpeed) + " at " + frame(fx::kMantisStop) + " held",
                  }));
}

// The frog boss's sea: the frog comes up where its three base points (120
// from the riders at the stop, toward it and 60 degrees either side) lie
// on the harbour's open water off the boat, and lands on the deck 50 and 65
// from them (a landing past the deck's end sank it to the sea bed, its
// sights below the guns' window). The sea's course starts behind its
// area's origin, so that the vehicle stops at the moving stage body's
// place (359 behind that origin); the body's masses and the boat's corners
// lie over the harbour's still water, which reaches under the whole sea
// grid (the sea's own grid, rocked by the body, has none), and past the
// butterfly boss's ford. The sea's area makes the body as it begins, brings
// the frog a frame before its stop and ends the body before it ends.
TEST(FixtureCourse, TheFrogBossSeaHasOpenWaterUnderItsBasePointsAndADeckWhereItLands) {
  namespace fx = dataset::fixture;
  const vrbStageTools::GroundShape sea = dataset::fixtureGround(fx::kSeaArea);
  const vrbStageTools::GroundShape harbour = dataset::fixtureGround(fx::kShoreArea);
  ASSERT_TRUE(sea.sea.has_value() && harbour.sea.has_value());
  EXPECT_FALSE(sea.sea->water);
  EXPECT_TRUE(harbour.sea->water);
  auto onDeck = [&](f32 x, f32 z) {
    for (const vrbStageTools::GroundDeck& d : sea.sea->decks) {
      if (x >= d.x0 && x <= d.x1 && z >= d.z0 && z <= d.z1) return true;
    }
    return false;
  };
  auto inGrid = [](const vrbStageTools::GroundShape& g, f32 x, f32 z) {
    return std::fabs(x) <= g.halfWidth && z >= g.start - g.halfWidth && z <= g.start + g.length + g.halfWidth;
  };
  // A point of the sea's area in the harbour's frame (the link straight on)
  // and in the butterfly boss's, one link further back (either way the
  // course turns).
  const vrbStageTools::Link link = dataset::fixtureLink(fx::kShoreArea);
  EXPECT_EQ(link.rotation.y, 0.0f);
  EXPECT_EQ(link.position.x, 0.0f);
  EXPECT_EQ(link.position.y, 0.0f);
  auto toHarbour = [&](f32 x, f32 z) { return std::pair{x, z + link.position.z}; };
  auto toButterfly = [&](f32 x, f32 z, f32 sign) {
    const auto [hx, hz] = toHarbour(x, z);
    const f32 t = sign * fx::kTurn * 3.1415927f / 180.0f;
    return std::pair{hx * std::cos(t) + hz * std::sin(t), -hx * std::sin(t) + hz * std::cos(t) + fx::kLength};
  };
  // Every corner of the sea's grid lies in the harbour's.
  for (f32 x : {-sea.halfWidth, sea.halfWidth}) {
    for (f32 z : {sea.start - sea.halfWidth, sea.start + sea.length + sea.halfWidth}) {
      const auto [hx, hz] = toHarbour(x, z);
      EXPECT_TRUE(inGrid(harbour, hx, hz)) << x << " " << z;
    }
  }
  const f32 stop = fx::kSeaStart + fx::kFrogAt;
  EXPECT_LT(std::hypot(17.0f, stop + 359.0f), 20.0f) << "the stop lies at the stage body's place";
  const f32 toFrog = std::atan2(fx::kFrogAcross, fx::kFrogAhead);
  EXPECT_NEAR(std::hypot(fx::kFrogAcross, fx::kFrogAhead), fx::kFrogDistance, 1e-3f);
  EXPECT_NEAR(toFrog * 180.0f / 3.1415927f, fx::kFrogTurn, 1e-3f);
  // The riders' eye, which the frog measures from, rides up to 20 ahead of
  // the vehicle's place on the course.
  for (f32 eye : {0.0f, 10.0f, 20.0f}) {
    for (f32 turn : {0.0f, 60.0f, -60.0f}) {
      const f32 a = toFrog + turn * 3.1415927f / 180.0f;
      const f32 x = std::sin(a), z = std::cos(a), at = stop + eye;
      SCOPED_TRACE(std::to_string(eye) + " ahead, turned " + std::to_string(turn));
      EXPECT_FALSE(onDeck(x * fx::kFrogDistance, at + z * fx::kFrogDistance)) << "a base point on the boat";
      const auto [hx, hz] = toHarbour(x * fx::kFrogDistance, at + z * fx::kFrogDistance);
      EXPECT_TRUE(inGrid(harbour, hx, hz));
      for (f32 landing : {50.0f, 65.0f}) EXPECT_TRUE(onDeck(x * landing, at + z * landing)) << landing;
    }
  }
  // The stage body's corner and tether masses (100 across, 150 and 50
  // along its middle) about its place, then the boat's corners.
  const f32 yaw = -7.2f * 3.1415927f / 180.0f;
  std::vector<std::pair<f32, f32>> points;
  for (f32 across : {-100.0f, 0.0f, 100.0f}) {
    for (f32 along : {-150.0f, -50.0f, 50.0f, 150.0f}) {
      points.emplace_back(17.0f + across * std::cos(yaw) + along * std::sin(yaw),
                          -359.0f - across * std::sin(yaw) + along * std::cos(yaw));
    }
  }
  for (const auto& c : {std::pair{-49.0f, -453.0f}, {-38.0f, -534.0f}, {118.0f, -524.0f}, {108.0f, -434.0f}}) {
    points.push_back(c);
  }
  for (const auto& [x, z] : points) {
    SCOPED_TRACE(std::to_string(x) + " " + std::to_string(z));
    const auto [hx, hz] = toHarbour(x, z);
    EXPECT_TRUE(inGrid(harbour, hx, hz));
    for (f32 sign : {-1.0f, 1.0f}) {
      const auto [bx, bz] = toButterfly(x, z, sign);
      EXPECT_TRUE(std::fabs(bx) > fx::kHalfWidth || bz > fx::kWaterTo) << "over the butterfly boss's ford";
    }
  }
  // The harbour's water floats the body where it was put (its corners'
  // depth, 24 + 24 - 18.6, at 5/4 of a lone mass's 0.49 of their
  // diameter), and the sea's area where the body's lift raises it level
  // with the harbour.
  EXPECT_NEAR(harbour.sea->level, -18.6f, 1e-4f);
  EXPECT_EQ(sea.sea->level + fx::kLift, harbour.sea->level);
  ASSERT_EQ(harbour.sea->decks.size(), 1u);
  EXPECT_EQ(harbour.sea->decks[0].y, sea.sea->decks[0].y + fx::kLift);

  const _sm_stage_data_tbl* area = dataset::fixtureCourse()[fx::kSeaArea];
  std::vector<std::string> rows;
  for (const SM_EVENT_DATA_TBL* e = area->event; !e->isEnd(); ++e) {
    const std::string name = e->name != nullptr ? e->name : "";
    if (name == "vrbObj" || name == "vrbEnemySetup") {
      rows.push_back(name + " " + std::to_string(e->p[0]) + " " + std::to_string(e->p[1]) + " at " +
                     std::to_string(static_cast<int>(e->distance)) +
                     (e->kind == SM_EVENT_DATA_TBL::KIND_HELD ? " held" : ""));
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "vrbObj 3 1 at 1",
                      "vrbEnemySetup 21 1 at " + std::to_string(static_cast<int>(fx::kFrogAt - fx::kSpeed / 216.0f)),
                      "vrbObj 3 -1 at " + std::to_string(static_cast<int>(fx::kStageOffAt)),
                  }));
}

}  // namespace dataset_test
