// The data set's layouts: the repository's layout recipes written as the
// set writes them and read back by the layout runtime's chunk solver and
// the object library, against what the game asks of them (trunk numbers,
// text tables and their values); and layout recipes with a fault in them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Texture.h"
#include "engine/database/TextureImage.h"
#include "layout/Vud/FenwirthCameraResource.h"
#include "layout/Vud/TesmirTextTable.h"
#include "layout/kernel/FnkDataFormat.h"
#include "testkit/TempDir.h"
#include "tools/dataset/DataSet.h"
#include "tools/dataset/FixtureSample.h"
#include "tools/dataset/LayoutSet.h"

namespace dataset_layout_test {

namespace {

using ov::_sFontDef::kTYPE_SIGNED_INTEGER;
using ov::_sFontDef::kTYPE_STRING;
using tesmir_text_table_palvoren::TesmirTextTable;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A written image as words, solved in place by the runtime's solver.
struct Image {
  std::vector<u32> words;
  size_t size = 0;
  explicit Image(const std::string& path) {
    const std::string bytes = readText(path);
    size = bytes.size();
    words.resize(size / 4 + 1);
    std::memcpy(words.data(), bytes.data(), size);
  }
  ZvChunk* chunk() { return reinterpret_cast<ZvChunk*>(words.data()); }
};

// A text table's expected name and values ("" for a value not checked),
// and its texts (none: not checked).
struct TableCase {
  const char* name;
  std::vector<ov::_sFontDef::VariantTypeID> kinds;
  std::vector<std::string> strings;
  std::vector<std::string> texts = {};
};

class DataSetLayouts : public testing::Test {
 protected:
  static void SetUpTestSuite() { palvoren::System::initializeSystem(0, nullptr); }
  static void TearDownTestSuite() { palvoren::System::terminateSystem(); }

  // Writes the recipe (its "${KEY}" replaced as the set does) and solves
  // the pair: its trunk count and the tables of its resource slots, by name.
  void write(const std::string& recipe, const std::vector<std::pair<std::string, std::string>>& keys) {
    std::string text = readText(std::string(VR_RECIPES_DIR) + "/" + recipe);
    ASSERT_FALSE(text.empty()) << recipe;
    for (const auto& [key, value] : keys) {
      for (size_t at = text.find("${" + key + "}"); at != std::string::npos; at = text.find("${" + key + "}")) {
        text.replace(at, key.size() + 3, value);
      }
    }
    std::string error;
    ASSERT_TRUE(dataset::writeLayout(text, m_dir.file("out"), "pair", &error)) << recipe << ": " << error;
    m_fnd = std::make_unique<Image>(m_dir.file("out/pair.fnd"));
    m_fnr = std::make_unique<Image>(m_dir.file("out/pair.fnr"));
    m_fndHeader = FnkSolveChunkFNDA(m_fnd->chunk(), m_fnd->size);
    m_fnrHeader = FnkSolveChunkFNRS(m_fnr->chunk(), m_fnr->size);
    ASSERT_NE(m_fndHeader, nullptr) << recipe;
    ASSERT_NE(m_fnrHeader, nullptr) << recipe;
  }

