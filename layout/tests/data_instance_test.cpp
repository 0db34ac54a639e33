// The layout data instance over writer-made images: the cursors, the
// resources of every kind in their slots, detaching by generation, the
// overwrites, the leaves' attachment test, failures, the text-table map and
// a scene database waiting for the database it imports from.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/database/SceneDatabase.h"
#include "layout/kernel/FnkDataInst.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvResource.h"
#include "layout/render/QvTesmirFont.h"
#include "layout/tests/DataInstanceFixtures.h"

namespace data_instance_test {

namespace {

using datatest::Image;
using ov::_sSerial::_sSceneDatabase;
using tesmir_text_table_palvoren::TesmirTextTable;

// Tests address branches and leaves by position, not by id: branch id=1 is index 0, and its five
// leaves are 0 to 4. Each resource line names a slot of the image made by everyKind(). The noTrunk
// line still takes an entry in the trunk table.
const char kLayout[] =
    "trunk param=3\n"
    "  branch id=1\n"
    "    leaf kind=0\n"
    "      resource list=1 slot=1\n"
    "      resource list=2 slot=0\n"
    "      resource list=3 slot=2\n"
    "      resource list=4 slot=3\n"
    "      momentumList id=5\n"
    "        momentum moduleId=6\n"
    "        momentum moduleId=7\n"
    "      momentumList id=9\n"
    "        momentum moduleId=8\n"
    "    leaf kind=2\n"
    "    leaf kind=8\n"
    "      resource list=1 slot=7\n"
    "    leaf kind=8\n"
    "      resource list=1 slot=99\n"
    "    leaf kind=4\n"
    "      resource list=1 slot=4\n"
    "      resource list=2 slot=-1\n"
    "  branch id=2\n"
    "noTrunk param=4\n";

// Walks the cursors from trunk to branch, leaf and momentum. A setter returns 1 when the index is
// below the count and 0 when it is not, and only an accepted selection touches the cursors.
TEST(LayoutDataCursors, SelectionsAreCheckedAndClearTheLevelsBelow) {
  Image data = datatest::fnd(kLayout);
  FnkDataInst d(data.chunk(), data.size, false);
  ASSERT_NE(d.getHeader(), nullptr);
  EXPECT_EQ(d.GetTrunkDataNum(), 2u);
  EXPECT_TRUE(d.CheckExistTrunkData(0));
  // The second entry is counted and keeps its option parameter, 4, but holds no trunk, so
  // existence has to be asked apart from the count.
  EXPECT_FALSE(d.CheckExistTrunkData(1));
  EXPECT_EQ(d.GetOptionParam(0), 3u);
  EXPECT_EQ(d.GetOptionParam(1), 4u);
  ASSERT_NE(d.getCurrentTrunk(), nullptr) << "trunk 0 is selected at construction";

  EXPECT_EQ(d.SetCurrentBranchData(2), 0) << "an index equal to the count";
  EXPECT_EQ(d.getCurrentBranch(), nullptr);
  ASSERT_EQ(d.SetCurrentBranchData(0), 1);
  ASSERT_EQ(d.SetCurrentLeafData(0), 1);
  // Kept so that the refused branch selection that follows can be shown to leave this very pointer
  // in place.
  _fndLeafControl* leaf = d.getCurrentLeaf();
  EXPECT_EQ(d.SetCurrentBranchData(2), 0);
  EXPECT_EQ(d.getCurrentLeaf(), leaf) << "a refused selection keeps the cursors";
  EXPECT_EQ(d.SetCurrentLeafData(5), 0);

  // An argument of -1 gives the leaf's first list, here id 5. Other values are matched against the
  // list ids, not positions, so 9 finds the second list and 4 finds none.
  ASSERT_NE(d.GetMomlist(-1), nullptr);
  EXPECT_EQ(d.GetMomlist(-1)->id, 5);
  EXPECT_EQ(d.GetMomlist(9)->id, 9);
  EXPECT_EQ(d.GetMomlist(4), nullptr);
  EXPECT_EQ(d.GetMomNum(5), 2u);
  EXPECT_EQ(d.GetMomNum(4), 0u);
  // List 5 holds two momentums, so index 2 equals the count and is refused.
  EXPECT_EQ(d.SetCurrentMomData(5, 2), 0);
  ASSERT_EQ(d.SetCurrentMomData(9, 0), 1);
  _fndMomentum* m = d.getCurrentMomentum();
  EXPECT_EQ(m->moduleId, 8u);
  s32 list = 0;
  // The search goes the other way, from a momentum to the id of the list that holds it: module 8
  // stands in list 9.
  EXPECT_TRUE(d.searchMomentumListID(m, &list));
  EXPECT_EQ(list, 9);
  ASSERT_EQ(d.SetCurrentMomData(5, 1), 1);
  EXPECT_TRUE(d.searchMomentumListID(d.getCurrentMomentum(), &list));
  EXPECT_EQ(list, 5);

  // Selecting a leaf clears the momentum; a branch clears both; a trunk all.
  ASSERT_EQ(d.SetCurrentLeafData(1), 1);
  EXPECT_EQ(d.getCurrentMomentum(), nullptr);
  // The pointer m is still the momentum of leaf 0, but the selected leaf is now leaf 1, which has
  // no lists to find it in.
  EXPECT_FALSE(d.searchMomentumListID(m, &list));
  EXPECT_EQ(d.GetMomlist(-1), nullptr) << "a leaf without lists";
  ASSERT_EQ(d.SetCurrentBranchData(1), 1);
  EXPECT_EQ(d.getCurrentLeaf(), nullptr);
  EXPECT_EQ(d.SetCurrentLeafData(0), 0) << "branch 2 has no leaves";
  EXPECT_EQ(d.SetCurrentTrunkData(2), 0);
  EXPECT_NE(d.getCurrentBranch(), nullptr);
  // Index 1 is below the count of 2, so the selection succeeds and clears everything below it,
  // even though the entry has no trunk. With no trunk selected, no branch can be selected either.
  ASSERT_EQ(d.SetCurrentTrunkData(1), 1);
  EXPECT_EQ(d.getCurrentTrunk(), nullptr) << "an empty entry";
  EXPECT_EQ(d.getCurrentBranch(), nullptr);
  EXPECT_EQ(d.SetCurrentBranchData(0), 0);
}

TEST(LayoutDataCursors, DataThatDoesNotSolveHasNoTrunks) {
  // Eight words of four bytes make the 32 bytes passed as the size.
  std::vector<u32> junk(8, 0x12345678);
  FnkDataInst d(reinterpret_cast<ZvChunk*>(junk.data()), 32, false);
  EXPECT_EQ(d.getHeader(), nullptr);
  EXPECT_EQ(d.GetTrunkDataNum(), 0u);
  EXPECT_EQ(d.SetCurrentTrunkData(0), 0);
  FnkDataInst none(nullptr, 0, false);
  EXPECT_EQ(none.GetTrunkDataNum(), 0u);
  EXPECT_EQ(junk[0], 0x12345678u) << "a refused image is left as it came";
}

// Slots: 0 texture database, 1 model database, 2 motion, 3 camera "eye" (id
// 8: scene manager 8), 4
// table "hud", 5 table "hud" again, 6 camera "eye" again, 7 and 8 empty with
// virtual id 7.
fnkwriter::FnrDescription everyKind() {
  // Each entry gives a presence flag, a virtual id and the chunk; the slot index is the order of
  // the pushes. Tests depend on these positions, so a new slot belongs at the end, and the counts
  // of 9 change with it.
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::textureChunk("tex")});
  r.slots.push_back({true, 1, datatest::modelChunk("arm")});
  r.slots.push_back({true, 2, datatest::motionChunk("walk")});
  r.slots.push_back({true, 3, datatest::cameraChunk("eye", 8)});
  r.slots.push_back({true, 4, datatest::tableChunk("hud")});
  // The same name with other contents, so a test can tell which of the two tables the system
  // registered.
  r.slots.push_back({true, 5, datatest::tableChunk("hud", "other")});
  r.slots.push_back({true, 6, datatest::cameraChunk("eye", 8)});
  // Two empty slots share virtual id 7, which lets the overwrite tests see whether one or both
  // slots of an id are filled.
  r.slots.push_back({false, 7, {}});
  r.slots.push_back({false, 7, {}});
  return r;
}

