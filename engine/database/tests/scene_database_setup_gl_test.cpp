// The scene database's set-up and destruction on Mesa under Xvfb: shader
// binding, texture images shared within a bank, separately stored images,
// the hooks and the failing steps, the destroy delay, kill and the scene's
// shutdown.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/tests/SceneDatabaseFixtures.h"

namespace scene_database_setup_gl_test {

namespace {

using ov::_sSerial::_sSceneDatabase;
using ov::_sSerial::_sTextureImage;
using ov::_sScene;
using ov::_sSystem;
using vrtest::load;
using vrtest::SmallDatabase;

// Adds nothing to the shared suite. A type of its own gives these tests their own suite name in
// gtest.
class SceneDatabaseSetupTest : public vrtest::SceneDatabaseSuite {};

// Hook calls in the order they came. It is global and outlives each load, so the test empties it
// before each step whose calls it compares.
std::vector<std::string> g_hooks;

// Records the label, the database's name and whether the database counted as set up at the moment
// of the call. The suffix shows when the flag changes: the post-create hook logs "post db" without
// it, so the flag is set only after that hook, while the destroy hook of a whole database still
// sees it.
void logHook(const char* what, _sSceneDatabase* db) {
  g_hooks.push_back(std::string(what) + " " + db->name.c_str() + (db->isInitialized() ? " initialised" : ""));
}

// A record of the database's file that its arrays may no longer list.
_sTextureImage* fileImage(const _sSceneDatabase* db, const char* name) {
  const palvoren::ObjectDatabase* objects = db->getSerializer()->_pDatabase;
  for (s32 i = 0; i < objects->getNumObjects(); ++i) {
    auto* image = _sTextureImage::dynamicCast(objects->getObject(i));
    if (image != nullptr && image->name == palvoren::String(name)) return image;
  }
  return nullptr;
}

// Each row loads one material and counts the warnings of that load. An empty name and a literal
// pair of double quotes both go straight to the descriptor without a warning. An unknown name
// costs one warning, an unknown descriptor two more: the descriptor's own and the one for the
// replacement shader "s". So "nosuch" with 0x1 gives 1 + 2 = 3.
TEST_F(SceneDatabaseSetupTest, EveryStateGetsAShaderByNameDescriptorOrReplacement) {
  ov::_sShaderManager* manager = _sScene::pShaderManager;
  ASSERT_NE(manager, nullptr);
  // The replacement rows end at "s", so without this shader the table below would fail for a
  // reason that has nothing to do with the binding.
  ASSERT_NE(manager->getShaderByName("s"), nullptr) << "the engine's shader set did not start";
  struct Case {
    const char* name;
    const char* shaderName;
    u32 desc;
    const char* shader;
    int warnings;
  };
  const Case cases[] = {
      {"two double quotes, known descriptor", "\"\"", 0x2, "s", 0},
      {"empty name, known descriptor", "", 0x10102, "s_L_T", 0},
      {"known name", "s_L", 0x2, "s_L", 0},
      {"unknown name, known descriptor", "nosuch", 0x402, "s_C", 1},
      {"unknown name and descriptor", "nosuch", 0x1, "s", 3},
      {"empty name, unknown descriptor", "", 0x1, "s", 2},
      {"two double quotes, unknown descriptor", "\"\"", 0x1, "s", 2},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The databases of earlier rounds are still loaded, so each round gets a name of its own, db1
    // to db7.
    SmallDatabase made("db" + std::to_string(++n));
    made.material->shaderName.set(c.shaderName);
    made.material->shaderDesc = c.desc;
    console.clear();
    _sSceneDatabase* db = load(made.bytes());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
    ASSERT_NE(db->getState(0)->pShader, nullptr);
    EXPECT_STREQ(db->getState(0)->pShader->getName(), c.shader);
    EXPECT_EQ(consoleLinesWith("[_sSceneDatabase] warning"), c.warnings);
  }
  // The console was last cleared before the last row's load, so these are the two warnings of an
  // empty name with descriptor 0x1.
  EXPECT_TRUE(console.contains("[_sSceneDatabase] warning: shaderDesc[1] is not found."));
  EXPECT_TRUE(console.contains("[_sSceneDatabase] warning: replacement shader[s] is attached."));
  console.clear();
  SmallDatabase named("named");
  named.material->shaderName.set("nosuch");
  load(named.bytes());
  EXPECT_TRUE(console.contains("[_sSceneDatabase] warning: can not find shader[nosuch]."));

  // Without a shader manager the states stay without a shader.
  _sScene::pShaderManager = nullptr;
  SmallDatabase bare("bare");
  _sSceneDatabase* db = load(bare.bytes());
  // Put back before the assertions: a failing ASSERT returns from the test at once and would leave
  // the scene without its manager.
  _sScene::pShaderManager = manager;
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->isInitialized());
  EXPECT_EQ(db->getState(0)->pShader, nullptr);
  EXPECT_TRUE(console.contains("no shader manager"));
}

// Follows the reference count of one image: 2 while only its own database uses it, 3 once a second
// database of bank 1 shares it, still 3 after a load into bank 2, and 1 after the first database
// dies.
TEST_F(SceneDatabaseSetupTest, DatabasesOfABankShareImagesOfOneFileName) {
  _sSystem::ulFlags |= _sSystem::FLAG_SHARED_TEXTURES;
  SmallDatabase first("first");
  SmallDatabase second("second");
  SmallDatabase elsewhere("elsewhere");
  _sSceneDatabase* a = load(first.bytes(), 1);
  ASSERT_NE(a, nullptr);
  _sTextureImage* rock = a->getTextureImage(0);
  EXPECT_EQ(rock->getRefCount(), 2);

  _sSceneDatabase* b = load(second.bytes(), 1);
  ASSERT_NE(b, nullptr);
  // The arrays of b now list rock in place of this image, so it can only be reached through the
  // file's objects.
  _sTextureImage* own = fileImage(b, "second_image");
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(b->getTexture(0)->textureImage, rock);
  EXPECT_EQ(b->getTextureImage(0), rock);
  // Sharing adds one reference for b, although both its texture and its image array point at the
  // image.
  EXPECT_EQ(rock->getRefCount(), 3);
  EXPECT_EQ(own->getRefCount(), 1);  // the file's object graph only
  EXPECT_EQ(own->glTextureID, 0u);   // never made: the shared one serves
  EXPECT_EQ(b->getTexture(0)->glTextureID, rock->glTextureID);

  // Another bank shares nothing.
  _sSceneDatabase* c = load(elsewhere.bytes(), 2);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c->getTexture(0)->textureImage, rock);
  EXPECT_EQ(c->getTextureImage(0)->name, palvoren::String("elsewhere_image"));
  EXPECT_EQ(rock->getRefCount(), 3);

