// The scene database table on Mesa under Xvfb, with databases the builder
// makes: loading from files and buffers into slots and the name map,
// acceptance, input that is no database, slot ids, reuse by name and imports
// resolved within a bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/MemoryStream.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"
#include "testkit/TempDir.h"

namespace scene_database_table_gl_test {

namespace {

using ov::_sSerial::_sSceneDatabase;
using ov::_sSerial::_sState;
using ov::_sSerial::_sTexture;
using ov::_sScene;
using ov::_sSystem;
using vrtest::load;
using vrtest::SmallDatabase;

class SceneDatabaseTableTest : public vrtest::SceneDatabaseSuite {};

// The bytes of an object file whose root is `root`, written with `symbols`
// (taken over) as its export and import tables.
std::vector<u8> objectFile(palvoren::Object* root, palvoren::ObjectDatabase* symbols = nullptr) {
  auto* memory = new palvoren::MemoryStream;
  memory->initializeWriteBuffer(0);
  palvoren::Stream* chain = palvoren::Serializer::createStreamChain("root.efo", true, memory);
  palvoren::Serializer writer;
  if (symbols != nullptr) writer.setDatabase(symbols);
  EXPECT_TRUE(writer.serialize(root, "root.efo", nullptr, chain));
  chain->flush();
  std::vector<u8> bytes(memory->getWriteData(), memory->getWriteData() + memory->getWriteSize());
  if (chain != memory) delete chain;
  delete memory;
  return bytes;
}

TEST_F(SceneDatabaseTableTest, LoadsFromAFileAndFromMemoryIntoTheFirstEmptySlots) {
  vrtest::TempDir dir;
  SmallDatabase one("one");
  ASSERT_TRUE(one.b.write(dir.file("one.efo")));
  SmallDatabase two("two");
  std::vector<u8> buffer = two.bytes();
  const u32 stored = static_cast<u32>(buffer.size());
  buffer.resize(buffer.size() + 16, 0);  // a buffer longer than its file

  _sSceneDatabase* a = _sSceneDatabase::createFromFile(dir.file("one.efo").c_str(), 0, 0);
  _sSceneDatabase* b = load(buffer);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(0), nullptr);
  EXPECT_EQ(_sSceneDatabase::get(1), a);
  EXPECT_EQ(_sSceneDatabase::get(2), b);
  EXPECT_EQ(a->getID(), 1u);
  EXPECT_EQ(b->getID(), 2u);
  EXPECT_EQ(_sSceneDatabase::getByName("one"), a);
  EXPECT_EQ(_sSceneDatabase::getByName("two"), b);
  EXPECT_EQ(a->getFileSize(), static_cast<u32>(one.bytes().size()));
  EXPECT_EQ(b->getFileSize(), static_cast<u32>(buffer.size()));
  EXPECT_NE(b->getFileSize(), stored);

  const ov::_sShader* expected = _sScene::pShaderManager->getShaderByDesc(0x10102);
  ASSERT_NE(expected, nullptr);
  for (_sSceneDatabase* db : {a, b}) {
    SCOPED_TRACE(db->name.c_str());
    EXPECT_TRUE(db->isInitialized());
    EXPECT_EQ(db->getRefCount(), 2);  // the file's object graph and the table
    EXPECT_TRUE(isTexture(db->getTextureImage(0)->glTextureID));
    EXPECT_EQ(db->getTexture(0)->glTextureID, db->getTextureImage(0)->glTextureID);
    EXPECT_TRUE(isBuffer(db->getGeometry(0)->getVertexBufferObjectID()));
    EXPECT_TRUE(isBuffer(db->getDisplayList(0)->getIndexBufferObject()));
    EXPECT_EQ(db->getState(0)->pShader, expected);
  }
  EXPECT_EQ(consoleLinesWith("[_sSceneDatabase]"), 0);

  // What loaders release after the set-up: the GL objects stay.
  b->deleteTextureFile();
  b->deleteVertexArray();
  EXPECT_EQ(b->getTextureImage(0)->getTexFile(), nullptr);
  EXPECT_EQ(b->getGeometry(0)->vertexArray->getVertexNumber(), 0u);
  EXPECT_TRUE(isTexture(b->getTextureImage(0)->glTextureID));
  EXPECT_TRUE(isBuffer(b->getGeometry(0)->getVertexBufferObjectID()));

