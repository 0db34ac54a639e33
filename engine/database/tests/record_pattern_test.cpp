/*
 * Checks what registering a record class produces and how the resulting field objects act on live
 * records. The first tests read the class tree: names, kinds, owners, storage sizes and the class
 * made for each field. The later ones create records, cast them, resize arrays, clone and destroy,
 * and use PartGraph's counts() to see which strong targets gained or lost a reference. Those
 * counts come in the order owned, ref, first, last and start at {2, 1, 2, 2}. A record from make
 * or _create starts with one reference, which unlink gives back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/ObjectSystem.h"
#include "engine/database/PrimitiveList.h"
#include "engine/database/tests/TestRecords.h"

namespace record_pattern_test {

using palvoren::ClassObject;
using palvoren::FieldObject;
using palvoren::Object;

namespace {

using namespace recordtest;

const FieldObject* fieldOf(const ClassObject* cls, const char* name) { return cls->getFieldByName(name); }

// Lists the fields in chain order, starting at the class's own first field. Inherited fields are
// not in the chain: the list for Part starts at "alphaRef" and holds neither "name" nor
// "fullName".
std::vector<std::string> fieldNames(const ClassObject* cls) {
  std::vector<std::string> names;
  for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) names.push_back(f->getFieldName());
  return names;
}

// The kind decides which static_cast is valid, so it must be tested first. Fields that are not
// arrays give null, which EXPECT_STREQ accepts as equal to a null in the row.
const char* argTypeOf(const FieldObject* f) {
  if (f->getKind() == FieldObject::KIND_ARRAY) return static_cast<const palvoren::ArrayFieldAbstract*>(f)->getArgTypeName();
  if (f->getKind() == FieldObject::KIND_OBJECT_ARRAY) {
    return static_cast<const palvoren::ObjectArrayFieldAbstract*>(f)->getArgTypeName();
  }
  return nullptr;
}

// Gives 1 for a strong link, 0 for a weak one and -1 for a field that is no link, so one int
// column can describe all three.
int strengthOf(const FieldObject* f) {
  if (f->getKind() == FieldObject::KIND_OBJECT) return static_cast<const palvoren::ObjectFieldAbstract*>(f)->isStrongLink();
  if (f->getKind() == FieldObject::KIND_OBJECT_ARRAY) {
    return static_cast<const palvoren::ObjectArrayFieldAbstract*>(f)->isStrongLink();
  }
  return -1;
}

TEST(RecordPattern, ClassesFieldsAndFieldClassesAreNamedAsTheFilesKnowThem) {
  struct Row {
    const ClassObject* cls;
    const char* field;
    FieldObject::Kind kind;
    const char* typeName;
    const char* argType;
    int requirement;
    int strong;  // -1: not a link
    int storage;
    const char* fieldClass;
    const char* fieldClassSuper;
  };
  const ClassObject* part = Part::getClassObject();
  const ClassObject* resource = _sResource::getClassObject();
  // Storage is 1 for a u8, 2 for an object link and 28 for a variant, the size of its stream
  // image. It is 0 for strings, arrays, parameters and files, whose length varies. Each row names
  // the class that declares the field, because getOwner is compared with it: "name" is therefore
  // listed under the resource and not under Part.
  const Row rows[] = {
      {resource, "name", FieldObject::KIND_PRIMITIVE, "String", nullptr, 0, -1, 0, "_sSerial::nameField",
       "palvoren::PrimitiveField<palvoren::String>"},
      {resource, "fullName", FieldObject::KIND_PRIMITIVE, "String", nullptr, 0, -1, 0, "_sSerial::fullNameField",
       "palvoren::PrimitiveField<palvoren::String>"},
      {part, "alphaRef", FieldObject::KIND_PRIMITIVE, "u8", nullptr, 1, -1, 1, "_sSerial::alphaRefField",
       "palvoren::PrimitiveField<u8>"},
      {part, "index", FieldObject::KIND_ARRAY, "Vector", "u16", 0, -1, 0, "_sSerial::indexField",
       "palvoren::ArrayField<u16>"},
      {part, "owned", FieldObject::KIND_OBJECT, "ObjectId", nullptr, 0, 1, 2, "_sSerial::ownedField",
       "palvoren::ObjectFieldAbstract"},
      {part, "ref", FieldObject::KIND_OBJECT, "ObjectId", nullptr, 0, 0, 2, "_sSerial::refField",
       "palvoren::ObjectFieldAbstract"},
      {part, "children", FieldObject::KIND_OBJECT_ARRAY, "ObjectVector", "_sTestLeaf", 0, 1, 0,
       "_sSerial::childrenField", "palvoren::ObjectArrayFieldAbstract"},
      {part, "others", FieldObject::KIND_OBJECT_ARRAY, "ObjectVector", "_sTestLeaf", 0, 0, 0, "_sSerial::othersField",
       "palvoren::ObjectArrayFieldAbstract"},
      {part, "tint", FieldObject::KIND_PRIMITIVE, "_sVariant", nullptr, 0, -1, 28, "_sSerial::tintField",
       "palvoren::PrimitiveField<_sSerial::_sVariant>"},
      {part, "param", FieldObject::KIND_PRIMITIVE, "_sParameter", nullptr, 0, -1, 0, "_sSerial::paramField",
       "palvoren::PrimitiveField<_sSerial::_sParameter>"},
      {part, "userParameter", FieldObject::KIND_ARRAY, "Vector", "_sParameter", 0, -1, 0,
       "_sSerial::userParameterField", "palvoren::ArrayField<_sSerial::_sParameter>"},
      {part, "file", FieldObject::KIND_PRIMITIVE, "_sFile", nullptr, 0, -1, 0, "_sSerial::fileField",
       "palvoren::PrimitiveField<_sSerial::_sFile>"},
      {part, "userFile", FieldObject::KIND_ARRAY, "Vector", "_sFile", 0, -1, 0, "_sSerial::userFileField",
       "palvoren::ArrayField<_sSerial::_sFile>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    const FieldObject* f = fieldOf(row.cls, row.field);
    // Everything below goes through f, so a missing field must end the test here.
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getKind(), row.kind);
    EXPECT_STREQ(f->getTypeName(), row.typeName);
    EXPECT_STREQ(argTypeOf(f), row.argType);
    EXPECT_EQ(f->getFieldRequirement(), row.requirement);
    EXPECT_EQ(strengthOf(f), row.strong);
    EXPECT_EQ(f->getStorageSize(), row.storage);
    EXPECT_EQ(f->getOwner(), row.cls);
    // Every field has a class of its own, named after the field, whose parent is the general class
    // for its type. The field's class can be instantiated, the parent cannot.
    const ClassObject* fc = f->getClass();
    EXPECT_STREQ(fc->getClassName(), row.fieldClass);
    EXPECT_STREQ(fc->getSuperClass()->getClassName(), row.fieldClassSuper);
    EXPECT_STREQ(fc->getLibrary()->getLibraryName(), "_sSerial");
    EXPECT_EQ(fc->getClassRequirement(), 1);
    EXPECT_TRUE(fc->isConcrete());
    // The generic template classes themselves make no objects.
    EXPECT_FALSE(fc->getSuperClass()->isConcrete());
  }
  EXPECT_STREQ(resource->getClassName(), "_sSerial::_sResource");
  EXPECT_STREQ(resource->getSuperClass()->getClassName(), "palvoren::Object");
  EXPECT_EQ(part->getSuperClass(), resource);
  EXPECT_STREQ(part->getLibrary()->getLibraryName(), "_sSerial");
  EXPECT_EQ(part->getLibrary()->getVersion(), 0x20050222);
}

TEST(RecordPattern, RegisteringAgainOrThroughALinkKeepsOneClassWithEachFieldOnce) {
  // Other links to Part, so Part's registration was entered again while
  // Other's fields were made; registering both once more changes nothing.
  ClassObject* before = Part::getClassObject();
  Part::registerClass();
  Other::registerClass();
  _sResource::registerClass();
  // The class object must be the same one, not an equal one, since callers compare class objects
  // by address.
  EXPECT_EQ(Part::getClassObject(), before);
  EXPECT_EQ(Object::getObjectSystem()->getClassByName("_sSerial::_sTestPart"), before);
  EXPECT_EQ(fieldNames(before),
            (std::vector<std::string>{"alphaRef", "label", "index", "owned", "ref", "sibling", "children", "others",
                                      "tint", "param", "userParameter", "file", "userFile"}));
  EXPECT_EQ(fieldNames(_sResource::getClassObject()), (std::vector<std::string>{"name", "fullName"}));
  // Walks the chain of subclasses under the resource. A second registration that hooked Part in
  // again would be counted twice here, even if the lookup by name still gave the right class.
  int underResource = 0;
  for (const ClassObject* c = _sResource::getClassObject()->getFirstSubClass(); c != nullptr; c = c->getNextSibling()) {
    if (c == before) ++underResource;
  }
  EXPECT_EQ(underResource, 1);
  // Same-named fields of two records: two field classes of one name, the
  // index keeping the one registered first (the engine's own records have
  // "alphaRef" fields too).
  const ClassObject* mine = fieldOf(before, "alphaRef")->getClass();
  const ClassObject* theirs = fieldOf(Other::getClassObject(), "alphaRef")->getClass();
  EXPECT_NE(mine, theirs);
  EXPECT_STREQ(theirs->getClassName(), mine->getClassName());
  // Which "alphaRef" class was registered first depends on the records in the program, so the test
  // collects the candidates from the subclasses of the resource and accepts any one of them as the
  // indexed class.
  std::vector<const ClassObject*> alphaRefClasses;
  for (const ClassObject* c = _sResource::getClassObject()->getFirstSubClass(); c != nullptr; c = c->getNextSibling()) {
    if (const FieldObject* f = fieldOf(c, "alphaRef")) alphaRefClasses.push_back(f->getClass());
  }
  const ClassObject* indexed = Object::getObjectSystem()->getClassByName("_sSerial::alphaRefField");
  EXPECT_NE(std::find(alphaRefClasses.begin(), alphaRefClasses.end(), indexed), alphaRefClasses.end());
}

TEST(RecordPattern, CreationGivesEachFieldItsValueAfterCreation) {
  Part* p = make<Part>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getRefCount(), 1);
  EXPECT_EQ(p->getClass(), Part::getClassObject());
  EXPECT_STREQ(p->name.c_str(), "");
  // The size counts the terminating NUL, so an empty string has size 1 and not 0.
  EXPECT_EQ(p->name.getSize(), 1u);
  EXPECT_STREQ(p->fullName.c_str(), "");
  // Creation does not simply zero a record: this field starts at 0x80, and the field of the same
  // name in Other starts at 0x22.
  EXPECT_EQ(p->alphaRef, 0x80);
  EXPECT_STREQ(p->label.c_str(), "");
  EXPECT_EQ(p->index.getSize(), 0);
  // An empty array owns no block at all, so data() is null and must not be read.
  EXPECT_EQ(p->index.data(), nullptr);
  EXPECT_EQ(p->owned, nullptr);
  EXPECT_EQ(p->ref, nullptr);
  EXPECT_EQ(p->sibling, nullptr);
  EXPECT_EQ(p->children.getSize(), 0);
  EXPECT_EQ(p->others.getSize(), 0);
  EXPECT_EQ(p->tint, _sVariant());
  // A default variant has type 1, the integer, with value 0.
  EXPECT_EQ(p->tint.getVariantType(), 1u);
  EXPECT_STREQ(p->param.getName(), "");
  EXPECT_EQ(p->param.getUserID(), 0u);
  EXPECT_EQ(p->userParameter.getSize(), 0);
  EXPECT_EQ(p->file.getFileSize(), 0u);
  EXPECT_EQ(p->file.getBuffer(), nullptr);
  EXPECT_STREQ(p->file.getFileName(), "");
  EXPECT_EQ(p->userFile.getSize(), 0);
  Other* o = make<Other>();
  EXPECT_EQ(o->alphaRef, 0x22);
  o->unlink();
  p->unlink();
}

TEST(RecordPattern, DynamicCastFollowsTheClassTree) {
  Part* part = make<Part>();
  Leaf* leaf = make<Leaf>();
  _sResource* plain = make<_sResource>();
  struct Row {
    const char* what;
    const Object* got;
    const Object* expected;
  };
  // The results have different pointer types, so they are kept as const Object* and one comparison
  // serves the whole table. A successful cast returns the same object and a failed one returns
  // null, without an error. The two null rows cover a non-const and a const argument.
  const Row rows[] = {
      {"up", _sResource::dynamicCast(part), part},
      {"up to the root", _sResource::getClassObject()->getSuperClass()->dynamicCast(static_cast<Object*>(part)), part},
      {"exact", Part::dynamicCast(static_cast<Object*>(part)), part},
      {"down from a base record", Part::dynamicCast(plain), nullptr},
      {"across", Part::dynamicCast(leaf), nullptr},
      {"across, through the class object", Leaf::getClassObject()->dynamicCast(static_cast<Object*>(part)), nullptr},
      {"null", Part::dynamicCast(static_cast<Object*>(nullptr)), nullptr},
      {"const null", Leaf::dynamicCast(static_cast<const Object*>(nullptr)), nullptr},
  };
  for (const Row& row : rows) EXPECT_EQ(row.got, row.expected) << row.what;
  // The casts took no references, so one unlink for each record is enough.
  plain->unlink();
  leaf->unlink();
  part->unlink();
}

TEST(RecordPattern, SetArraySizeDiscardsEveryElement) {
  struct Row {
    const char* field;
    int count;
    int expectedCount;
    std::vector<int> expectedRefs;  // owned, ref, first, last
  };
  // Only resizing "children" changes the counts: first and last lose the part's reference and go
  // from 2 to 1, while owned is not in that array and stays at 2. A count of -1 is stored as it is
  // and not turned into 0. For the huge rows, even 4 bytes per element would need 8589934588
  // bytes, more than 32 bits can express.
  const Row rows[] = {
      {"children", 3, 3, {2, 1, 1, 1}},  // same count: the strong elements are released all the same
      {"children", 0, 0, {2, 1, 1, 1}},
      {"children", -1, -1, {2, 1, 1, 1}},
      {"others", 1, 1, {2, 1, 2, 2}},  // weak: no count changes
      {"others", 0, 0, {2, 1, 2, 2}},
      {"others", -1, -1, {2, 1, 2, 2}},
      {"index", 2, 2, {2, 1, 2, 2}},
      {"index", 0, 0, {2, 1, 2, 2}},
      {"index", -1, -1, {2, 1, 2, 2}},
      // Counts whose bytes do not fit (computed in 64 bits) leave no array.
      {"userParameter", 0x7FFFFFFF, 0, {2, 1, 2, 2}},
      {"userFile", 0x7FFFFFFF, 0, {2, 1, 2, 2}},
      {"children", 0x7FFFFFFF, 0, {2, 1, 1, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.field) + " to " + std::to_string(row.count));
    // A new graph for each row, since the resize uses up the references that the next row expects
    // to find.
    PartGraph g;
    const FieldObject* f = fieldOf(Part::getClassObject(), row.field);
    if (f->getKind() == FieldObject::KIND_ARRAY) {
      const auto* array = static_cast<const palvoren::ArrayFieldAbstract*>(f);
      array->setArraySize(g.part, row.count);
      EXPECT_EQ(array->getArraySize(g.part), row.expectedCount);
      if (row.expectedCount <= 0) {
        // The block is reached through the typed member, as the row knows the field only by name.
        // The index array is the default and the two strcmp calls replace it, so a row for another
        // plain array needs a line here too.
        const void* block = g.part->index.data();
        if (std::strcmp(row.field, "userFile") == 0) block = g.part->userFile.data();
        if (std::strcmp(row.field, "userParameter") == 0) block = g.part->userParameter.data();
        EXPECT_EQ(block, nullptr);
      }
      // Old contents never survive: fresh elements of a plain type hold
      // whatever the allocator left, so only the absence of the old block
      // for counts up to 0 is checked.
    } else {
      const auto* array = static_cast<const palvoren::ObjectArrayFieldAbstract*>(f);
      array->setArraySize(g.part, row.count);
      EXPECT_EQ(array->getArraySize(g.part), row.expectedCount);
      // New link elements must be null, or a later release would follow stale pointers. For counts
      // of 0 and -1 the loop does not run.
      for (int i = 0; i < row.expectedCount; ++i) EXPECT_EQ(array->getByIndex(g.part, i), nullptr) << i;
    }
    EXPECT_EQ(g.counts(), row.expectedRefs);
  }
}

TEST(RecordPattern, CopiesCloneOrShareStrongTargetsAndLeaveWeakOnesAlone) {
  struct Row {
    bool deep;
    std::vector<int> refsWhileCopyLives;  // owned, ref, first, last
  };
  // From {2, 1, 2, 2}, a shallow copy adds its own reference to owned, first and last and gives
  // {3, 1, 3, 3}. The weakly linked ref stays at 1 in both rows.
  const Row rows[] = {
      {false, {3, 1, 3, 3}},  // shared: each strong target +1
      {true, {2, 1, 2, 2}},   // cloned: the originals keep their counts
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.deep ? "deep" : "shallow");
    PartGraph g;
    const std::vector<int> before = g.counts();
    auto* copy = static_cast<Part*>(ClassObject::clone(g.part, row.deep));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getRefCount(), 1);
    EXPECT_EQ(g.counts(), row.refsWhileCopyLives);
    EXPECT_EQ(copy->ref, g.ref);
    // Weak links are copied as plain pointers even in a deep copy. The copy's sibling is the
    // original part, not the copy itself, and others[0] is still the original first, although
    // children[0] has then been cloned.
    EXPECT_EQ(copy->sibling, g.part);
    EXPECT_EQ(copy->others[0], g.first);
    ASSERT_EQ(copy->children.getSize(), 3);
    EXPECT_EQ(copy->children[1], nullptr);
    ASSERT_EQ(copy->index.getSize(), 2);
    EXPECT_EQ(copy->index[1], 9);
    // Plain arrays get a block of their own in both modes; sharing it would have two records
    // freeing the same memory.
    EXPECT_NE(copy->index.data(), g.part->index.data());
    if (row.deep) {
      ASSERT_NE(copy->owned, g.owned);
      // The clone belongs to the copy alone, so its single reference goes away together with the
      // copy.
      EXPECT_EQ(copy->owned->getRefCount(), 1);
      EXPECT_EQ(copy->owned->value, 1);
      EXPECT_STREQ(copy->owned->name.c_str(), "owned");
      // The text is equal, but the address must differ: string contents are not shared with the
      // original.
      EXPECT_NE(copy->owned->name.c_str(), g.owned->name.c_str());
      EXPECT_NE(copy->children[0], g.first);
      EXPECT_EQ(copy->children[0]->value, 2);
      EXPECT_EQ(copy->children[2]->value, 3);
    } else {
      EXPECT_EQ(copy->owned, g.owned);
      EXPECT_EQ(copy->children[0], g.first);
      EXPECT_EQ(copy->children[2], g.last);
    }
    copy->unlink();
    // Releasing the copy must give back exactly what copying took, for shared targets and for
    // clones alike.
    EXPECT_EQ(g.counts(), before);
  }
}

TEST(RecordPattern, AFieldCopiedOntoItsOwnRecordChangesNothing) {
  PartGraph g;
  g.part->label = "kept";
  g.part->userParameter.setSize(1);
  g.part->userParameter[0].setName("p");
  const std::vector<int> before = g.counts();
  // Source and destination are one record here. A copy that released the old target or freed the
  // old block before reading the source would destroy what it is about to copy. The loop covers
  // the fields Part declares itself; the inherited "name" and "fullName" are not visited.
  for (const FieldObject* f = Part::getClassObject()->getFirstField(); f != nullptr; f = f->getNext()) {
    f->shallowCopy(g.part, g.part);
    f->deepCopy(g.part, g.part);
  }
  EXPECT_EQ(g.counts(), before);
  EXPECT_EQ(g.part->owned, g.owned);
  EXPECT_EQ(g.part->children[0], g.first);
  EXPECT_STREQ(g.part->label.c_str(), "kept");
  ASSERT_EQ(g.part->index.getSize(), 2);
  EXPECT_EQ(g.part->index[0], 7);
  ASSERT_EQ(g.part->userParameter.getSize(), 1);
  EXPECT_STREQ(g.part->userParameter[0].getName(), "p");
}

TEST(RecordPattern, DestructionReleasesEachStrongTargetOnce) {
  PartGraph g;
  Other* holder = make<Other>();
  holder->part = g.part;
  // Direct assignment counts nothing, so the holder's strong link is added by hand. Its release
  // then takes the part from 2 back to 1.
  g.part->link();
  EXPECT_EQ(g.part->getRefCount(), 2);
  holder->unlink();
  EXPECT_EQ(g.part->getRefCount(), 1);
  g.part->unlink();
  // The last reference is gone and the part destroyed, so the graph must not keep the pointer.
  g.part = nullptr;
  // owned and first lose the part's reference; ref (weak) and last (strong,
  // held once) are counted as such.
  EXPECT_EQ(g.counts(), (std::vector<int>{1, 1, 1, 1}));
}

TEST(PrimitiveList, SevenCountsAfterTheNamedBase) {
  ClassObject* cls = ov::_sSerial::_sPrimitiveList::getClassObject();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->getClassName(), "_sSerial::_sPrimitiveList");
  EXPECT_EQ(cls->getSuperClass(), _sResource::getClassObject());
  // The inherited "name" and "fullName" do not appear, as the list holds only the fields the class
  // adds to the resource.
  EXPECT_EQ(fieldNames(cls), (std::vector<std::string>{"primitiveType", "primitiveNumber", "indexStart",
                                                        "indexNumber", "startNumber", "endNumber", "vertexNumber"}));
  for (const FieldObject* f = cls->getFirstField(); f != nullptr; f = f->getNext()) {
    SCOPED_TRACE(f->getFieldName());
    EXPECT_STREQ(f->getTypeName(), "u32");
    EXPECT_EQ(f->getFieldRequirement(), 0);
    EXPECT_EQ(f->getStorageSize(), 4);
    // The class name is built from the field name: "primitiveType" gives
    // "_sSerial::primitiveTypeField".
    EXPECT_EQ(std::string(f->getClass()->getClassName()), std::string("_sSerial::") + f->getFieldName() + "Field");
  }
  auto* list = static_cast<ov::_sSerial::_sPrimitiveList*>(cls->_create());
  const u32 values[] = {list->primitiveType, list->primitiveNumber, list->indexStart, list->indexNumber,
                        list->startNumber,   list->endNumber,       list->vertexNumber};
  // Here all fields start at 0, unlike "alphaRef" in the test records.
  for (u32 v : values) EXPECT_EQ(v, 0u);
  list->unlink();
}

}  // namespace

}  // namespace record_pattern_test