  // The first database's death leaves the shared image to the second.
  const u32 name = rock->glTextureID;
  a->destroy();
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
  // The death of a takes back the two references it accounted for, 3 - 2 = 1, and the one left
  // belongs to b.
  EXPECT_EQ(rock->getRefCount(), 1);
  EXPECT_TRUE(isTexture(name));
  b->destroy();
  // Asks by the saved GL name, since b held the last reference and rock must not be followed any
  // more.
  EXPECT_FALSE(isTexture(name));
}

// Two images of one file name in the other database: the texture takes the
// last. Two textures of one image that match different files: the database
// holds both images it now draws from, so neither dies under it.
TEST_F(SceneDatabaseSetupTest, SharingKeepsEveryImageItsTexturesUse) {
  _sSystem::ulFlags |= _sSystem::FLAG_SHARED_TEXTURES;
  SmallDatabase first("first");
  _sTextureImage* later = first.b.addImage("later", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.fileName = "rock.dds"});
  first.b.addImage("sand", ov::dds::pixelHeader(7, 4, 4, 1), {}, {.fileName = "sand.dds"});
  ASSERT_NE(later, nullptr);
  SmallDatabase second("second");
  auto* sandy = second.b.addTexture("sandy", second.image);
  // Sharing matches by the texture's file name, not by the image it was built on. Both textures of
  // this database start from the same image, and this change alone sends "sandy" to another one.
  sandy->fileName.set("sand.dds");
  second.b.addMaterial("sandy", {.textures = {sandy}});

  _sSceneDatabase* a = load(first.bytes(), 1);
  _sSceneDatabase* b = load(second.bytes(), 1);
  ASSERT_NE(b, nullptr);
  _sTextureImage* rock2 = a->getTextureImageByName("later");
  _sTextureImage* sand = a->getTextureImageByName("sand");
  EXPECT_EQ(b->getTextureByName("second_texture")->textureImage, rock2);
  EXPECT_EQ(b->getTextureByName("sandy")->textureImage, sand);
  EXPECT_NE(b->getTextureImageByName("later"), nullptr);
  EXPECT_NE(b->getTextureImageByName("sand"), nullptr);
  // Still the count of an unshared image: the later image of the same file name was taken instead
  // of this one.
  EXPECT_EQ(a->getTextureImageByName("first_image")->getRefCount(), 2);

  a->destroy();
  EXPECT_EQ(rock2->getRefCount(), 1);
  EXPECT_EQ(sand->getRefCount(), 1);
  EXPECT_TRUE(isTexture(b->getTextureByName("sandy")->glTextureID));
}