  // A compressed file loads the same way.
  ASSERT_TRUE(one.b.write(dir.file("three.efz")));
  _sSceneDatabase* c = _sSceneDatabase::createFromFile(dir.file("three.efz").c_str(), 0, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getID(), 3u);
  EXPECT_TRUE(c->isInitialized());
}

TEST_F(SceneDatabaseTableTest, AcceptanceKeepsARefusedDatabaseInItsSlotWithoutGLObjects) {
  struct Case {
    const char* name;
    u32 version;
    u32 platform;
    u32 magic;
    const char* refusal;  // null: accepted
  };
  const Case cases[] = {
      {"newest version", 0x04112904, 1, 0, nullptr},
      {"older version", 0x04000000, 1, 0, nullptr},
      {"any magic", 0x04112904, 1, 0xDEADBEEF, nullptr},
      {"one version above", 0x04112905, 1, 0, "[_sSceneDatabase] err: this file is old version."},
      {"platform 0", 0x04112904, 0, 0, "[_sSceneDatabase] err: platform don't match."},
      {"platform 2", 0x04112904, 2, 0, "[_sSceneDatabase] err: platform don't match."},
  };
  u32 slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    SmallDatabase made(std::string("db") + std::to_string(++slot));
    made.b.setVersion(c.version);
    made.b.setPlatform(c.platform);
    made.b.setMagic(c.magic);
    _sSceneDatabase* db = load(made.bytes());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(_sSceneDatabase::get(slot), db);
    EXPECT_EQ(_sSceneDatabase::getByName(made.b.name().c_str()), db);
    EXPECT_EQ(db->isInitialized(), c.refusal == nullptr);
    EXPECT_EQ(db->getTextureImage(0)->glTextureID != 0, c.refusal == nullptr);
    EXPECT_EQ(db->getGeometry(0)->getVertexBufferObjectID() != 0, c.refusal == nullptr);
    if (c.refusal != nullptr) {
      EXPECT_TRUE(console.contains(c.refusal));
      EXPECT_EQ(db->getState(0)->pShader, nullptr);
    }
  }
}

// Nothing of these stays: no slot, no name, no reference (the sanitizer
// checks the last at exit).
TEST_F(SceneDatabaseTableTest, WhatIsNoSceneDatabaseGivesNullAndLeavesNoTrace) {
  SmallDatabase made("stage");
  const std::vector<u8> file = made.bytes();

  SmallDatabase exporter("common");
  exporter.b.exportRecord(exporter.texture, "rock");
  auto* state = _sState::dynamicCast(_sState::getClassObject()->_create());
  state->name.set("lonely");
  state->texture.setSize(1);
  state->texture.set(0, exporter.texture);
  auto* symbols = new palvoren::ObjectDatabase;
  symbols->setImportSymbol(exporter.texture, "rock", "common");
  const std::vector<u8> stateWithImport = objectFile(state, symbols);
  const std::vector<u8> stateAlone = objectFile(state);
  state->unlink();

  std::vector<u8> swappedMagic = file;
  swappedMagic[0] ^= 0xFF;
  struct Case {
    const char* name;
    std::vector<u8> bytes;
  };
  const Case cases[] = {
      {"empty", {}},
      {"the magic alone", std::vector<u8>(file.begin(), file.begin() + 4)},
      {"no magic", swappedMagic},
      {"zeros", std::vector<u8>(256, 0)},
      {"cut in half", std::vector<u8>(file.begin(), file.begin() + static_cast<long>(file.size() / 2))},
      {"a state as root", stateAlone},
      {"a state first, imports pending", stateWithImport},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    const u8 none = 0;
    EXPECT_EQ(_sSceneDatabase::createFromMemory(c.bytes.empty() ? &none : c.bytes.data(),
                                                static_cast<u32>(c.bytes.size()), 0, 0),
              nullptr);
    EXPECT_EQ(occupiedSlots(), 0);
    EXPECT_EQ(namedDatabases(), 0);
    EXPECT_TRUE(console.contains("[_sSceneDatabase] err: can not load a buffer")) << c.bytes.size();
  }
  _sSystem::ulFlags |= _sSystem::FLAG_REUSE_DATABASES;  // the header check reads the bytes too
  EXPECT_EQ(load(std::vector<u8>(file.begin(), file.begin() + 40)), nullptr);
  EXPECT_EQ(occupiedSlots(), 0);

  vrtest::TempDir dir;
  console.clear();
  const std::string missing = dir.file("missing.efo");
  EXPECT_EQ(_sSceneDatabase::createFromFile(missing.c_str(), 0, 0), nullptr);
  EXPECT_TRUE(console.contains("can not load file[" + missing + "]: it can not be opened."));
  const std::string garbage = dir.write("garbage.efo", std::vector<u8>(64, 7));
  EXPECT_EQ(_sSceneDatabase::createFromFile(garbage.c_str(), 0, 0), nullptr);
  EXPECT_TRUE(console.contains("can not load file[" + garbage + "]: it is not a readable object file."));
  EXPECT_EQ(occupiedSlots(), 0);
}

