/*
 * Exercises the reflection runtime through a few test classes: the class tree and its text dump,
 * lookup by name, library versions, object lifetime and cloning. The registry is shared between
 * tests, so they only read it or make calls that leave it unchanged. Objects come from make<>()
 * with one reference, which the test gives back with unlink() or hands to a strong link. Hooks
 * write to one shared log, so a test that checks the log clears it first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <string>

#include "base/reflection/ObjectSystem.h"
#include "base/reflection/tests/TestClasses.h"
#include "testkit/CaptureOutput.h"

namespace object_test {

using palvoren::ClassObject;
using palvoren::Object;

namespace {

palvoren::ObjectSystem* registry() { return Object::getObjectSystem(); }

using test::make;

// The lines of a dump that belong to the subtree starting with `head`.
std::string subtree(const std::string& dump, const std::string& head) {
  std::istringstream in(dump);
  std::string line, out;
  // npos means the head has not been found yet. Afterwards depth holds its indent, and lines are
  // kept while they are indented further: with a head at 2, lines at 4 and 6 belong to it and the
  // next line at 2 ends the search.
  size_t depth = std::string::npos;
  while (std::getline(in, line)) {
    size_t indent = line.find_first_not_of(' ');
    if (depth == std::string::npos) {
      if (line.compare(indent, head.size(), head) == 0) {
        depth = indent;
        out += line + "\n";
      }
    } else if (indent > depth) {
      out += line + "\n";
    } else {
      break;
    }
  }
  return out;
}

std::string captureDump() {
  return vrtest::captureStdout([] { registry()->dump(); });
}

TEST(ObjectSystem, DumpShowsTheClassTreeNewestSubClassFirst) {
  std::string dump = captureDump();
  EXPECT_EQ(dump.rfind("+ [ palvoren::Object ] : <palvoren : ver.1005> :\n", 0), 0u);
  EXPECT_EQ(subtree(dump, "+ [ test::Base ]"),
            "  + [ test::Base ] : <test : ver.7> : (m_count s32) (m_scale float) (m_name String)\n"
            "    + [ test::Derived ] : <test : ver.7> : (m_values Vector) (m_strong ObjectId) (m_weak ObjectId)"
            " (m_children ObjectVector)\n"
            "    + [ test::Hooked ] : <test : ver.7> : (m_point Vec2)\n");
  // Field classes hang under their kind, named after the namespace and member.
  EXPECT_NE(dump.find("      + [ palvoren::PrimitiveField<s32> ] : <palvoren : ver.1005> :\n"
                      "        + [ test::"),
            std::string::npos);
  // The newline in front pins the whole indent, so the depth is checked too: eight spaces put
  // m_countField below PrimitiveField<s32>, while m_childrenField sits one level higher at six.
  EXPECT_NE(dump.find("\n        + [ test::m_countField ] : <test : ver.7> :\n"), std::string::npos);
  EXPECT_NE(dump.find("\n      + [ test::m_childrenField ] : <test : ver.7> :\n"), std::string::npos);
  EXPECT_NE(dump.find("\n      + [ palvoren::PrimitiveField<test::Vec2> ] : <test : ver.7> :\n"), std::string::npos);
}

TEST(ObjectSystem, FirstClassKeepsASharedName) {
  ClassObject* first = test::TwinFirst::getClassObject();
  ClassObject* second = test::TwinSecond::getClassObject();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(registry()->getClassByName("test::Twin"), first);
  // The second is still linked under its super class.
  EXPECT_EQ(second->getSuperClass(), Object::getClassObject());
  EXPECT_EQ(subtree(captureDump(), "+ [ test::Twin ]"), "  + [ test::Twin ] : <test : ver.7> :\n");
  EXPECT_EQ(registry()->getClassByName("test::Nothing"), nullptr);
  EXPECT_EQ(registry()->getClassByName(nullptr), nullptr);
}

TEST(ObjectSystem, LibrariesAreFoundByNameAndTestTheirVersions) {
  palvoren::LibraryBase* palvorenLib = palvoren::Libpalvoren::getLibrary();
  EXPECT_EQ(registry()->getLibraryByName("palvoren"), palvorenLib);
  EXPECT_EQ(registry()->getLibraryByName("test"), test::LibTest::getLibrary());
  EXPECT_EQ(registry()->getLibraryByName("none"), nullptr);
  EXPECT_STREQ(palvorenLib->getLibraryName(), "palvoren");
  EXPECT_EQ(palvorenLib->getVersion(), 1005);
  // 1000, 1003 and 1005 pass for version 1005, but 999 and the newer 1006 do not. The values near
  // INT_MIN guard against wrapping arithmetic: 1005 - INT_MIN does not fit in an int, and INT_MIN
  // + 999 is the largest int from which subtracting 1000 overflows.
  struct { int version; bool accepted; } cases[] = {
      {999, false}, {1000, true}, {1003, true}, {1005, true}, {1006, false}, {-1, false}, {0x7FFFFFFF, false},
      {INT_MIN, false}, {INT_MIN + 999, false}};
  for (auto c : cases) EXPECT_EQ(palvorenLib->testVersion(c.version), c.accepted) << c.version;
  // Registering again, or null, changes nothing.
  s32 count = registry()->getNumLibraries();
  registry()->registerLibrary(palvorenLib);
  registry()->registerLibrary(nullptr);
  registry()->unregisterLibrary(nullptr);
  EXPECT_EQ(registry()->getNumLibraries(), count);
  EXPECT_LT(palvorenLib->getIndex(), test::LibTest::getLibrary()->getIndex());
}

TEST(ClassObject, TreeQueries) {
  ClassObject* root = Object::getClassObject();
  ClassObject* base = test::Base::getClassObject();
  ClassObject* derived = test::Derived::getClassObject();
  // isSubClassOf counts a class as its own sub class, but isSuperClassOf further down does not, so
  // the two are not mirror images for equal arguments.
  EXPECT_TRUE(derived->isSubClassOf(derived));
  EXPECT_TRUE(derived->isSubClassOf(root));
  EXPECT_FALSE(base->isSubClassOf(derived));
  EXPECT_TRUE(base->isSuperClassOf(derived));
  EXPECT_TRUE(root->isSuperClassOf(derived));
  EXPECT_FALSE(derived->isSuperClassOf(derived));
  EXPECT_FALSE(derived->isSuperClassOf(nullptr));
  EXPECT_NE(base->getFieldByName("m_count"), nullptr);
  EXPECT_EQ(derived->getFieldByName("m_count"), nullptr);  // a super class's field
  EXPECT_EQ(derived->getFieldByName(nullptr), nullptr);
  EXPECT_EQ(base->getLibrary(), test::LibTest::getLibrary());
  EXPECT_STREQ(root->getClassName(), "palvoren::Object");
  EXPECT_EQ(root->getSuperClass(), nullptr);
  EXPECT_FALSE(palvoren::FieldObject::getClassObject()->isConcrete());
  EXPECT_EQ(palvoren::FieldObject::getClassObject()->_create(), nullptr);
  // A link to the node's own class targets the finished class object.
  auto* next = static_cast<palvoren::ObjectFieldAbstract*>(test::Node::getClassObject()->getFieldByName("m_next"));
  EXPECT_EQ(next->getTargetClass(), test::Node::getClassObject());
}

TEST(Object, CreationGivesInitialValuesAndTheClass) {
  test::Derived* d = make<test::Derived>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->getRefCount(), 1);
  EXPECT_EQ(d->getClass(), test::Derived::getClassObject());
  EXPECT_EQ(d->m_count, 0);
  EXPECT_EQ(d->m_scale, 1.5f);
  EXPECT_STREQ(d->m_name.c_str(), "");
  EXPECT_EQ(d->m_values.getSize(), 0);
  EXPECT_EQ(d->m_values.data(), nullptr);
  EXPECT_EQ(d->m_strong, nullptr);
  EXPECT_EQ(d->m_weak, nullptr);
  EXPECT_EQ(d->m_children.getSize(), 0);
  EXPECT_EQ(test::Derived::dynamicCast(d), d);
  EXPECT_EQ(test::Base::dynamicCast(d), d);
  EXPECT_EQ(test::Node::dynamicCast(d), nullptr);
  EXPECT_EQ(test::Node::dynamicCast(static_cast<Object*>(nullptr)), nullptr);
  d->unlink();

  Object* bare = Object::_create("here.cpp", 12);
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(bare->getClass(), Object::getClassObject());
  bare->unlink();
}

TEST(Object, HooksRunInLifeOrder) {
  test::hookLog().clear();
  auto* h = make<test::Hooked>();
  EXPECT_EQ(h->m_point, (test::Vec2{1.0f, 2.0f}));
  h->m_point = {3.0f, 4.0f};
  // The clone is created like a new object and then filled, so 3 and 4 must replace the initial 1
  // and 2.
  Object* copy = ClassObject::clone(h, true);
  EXPECT_EQ(static_cast<test::Hooked*>(copy)->m_point, (test::Vec2{3.0f, 4.0f}));
  copy->unlink();
  h->link();
  h->unlink();
  h->unlink();
  // In order: h is created, the clone is created, userCopy runs within the clone call, the clone
  // dies, then h dies. The extra link() kept h alive through its first unlink().
  EXPECT_EQ(test::hookLog(),
            (std::vector<std::string>{"postCreate", "postCreate", "userCopy", "preDestroy", "preDestroy"}));
}

TEST(Object, StrongLinksHoldReferencesAndTheLastUnlinkDestroys) {
  test::hookLog().clear();
  auto* d = make<test::Derived>();
  auto* strong = make<test::Node>();
  auto* weak = make<test::Node>();
  const auto* strongField =
      static_cast<palvoren::ObjectFieldAbstract*>(test::Derived::getClassObject()->getFieldByName("m_strong"));
  const auto* weakField =
      static_cast<palvoren::ObjectFieldAbstract*>(test::Derived::getClassObject()->getFieldByName("m_weak"));
  EXPECT_TRUE(strongField->isStrongLink());
  EXPECT_FALSE(weakField->isStrongLink());
  // Setting through the field object does the counting that a plain assignment to the member
  // leaves out: strong goes from 1 to 2, weak stays at 1.
  strongField->set(d, strong);
  weakField->set(d, weak);
  EXPECT_EQ(strong->getRefCount(), 2);
  EXPECT_EQ(weak->getRefCount(), 1);
  EXPECT_EQ(strong->link(), strong);
  EXPECT_EQ(strong->getRefCount(), 3);
  strong->unlink();
  // Replacing a strong link releases the old target.
  strongField->set(d, weak);
  // weak now has two references, its creation one and the one from m_strong; m_weak, which also
  // points to it, adds none.
  EXPECT_EQ(strong->getRefCount(), 1);
  EXPECT_EQ(weak->getRefCount(), 2);
  strongField->set(d, strong);
  d->unlink();  // releases the strong target only
  EXPECT_EQ(strong->getRefCount(), 1);
  EXPECT_EQ(weak->getRefCount(), 1);
  strong->unlink();
  weak->unlink();

  auto* h = make<test::Hooked>();
  h->link();
  h->unlink();
  EXPECT_TRUE(test::hookLog().size() == 1);  // postCreate only: still alive
  h->unlink();
  EXPECT_EQ(test::hookLog().back(), "preDestroy");
}

TEST(ClassObject, CloneDeepAgainstShallow) {
  auto* d = make<test::Derived>();
  auto* strong = make<test::Node>();
  auto* tail = make<test::Node>();
  auto* weak = make<test::Node>();
  auto* child = make<test::Node>();
  strong->m_id = 5;
  strong->m_next = tail;  // the creation reference moves to the link
  // Plain assignment adds no count, so d now owns the only reference to strong, and through it
  // tail. The test therefore unlinks neither of them; the last d->unlink() releases both.
  d->m_strong = strong;
  // m_weak takes no reference, so the creation reference of weak stays with the test and is given
  // back near the end.
  d->m_weak = weak;
  d->m_count = 9;
  d->m_name = "named";
  d->m_values.setSize(2);
  d->m_values[0] = 7;
  d->m_values[1] = 8;
  d->m_children.setSize(2);
  // Unlike the assignments above, set() on the vector takes its own reference. child goes to 2
  // here and back to 1 with the unlink, leaving the vector as owner.
  d->m_children.set(0, child);
  child->unlink();

  // A shallow clone shares its targets and takes a reference for each strong one: strong and child
  // rise from 1 to 2, weak stays at 1. The value vector gets storage of its own.
  auto* shallow = static_cast<test::Derived*>(ClassObject::clone(d, false));
  EXPECT_EQ(shallow->m_strong, strong);
  EXPECT_EQ(strong->getRefCount(), 2);
  EXPECT_EQ(shallow->m_weak, weak);
  EXPECT_EQ(weak->getRefCount(), 1);
  EXPECT_EQ(shallow->m_children[0], child);
  EXPECT_EQ(shallow->m_children[1], nullptr);
  EXPECT_EQ(child->getRefCount(), 2);
  EXPECT_EQ(shallow->m_count, 9);
  EXPECT_STREQ(shallow->m_name.c_str(), "named");
  ASSERT_EQ(shallow->m_values.getSize(), 2);
  EXPECT_NE(shallow->m_values.data(), d->m_values.data());
  EXPECT_EQ(shallow->m_values[1], 8);

  // A deep clone makes new objects behind strong links, so strong and child stay at the 2
  // references held by d and shallow. The weak link is still copied as a plain pointer to the same
  // target.
  auto* deep = static_cast<test::Derived*>(ClassObject::clone(d, true));
  ASSERT_NE(deep->m_strong, nullptr);
  EXPECT_NE(deep->m_strong, strong);
  EXPECT_EQ(deep->m_strong->getRefCount(), 1);
  EXPECT_EQ(deep->m_strong->m_id, 5);
  ASSERT_NE(deep->m_strong->m_next, nullptr);
  EXPECT_NE(deep->m_strong->m_next, tail);  // cloned all the way down
  EXPECT_EQ(strong->getRefCount(), 2);
  EXPECT_EQ(tail->getRefCount(), 1);
  EXPECT_EQ(deep->m_weak, weak);
  EXPECT_EQ(weak->getRefCount(), 1);
  EXPECT_NE(deep->m_children[0], child);
  EXPECT_EQ(deep->m_children[0]->getRefCount(), 1);
  EXPECT_EQ(deep->m_children[1], nullptr);
  EXPECT_EQ(child->getRefCount(), 2);

  EXPECT_EQ(ClassObject::clone(nullptr, true), nullptr);
  deep->unlink();
  shallow->unlink();
  EXPECT_EQ(strong->getRefCount(), 1);
  EXPECT_EQ(child->getRefCount(), 1);
  // d still points to weak when it is destroyed here, which works because the end of d releases
  // strong targets only.
  weak->unlink();
  d->unlink();
}

}  // namespace

}  // namespace object_test