// The tests use the system instance and the console capture without making them, so they have to
// run on this fixture.
class LayoutDataResources : public datatest::SystemSuite {};

TEST_F(LayoutDataResources, EveryKindIsBuiltIntoItsSlotAndDetachedByGeneration) {
  Image data = datatest::fnd(kLayout);
  Image res = datatest::fnr(everyKind());
  // Made on the heap because the test deletes it before its end and then checks what outlives it.
  auto* d = new FnkDataInst(data.chunk(), data.size, false);
  // The return value is the generation of this attach, counted from 1. It is stamped on the slots
  // filled and later names them for detaching.
  const s32 g = d->AttachResource(res.chunk(), res.size, 0);
  ASSERT_EQ(g, 1);
  EXPECT_EQ(d->getAttachState(), FnkDataInst::STATE_NORMAL);
  ASSERT_EQ(d->getSlotCount(), 9u);
  const u32 tags[] = {FNK_KIND_TEXTURE, FNK_KIND_MODEL, FNK_KIND_MOTION, FNK_KIND_CAMERA, FNK_KIND_FONT,
                      FNK_KIND_FONT,    FNK_KIND_CAMERA, 0,             0};
  for (u32 i = 0; i < 9; ++i) {
    EXPECT_EQ(d->GetResourceKind(static_cast<s32>(i)), tags[i]) << i;
    // Slot index and virtual id are separate numbers: slot 8 answers to virtual id 7.
    EXPECT_EQ(d->getVirtualId(i), i < 7 ? static_cast<s32>(i) : 7) << i;
    // Generation 0 marks a slot that no attach has filled.
    EXPECT_EQ(d->getSlotGeneration(i), i < 7 ? g : 0) << i;
  }
  EXPECT_EQ(static_cast<QvTexture*>(d->GetResourcePtr(0))->GetSurface(0) != nullptr, true);
  EXPECT_NE(static_cast<QvModel*>(d->GetResourcePtr(1))->_pDatabase, nullptr);
  EXPECT_EQ(static_cast<QvMotion*>(d->GetResourcePtr(2))->GetMaxMotionFrame(), 12.0f);
  EXPECT_EQ(d->GetResourcePtr(3), d->GetResourcePtr(6)) << "one camera for one name and id";
  EXPECT_EQ(QvEnv::get(8)->getCamera("eye"), d->GetResourcePtr(3));
  EXPECT_EQ(d->GetResourcePtr(-1), nullptr);
  EXPECT_EQ(d->GetResourcePtr(9), nullptr);

  // The text table registers its name once: the first table stays.
  auto* font = static_cast<QvTesmirFont*>(d->GetResourcePtr(4));
  // The lookup takes the name and the owning instance. Slots 4 and 5 both carry "hud", and the
  // answer is the table of slot 4.
  EXPECT_EQ(VudFenwirthSystem::_pInstance->getTesmirTextTable("hud", d), font->_pTable);

  // Leaves: kind 0 needs its four lists, kind 2 never, kind 8 its first
  // list (empty slot 7; slot 99 out of range), kind 4 lists 1 and 2 (slot -1).
  ASSERT_EQ(d->SetCurrentBranchData(0), 1);
  // Leaf 0 names slots 1, 0, 2 and 3, all filled, so it alone gives 1. The check has to come
  // before the overwrite below, which fills slot 7, the one leaf 2 waits for.
  const s32 attached[] = {1, 0, 0, 0, 0};
  for (u32 l = 0; l < 5; ++l) {
    ASSERT_EQ(d->SetCurrentLeafData(l), 1);
    EXPECT_EQ(d->CheckVirtualResourceAttached(d->getCurrentLeaf()), attached[l]) << l;
  }

  // Detaching by generation empties exactly those slots; another attach of
  // the chunk fills them again with the next generation.
  u32 caller = 0;
  // Places the caller's object in every slot with virtual id 7, so both 7 and 8 hold it.
  ASSERT_EQ(d->OverwriteResourceInstance(&caller, FNK_KIND_TEXTURE, 7, 0, 0), 1);
  EXPECT_EQ(d->DetachResource(g, 0), 1);
  for (u32 i = 0; i < 7; ++i) EXPECT_EQ(d->GetResourcePtr(static_cast<s32>(i)), nullptr) << i;
  // These slots were not filled by generation g, so detaching g passes them by.
  EXPECT_EQ(d->GetResourcePtr(7), &caller);
  EXPECT_EQ(d->GetResourcePtr(8), &caller);
  EXPECT_EQ(VudFenwirthSystem::_pInstance->getTesmirTextTable("hud", d), nullptr);
  // The generation goes on to 2 rather than being used again, so a number kept from the first
  // attach cannot name the new contents.
  EXPECT_EQ(d->AttachResource(res.chunk(), res.size, 0), g + 1);
  EXPECT_EQ(d->GetResourceKind(1), FNK_KIND_MODEL);
  EXPECT_EQ(d->getSlotGeneration(1), g + 1);
  // The chunk has nothing for slot 7, so attaching it again does not wipe the overwrite.
  EXPECT_EQ(d->GetResourcePtr(7), &caller);

  // The caller's object outlives the instance.
  delete d;
  EXPECT_EQ(caller, 0u);
  // The containers the instance let go are dealt with by these passes, so the lookup of the
  // model's database by name comes after them.
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  QvContainer::DeleteCheck();
  EXPECT_EQ(_sSceneDatabase::getByName("arm"), nullptr) << "the model's database went with it";
}