TEST_F(SceneDatabaseTableTest, SlotIdsStayInsideTheTable) {
  SmallDatabase made("stage");
  const std::vector<u8> file = made.bytes();
  EXPECT_EQ(load(file, 0, 512), nullptr);
  EXPECT_TRUE(console.contains("slot 512 for a buffer is outside the table of 512 slots"));
  EXPECT_EQ(_sSceneDatabase::get(512), nullptr);
  _sSceneDatabase::entrySceneDatabase(600, nullptr);  // refused, not written
  EXPECT_EQ(_sSceneDatabase::eraseSceneDatabase(700), 700u);

  // Slots 1 to 511 all taken: no automatic slot is left.
  auto* filler = _sSceneDatabase::dynamicCast(_sSceneDatabase::getClassObject()->_create());
  for (u32 id = 1; id < _sScene::kSceneDatabaseSlots; ++id) _sSceneDatabase::entrySceneDatabase(id, filler);
  EXPECT_EQ(_sSceneDatabase::getEntryID(), 0u);
  console.clear();
  EXPECT_EQ(load(file), nullptr);
  EXPECT_TRUE(console.contains("no empty slot for a buffer: slots 1 to 511 are all taken"));
  EXPECT_EQ(_sSceneDatabase::get(0), nullptr);  // never chosen
  for (u32 id = 1; id < _sScene::kSceneDatabaseSlots; ++id) _sSceneDatabase::eraseSceneDatabase(id);
  filler->unlink();
  EXPECT_EQ(_sSceneDatabase::getEntryID(), 1u);
}

TEST_F(SceneDatabaseTableTest, AnExplicitIdIntoATakenSlotLeavesTheSlotToItsHolder) {
  SmallDatabase first("first");
  SmallDatabase second("second");
  _sSceneDatabase* a = load(first.bytes(), 0, 7);
  _sSceneDatabase* b = load(second.bytes(), 0, 7);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(7), a);
  EXPECT_EQ(b->getID(), 7u);
  EXPECT_EQ(_sSceneDatabase::getByName("second"), b);
  EXPECT_TRUE(b->isInitialized());

  // Its death does not take the holder's slot with it.
  b->destroy();
  EXPECT_EQ(_sSceneDatabase::get(7), a);
  EXPECT_EQ(_sSceneDatabase::getByName("first"), a);
  EXPECT_EQ(_sSceneDatabase::getByName("second"), nullptr);
}