// The set-up counts as complete although the image's pixels are still to come: image and texture
// stay at GL name 0, while the vertex buffer is already made.
TEST_F(SceneDatabaseSetupTest, ASeparatelyStoredImageWaitsWithoutAGLName) {
  ov::sdb::SceneBuilder b("streamed");
  auto* far = b.addImage("far", ov::dds::pixelHeader(7, 8, 4, 1), {}, {.separate = true});
  auto* texture = b.addTexture("far", far);
  ov::sdb::Mesh quad = b.addQuad("wall");
  b.addShapeHeader("wall", {{quad, b.addMaterial("wall", {.shaderDesc = 0x10102, .textures = {texture}})}});
  _sSceneDatabase* db = load(b.bytes());
  ASSERT_NE(db, nullptr);
  EXPECT_TRUE(db->isInitialized());
  EXPECT_EQ(db->getTextureImage(0)->glTextureID, 0u);
  EXPECT_EQ(db->getTexture(0)->glTextureID, 0u);
  EXPECT_TRUE(isBuffer(db->getGeometry(0)->getVertexBufferObjectID()));
}

// The hooks run in their order, the post-create hook only after a whole
// set-up; every failing step says which it was, and what it made stays.
TEST_F(SceneDatabaseSetupTest, HooksAndTheFailingSteps) {
  _sSceneDatabase::_fpPreCreate = [](_sSceneDatabase* db) { logHook("pre", db); };
  _sSceneDatabase::_fpPostCreate = [](_sSceneDatabase* db) { logHook("post", db); };
  _sSceneDatabase::_fpPreDestroy = [](_sSceneDatabase* db) { logHook("destroy", db); };
  const u8 garbage[16] = {1, 2, 3};
  struct Case {
    const char* name;
    // Changes the built records before they are written to bytes, so the fault is in the loaded
    // file. Empty for the whole database, and calling an empty std::function would throw, hence
    // the test before the call.
    std::function<void(SmallDatabase&)> damage;
    const char* message;  // null: the set-up completes
    std::vector<std::string> hooks;
    bool imageMade;
  };
  // The rows follow the order of the set-up: version, images, textures, geometries, display lists,
  // then states. The version is checked before the pre-create hook, so that row logs no hook.
  // Images come early, so a failure from the textures on leaves the image made.
  const Case cases[] = {
      {"whole", nullptr, nullptr, {"pre db", "post db"}, true},
      {"newer version", [](SmallDatabase& m) { m.b.setVersion(0x04112905); }, "this file is old version.", {}, false},
      {"image that is no image", [&](SmallDatabase& m) { m.image->readFileFromMemory(garbage, sizeof(garbage)); },
       "textureImage update failed", {"pre db"}, false},
      {"texture without image", [](SmallDatabase& m) { m.texture->textureImage = nullptr; },
       "texture update failed", {"pre db"}, true},
      {"geometry short of vertices", [](SmallDatabase& m) { m.mesh.geometry->vertexSize *= 2; },
       "geometry update failed", {"pre db"}, true},
      {"display list without indices", [](SmallDatabase& m) { m.mesh.displayList->index.setSize(0); },
       "displayList update failed", {"pre db"}, true},
      {"state without a name", [](SmallDatabase& m) { m.material->name.set(""); }, "shapeHeader update failed",
       {"pre db"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SmallDatabase made("db");
    if (c.damage) c.damage(made);
    g_hooks.clear();
    console.clear();
    _sSceneDatabase* db = load(made.bytes());
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(g_hooks, c.hooks);
    EXPECT_EQ(db->isInitialized(), c.message == nullptr);
    // The name is entered even when the set-up fails, also in the version row that stops before
    // the first hook.
    EXPECT_EQ(_sSceneDatabase::getByName("db"), db);
    EXPECT_EQ(db->getTextureImage(0)->isInitialized != 0, c.imageMade);
    if (c.message != nullptr) {
      EXPECT_TRUE(console.contains(std::string("[_sSceneDatabase] err: ") + c.message));
      // Another try runs the whole set-up again.
      g_hooks.clear();
      // RESULT_DONE comes back even when the set-up stops at the same step again, as the missing
      // "post db" shows. Whether a database is usable is told by isInitialized, not by this value.
      EXPECT_EQ(db->initialize(), _sSceneDatabase::RESULT_DONE);
      EXPECT_EQ(g_hooks, c.hooks);
    }
    g_hooks.clear();
    db->destroy();
    // The destroy hook runs for a half-made database too, and the suffix tells it which kind it
    // has.
    EXPECT_EQ(g_hooks, std::vector<std::string>{c.message == nullptr ? "destroy db initialised" : "destroy db"});
  }

  // Restart indices on, with and without display lists.
  _sSystem::ulFlags |= _sSystem::FLAG_PRIMITIVE_RESTART;
  SmallDatabase strips("strips");
  strips.b.addShapeHeader("rows", {{strips.b.addGrid("rows", {.cellsX = 3, .cellsY = 2, .strips = true}),
                                    strips.material}});
  // A database without any display list, so the set-up with restart indices also meets the case of
  // nothing to rebuild.
  ov::sdb::SceneBuilder empty("empty");
  for (_sSceneDatabase* db : {load(strips.bytes()), load(empty.bytes())}) {
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->isInitialized());
  }
}

// A delay of n survives n calls of checkKill and dies in the next. With delay 3 the slot is still
// held after three calls and empty after the fourth; delay 0 kills inside destroy itself.
TEST_F(SceneDatabaseSetupTest, DestroyWaitsItsDelayInFrames) {
  struct Case {
    u8 delay;
    bool destroyTwice;
    int survives;  // checkKill calls the database survives
  };
  const Case cases[] = {{0, false, 0}, {1, false, 1}, {3, false, 3}, {2, true, 2}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "delay " << int(c.delay) << (c.destroyTwice ? ", destroyed twice" : ""));
    SmallDatabase made("db" + std::to_string(++n));
    _sSceneDatabase* db = load(made.bytes());
    ASSERT_NE(db, nullptr);
    const u32 id = db->getID();
    db->setDestroyCount(c.delay);
    db->destroy();
    // The name goes at once, whatever the delay; only the slot keeps the database until the count
    // has run out.
    EXPECT_EQ(_sSceneDatabase::getByName(made.b.name().c_str()), nullptr);
    for (int frame = 0; frame < c.survives; ++frame) {
      EXPECT_EQ(_sSceneDatabase::get(id), db) << "frame " << frame;
      EXPECT_TRUE(db->isDeath());
      _sSceneDatabase::checkKill();
      // With delay 2 this comes after the first call, and the database still dies in the third. A
      // count started afresh here would keep it until the fourth.
      if (c.destroyTwice && frame == 0) db->destroy();  // the countdown goes on
    }
    // From here the slot is asked by its id and db is only compared as a pointer, because the kill
    // may already have freed the record.
    EXPECT_EQ(_sSceneDatabase::get(id), c.survives == 0 ? nullptr : db);
    if (c.survives > 0) _sSceneDatabase::checkKill();
    EXPECT_EQ(_sSceneDatabase::get(id), nullptr);
  }
}