TEST_F(LayoutDataResources, OverwritingByDatabaseSharesOneModel) {
  Image data = datatest::fnd(kLayout);
  Image res = datatest::fnr(everyKind());
  FnkDataInst d(data.chunk(), data.size, false);
  d.AttachResource(res.chunk(), res.size, 0);
  // Named differently from the "arm" database that the image puts in slot 1, so the two cannot be
  // confused.
  ov::sdb::SceneBuilder arm("arm2");
  auto* header = arm.addShapeHeader("quad", {{arm.addQuad("q"), arm.addMaterial("m")}});
  arm.addBone(arm.addSkeleton("s"), "root", {.shapeHeader = header});
  // This overload takes a scene database and a virtual id. It builds one model and puts the same
  // pointer in both slots of id 7, which is why a detach must not release it twice.
  ASSERT_TRUE(d.OverwriteResourceInstance(arm.database(), 7, false, false));
  EXPECT_EQ(d.GetResourceKind(7), FNK_KIND_MODEL);
  EXPECT_EQ(d.GetResourcePtr(7), d.GetResourcePtr(8));
  EXPECT_EQ(static_cast<QvModel*>(d.GetResourcePtr(7))->_pDatabase, arm.database());
  // No slot has virtual id 42 or -1, so nothing is overwritten and the call says so.
  EXPECT_FALSE(d.OverwriteResourceInstance(arm.database(), 42, false, false));
  EXPECT_FALSE(d.OverwriteResourceInstance(arm.database(), -1, false, false));
  // Detaching one slot releases the model once; the other slot forgets it.
  d.DetachResource(0, 1);
  EXPECT_EQ(d.GetResourcePtr(8), nullptr);

  // Rebuilding a slot of a virtual id from a resource chunk.
  const std::vector<u8> table = datatest::tableChunk("late");
  Image chunk(table);
  // The chunk decides the new kind: a slot that held a model before the detach becomes a font
  // slot.
  EXPECT_EQ(d.OverwriteResource(chunk.chunk(), chunk.size, 7, 0), 1);
  EXPECT_EQ(d.GetResourceKind(7), FNK_KIND_FONT);
  EXPECT_EQ(d.GetResourceKind(8), 0u) << "only the first slot of the id";
  EXPECT_EQ(d.OverwriteResource(chunk.chunk(), chunk.size, 42, 0), 0);
  EXPECT_EQ(d.OverwriteResource(nullptr, 0, 7, 0), 0);
}

