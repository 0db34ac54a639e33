// Shapes, skeletons, bones, shape headers and the scene database record:
// values after creation, bone creation and lookups, copies, the shape
// header's counters, name lists and UV handlers, and the database's arrays,
// user files, acceptance and writing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/reflection/ClassObject.h"
#include "engine/core/tests/ConsoleCapture.h"
#include "engine/database/SceneDatabase.h"
#include "testkit/TempDir.h"

namespace scene_records_test {

namespace {

using namespace ov::_sSerial;

// Creation goes through the class object, as the engine's own factory does it, and the cast is
// unchecked, so T must be the class that its getClassObject() describes. The caller owns the
// single reference of the new object and gives it back with unlink(); the reference counts in the
// tests below start from that 1.
template <typename T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

// The full name differs from the name on purpose: "t0" gets "full/t0", so a lookup that compared
// the wrong field would find nothing. The reference belongs to the caller, as with make().
template <typename T>
T* named(const char* name) {
  T* r = make<T>();
  r->name.set(name);
  r->fullName.set((std::string("full/") + name).c_str());
  return r;
}

// Turns an engine list into standard strings, so that one EXPECT_EQ compares and prints the whole
// list. c_str() is tested for null first because a std::string must not be built from null; a null
// entry and an empty one therefore both come out as "".
std::vector<std::string> strings(const palvoren::Vector<palvoren::String>& list) {
  std::vector<std::string> out;
  for (s32 i = 0; i < list.getSize(); ++i) out.emplace_back(list[i].c_str() != nullptr ? list[i].c_str() : "");
  return out;
}

// The weakness is checked twice: in the reflection data, and by reference counts that stay at 1
// through assignment, cloning and the release of the shape.
TEST(Shape, LinksAreWeak) {
  _sShape* shape = make<_sShape>();
  EXPECT_EQ(shape->state, nullptr);
  EXPECT_EQ(shape->displayList, nullptr);
  for (const char* field : {"state", "displayList"}) {
    const auto* f = static_cast<const palvoren::ObjectFieldAbstract*>(
        _sShape::getClassObject()->getFieldByName(field));
    // An ASSERT, since the next checks read through f.
    ASSERT_NE(f, nullptr) << field;
    EXPECT_FALSE(f->isStrongLink()) << field;
    EXPECT_EQ(f->getFieldRequirement(), 1) << field;
  }
  _sState* state = make<_sState>();
  _sDisplayList* list = make<_sDisplayList>();
  shape->state = state;
  shape->displayList = list;
  // Even a deep clone has to keep the same pointers: it does not descend into a weak link, so it
  // must not clone the state or the display list.
  for (bool deep : {true, false}) {
    auto* copy = static_cast<_sShape*>(palvoren::ClassObject::clone(shape, deep));
    EXPECT_EQ(copy->state, state);
    EXPECT_EQ(copy->displayList, list);
    copy->unlink();
  }
  shape->unlink();
  // Three shapes have pointed here and gone by now. A count above 1 would mean that one of them
  // took a reference and kept it.
  EXPECT_EQ(state->getRefCount(), 1);
  EXPECT_EQ(list->getRefCount(), 1);
  state->unlink();
  list->unlink();
}

TEST(Bone, ValuesAfterCreationAndCopies) {
  _sBone* b = make<_sBone>();
  EXPECT_EQ(b->mtxLocal, _sMatrix34::unit);
  EXPECT_EQ(b->mtxDefault, _sMatrix34::unit);
  EXPECT_EQ(b->scale, (_sVector3d{1, 1, 1}));
  EXPECT_EQ(b->rotation, _sVector3d::zero);
  EXPECT_EQ(b->translation, _sVector3d::zero);
  // The identity rotation, with the scalar part last.
  EXPECT_EQ(b->quaternion, (_sQuaternion{0, 0, 0, 1}));
  EXPECT_EQ(b->parentIndex.get(), 0);
  EXPECT_EQ(b->blendIndex.get(), 0);
  EXPECT_EQ(b->shapeHeaderIndex.get(), 0);
  EXPECT_FALSE(b->vertexBlendTarget);
  EXPECT_FALSE(b->isInstance);
  EXPECT_EQ(b->shapeHeader, nullptr);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_EQ(b->child, nullptr);
  EXPECT_EQ(b->sibling, nullptr);
  EXPECT_STREQ(b->parentName.c_str(), "");
  EXPECT_EQ(b->userParameter.getSize(), 0);

  // A copy keeps the links as they are and owns its parameters.
  _sBone* other = make<_sBone>();
  // One object serves as all three links, so a single count, read after the loop, covers them all.
  b->parent = other;
  b->child = other;
  b->sibling = other;
  // Only slot 1 is filled and slot 0 keeps its fresh values, so a copy has to put the entries at
  // the right index.
  b->userParameter.setSize(2);
  b->userParameter[1].setName("spot");
  b->userParameter[1].setValue(_sVariant(2.5f));
  b->userParameter[1].setUserID(9);
  for (bool deep : {true, false}) {
    auto* c = static_cast<_sBone*>(palvoren::ClassObject::clone(b, deep));
    EXPECT_EQ(c->parent, other);
    EXPECT_EQ(c->child, other);
    EXPECT_EQ(c->sibling, other);
    ASSERT_EQ(c->userParameter.getSize(), 2);
    // Separate storage matters because c is released at the end of each turn, while b's parameters
    // are read again in the next one.
    EXPECT_NE(c->userParameter.data(), b->userParameter.data());
    EXPECT_STREQ(c->userParameter[1].getName(), "spot");
    EXPECT_EQ(c->userParameter[1].getValue(), _sVariant(2.5f));
    EXPECT_EQ(c->userParameter[1].getUserID(), 9u);
    c->unlink();
  }
  // b still points at other three times here, so a count of 1 shows that none of its links holds a
  // reference.
  EXPECT_EQ(other->getRefCount(), 1);
  // Resizing discards every parameter.
  b->userParameter.setSize(2);
  // The size was 2 before and is 2 again, yet "spot" is gone: setSize() rebuilds the entries even
  // when the number stays the same, so it has to come before filling them.
  EXPECT_STREQ(b->userParameter[1].getName(), "");
  other->unlink();
  b->unlink();
}

// createBone() sets up a new set of bones rather than growing the old one, and the skeleton gives
// up its reference to each bone it replaces.
TEST(Skeleton, CreateBoneReplacesTheBones) {
  _sSkeleton* s = make<_sSkeleton>();
  EXPECT_EQ(s->getBoneNumber(), 0);
  EXPECT_EQ(s->blendBoneNumber, 0u);
  s->createBone(2);
  _sBone* first = s->getBone(0);
  _sBone* second = s->getBone(1);
  // The test takes a reference of its own, so the bones outlive their removal and their counts can
  // still be read: one from the skeleton and one from here make 2.
  first->link();
  second->link();
  EXPECT_EQ(first->getRefCount(), 2);

  s->createBone(3);
  EXPECT_EQ(first->getRefCount(), 1);  // released by the skeleton
  EXPECT_EQ(second->getRefCount(), 1);
  ASSERT_EQ(s->getBoneNumber(), 3);
  // The new bones are held by the skeleton alone, and their names are empty, so nothing of the
  // replaced bones was carried over.
  for (s32 i = 0; i < 3; ++i) {
    ASSERT_NE(s->getBone(i), nullptr);
    EXPECT_EQ(s->getBone(i)->getRefCount(), 1);
    EXPECT_STREQ(s->getBone(i)->name.c_str(), "");
  }
  s->createBone(0);
  EXPECT_EQ(s->getBoneNumber(), 0);
  // These are the last references to the two replaced bones.
  first->unlink();
  second->unlink();
  s->unlink();
}

// Both lookups return the match with the lowest index and compare the entire string. The bones are
// laid out so that duplicates, a null entry and a name without characters all lie among the
// ordinary ones.
TEST(Skeleton, BoneLookups) {
  _sSkeleton* s = make<_sSkeleton>();
  s->createBone(6);
  // 0: "" (fresh), 1: no characters at all, 2: "arm", 3: null entry,
  // 4: "arm" again, 5: "leg"
  s->getBone(1)->name.resizeRaw(0);
  s->getBone(1)->fullName.resizeRaw(0);
  s->getBone(2)->name.set("arm");
  s->getBone(2)->fullName.set("root/arm");
  // A lookup has to skip this entry instead of reading a name through it.
  s->bone.set(3, nullptr);
  s->getBone(4)->name.set("arm");
  s->getBone(4)->fullName.set("root/arm2");
  s->getBone(5)->name.set("leg");
  s->getBone(5)->fullName.set("root/leg");
  struct Case {
    const char* name;
    bool full;
    s32 index;  // -1: none
  };
  // "arm" is held by bones 2 and 4 and gives 2. "" gives the fresh bone 0. "arm" as a full name
  // gives nothing, because "root/arm" has to match from its start.
  const Case cases[] = {
      {"arm", false, 2}, {"leg", false, 5}, {"", false, 0}, {"hand", false, -1},
      {"root/arm2", true, 4}, {"", true, 0}, {"arm", true, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.full ? "full " : "") + c.name);
    _sBone* found = c.full ? s->getBoneByFullName(c.name) : s->getBoneByName(c.name);
    EXPECT_EQ(found, c.index < 0 ? nullptr : s->getBone(c.index));
  }
  // The bone without characters is never found, the fresh one's "" is.
  s->getBone(0)->name.set("root");
  EXPECT_EQ(s->getBoneByName(""), nullptr);
  // A null name is a valid argument that finds nothing, and it does not match the bone without
  // characters either.
  EXPECT_EQ(s->getBoneByName(nullptr), nullptr);
  EXPECT_EQ(s->getBoneByFullName(nullptr), nullptr);
  s->unlink();
}

// Deep clones get bones of their own with a count of 1, while shallow clones add a reference to
// the bones of the source. The count of bone 1 in the source tells the two apart.
TEST(Skeleton, DeepCopiesCloneTheBonesShallowOnesShareThem) {
  _sSkeleton* s = make<_sSkeleton>();
  s->createBone(2);
  s->getBone(1)->name.set("tip");
  s->blendBoneNumber = 2;
  auto* deep = static_cast<_sSkeleton*>(palvoren::ClassObject::clone(s, true));
  ASSERT_EQ(deep->getBoneNumber(), 2);
  EXPECT_NE(deep->getBone(1), s->getBone(1));
  EXPECT_STREQ(deep->getBone(1)->name.c_str(), "tip");
  EXPECT_EQ(deep->getBone(1)->getRefCount(), 1);
  EXPECT_EQ(deep->blendBoneNumber, 2u);
  auto* shallow = static_cast<_sSkeleton*>(palvoren::ClassObject::clone(s, false));
  EXPECT_EQ(shallow->getBone(1), s->getBone(1));
  // One reference from s and one from the shallow clone; the deep clone made before added none.
  EXPECT_EQ(s->getBone(1)->getRefCount(), 2);
  shallow->unlink();
  // Releasing the shallow clone drops just its own reference, so the source keeps its bones.
  EXPECT_EQ(s->getBone(1)->getRefCount(), 1);
  deep->unlink();
  s->unlink();
}

// A shape header over states of the given names and fill types, each state
// with the given textures (null for an empty slot).
struct HeaderFixture {
  // One row describes one shape. The index in textures is the texture slot of the state, and a
  // null there still takes up a slot.
  struct StateRow {
    const char* state;
    u8 fillType;
    std::vector<const char*> textures;
  };
  // createShape() has to run first, since getShape(i) needs the shapes to exist. Each row gets new
  // state and texture objects even when names repeat, so equal names in the header's lists can
  // only be found by comparing text, not pointers.
  explicit HeaderFixture(const std::vector<StateRow>& rows) {
    header = make<_sShapeHeader>();
    header->createShape(static_cast<u32>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i) {
      _sState* state = named<_sState>(rows[i].state);
      state->fillType = rows[i].fillType;
      state->texture.setSize(static_cast<s32>(rows[i].textures.size()));
      for (size_t j = 0; j < rows[i].textures.size(); ++j) {
        // setSize() has already counted this slot, so skipping it leaves a null in place and the
        // later textures keep their index.
        if (rows[i].textures[j] == nullptr) continue;
        _sTexture* t = named<_sTexture>(rows[i].textures[j]);
        state->texture.set(static_cast<s32>(j), t);
        textures.push_back(t);
      }
      // The shape does not hold a reference to its state, so the fixture keeps the state alive
      // through the states list.
      header->getShape(static_cast<s32>(i))->state = state;
      states.push_back(state);
    }
  }
  // The header goes first, because its shapes point at the states without a reference; the states
  // then go before the textures they use.
  ~HeaderFixture() {
    header->unlink();
    for (auto* s : states) s->unlink();
    for (auto* t : textures) t->unlink();
  }
  // The index is the fill type, 0 to 2. A vector lets a test compare the three counters at once.
  std::vector<u16> counters() const {
    return {header->fillTypeShapeNumber[0], header->fillTypeShapeNumber[1], header->fillTypeShapeNumber[2]};
  }
  _sShapeHeader* header;
  std::vector<_sState*> states;
  std::vector<_sTexture*> textures;
};

TEST(ShapeHeader, CountsByFillTypeAndNameLists) {
  HeaderFixture f({{"a", 0, {"tex"}}, {"b", 0, {"tex", "tex_n"}}, {"c", 1, {}}, {"d", 2, {nullptr, "glow"}},
                   {"a", 2, {"tex_n"}}, {"e", 5, {}}});
  ASSERT_TRUE(f.header->initialize());
  // "a", "b" and "e" give the 3, "c" the 1, and "d" with the second "a" the 2.
  EXPECT_EQ(f.counters(), (std::vector<u16>{3, 1, 2}));  // fill type 5 counts as 0
  // Names stand in the order of first use and without repeats: six states give five names because
  // "a" occurs twice.
  EXPECT_EQ(strings(f.header->stateNameList), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(strings(f.header->textureNameList), (std::vector<std::string>{"tex", "tex_n", "glow"}));
  // "tex_n" agrees with the earlier "tex" over the shorter length; the null
  // slot of "d" adds nothing.
  const std::vector<std::vector<s32>> uv = {{0}, {0, 0}, {}, {2}, {0}, {}};
  // There is one inner list for each shape, holding indexes into textureNameList. "c" and "e" have
  // no textures but still get an empty list, so the outer index stays the shape index. "d" yields
  // 2, the place of "glow".
  EXPECT_EQ(f.header->uvHanderList, uv);

  // A second initialize recounts; the lists, now present, stay.
  f.states[0]->fillType = 1;
  f.header->stateNameList[0].set("kept");
  ASSERT_TRUE(f.header->initialize());
  // Moving the first "a" from fill type 0 to 1 turns {3, 1, 2} into {2, 2, 2}. The counters have
  // to be cleared before counting; otherwise they would add up to {5, 3, 4}.
  EXPECT_EQ(f.counters(), (std::vector<u16>{2, 2, 2}));
  EXPECT_EQ(strings(f.header->stateNameList)[0], "kept");
}

TEST(ShapeHeader, EdgeCases) {
  {
    SCOPED_TRACE("no shapes");
    HeaderFixture f({});
    ASSERT_TRUE(f.header->initialize());
    EXPECT_EQ(f.counters(), (std::vector<u16>{0, 0, 0}));
    EXPECT_EQ(f.header->stateNameList.getSize(), 0);
    EXPECT_EQ(f.header->textureNameList.getSize(), 0);
    EXPECT_TRUE(f.header->uvHanderList.empty());
  }
  {
    SCOPED_TRACE("state names from the file, no texture names");
    HeaderFixture f({{"a", 0, {"tex"}}, {"b", 0, {"tex"}}});
    // A state name list that already has an entry stands for one that was loaded.
    f.header->stateNameList.setSize(1);
    f.header->stateNameList[0].set("loaded");
    ASSERT_TRUE(f.header->initialize());
    EXPECT_EQ(strings(f.header->stateNameList), std::vector<std::string>{"loaded"});
    // Both states hold "tex", yet no texture name is collected: the state list that was already
    // there keeps both lists from being built.
    EXPECT_EQ(f.header->textureNameList.getSize(), 0);
    // Without texture names there is nothing to point at, but each of the two shapes still has its
    // inner list.
    EXPECT_EQ(f.header->uvHanderList, (std::vector<std::vector<s32>>{{}, {}}));
  }
  {
    SCOPED_TRACE("two states of one name");
    HeaderFixture f({{"same", 0, {}}, {"same", 1, {}}});
    ASSERT_TRUE(f.header->initialize());
    // The name alone decides what is a repeat; the differing fill types do not matter.
    EXPECT_EQ(strings(f.header->stateNameList), std::vector<std::string>{"same"});
  }
  {
    SCOPED_TRACE("createShape");
    HeaderFixture f({{"a", 2, {}}});
    ASSERT_TRUE(f.header->initialize());
    f.header->createShape(4);
    // The counters were {0, 0, 1} before. createShape() resets them and puts all the new shapes,
    // which have no state yet, under fill type 0.
    EXPECT_EQ(f.counters(), (std::vector<u16>{4, 0, 0}));
    EXPECT_EQ(f.header->getShapeNumber(), 4);
    EXPECT_EQ(f.header->getShape(3)->state, nullptr);
  }
}

TEST(ShapeHeader, AShapeWithoutStateOrStateWithoutNameFails) {
  vrtest::ConsoleCapture console;
  HeaderFixture f({{"a", 0, {}}, {"b", 0, {}}});
  f.header->name.set("mesh");
  // Shape 0 stays valid, so the message has to name the index of the shape that failed, not just
  // the first one.
  f.header->getShape(1)->state = nullptr;
  EXPECT_FALSE(f.header->initialize());
  EXPECT_TRUE(console.contains("<mesh> shape 1 has no state"));
  // With the state back in place, the second failure can come only from the missing name.
  f.header->getShape(1)->state = f.states[1];
  f.states[1]->name.resizeRaw(0);
  EXPECT_FALSE(f.header->initialize());
  EXPECT_TRUE(console.contains("<mesh> shape 1 has a state without a name"));
  // The list builders skip what they cannot name.
  f.header->getShape(0)->state = nullptr;
  // The order matters: the UV handlers are indexes into the texture names, so the names are built
  // first. Shape 0 now has no state and shape 1 has a nameless one, and neither may stop the
  // builders.
  f.header->createStateAndTextureName();
  f.header->createUVHanderList();
  EXPECT_EQ(f.header->uvHanderList.size(), 2u);
}

TEST(SceneDatabase, ArraysAndLookups) {
  auto* db = make<_sSceneDatabase>();
  EXPECT_EQ(db->getTextureNumber(), 0);
  EXPECT_EQ(db->getVersion(), 0u);

  // addTexture on an empty database.
  _sTexture* t = named<_sTexture>("t0");
  db->addTexture(t);
  ASSERT_EQ(db->getTextureNumber(), 1);
  EXPECT_EQ(db->getTexture(0), t);
  // One reference is the test's and one the database's: addTexture() takes its own.
  EXPECT_EQ(t->getRefCount(), 2);
  _sTexture* t1 = named<_sTexture>("t1");
  db->addTexture(t1);
  // Growing the array keeps the earlier texture at its index and leaves its count at 2.
  EXPECT_EQ(db->getTexture(0), t);
  EXPECT_EQ(db->getTexture(1), t1);
  EXPECT_EQ(t->getRefCount(), 2);
  EXPECT_EQ(t1->getRefCount(), 2);

  // Lookups by name and full name; a nameless element compares as "".
  EXPECT_EQ(db->getTextureByName("t1"), t1);
  EXPECT_EQ(db->getTextureByFullName("full/t0"), t);
  EXPECT_EQ(db->getTextureByName("t2"), nullptr);
  EXPECT_EQ(db->getTextureByName(nullptr), nullptr);
  t->name.resizeRaw(0);
  // This differs from the skeleton's bone lookup, where a bone without characters is not found by
  // "".
  EXPECT_EQ(db->getTextureByName(""), t);

  // setTextureNumber(0) releases every texture; createTexture(3) makes three.
  db->setTextureNumber(0);
  EXPECT_EQ(db->getTextureNumber(), 0);
  EXPECT_EQ(t->getRefCount(), 1);
  EXPECT_EQ(t1->getRefCount(), 1);
  db->createTexture(3);
  ASSERT_EQ(db->getTextureNumber(), 3);
  for (s32 i = 0; i < 3; ++i) {
    ASSERT_NE(db->getTexture(i), nullptr);
    EXPECT_EQ(db->getTexture(i)->getRefCount(), 1);
    EXPECT_EQ(db->getTexture(i)->minFilter, 1);
  }
  t->unlink();
  t1->unlink();

  // setX stores without a reference: the array takes the caller's.
  db->setStateNumber(1);
  // Unlike after addTexture(), the test must not unlink this state: its only reference now belongs
  // to the database.
  db->setState(0, named<_sState>("s"));
  EXPECT_EQ(db->getStateByName("s")->getRefCount(), 1);

  // Bones across skeletons, first skeleton first.
  db->createSkeleton(2);
  db->getSkeleton(0)->createBone(1);
  db->getSkeleton(1)->createBone(2);
  db->getSkeleton(0)->getBone(0)->name.set("root");
  db->getSkeleton(1)->getBone(0)->name.set("root");
  db->getSkeleton(1)->getBone(1)->name.set("hand");
  db->getSkeleton(1)->getBone(1)->fullName.set("root/hand");
  // Both skeletons have a "root", so this shows which one wins, while "hand" shows that the search
  // goes on to the second skeleton.
  EXPECT_EQ(db->getBoneByName("root"), db->getSkeleton(0)->getBone(0));
  EXPECT_EQ(db->getBoneByName("hand"), db->getSkeleton(1)->getBone(1));
  EXPECT_EQ(db->getBoneByFullName("root/hand"), db->getSkeleton(1)->getBone(1));
  EXPECT_EQ(db->getBoneByName("foot"), nullptr);

  // The counts are 16-bit signed.
  db->setGeometryNumber(32768);
  // 32768 is 0x8000, one more than a signed 16-bit count can hold, so it reads back as -32768.
  // 32767 is the largest usable number.
  EXPECT_EQ(db->getGeometryNumber(), -32768);
  db->setGeometryNumber(0);
  db->unlink();
}

TEST(SceneDatabase, UserFiles) {
  auto* db = make<_sSceneDatabase>();
  db->createUserFile(2);
  EXPECT_EQ(db->getUserFileNumber(), 2);
  // createUserFile() makes room for the names as well, but a name is null until it is set.
  EXPECT_EQ(db->getUserFileName(0), nullptr);
  db->setUserFileName(0, "a");
  EXPECT_STREQ(db->getUserFileName(0), "a");
  ASSERT_TRUE(db->getUserFile(1)->readFileFromMemory("xyz", 3));
  EXPECT_EQ(static_cast<u32>(db->getUserFile(1)->getFileSize()), 3u);
  // Zero clears the files and their names together, which keeps the two counts equal.
  db->createUserFile(0);
  EXPECT_EQ(db->getUserFileNumber(), 0);
  EXPECT_EQ(db->userFileName.getSize(), 0);
  db->unlink();
}

// A file can hold fewer names than user files: a name outside the list is
// null, and such a database is refused at load.
TEST(SceneDatabase, UserFileNamesShorterThanTheFilesAreRefused) {
  vrtest::ConsoleCapture console;
  auto* db = make<_sSceneDatabase>();
  // The setters return the database, so they chain. This version and platform are accepted ones,
  // which leaves the number of names as the only ground for refusal.
  db->setVersion(0x04112904)->setPlatform(1);
  db->createUserFile(3);
  db->userFileName.setSize(1);
  db->setUserFileName(0, "a");
  EXPECT_STREQ(db->getUserFileName(0), "a");
  EXPECT_EQ(db->getUserFileName(1), nullptr);
  EXPECT_EQ(db->getUserFileName(2), nullptr);
  EXPECT_EQ(db->getUserFileName(-1), nullptr);
  EXPECT_FALSE(db->checkAcceptance());
  EXPECT_TRUE(console.contains("[_sSceneDatabase] err: 3 user files but 1 user-file names."));
  db->createUserFile(3);
  // No name has been set again: acceptance compares the two counts and does not look at the names
  // themselves.
  EXPECT_TRUE(db->checkAcceptance());
  db->unlink();
}

TEST(SceneDatabase, AcceptanceAndWriting) {
  vrtest::ConsoleCapture console;
  auto* db = make<_sSceneDatabase>();
  struct Case {
    u32 version, platform, magic;
    bool accepted;
    const char* message;
  };
  // Versions up to and including 0x04112904 pass, and one more is refused. 0xFFFFFFFF has to be
  // refused too, so the comparison is unsigned; as a signed number it would be -1 and pass. The
  // magic takes no part in the decision.
  const Case cases[] = {
      {0x04112904, 1, 0, true, ""},
      {0, 1, 0xDEADBEEF, true, ""},
      {0x04112905, 1, 0, false, "[_sSceneDatabase] err: this file is old version."},
      {0xFFFFFFFF, 1, 0, false, "this file is old version."},
      {0x04112904, 0, 0, false, "[_sSceneDatabase] err: platform don't match."},
      {0x04112904, 2, 0, false, "platform don't match."},
  };
  for (const Case& c : cases) {
    // Without this, a message from an earlier row could satisfy a later one.
    console.clear();
    db->setVersion(c.version)->setPlatform(c.platform)->setMagic(c.magic);
    EXPECT_EQ(db->checkAcceptance(), c.accepted) << c.version << " " << c.platform;
    if (c.accepted) {
      EXPECT_TRUE(console.lines().empty());
    } else {
      EXPECT_TRUE(console.contains(c.message)) << c.message;
    }
  }

  vrtest::TempDir dir;
  // The parent folders do not exist, so the file cannot be opened for writing.
  const std::string bad = dir.file("missing/dir/db.efo");
  EXPECT_FALSE(_sSceneDatabase::write(db, bad.c_str()));
  EXPECT_TRUE(console.contains("[_sSceneDatabase] err: can not write file[" + bad + "]"));
  EXPECT_TRUE(_sSceneDatabase::write(db, dir.file("db.efo").c_str()));
  db->unlink();
}

}  // namespace

}  // namespace scene_records_test