  // The object slot i of the pair holds, deserialized (the caller unlinks
  // it); null for an empty slot.
  palvoren::Object* slotObject(u32 i) const {
    const u8* chunk = FnkGetResourceData(m_fnrHeader, i);
    if (chunk == nullptr) return nullptr;
    const auto* start = reinterpret_cast<const u8*>(m_fnr->words.data());
    const u64 size = FnkResourceChunkLength(chunk, m_fnr->size - static_cast<size_t>(chunk - start));
    palvoren::Serializer serializer;
    return serializer.deserializeFromMemory(chunk, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
  }

  // Every present slot is a whole chunk; the text tables among them.
  void expectTables(const std::vector<TableCase>& cases) {
    std::vector<TesmirTextTable*> tables;
    for (u32 i = 0; i < FnkGetResourceNum(m_fnrHeader); ++i) {
      const u8* chunk = FnkGetResourceData(m_fnrHeader, i);
      ASSERT_NE(chunk, nullptr) << "slot " << i << " is empty";
      const auto* start = reinterpret_cast<const u8*>(m_fnr->words.data());
      const u64 size = FnkResourceChunkLength(chunk, m_fnr->size - static_cast<size_t>(chunk - start));
      ASSERT_NE(size, 0u) << "slot " << i;
      palvoren::Serializer serializer;
      palvoren::Object* object =
          serializer.deserializeFromMemory(chunk, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
      if (auto* table = TesmirTextTable::dynamicCast(object)) {
        tables.push_back(table);
        m_textCounts[i] = static_cast<u32>(table->_vecText.getSize());
        continue;
      }
      if (auto* camera = fenwirth_vud::FenwirthCameraResource::dynamicCast(object)) {
        m_cameraIds.push_back(camera->_cameraID);
        EXPECT_FALSE(camera->_bPerspective);
      }
      if (object != nullptr) {
        object->unlink();
      }
    }
    ASSERT_EQ(tables.size(), cases.size());
    for (size_t t = 0; t < cases.size(); ++t) {
      const TableCase& c = cases[t];
      TesmirTextTable* table = tables[t];
      EXPECT_STREQ(table->getName(), c.name);
      ASSERT_EQ(table->_vecDefaultData.getSize(), static_cast<s32>(c.kinds.size())) << c.name;
      if (!c.texts.empty()) {
        ASSERT_EQ(table->_vecText.getSize(), static_cast<s32>(c.texts.size())) << c.name;
        for (size_t i = 0; i < c.texts.size(); ++i) {
          EXPECT_STREQ(table->_vecText[static_cast<s32>(i)].text.c_str(), c.texts[i].c_str())
              << c.name << " text " << i;
        }
      }
      for (size_t i = 0; i < c.kinds.size(); ++i) {
        const ov::_sFontDef::Variant& v = table->_vecDefaultData[static_cast<s32>(i)].value;
        EXPECT_EQ(v.typeID, c.kinds[i]) << c.name << " value " << i;
        if (i < c.strings.size() && v.typeID == kTYPE_STRING) {
          EXPECT_STREQ(v.pString != nullptr ? v.pString : "", c.strings[i].c_str()) << c.name << " value " << i;
        }
      }
    }
    for (TesmirTextTable* table : tables) table->unlink();
  }

  vrtest::TempDir m_dir{"dataset_layouts"};
  // The module kinds of leaf l of the branch of record id `branchId` of the
  // trunk, in chain order.
  std::vector<u32> modulesOf(u32 trunk, s32 branchId, u32 l) const {
    std::vector<u32> out;
    const _fndTrunkControl* control = FnkGetTrunkData(m_fndHeader, trunk);
    for (u32 b = 0; control != nullptr && b < control->branchCount; ++b) {
      const _fndBranchControl* branch = control->branches.get()[b].get();
      if (branch->id != branchId || l >= branch->leafCount) continue;
      const _fndLeafControl* leaf = branch->leaves.get()[l].get();
      if (leaf->momentumListCount == 0) return out;
      const _fndMomentumList* list = leaf->momentumLists.get()[0].get();
      for (u32 m = 0; m < list->momentumCount; ++m) out.push_back(list->momenta.get()[m].get()->moduleId);
    }
    return out;
  }

  std::vector<int> m_cameraIds;     // of the camera slots expectTables read
  std::map<u32, u32> m_textCounts;  // the text count of each table's slot
  std::unique_ptr<Image> m_fnd, m_fnr;
  _fndHeader* m_fndHeader = nullptr;
  _fnrHeader* m_fnrHeader = nullptr;
};

TEST_F(DataSetLayouts, TheSystemLayoutHoldsTheCreditDisplaysTrunksAndItsTable) {
  write("system.layout", {});
  // The coin display starts trunks 0 to 20 and 27.
  EXPECT_EQ(FnkGetTrunkNum(m_fndHeader), 28u);
  for (u32 trunk : {0u, 20u, 27u}) {
    const _fndTrunkControl* control = FnkGetTrunkData(m_fndHeader, trunk);
    ASSERT_NE(control, nullptr) << trunk;
    EXPECT_EQ(control->branchCount, 1u) << trunk;
  }
  expectTables({{"credit", std::vector(9, kTYPE_STRING), {"", "", "", "", "", "", "G", "H", "100"}}});
  // Every text leaf writes one of the table's 12 texts with the placed text
  // box kind.
  u32 texts = 0;
  for (u32 trunk = 0; trunk < 28; ++trunk) {
    const _fndTrunkControl* control = FnkGetTrunkData(m_fndHeader, trunk);
    if (control == nullptr || control->branchCount == 0) continue;
    const _fndBranchControl* branch = control->branches.get()[0].get();
    for (u32 l = 0; l < branch->leafCount; ++l) {
      const _fndLeafControl* leaf = branch->leaves.get()[l].get();
      if (leaf->kind != 4) continue;
      ASSERT_EQ(leaf->momentumListCount, 1u) << trunk;
      const _fndMomentumList* list = leaf->momentumLists.get()[0].get();
      ASSERT_EQ(list->momentumCount, 1u) << trunk;
      const _fndMomentum* m = list->momenta.get()[0].get();
      EXPECT_EQ(m->moduleId, 1002u) << trunk;
      ASSERT_GE(m->wordCount, 18u) << trunk;
      EXPECT_LT(m->param.get()->words[0], 12u) << trunk;
      ++texts;
    }
  }
  EXPECT_EQ(texts, 22u);
  // Drawn on the HUD's layer, whose layout camera is 1.
  EXPECT_EQ(m_cameraIds, std::vector<int>{1});
}

TEST_F(DataSetLayouts, TheGameLayoutHoldsEveryHudTrunkAndTheFourTables) {
  write("hud.layout", {});
  // The highest trunk the HUD starts is 73, the bar above 100 points.
  EXPECT_EQ(FnkGetTrunkNum(m_fndHeader), 74u);
  // The reticles' sight types are branches.
  EXPECT_EQ(FnkGetTrunkData(m_fndHeader, 0)->branchCount, 5u);
  EXPECT_EQ(FnkGetTrunkData(m_fndHeader, 17)->branchCount, 6u);
  // Effects end so that their slots come free.
  for (u32 trunk : {12u, 18u, 34u, 51u, 70u}) EXPECT_GT(FnkGetTrunkData(m_fndHeader, trunk)->endTime, 0.0f) << trunk;
  EXPECT_LT(FnkGetTrunkData(m_fndHeader, 3)->endTime, 0.0f) << "the life bar stays";
  const auto kInt = kTYPE_SIGNED_INTEGER;
  expectTables({{"comb", {kInt, kInt}, {}, {"COMBO", "$[0]", "$[1]"}},
                {"video", {kTYPE_STRING, kTYPE_STRING}, {"", ""}, {"PRESS START TO SKIP", "$[0]$[1]"}},
                {"comb_bonus",
                 {kTYPE_STRING, kTYPE_STRING, kInt, kInt},
                 {"", ""},
                 {"$[2] COMBO $[0]", "$[3] COMBO $[1]", "TEAMWORK"}},
                {"score", {kTYPE_STRING, kTYPE_STRING}, {"", ""}, {"$[0]", "$[1]"}}});
  EXPECT_EQ(m_cameraIds, std::vector<int>{1});
  // Every text leaf writes a text of the table its slot holds with a text
  // box that follows it.
  u32 texts = 0;
  for (u32 trunk = 0; trunk < FnkGetTrunkNum(m_fndHeader); ++trunk) {
    const _fndTrunkControl* control = FnkGetTrunkData(m_fndHeader, trunk);
    for (u32 b = 0; control != nullptr && b < control->branchCount; ++b) {
      const _fndBranchControl* branch = control->branches.get()[b].get();
      for (u32 l = 0; l < branch->leafCount; ++l) {
        const _fndLeafControl* leaf = branch->leaves.get()[l].get();
        if (leaf->kind != 4) continue;
        ASSERT_EQ(leaf->resources[0].count, 1u) << trunk;
        const s32 slot = leaf->resources[0].refs.get()[0].get()->slot;
        ASSERT_EQ(m_textCounts.count(static_cast<u32>(slot)), 1u) << trunk << ": slot " << slot << " is no table";
        ASSERT_EQ(leaf->momentumListCount, 1u) << trunk;
        const _fndMomentumList* list = leaf->momentumLists.get()[0].get();
        ASSERT_EQ(list->momentumCount, 1u) << trunk;
        const _fndMomentum* m = list->momenta.get()[0].get();
        EXPECT_EQ(m->moduleId, 1001u) << trunk;
        ASSERT_GE(m->wordCount, 17u) << trunk;
        EXPECT_LT(m->param.get()->words[0], m_textCounts[static_cast<u32>(slot)]) << trunk;
        ++texts;
      }
    }
  }
  EXPECT_EQ(texts, 37u);
  // The damage overlays fade out; the life gauge frame's branch 2 blinks.
  for (u32 trunk : {12u, 15u, 22u, 26u}) EXPECT_EQ(modulesOf(trunk, 0, 1), std::vector<u32>{204}) << trunk;
  for (u32 trunk : {4u, 7u}) EXPECT_EQ(modulesOf(trunk, 2, 0), std::vector<u32>{201}) << trunk;
}

TEST_F(DataSetLayouts, AFlashIsOneShortTrunkOfItsColour) {
  write("flash.layout", {{"COLOUR", "FFE080FF"}, {"SIZE", "6"}, {"FRAMES", "3"}, {"HALF", "3"}, {"RATE", "0.333333"}});
  ASSERT_EQ(FnkGetTrunkNum(m_fndHeader), 1u);
  EXPECT_EQ(FnkGetTrunkData(m_fndHeader, 0)->endTime, 3.0f);
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 1u);
  expectTables({});
  EXPECT_TRUE(m_cameraIds.empty()) << "a flash is drawn in the world, by the game's camera";
}

TEST_F(DataSetLayouts, TheSceneRecipeWritesATrunkPerSceneWithItsCameraAnchorsAndCharacters) {
  write("scene.layout", {{"SCENES", "3"}, {"FRAMES", "120"}});
  ASSERT_EQ(FnkGetTrunkNum(m_fndHeader), 3u);
  for (u32 t = 0; t < 3; ++t) {
    const _fndTrunkControl* trunk = FnkGetTrunkData(m_fndHeader, t);
    ASSERT_NE(trunk, nullptr) << t;
    EXPECT_EQ(trunk->endTime, 120.0f) << t;
    // Branch record id: the leaf count and kind of its leaves.
    std::vector<std::pair<s32, u32>> models;
    for (u32 b = 0; b < trunk->branchCount; ++b) {
      const _fndBranchControl* branch = trunk->branches.get()[b].get();
      u32 count = 0;
      for (u32 l = 0; l < branch->leafCount; ++l) count += branch->leaves.get()[l].get()->kind == 0 ? 1 : 0;
      models.emplace_back(branch->id, count);
    }
    const std::vector<std::pair<s32, u32>> expected = {{0, 0}, {1, 10}, {2, 7}, {3, 3}, {4, 1},
                                                       {10, 0}, {11, 0}, {12, 0}, {13, 0}};
    EXPECT_EQ(models, expected) << t;
    EXPECT_EQ(trunk->branches.get()[0].get()->leaves.get()[0].get()->kind, 5u) << "the camera leaf";
  }
  // Five model slots, the camera, the guide's slot, the ribbon's texture
  // and the characters' motion; the camera is the game's own, on its main
  // scene layer (id 8).
  // Only the guide's slot takes a model of the game's (virtual id 95): the
  // others have no id, so a binding never replaces the camera or an anchor.
  ASSERT_EQ(FnkGetResourceNum(m_fnrHeader), 9u);
  for (u32 slot = 0; slot < 9; ++slot) {
    EXPECT_EQ(FnkGetVirtualResourceId(m_fnrHeader, slot), slot == 6 ? 95u : 0xFFFFFFFFu) << slot;
  }
  const _fndBranchControl* characters = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[2].get();
  ASSERT_EQ(characters->id, 2);
  const _fndResourceList& guide = characters->leaves.get()[2].get()->resources[0];
  ASSERT_EQ(guide.count, 1u);
  EXPECT_EQ(guide.refs.get()[0].get()->slot, 6) << "the guide stands on branch 2, leaf 2";
  // The first player character (slot 1) carries the head node the earrings
  // hang on, at the top of her 1.8 high box; the second (slot 2) has none.
  for (u32 slot : {1u, 2u}) {
    palvoren::Object* object = slotObject(slot);
    auto* database = ov::_sSerial::_sSceneDatabase::dynamicCast(object);
    ASSERT_NE(database, nullptr) << slot;
    const ov::_sSerial::_sBone* head = database->getSkeleton(0)->getBoneByName("j_head");
    if (slot == 1) {
      ASSERT_NE(head, nullptr);
      EXPECT_EQ(head->parentIndex, 0);
      EXPECT_FLOAT_EQ(head->mtxLocal.m[1][3], 0.9f);
    } else {
      EXPECT_EQ(head, nullptr);
    }
    object->unlink();
  }
  expectTables({});
  EXPECT_EQ(m_cameraIds, std::vector<int>{8});
}

// The momentum records of a leaf's first list.
std::vector<const _fndMomentum*> momenta(const _fndLeafControl* leaf) {
  std::vector<const _fndMomentum*> out;
  if (leaf->momentumListCount == 0) return out;
  const _fndMomentumList* list = leaf->momentumLists.get()[0].get();
  for (u32 m = 0; m < list->momentumCount; ++m) out.push_back(list->momenta.get()[m].get());
  return out;
}

// The solved pointer field at `field`: the distance from itself to its
// target.
const u32* follow(const u32* field) {
  return reinterpret_cast<const u32*>(reinterpret_cast<const u8*>(field) + static_cast<s32>(*field));
}

// The goal keys of a goal translate's list (word 0): each key's words.
std::vector<std::vector<float>> goalKeys(const _fndMomentum* m) {
  std::vector<std::vector<float>> keys;
  const u32* head = follow(&m->param.get()->words[0]);
  const u32* array = follow(head + 1);
  for (u32 k = 0; k < head[0]; ++k) {
    const u32* data = follow(follow(array + k) + 1);
    std::vector<float> key(11);
    std::memcpy(key.data(), data, 11 * 4);
    keys.push_back(key);
  }
  return keys;
}

TEST_F(DataSetLayouts, AFlashStartsAtHalfItsSizeGrowsToItOverItsFramesAndTurnsAndFadesAsItGoes) {
  write("flash.layout", {{"COLOUR", "FFE080FF"}, {"SIZE", "6"}, {"FRAMES", "3"}, {"HALF", "3"}, {"RATE", "0.333333"}});
  const _fndLeafControl* leaf = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[0].get();
  std::vector<const _fndMomentum*> records = momenta(leaf);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[0]->moduleId, 150u) << "turned to face the camera";
  EXPECT_EQ((std::vector<u32>(records[0]->param.get()->words, records[0]->param.get()->words + 3)),
            (std::vector<u32>{0, 0, 0}))
      << "mode 0, not pulled towards the eye";
  records.erase(records.begin());
  EXPECT_EQ(records[0]->moduleId, 41u) << "a growing scale";
  EXPECT_EQ(records[1]->moduleId, 21u) << "a turning rotate";
  EXPECT_EQ(records[2]->moduleId, 204u) << "a fading colour";
  // The alpha track (list 3): one key to 0 over the trunk's frames.
  const u32* head = follow(&records[2]->param.get()->words[3]);
  ASSERT_EQ(head[0], 1u);
  float key[3];
  std::memcpy(key, follow(follow(follow(head + 1)) + 1), sizeof key);
  EXPECT_EQ(key[0], 0.0f);
  EXPECT_EQ(key[2], 3.0f);
  float rate, turn;
  std::memcpy(&rate, &records[0]->param.get()->words[0], 4);
  std::memcpy(&turn, &records[1]->param.get()->words[2], 4);
  EXPECT_NEAR(1.0f + rate * 3.0f, 2.0f, 1e-5f) << "twice the start size when the trunk ends";
  EXPECT_NE(turn, 0.0f);
}

TEST_F(DataSetLayouts, AWaterHitIsADropletSprayWithStreaksUnderOnePlacement) {
  write("water.layout", {{"COLOUR", "A0C8F0FF"}, {"PALE", "E0F0FFFF"}, {"FRAMES", "18"}});
  ASSERT_EQ(FnkGetTrunkNum(m_fndHeader), 1u);
  EXPECT_EQ(FnkGetTrunkData(m_fndHeader, 0)->endTime, 18.0f);
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 1u) << "the droplet picture";
  const _fndLeafControl* leaf = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[0].get();
  const std::vector<const _fndMomentum*> records = momenta(leaf);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]->moduleId, 100u) << "the runtime's particle system";
  EXPECT_EQ(records[1]->moduleId, 102u) << "the streaks";
  EXPECT_EQ(records[0]->wordCount, 71u);
  EXPECT_EQ(records[1]->wordCount, 37u);
  EXPECT_EQ(records[0]->param.get()->words[4], 32u) << "droplets";
  EXPECT_EQ(follow(&records[0]->param.get()->words[70])[0], 1u) << "one placement";
  EXPECT_EQ(records[1]->param.get()->words[0], 1u) << "ribbons";
  // Thrown up out of the water: the middle droplet (its speed, angle above
  // the water and the pull back down, words 23, 25 and 28) rises more than
  // twice its size (word 40) before it falls, so that the spray stands
  // above the water as the riders see it.
  const u32* spray = records[0]->param.get()->words;
  auto real = [&](int i) {
    float v;
    std::memcpy(&v, &spray[i], 4);
    return v;
  };
  const float rise = real(23) * std::sin(real(25) * 3.14159265f / 180.0f);
  ASSERT_LT(real(28), 0.0f) << "the droplets fall back";
  EXPECT_GT(rise * rise / (-2.0f * real(28)), 2.0f * real(40));
}