// Three ways to fail: no chunk, an image that does not solve, and a resource in error. Only the
// first and the last mark the instance as failed.
TEST_F(LayoutDataResources, FailuresAttachNothingAndRefuseTheOverwrites) {
  Image data = datatest::fnd(kLayout);
  Image res = datatest::fnr(everyKind());
  u32 object = 0;

  FnkDataInst d(data.chunk(), data.size, false);
  EXPECT_EQ(d.AttachResource(nullptr, 0, 0), 0);
  EXPECT_TRUE(d.isFailed());
  EXPECT_EQ(d.getAttachState(), FnkDataInst::STATE_NULL_CHUNK);
  EXPECT_EQ(d.OverwriteResourceInstance(&object, FNK_KIND_TEXTURE, 7, 0, 0), 0);

  // A resource image that does not solve attaches nothing.
  std::vector<u32> junk(16, 0);
  FnkDataInst e(data.chunk(), data.size, false);
  // The attach still returns generation 1, so the return value alone does not show that slots
  // exist.
  EXPECT_EQ(e.AttachResource(reinterpret_cast<ZvChunk*>(junk.data()), 64, 0), 1);
  EXPECT_FALSE(e.isFailed());
  EXPECT_EQ(e.getSlotCount(), 0u);
  EXPECT_EQ(e.OverwriteResourceInstance(&object, FNK_KIND_TEXTURE, 7, 0, 0), 0) << "no slots";

  // A resource in error fails the instance and stops the attach: here a
  // camera of a name the environment holds already, marked in error.
  auto* broken = new QvCamera;
  broken->_status |= ZvBase::STATUS_ERROR;
  // Cameras are shared by name and manager id. Registered as "eye" on 8, this one is what the
  // chunk's camera "eye" with id 8 resolves to.
  QvEnv::get(8)->registCamera("eye", broken);
  FnkDataInst f(data.chunk(), data.size, false);
  fnkwriter::FnrDescription two;
  // Virtual id 7 exists in this image, so the overwrites refused below are refused because of the
  // failure and not for want of a matching slot.
  two.slots.push_back({true, 7, datatest::cameraChunk("eye", 8)});
  two.slots.push_back({true, 1, datatest::tableChunk("after")});
  Image bad = datatest::fnr(two);
  // The generation comes back as 1 even though the attach broke off; a caller has to ask
  // isFailed().
  EXPECT_EQ(f.AttachResource(bad.chunk(), bad.size, 0), 1);
  EXPECT_TRUE(f.isFailed());
  EXPECT_EQ(f.getAttachState(), FnkDataInst::STATE_RESOURCE_ERROR);
  EXPECT_EQ(f.GetResourceKind(1), 0u) << "later slots are skipped";
  EXPECT_EQ(f.GetResourcePtr(0), nullptr) << "nothing is handed out while failed";
  EXPECT_EQ(f.OverwriteResourceInstance(&object, FNK_KIND_TEXTURE, 7, 0, 0), 0);
  EXPECT_EQ(f.OverwriteResource(bad.chunk(), bad.size, 7, 0), 0);

  // What was built before the error is released with the instance.
  fnkwriter::FnrDescription three;
  // The motion goes first so that something has already been built when the camera fails the
  // attach.
  three.slots.push_back({true, 0, datatest::motionChunk("before")});
  three.slots.push_back({true, 1, datatest::cameraChunk("eye", 8)});
  Image mixed = datatest::fnr(three);
  {
    // The inner scope destroys the instance before the second lookup. The first lookup, inside it,
    // shows that the motion database had really been built.
    FnkDataInst g(data.chunk(), data.size, false);
    g.AttachResource(mixed.chunk(), mixed.size, 0);
    EXPECT_TRUE(g.isFailed());
    EXPECT_NE(ixo::AnimDatabase::get("before"), nullptr);
  }
  EXPECT_EQ(ixo::AnimDatabase::get("before"), nullptr);
}