TEST_F(SceneDatabaseSetupTest, KillReleasesTheGLObjectsOfAnInitialisedDatabaseOnly) {
  for (bool whole : {true, false}) {
    SCOPED_TRACE(whole ? "set up" : "set-up failed");
    SmallDatabase made("db");
    if (!whole) made.mesh.displayList->index.setSize(0);  // fails after the vertex buffers
    _sSceneDatabase* db = load(made.bytes());
    ASSERT_NE(db, nullptr);
    auto* geometry = db->getGeometry(0);
    auto* image = db->getTextureImage(0);
    // These two references keep the records readable after the kill, so the test can see which GL
    // objects it released.
    geometry->link();
    image->link();
    const u32 buffer = geometry->getVertexBufferObjectID();
    const u32 texture = image->glTextureID;
    EXPECT_TRUE(isBuffer(buffer));
    db->destroy();
    EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
    if (whole) {
      EXPECT_EQ(geometry->getVertexBufferObjectID(), 0u);
      EXPECT_FALSE(isBuffer(buffer));
      EXPECT_TRUE(isTexture(texture));  // the image's, released with the image
    } else {
      // The kill left the buffer of the unfinished set-up in place, so the test releases it by
      // hand before it lets go of the record.
      EXPECT_EQ(geometry->getVertexBufferObjectID(), buffer);  // no terminate
      geometry->terminate();
    }
    geometry->unlink();
    // Drops the last reference to the image, and its GL texture goes with it in both rounds.
    image->unlink();
    EXPECT_FALSE(isTexture(texture));
  }

  // Without reuse by name, destroy kills even while a user holds the
  // database: the record outlives the kill without GL objects.
  SmallDatabase made("held");
  _sSceneDatabase* db = load(made.bytes());
  ASSERT_NE(db, nullptr);
  db->link();
  db->destroy();
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
  // The one reference left is the test's own from link, so the record can still be read until
  // unlink.
  EXPECT_EQ(db->getRefCount(), 1);
  EXPECT_EQ(db->getGeometry(0)->getVertexBufferObjectID(), 0u);
  db->unlink();
}