TEST_F(DataSetLayouts, AGroundHitThrowsSpecksAndAFanOfChipsFlyingOutAlongTheirOwnDirections) {
  write("hit.layout", {{"COLOUR", "60A040FF"}, {"SHADE", "3A6026FF"}, {"SPECK", "0.3"}, {"RADIUS", "0.3"},
                       {"SPREAD", "0.06"}, {"RISE_MIN", "0.15"}, {"RISE_MAX", "0.25"}, {"FALL", "0.02"},
                       {"LIFE", "16.0"}, {"FRAMES", "18"}, {"CHIP", "0.1"}, {"CHIP_SPEED", "0.08"}});
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 1u) << "the speck picture";
  EXPECT_EQ(modulesOf(0, 0, 0), std::vector<u32>{101}) << "the specks";
  // The specks live their frames: a life word that is no real would be a
  // life of next to nothing, and every speck would die as it is born.
  const _fndLeafControl* specks = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[0].get();
  float life;
  std::memcpy(&life, &momenta(specks)[0]->param.get()->words[51], 4);
  EXPECT_EQ(life, 16.0f);
  // The chips: five copies of one leaf, placed by the fan, moved along
  // their own axes and faded.
  EXPECT_EQ(modulesOf(0, 0, 1), (std::vector<u32>{60, 1, 204}));
  const _fndLeafControl* chips = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[1].get();
  EXPECT_EQ(chips->countMin, 5.0f);
  EXPECT_LT(chips->countMax, 0.0f) << "exactly five";
  EXPECT_EQ(chips->lifeMin, 8.0f);
  const std::vector<const _fndMomentum*> records = momenta(chips);
  const u32* fan = records[0]->param.get()->words;
  ASSERT_EQ(records[0]->wordCount, 5u);
  float radius;
  std::memcpy(&radius, &fan[3], 4);
  EXPECT_EQ((std::vector<u32>{fan[0], fan[1], fan[2], fan[4]}), (std::vector<u32>{2, 0, 0, 1}))
      << "about z, the whole circle, each copy turned to its direction";
  EXPECT_EQ(radius, 0.3f);
  const u32* move = records[1]->param.get()->words;
  float speed;
  std::memcpy(&speed, &move[0], 4);
  EXPECT_EQ(speed, 0.08f);
  EXPECT_EQ(move[4], 0u) << "along the copy's own axes";
}