TEST_F(LayoutDataResources, ALaterChunkWithMoreResourcesFillsOnlyTheSlotsThereAre) {
  Image data = datatest::fnd(kLayout);
  fnkwriter::FnrDescription one;
  // The first chunk sets the slot count to one, and later chunks do not raise it.
  one.slots.push_back({true, 0, datatest::tableChunk("a")});
  Image small = datatest::fnr(one);
  Image big = datatest::fnr(everyKind());
  FnkDataInst d(data.chunk(), data.size, false);
  ASSERT_EQ(d.AttachResource(small.chunk(), small.size, 0), 1);
  // With 1 as the second argument the slot is emptied although the generation passed is 0, not the
  // 1 that filled it. The slot has to be empty for the next chunk to fill it.
  d.DetachResource(0, 1);
  EXPECT_EQ(d.AttachResource(big.chunk(), big.size, 0), 2);
  EXPECT_EQ(d.getSlotCount(), 1u);
  // The first of the nine resources, the texture database, takes the only slot.
  EXPECT_EQ(d.GetResourceKind(0), FNK_KIND_TEXTURE);
  EXPECT_TRUE(console.contains("9 resources for 1 slots"));
}

TEST_F(LayoutDataResources, ACameraIdOutsideTheTableBuildsNoCamera) {
  Image data = datatest::fnd(kLayout);
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::cameraChunk("far", 48)});
  Image res = datatest::fnr(r);
  FnkDataInst d(data.chunk(), data.size, false);
  // Unlike a camera in error, an id out of range leaves only its own slot empty; the attach
  // completes and the instance does not fail.
  EXPECT_EQ(d.AttachResource(res.chunk(), res.size, 0), 1);
  EXPECT_EQ(d.GetResourceKind(0), 0u);
  EXPECT_FALSE(d.isFailed());
}