TEST_F(SceneDatabaseTableTest, ReuseByNameHandsOutOneDatabase) {
  vrtest::TempDir dir;
  SmallDatabase made("stage");
  ASSERT_TRUE(made.b.write(dir.file("stage.efo")));
  const std::string path = dir.file("stage.efo");

  _sSystem::ulFlags |= _sSystem::FLAG_REUSE_DATABASES;
  _sSceneDatabase* db = _sSceneDatabase::createFromFile(path.c_str(), 0, 0);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(_sSceneDatabase::createFromFile(path.c_str(), 5, 9), db);
  EXPECT_EQ(load(made.bytes(), 0, 0), db);  // the same name from memory
  EXPECT_EQ(db->getRefCount(), 4);
  EXPECT_EQ(occupiedSlots(), 1);
  EXPECT_EQ(_sSceneDatabase::get(9), nullptr);

  // Every user destroys once; the last one destroys.
  db->destroy();
  db->destroy();
  EXPECT_EQ(_sSceneDatabase::get(1), db);
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), db);
  EXPECT_EQ(db->getRefCount(), 2);
  db->destroy();
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), nullptr);

  // A database renamed after its load (as the bank manager names each by
  // its file) leaves no entry under its first name when it goes, so a later
  // load of the same bytes makes a new database instead of reviving the
  // freed one.
  _sSceneDatabase* first = load(made.bytes(), 0, 0);
  ASSERT_NE(first, nullptr);
  first->name.set("bank:stage.efo");
  first->destroy();
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), nullptr);
  _sSceneDatabase* again = load(made.bytes(), 0, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getRefCount(), 2);
  again->destroy();

  // A file whose header names another database than its record is loaded
  // again each time.
  SmallDatabase renamed("stage");
  renamed.b.database()->name.set("inner");
  const std::vector<u8> bytes = renamed.bytes();
  _sSceneDatabase* x = load(bytes);
  _sSceneDatabase* y = load(bytes);
  ASSERT_NE(x, nullptr);
  EXPECT_NE(x, y);

  // Without the flag a second load is a second database, and the name map
  // points to it.
  _sSystem::ulFlags &= ~_sSystem::FLAG_REUSE_DATABASES;
  _sSceneDatabase* p = _sSceneDatabase::createFromFile(path.c_str(), 0, 0);
  _sSceneDatabase* q = _sSceneDatabase::createFromFile(path.c_str(), 0, 0);
  ASSERT_NE(p, nullptr);
  ASSERT_NE(q, nullptr);
  EXPECT_NE(p, q);
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), q);
  EXPECT_EQ(p->getRefCount(), 2);
}

TEST_F(SceneDatabaseTableTest, ImportsResolveAgainstTheDatabasesOfTheBank) {
  SmallDatabase common("common");
  common.b.exportRecord(common.texture, "rock");
  const std::vector<u8> exporter = common.bytes();
  ov::sdb::SceneBuilder stage("stage");
  auto* rock = _sTexture::dynamicCast(stage.importRecord(common.b, "rock"));
  ASSERT_NE(rock, nullptr);
  ov::sdb::Mesh quad = stage.addQuad("floor");
  stage.addShapeHeader("floor", {{quad, stage.addMaterial("floor", {.shaderDesc = 0x10102, .textures = {rock}})}});
  const std::vector<u8> importer = stage.bytes();
  SmallDatabase other("other");

  // Bank 3 holds the exporter: the importer resolves and is set up.
  _sSceneDatabase* common3 = load(exporter, 3);
  _sSceneDatabase* stage3 = load(importer, 3);
  ASSERT_NE(stage3, nullptr);
  EXPECT_EQ(_sSceneDatabase::resolveReference(stage3, 3), _sSceneDatabase::RESULT_DONE);
  EXPECT_TRUE(stage3->isInitialized());
  EXPECT_EQ(stage3->getState(0)->texture[0], common3->getTexture(0));
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), stage3);

  // In bank 0 it waits in its slot, in no map and not set up. An unrelated
  // database of the bank dies meanwhile; a later initialize after the
  // exporter's load sets it up.
  _sSceneDatabase* other0 = load(other.bytes(), 0);
  _sSceneDatabase* stage0 = load(importer, 0);
  ASSERT_NE(stage0, nullptr);
  EXPECT_EQ(_sSceneDatabase::get(stage0->getID()), stage0);
  EXPECT_FALSE(stage0->isInitialized());
  EXPECT_FALSE(stage0->isDependencyComplete());
  EXPECT_EQ(stage0->initialize(), _sSceneDatabase::RESULT_IMPORTS_MISSING);
  EXPECT_EQ(_sSceneDatabase::resolveReference(stage0, 0), _sSceneDatabase::RESULT_IMPORTS_MISSING);
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), stage3);
  other0->destroy();
  _sSceneDatabase* common0 = load(exporter, 0);
  ASSERT_NE(common0, nullptr);
  EXPECT_EQ(stage0->initialize(), _sSceneDatabase::RESULT_DONE);
  EXPECT_TRUE(stage0->isInitialized());
  EXPECT_EQ(stage0->getState(0)->texture[0], common0->getTexture(0));
  EXPECT_EQ(_sSceneDatabase::getByName("stage"), stage0);
  EXPECT_EQ(stage0->initialize(), _sSceneDatabase::RESULT_DONE);  // set up before: nothing changes
}

}  // namespace

}  // namespace scene_database_table_gl_test