// The hit and death recipes put their values into words the particle
// kinds read as reals (sizes, speeds, lives, radii), and the layout writer
// takes a number without a '.' for an integer: every such value in the set
// is written as a real.
TEST(DataSetLayoutKeys, TheHitAndDeathRowsGiveTheirParticleValuesAsReals) {
  std::ifstream set(std::string(VR_RECIPES_DIR) + "/dataset.txt");
  ASSERT_TRUE(set.good());
  int rows = 0;
  for (std::string line; std::getline(set, line);) {
    if (line.find(" hit.layout ") == std::string::npos && line.find(" death.layout ") == std::string::npos) continue;
    ++rows;
    for (size_t at = line.find('='); at != std::string::npos; at = line.find('=', at + 1)) {
      const size_t from = line.rfind(' ', at) + 1, to = std::min(line.find(' ', at), line.size());
      const std::string key = line.substr(from, at - from), value = line.substr(at + 1, to - at - 1);
      if (key == "COLOUR" || key == "SHADE" || key == "FRAMES") continue;
      EXPECT_NE(value.find('.'), std::string::npos) << key << "=" << value << " in: " << line;
    }
  }
  EXPECT_GT(rows, 0);
}

// An enemy's death is seen around its body, not inside it: on the ride's
// scale (the reference species' box is kSampleBox on a side) every death
// row, far and near, flies its sparks (born within the radius, at the mean
// of their speeds) and its chip out of the box within the first half of
// their lives, and a spark is at least a tenth of the box across.
TEST(DataSetLayoutKeys, EveryDeathRowsSparksAndChipLeaveTheCreaturesBody) {
  std::ifstream set(std::string(VR_RECIPES_DIR) + "/dataset.txt");
  ASSERT_TRUE(set.good());
  const float half = dataset::fixture::kSampleBox / 2;
  int rows = 0;
  for (std::string line; std::getline(set, line);) {
    if (line.find(" death.layout ") == std::string::npos) continue;
    ++rows;
    std::map<std::string, float> v;
    for (size_t at = line.find('='); at != std::string::npos; at = line.find('=', at + 1)) {
      const size_t from = line.rfind(' ', at) + 1;
      v[line.substr(from, at - from)] = std::strtof(line.c_str() + at + 1, nullptr);
    }
    const float sparkReach = v["RADIUS"] + (v["SPEED_MIN"] + v["SPEED_MAX"]) / 2 * v["LIFE"] / 2;
    const float chipReach = std::hypot(v["CHIP_X"], v["CHIP_Y"]) * v["FRAMES"] / 2;
    EXPECT_GT(sparkReach, half) << line;
    EXPECT_GT(chipReach, half + v["CHIP"]) << line;
    EXPECT_GE(v["SPARK"], dataset::fixture::kSampleBox / 10) << line;
  }
  EXPECT_GT(rows, 0);
}