TEST_F(LayoutDataResources, TablesOfOneNameInTwoInstancesStayApart) {
  Image data = datatest::fnd(kLayout);
  fnkwriter::FnrDescription r;
  r.slots.push_back({true, 0, datatest::tableChunk("hud")});
  // Each instance gets an image of its own, so the two tables are separate objects from the start.
  Image res1 = datatest::fnr(r), res2 = datatest::fnr(r);
  FnkDataInst a(data.chunk(), data.size, false), b(data.chunk(), data.size, false);
  a.AttachResource(res1.chunk(), res1.size, 0);
  b.AttachResource(res2.chunk(), res2.size, 0);
  VudFenwirthSystem* system = VudFenwirthSystem::_pInstance;
  TesmirTextTable* ta = system->getTesmirTextTable("hud", &a);
  TesmirTextTable* tb = system->getTesmirTextTable("hud", &b);
  ASSERT_NE(ta, nullptr);
  ASSERT_NE(tb, nullptr);
  EXPECT_NE(ta, tb);
  EXPECT_EQ(ta, static_cast<QvTesmirFont*>(a.GetResourcePtr(0))->_pTable);
  EXPECT_EQ(system->getTesmirTextTable("nothing", &a), nullptr);
  // Removing a name that was never registered does nothing; both "hud" entries are still checked
  // afterwards.
  system->removeTesmirTextTable("nothing", &a);
  // Detaching takes out the entry of this instance only, since entries are told apart by owner as
  // well as by name.
  a.DetachResource(0, 1);
  EXPECT_EQ(system->getTesmirTextTable("hud", &a), nullptr);
  EXPECT_EQ(system->getTesmirTextTable("hud", &b), tb);
}