TEST_F(SceneDatabaseSetupTest, AUserSerializerOutlivesTheKill) {
  SmallDatabase made("mine");
  const std::vector<u8> bytes = made.bytes();
  auto* serializer = new palvoren::Serializer;
  _sSceneDatabase* db = nullptr;
  // Reading alone gives the database its id but neither enters it in slot 4 nor sets it up;
  // initialize does both below.
  ASSERT_EQ(_sSceneDatabase::deserializeFromMemory(&db, serializer, bytes.data(), static_cast<u32>(bytes.size()), 0, 4),
            _sSceneDatabase::RESULT_DONE);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->getID(), 4u);
  EXPECT_EQ(_sSceneDatabase::get(4), nullptr);  // not entered yet
  // Marks the serializer as the caller's. The kill then empties the slot but leaves the serializer
  // and its object graph alone, and the graph's reference keeps the database and its records
  // readable.
  db->setUserSerializer(serializer);
  EXPECT_EQ(db->initialize(), _sSceneDatabase::RESULT_DONE);
  EXPECT_EQ(_sSceneDatabase::get(4), db);
  db->destroy();
  EXPECT_EQ(_sSceneDatabase::get(4), nullptr);
  EXPECT_EQ(db->getSerializer(), serializer);
  EXPECT_EQ(db->getRefCount(), 1);  // the serializer's object graph
  EXPECT_EQ(db->getState(0)->name, palvoren::String("mine_material"));
  delete serializer;  // and with it the database
}

TEST_F(SceneDatabaseSetupTest, KillAllAndTheSceneShutdown) {
  SmallDatabase one("one"), two("two"), three("three");
  _sSceneDatabase* a = load(one.bytes());
  _sSceneDatabase* b = load(two.bytes());
  _sSceneDatabase* c = load(three.bytes());
  ASSERT_NE(c, nullptr);
  a->setDestroyCount(5);
  b->setDestroyCount(9);
  a->destroy();
  b->destroy();
  // Takes the databases already marked by destroy, without waiting for their delays of 5 and 9.
  // The third was never destroyed and keeps its slot.
  _sSceneDatabase::killAll();
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);
  EXPECT_EQ(_sSceneDatabase::get(2), nullptr);
  EXPECT_EQ(_sSceneDatabase::get(3), c);

  // A kill without destroy leaves no name behind pointing at it.
  SmallDatabase five("five");
  load(five.bytes())->kill();
  EXPECT_EQ(_sSceneDatabase::getByName("five"), nullptr);
  EXPECT_EQ(_sSceneDatabase::get(1), nullptr);

  // The shutdown kills every occupant, whatever its references, marks and
  // delay: a database handed out three times, a dying one, and a record put
  // in a slot by hand with its one reference.
  _sSystem::ulFlags |= _sSystem::FLAG_REUSE_DATABASES;
  // With reuse on, loading the same bytes hands out the database already loaded instead of making
  // a second one.
  EXPECT_EQ(load(three.bytes()), c);
  EXPECT_EQ(load(three.bytes()), c);
  SmallDatabase four("four");
  _sSceneDatabase* d = load(four.bytes());
  d->setDestroyCount(7);
  d->destroy();
  // Made straight from its class and never read from a file. The id is set to match the slot it is
  // entered in by hand.
  auto* bare = _sSceneDatabase::dynamicCast(_sSceneDatabase::getClassObject()->_create());
  bare->setID(20);
  _sSceneDatabase::entrySceneDatabase(20, bare);
  _sScene::terminate();
  EXPECT_EQ(occupiedSlots(), 0);
  EXPECT_EQ(_sScene::pMapSceneDatabase, nullptr);
  // The shutdown left the scene without its map of databases, so it is started again before the
  // test ends.
  _sScene::initialize();
}

}  // namespace

}  // namespace scene_database_setup_gl_test