// A text box is placed by its own X and Y (words 3 and 4, around its
// anchor, word 14), not by its leaf's rectangle: a box whose place was left
// at 0, 0 prints its text in the middle of the screen, over whatever panel
// is there. And a text drawn at its panel's depth (word 7, 0) comes in no
// fixed order with the panel's pixels, which dim or hide some of its
// glyphs. Every text box of every layout recipe stands inside its text
// leaf's rectangle and at least a unit in front of each panel (a kind 8
// leaf's quad) of its trunk that lies under it. Values the set fills in are
// not checked.
TEST(DataSetLayoutKeys, EveryTextBoxStandsOnItsTextLeafInFrontOfThePanelsUnderIt) {
  auto number = [](const std::string& text, float* out) {
    char* end = nullptr;
    *out = std::strtof(text.c_str(), &end);
    return !text.empty() && end != nullptr && *end == '\0';
  };
  auto value = [](const std::string& line, const std::string& key) {
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  };
  struct Rect {
    float x0, x1, y0, y1;
    bool holds(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  };
  auto rectOf = [&](const std::string& leaf, Rect* r) {
    return number(value(leaf, "x0"), &r->x0) && number(value(leaf, "x1"), &r->x1) &&
           number(value(leaf, "y0"), &r->y0) && number(value(leaf, "y1"), &r->y1);
  };
  struct Box {
    std::string where;
    float x, y, z;  // the box's centre, its depth
  };
  int boxes = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VR_RECIPES_DIR)) {
    if (entry.path().extension() != ".layout") continue;
    std::ifstream in(entry.path());
    std::vector<Rect> panels;  // of the trunk read now
    std::vector<Box> texts;
    auto endTrunk = [&] {
      for (const Box& box : texts) {
        for (const Rect& panel : panels) {
          if (panel.holds(box.x, box.y)) {
            EXPECT_GE(box.z, 1.0f) << box.where << ": the text box is not in front of a panel";
          }
        }
      }
      panels.clear();
      texts.clear();
    };
    std::string leaf;
    Rect leafRect{};
    int lineNo = 0;
    for (std::string line; std::getline(in, line);) {
      ++lineNo;
      const std::string where = entry.path().filename().string() + ":" + std::to_string(lineNo);
      if (line.rfind("trunk", 0) == 0) endTrunk();
      if (line.find("leaf ") != std::string::npos) {
        leaf.clear();
        Rect r{};
        if (!rectOf(line, &r)) continue;
        // A panel leaf whose own quad has no area draws through its modules,
        // at the depth they give it.
        if (line.find(" kind=8 ") != std::string::npos && r.x1 > r.x0 && r.y1 > r.y0) panels.push_back(r);
        if (line.find(" kind=4 ") != std::string::npos) {
          leaf = line;
          leafRect = r;
        }
        continue;
      }
      const std::string id = value(line, "moduleId");
      if (leaf.empty() || (id != "1001" && id != "1002")) continue;
      std::vector<std::string> words;
      std::stringstream params(value(line, "param"));
      for (std::string w; std::getline(params, w, ',');) words.push_back(w);
      ASSERT_GT(words.size(), 14u) << where;
      float x, y, w, h, z, anchor;
      if (!number(words[3], &x) || !number(words[4], &y) || !number(words[5], &w) || !number(words[6], &h) ||
          !number(words[7], &z) || !number(words[14], &anchor)) {
        continue;
      }
      // The box's centre from its anchor point (anchors 0 to 8: column,
      // row from the top left, y up).
      const int a = static_cast<int>(anchor);
      const Box box{where, x + (1 - a % 3) * w / 2, y - (1 - a / 3) * h / 2, z};
      EXPECT_TRUE(leafRect.holds(box.x, box.y))
          << where << ": the box's centre " << box.x << ", " << box.y << " is off its leaf (" << leafRect.x0 << " to "
          << leafRect.x1 << ", " << leafRect.y0 << " to " << leafRect.y1 << ")";
      texts.push_back(box);
      ++boxes;
    }
    endTrunk();
  }
  EXPECT_GT(boxes, 0);
}