TEST_F(LayoutDataResources, ADatabaseWaitsForTheDatabaseItImportsFrom) {
  ov::sdb::SceneBuilder library("library");
  library.exportRecord(library.addImage("shared", ov::dds::pixelHeader(7, 8, 4, 1)), "shared");
  ov::sdb::SceneBuilder user("user");
  // The texture "wall" takes its image through an import record, so the user database is
  // incomplete until the library is loaded.
  user.addTexture("wall", ov::sdb::_sTextureImage::dynamicCast(user.importRecord(library, "shared")));
  fnkwriter::FnrDescription first, second;
  first.slots.push_back({true, 0, fnkwriter::sceneChunk(user)});
  second.slots.push_back({true, 0, fnkwriter::sceneChunk(library)});
  Image data = datatest::fnd(kLayout);
  Image res1 = datatest::fnr(first), res2 = datatest::fnr(second);

  // Attached first on purpose: the database that imports arrives before the one that exports.
  FnkDataInst a(data.chunk(), data.size, false);
  a.AttachResource(res1.chunk(), res1.size, 0);
  ASSERT_EQ(a.GetResourceKind(0), FNK_KIND_TEXTURE);
  // The cast relies on the kind asserted just above.
  _sSceneDatabase* waiting = static_cast<QvTexture*>(a.GetResourcePtr(0))->_pDatabase;
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(waiting->isDependencyComplete());
  // While it waits, the database is listed in this map; the entry goes once the dependency is met.
  EXPECT_EQ(QvEnv::g_pSceneDatabaseMap->count(waiting), 1u);

  FnkDataInst b(data.chunk(), data.size, false);
  // The library arrives through another instance, yet completes the waiting database of the first,
  // so the matching is not bound to one instance.
  b.AttachResource(res2.chunk(), res2.size, 0);
  EXPECT_TRUE(waiting->isDependencyComplete());
  EXPECT_TRUE(waiting->isInitialized());
  EXPECT_EQ(QvEnv::g_pSceneDatabaseMap->count(waiting), 0u);
}

// These lookups are static and work on the image alone, with no data instance and no attach.
TEST_F(LayoutDataResources, LookupsReadTheObjectsOfAResourceImage) {
  Image res = datatest::fnr(everyKind());
  EXPECT_EQ(FnkDataInst::getResourceNumber(res.chunk(), res.size), 9u);
  palvoren::Object* table = FnkDataInst::getResource(res.chunk(), res.size, 4);
  ASSERT_NE(TesmirTextTable::dynamicCast(table), nullptr);
  EXPECT_STREQ(TesmirTextTable::dynamicCast(table)->getName(), "hud");
  // The object handed out has to be let go by the caller: the table here by unlink(), the database
  // below by kill().
  table->unlink();
  EXPECT_EQ(FnkDataInst::getResource(res.chunk(), res.size, 7), nullptr) << "an empty slot";
  EXPECT_EQ(FnkDataInst::getResource(res.chunk(), res.size, 9), nullptr);
  // A scene database is read again with a free slot id, outside the table.
  auto* database = _sSceneDatabase::dynamicCast(FnkDataInst::getResource(res.chunk(), res.size, 1));
  ASSERT_NE(database, nullptr);
  EXPECT_EQ(database->getShapeHeaderNumber(), 1);
  // Looking up its own id finds nothing, which shows that the database is not entered in the
  // table.
  EXPECT_EQ(_sSceneDatabase::get(database->getID()), nullptr);
  database->kill();
}

}  // namespace

}  // namespace data_instance_test