TEST_F(DataSetLayouts, AMuzzleFlashFlipsThroughTheFourCellsOfItsPicture) {
  write("muzzle.layout", {{"COLOUR", "FFE080FF"}, {"FRAMES", "3"}, {"HALF", "0.2"}, {"RATE", "0.333333"}, {"CELL", "0.75"}});
  ASSERT_EQ(FnkGetTrunkNum(m_fndHeader), 1u);
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 1u) << "the cells' texture";
  EXPECT_EQ(modulesOf(0, 0, 0), (std::vector<u32>{41, 21, 254}));
  const _fndLeafControl* leaf = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[0].get();
  const _fndMomentum* cells = momenta(leaf)[2];
  ASSERT_EQ(cells->wordCount, 10u);
  const u32* w = cells->param.get()->words;
  float duration;
  std::memcpy(&duration, &w[0], 4);
  EXPECT_EQ(duration, 0.75f);
  // One column of four rows, from cell 0 to cell 3, once.
  EXPECT_EQ((std::vector<u32>(w + 1, w + 10)), (std::vector<u32>{1, 4, 0, 0, 0, 3, 0, 0, 0}));
}

TEST(DataSetLayoutKeys, ACellsLineOutsideItsRangesIsRefusedWithItsLine) {
  vrtest::TempDir dir{"dataset_cells"};
  for (const char* line : {"cells c 0 4 FFFFFFFF 000000FF", "cells c 1 65 FFFFFFFF 000000FF", "cells c 1 4 FFFFFFFF",
                           "cells c 1 4 FFFFFFFF 000000FF extra", "  cells c 1 4 FFFFFFFF 000000FF"}) {
    std::string error;
    EXPECT_FALSE(dataset::writeLayout(std::string("# a recipe\n") + line + "\ntrunk\n", dir.file("out"), "c", &error))
        << line;
    EXPECT_EQ(error.rfind("line 2: cells ", 0), 0u) << line << ": " << error;
  }
}

TEST_F(DataSetLayouts, ASurfacesLineWritesATextureOfThatManySurfacesFromOneColourToTheOther) {
  // Slot 0: three surfaces from red to blue, the middle one halfway; slot
  // 1: one surface, which takes the first colour.
  const std::string recipe = "surfaces bolt 3 FF000080 0000FFFF\nsurfaces one 1 10203040 FFFFFFFF\ntrunk\n";
  std::string error;
  ASSERT_TRUE(dataset::writeLayout(recipe, m_dir.file("out"), "pair", &error)) << error;
  m_fnr = std::make_unique<Image>(m_dir.file("out/pair.fnr"));
  m_fnrHeader = FnkSolveChunkFNRS(m_fnr->chunk(), m_fnr->size);
  ASSERT_NE(m_fnrHeader, nullptr);
  ASSERT_EQ(FnkGetResourceNum(m_fnrHeader), 2u);
  const std::vector<std::vector<std::string>> expected = {{"FF000080", "800080C0", "0000FFFF"}, {"10203040"}};
  for (u32 slot = 0; slot < 2; ++slot) {
    palvoren::Object* object = slotObject(slot);
    auto* database = ov::_sSerial::_sSceneDatabase::dynamicCast(object);
    ASSERT_NE(database, nullptr) << slot;
    std::vector<std::string> colours;
    for (s32 i = 0; i < database->getTextureNumber(); ++i) {
      // Each image is of one colour: its last pixel (bytes blue, green,
      // red, alpha) says which.
      const ov::_sSerial::_sFile& file = database->getTexture(i)->textureImage->file;
      const u8* pixel = file.getBuffer() + file.getFileSize() - 4;
      char text[9];
      std::snprintf(text, sizeof text, "%02X%02X%02X%02X", pixel[2], pixel[1], pixel[0], pixel[3]);
      colours.emplace_back(text);
    }
    EXPECT_EQ(colours, expected[slot]) << slot;
    object->unlink();
  }
}

TEST(DataSetLayoutKeys, ASurfacesLineOutsideItsRangesIsRefusedWithItsLine) {
  vrtest::TempDir dir{"dataset_surfaces"};
  for (const char* line : {"surfaces s 0 FFFFFFFF 000000FF", "surfaces s 65 FFFFFFFF 000000FF", "surfaces s 2 FFFFFFFF",
                           "surfaces s 2 FFFFFFFF 00000GFF", "surfaces s 2 FFFFFFFF 000000FF extra",
                           "  surfaces s 2 FFFFFFFF 000000FF"}) {
    std::string error;
    EXPECT_FALSE(dataset::writeLayout(std::string("# a recipe\n") + line + "\ntrunk\n", dir.file("out"), "s", &error))
        << line;
    EXPECT_EQ(error.rfind("line 2: surfaces ", 0), 0u) << line << ": " << error;
  }
}

TEST(DataSetLayoutKeys, AMotionLineOutsideItsRangesIsRefusedWithItsLine) {
  vrtest::TempDir dir{"dataset_motion"};
  for (const char* line : {"motion m 1 0.1 first", "motion m 1001 0.1 first", "motion m 40 high first",
                           "motion m 40 0.1", "motion m", "  motion m 40 0.1 first"}) {
    std::string error;
    EXPECT_FALSE(dataset::writeLayout(std::string("# a recipe\n") + line + "\ntrunk\n", dir.file("out"), "m", &error))
        << line;
    EXPECT_EQ(error.rfind("line 2: motion ", 0), 0u) << line << ": " << error;
  }
}

TEST_F(DataSetLayouts, AFlowScreensBandIsAScreenQuadFadingInOverScrollingCells) {
  write("screen.layout", {{"COLOUR", "400000E0"}, {"TEXT", "GAMEOVER"}});
  EXPECT_EQ(modulesOf(0, 0, 1), std::vector<u32>{611});
  // The trim under the band: the two-tone gradient (slot 3) scrolled in v.
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 5u)
      << "the table, the cells, the camera, the gradient and the bolt's surfaces";
  EXPECT_EQ(modulesOf(0, 0, 3), std::vector<u32>{301});
  // Lightning across the band: five control points in the leaf's space
  // from one end of the band to the other, over the texture of surfaces.
  EXPECT_EQ(modulesOf(0, 0, 4), std::vector<u32>{600});
  const _fndLeafControl* lightning = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[4].get();
  ASSERT_EQ(lightning->resources[0].count, 1u);
  EXPECT_EQ(lightning->resources[0].refs.get()[0].get()->slot, 4);
  const _fndMomentum* bolt = momenta(lightning)[0];
  ASSERT_EQ(bolt->wordCount, 13u);
  EXPECT_EQ(bolt->param.get()->words[2], 4u) << "strips";
  const u32* points = follow(&bolt->param.get()->words[12]);
  ASSERT_EQ(points[0], 5u);
  for (u32 i = 0; i < 5; ++i) {
    const u32* data = follow(follow(follow(points + 1) + i) + 1);
    float x;
    std::memcpy(&x, &data[3], 4);
    EXPECT_EQ(static_cast<s32>(data[1]), 0) << "in the leaf's space";
    EXPECT_EQ(x, -280.0f + 140.0f * static_cast<float>(i)) << i;
  }
  const _fndLeafControl* trim = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[3].get();
  ASSERT_EQ(trim->resources[0].count, 1u);
  EXPECT_EQ(trim->resources[0].refs.get()[0].get()->slot, 3);
  float trimScroll[2];
  std::memcpy(trimScroll, momenta(trim)[0]->param.get()->words, sizeof trimScroll);
  EXPECT_EQ(trimScroll[0], 0.0f);
  EXPECT_EQ(trimScroll[1], 0.02f);
  const _fndLeafControl* leaf = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get()->leaves.get()[1].get();
  const _fndMomentum* band = momenta(leaf)[0];
  ASSERT_EQ(band->wordCount, 19u);
  const u32* w = band->param.get()->words;
  float scroll;
  std::memcpy(&scroll, &w[6], 4);
  EXPECT_EQ(scroll, 0.01f) << "the v scroll";
  EXPECT_EQ(static_cast<s32>(w[8]), -1) << "never paused";
  // Each corner: a position that stays, a colour from transparent to
  // opaque white over counter values 0 to 20.
  for (u32 c = 0; c < 4; ++c) {
    const u32* head = follow(&w[14 + c]);
    ASSERT_EQ(head[0], 1u) << c;
    const u32* data = follow(follow(follow(head + 1)) + 1);
    float alpha[2];
    std::memcpy(&alpha[0], &data[6], 4);
    std::memcpy(&alpha[1], &data[10], 4);
    EXPECT_EQ(alpha[0], 0.0f) << c;
    EXPECT_EQ(alpha[1], 255.0f) << c;
    EXPECT_EQ((std::vector<u32>{data[14], data[15]}), (std::vector<u32>{0, 20})) << c;
  }
}

TEST_F(DataSetLayouts, TheSceneRecipePlacesItsAnchorsAndWalksItsCharactersToTheirMarks) {
  write("scene.layout", {{"SCENES", "2"}, {"FRAMES", "120"}});
  for (u32 t = 0; t < 2; ++t) {
    const _fndTrunkControl* trunk = FnkGetTrunkData(m_fndHeader, t);
    ASSERT_NE(trunk, nullptr);
    // The first player character's ribbon walks with it, at its waist.
    const _fndBranchControl* characters = trunk->branches.get()[2].get();
    ASSERT_EQ(characters->leafCount, 8u);
    EXPECT_EQ(modulesOf(t, 2, 7), (std::vector<u32>{8, 122}));
    const std::vector<std::vector<float>> walk = goalKeys(momenta(characters->leaves.get()[0].get())[0]);
    const std::vector<std::vector<float>> ribbon = goalKeys(momenta(characters->leaves.get()[7].get())[0]);
    ASSERT_EQ(ribbon.size(), walk.size());
    for (size_t k = 0; k < walk.size(); ++k) {
      EXPECT_EQ(ribbon[k][0], walk[k][0]) << k;
      EXPECT_NEAR(ribbon[k][1], walk[k][1] + 0.9f, 1e-6f) << k;
      EXPECT_EQ(ribbon[k][2], walk[k][2]) << k;
      EXPECT_EQ(ribbon[k][4], walk[k][4]) << k;
    }
    const _fndMomentum* tail = momenta(characters->leaves.get()[7].get())[1];
    ASSERT_EQ(tail->wordCount, 26u);
    const u32* w = tail->param.get()->words;
    float widths[2];
    std::memcpy(widths, &w[10], sizeof widths);
    EXPECT_GT(widths[0], 0.0f) << "a head of some width";
    EXPECT_EQ(widths[1], 0.0f) << "tapering to a point";
    EXPECT_EQ(static_cast<s32>(w[9]), -1) << "the leaf's own position";
    for (u32 b = 1; b <= 4; ++b) {
      const _fndBranchControl* branch = trunk->branches.get()[b].get();
      for (u32 l = 0; l < branch->leafCount; ++l) {
        if (branch->id == 2 && l == 7) continue;  // the ribbon, above
        SCOPED_TRACE(testing::Message() << "trunk " << t << ", branch " << branch->id << ", leaf " << l);
        const std::vector<const _fndMomentum*> records = momenta(branch->leaves.get()[l].get());
        ASSERT_FALSE(records.empty());
        ASSERT_EQ(records[0]->moduleId, 8u) << "a goal translate";
        ASSERT_EQ(records[0]->wordCount, 2u);
        EXPECT_EQ(records[0]->param.get()->words[1], 0u) << "on the own counter";
        const std::vector<std::vector<float>> keys = goalKeys(records[0]);
        const bool boss = branch->id == 3 && l == 0;
        if (branch->id == 1 || boss) {
          // Placed at once, and held.
          ASSERT_EQ(keys.size(), 1u);
          EXPECT_EQ(keys[0][4], 0.0f) << "no time to get there";
          EXPECT_EQ(keys[0][7], 0.0f) << "along the scene's axes";
        } else {
          // From the origin to the mark over the first second.
          ASSERT_EQ(keys.size(), 2u);
          EXPECT_EQ(std::vector<float>(keys[0].begin(), keys[0].begin() + 3), (std::vector<float>{0, -1.0f, 0}))
              << "on the floor below the origin";
          EXPECT_EQ(keys[0][4], 0.0f);
          EXPECT_EQ(keys[1][4], 60.0f);
          EXPECT_LT(keys[1][2], -4.0f) << "a mark ahead of the camera";
          EXPECT_GT(keys[1][2], -8.0f) << "in front of the first row";
        }
        if (branch->id == 1) {
          EXPECT_EQ(keys[0][2], l < 5 ? -8.0f : -14.0f) << "two rows of five";
          EXPECT_EQ(keys[0][1], -2.0f) << "below the eye";
          EXPECT_EQ(keys[0][0], -10.0f + 5.0f * static_cast<float>(l % 5));
        }
        // Every character bobs through the motion of slot 8, looping it.
        const bool character = branch->id != 1 && !boss;
        ASSERT_EQ(records.size(), boss ? 3u : character ? 2u : 1u);
        if (character) {
          EXPECT_EQ(records[1]->moduleId, 500u);
          const _fndResourceList& motions = branch->leaves.get()[l].get()->resources[1];
          ASSERT_EQ(motions.count, 1u);
          EXPECT_EQ(motions.refs.get()[0].get()->slot, 8);
          const u32* entry = follow(&records[1]->param.get()->words[5]);
          ASSERT_EQ(entry[0], 1u) << "one entry";
          const u32* data = follow(follow(follow(entry + 1)) + 1);
          EXPECT_EQ(static_cast<s32>(data[4]), -1) << "looping without end";
        }
        if (boss) {
          EXPECT_EQ(records[1]->moduleId, 6u) << "the boss bobs on a sine";
          float period;
          std::memcpy(&period, &records[1]->param.get()->words[0], 4);
          EXPECT_EQ(period, 120.0f);
          EXPECT_EQ(records[2]->moduleId, 20u) << "and stands turned on its spot";
          float yaw;
          std::memcpy(&yaw, &records[2]->param.get()->words[1], 4);
          EXPECT_EQ(yaw, 45.0f);
        }
      }
    }
  }
}

TEST_F(DataSetLayouts, AFaultyLayoutRecipeNamesItsLine) {
  struct Case {
    const char* layout;
    const char* error;
  } const cases[] = {
      {"textTable t\n  text A\n  colour c FFFFFFFF\n",
       "line 3: a text table holds \"text\" and \"value\" lines, not 'colour'"},
      {"textTable t\n  value long 3\n", "line 2: 'long' is no value kind"},
      {"textTable t\n  value int x\n", "line 2: 'x' is no int"},
      {"textTable\n", "line 1: textTable takes one name"},
      {"colour c FFF\n", "line 1: colour takes a name and RRGGBBAA"},
      {"gradient g FFFFFFFF\n", "line 1: gradient takes a name and two RRGGBBAA"},
      {"gradient g FFFFFFFF 000000FF 1\n", "line 1: gradient takes a name and two RRGGBBAA"},
      {"repeat 2\n  gradient g FFFFFFFF 000000FF\n", "line 2: 'gradient' does not belong in a repeated block"},
      {"repeat 2\n  surfaces s 2 FFFFFFFF 000000FF\n", "line 2: 'surfaces' does not belong in a repeated block"},
      {"camera c 48 1024 768\n", "line 1: camera takes a name, an id (0 to 47), a width and a height"},
      {"camera c 1 1024\n", "line 1: camera takes a name, an id (0 to 47), a width and a height"},
      {"trunk\n  leaf kind=4\n", "line 2: leaf does not belong under trunk"},
      {"trunk ${SIZE}\n", "keeps an unreplaced ${SIZE}"},
      {"model m FFFFFFFF 1 0 1\n", "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"model m FFFFFFFF 1 1\n", "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"model m FFFFFFFF 1 1 1 id=-3\n", "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"model m FFFFFFFF 1 1 1 95\n", "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"model m FFFFFFFF 1 1 1 head=\n", "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"model m FFFFFFFF 1 1 1 head=a head=b\n",
       "line 1: model takes a name, RRGGBBAA, a width, a height and a depth"},
      {"repeat 0\n  trunk\n", "line 1: repeat takes a count (1 to 1000) and is not indented"},
      {"repeat 2\ntrunk\n", "line 1: repeat has no indented lines beneath it"},
      {"repeat 2\n  colour c FFFFFFFF\n", "line 2: 'colour' does not belong in a repeated block"},
      {"repeat 2\n    trunk\n  trunk\n", "line 3: a repeated line is indented less than the block's first"},
      // Written twice over, the block's fault is still named by its line.
      {"trunk\nrepeat 2\n  trunk\n\n    leaf kind=4\n", "line 5: leaf does not belong under trunk"},
  };
  for (const Case& c : cases) {
    const std::string set = "layout x/pair bad.layout\n";
    m_dir.write("recipes/dataset.txt", std::vector<unsigned char>(set.begin(), set.end()));
    m_dir.write("recipes/bad.layout", std::vector<unsigned char>(c.layout, c.layout + std::strlen(c.layout)));
    std::string error;
    EXPECT_FALSE(dataset::generate({m_dir.file("recipes"), VR_FACES_DIR}, m_dir.file("set"), &error)) << c.layout;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.rfind("dataset.txt:1: bad.layout", 0), 0u) << error;
  }
}

TEST_F(DataSetLayouts, TheBladeBlurIsABeltBetweenTheBladesTwoNodes) {
  write("blur.layout", {});
  ASSERT_EQ(FnkGetTrunkNum(m_fndHeader), 1u);
  const _fndBranchControl* branch = FnkGetTrunkData(m_fndHeader, 0)->branches.get()[0].get();
  EXPECT_EQ(branch->coordinateMode, 1u) << "the trunk's coordinate object, taken every frame";
  const _fndLeafControl* leaf = branch->leaves.get()[0].get();
  EXPECT_EQ(leaf->kind, 8u) << "a texture leaf: the belt draws with its texture";
  const std::vector<const _fndMomentum*> records = momenta(leaf);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0]->moduleId, 120u);
  ASSERT_EQ(records[0]->wordCount, 36u);
  const u32* words = records[0]->param.get()->words;
  EXPECT_EQ(words[9], 14u) << "edge A on node 14";
  EXPECT_EQ(words[20], 17u) << "edge B on node 17";
  float fade;
  std::memcpy(&fade, &words[3], sizeof fade);
  EXPECT_GT(fade, 0.0f);
  EXPECT_EQ(FnkGetResourceNum(m_fnrHeader), 1u) << "the belt's texture";
}

}  // namespace

}  // namespace dataset_layout_test
