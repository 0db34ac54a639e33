/*
 * Pins down how Vector, Extensible, String and Tree count, store, copy and look up their elements.
 * The array and string tests check count and capacity apart from the contents, so a change of
 * growth policy shows up even when the values stay right. The Tree tests treat node indices as
 * part of the contract: nodes are numbered in insertion order and -1 stands for no node. The tests
 * share no containers, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/reflection/Extensible.h"
#include "base/reflection/String.h"
#include "base/reflection/Tree.h"
#include "base/reflection/Vector.h"

namespace containers_test {

using palvoren::Extensible;
using palvoren::String;
using palvoren::Tree;
using palvoren::Vector;

namespace {

// Sizing for overwrite gives the count and storage of setSize; elements with
// a constructor are still constructed, and a count of 0 is empty.
TEST(Vector, SizingForOverwriteGivesTheStorageOfSetSize) {
  Vector<int> values;
  values.setSize(3);
  values[0] = 7;
  ASSERT_TRUE(values.setSizeForOverwrite(5000));
  ASSERT_EQ(values.getSize(), 5000);
  ASSERT_NE(values.data(), nullptr);
  // The ints have no promised values after sizing for overwrite, so they are written before they
  // are read.
  for (int i = 0; i < 5000; ++i) values[i] = i * 3;
  for (int i = 0; i < 5000; ++i) ASSERT_EQ(values[i], i * 3);
  ASSERT_TRUE(values.setSizeForOverwrite(0));
  EXPECT_EQ(values.getSize(), 0);
  EXPECT_EQ(values.data(), nullptr);

  // The member initializer gives the type a constructor with a visible effect: 42 in a record
  // shows that it ran.
  struct Counted {
    int value = 42;
  };
  Vector<Counted> records;
  ASSERT_TRUE(records.setSizeForOverwrite(4));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(records[i].value, 42) << i;
}

TEST(Extensible, GrowthFollowsTheBlockSizeAndDoubling) {
  Extensible<int, 64u> a;
  EXPECT_EQ(a.getCapacity(), 0u);
  EXPECT_EQ(a.getPtr(), nullptr);
  // The counts must rise from step to step, because the loop below appends up to them and never
  // removes. Going from 129 to 1000 elements doubles 256 twice, to 1024.
  struct Step { u32 count; u32 capacity; } steps[] = {{1, 64}, {64, 64}, {65, 128}, {129, 256}, {1000, 1024}};
  for (const Step& s : steps) {
    while (a.getSize() < s.count) a.append(static_cast<int>(a.getSize()));
    EXPECT_EQ(a.getCapacity(), s.capacity) << s.count;
  }
  for (u32 i = 0; i < a.getSize(); ++i) ASSERT_EQ(a[i], static_cast<int>(i));
  a.trunc();
  EXPECT_EQ(a.getSize(), 0u);
  EXPECT_EQ(a.getCapacity(), 1024u);  // storage is kept for reuse
}

TEST(Extensible, ReserveSetsAnExactCapacityThatLaterDoubles) {
  Extensible<unsigned char, 64u> a;
  a.setReserve(100);
  EXPECT_EQ(a.getCapacity(), 100u);
  EXPECT_EQ(a.getSize(), 0u);
  // One element past the reserve doubles 100 to 200; rounding up to blocks of 64 would give 128.
  a.setSize(101);
  EXPECT_EQ(a.getCapacity(), 200u);
  a.setReserve(50);  // never shrinks
  EXPECT_EQ(a.getCapacity(), 200u);
}

TEST(Extensible, IndexPastTheEndGrowsAndCopiesAreDeep) {
  Extensible<String, 64u> a;
  // Index 10 on an empty array needs 10 + 1 elements, hence the size of 11.
  a[10] = "ten";
  EXPECT_EQ(a.getSize(), 11u);
  EXPECT_STREQ(a[3].c_str(), "");  // the new elements are constructed
  EXPECT_STREQ(a[10].c_str(), "ten");
  Extensible<String, 64u> b(a);
  b[10].set("changed");
  EXPECT_STREQ(a[10].c_str(), "ten");
  Extensible<String, 64u> c;
  c = b;
  EXPECT_EQ(c.getSize(), 11u);
  EXPECT_STREQ(c[10].c_str(), "changed");
  // Appending an element of the array itself survives the reallocation.
  Extensible<String, 64u> d;
  d.append("x");
  for (int i = 0; i < 200; ++i) d.append(d[0]);
  EXPECT_STREQ(d[200].c_str(), "x");
}

TEST(Extensible, CopyAndAppendRanges) {
  const int values[] = {1, 2, 3, 4, 5};
  // With blocks of 4, three values fit the first block; the fifth value exceeds it and doubles the
  // capacity to 8.
  Extensible<int, 4u> a;
  a.copy(values, 3);
  a.append(values + 3, 2);
  ASSERT_EQ(a.getSize(), 5u);
  EXPECT_EQ(a.getCapacity(), 8u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(a[static_cast<u32>(i)], i + 1);
}

TEST(String, CountsAndCapacities) {
  // The count includes the closing NUL and the capacity doubles from 4: 16 letters count 17, which
  // passes 16 and gives 32. Null text behaves as the empty string.
  struct Case { const char* text; u32 count; u32 capacity; } cases[] = {
      {nullptr, 1, 4}, {"", 1, 4}, {"abc", 4, 4}, {"abcd", 5, 8}, {"abcdefghijklmnop", 17, 32},
  };
  for (const Case& c : cases) {
    String s(c.text);
    EXPECT_EQ(s.getSize(), c.count) << (c.text ? c.text : "null");
    EXPECT_EQ(s.getCapacity(), c.capacity) << (c.text ? c.text : "null");
    EXPECT_STREQ(s.c_str(), c.text ? c.text : "");
  }
  String s;
  EXPECT_EQ(s.getSize(), 1u);
  EXPECT_EQ(s.getCapacity(), 4u);
}

TEST(String, SetAppendCompare) {
  String s("abc");
  s.set(nullptr);
  EXPECT_STREQ(s.c_str(), "");
  EXPECT_EQ(s.getCapacity(), 4u);

  String ab("ab");
  ab += String();
  EXPECT_EQ(ab.getSize(), 3u);
  // The two terminators merge into one: 3 + 3 - 1 = 5, which outgrows a capacity of 4.
  ab += String("cd");
  EXPECT_EQ(ab.getSize(), 5u);
  EXPECT_EQ(ab.getCapacity(), 8u);
  EXPECT_STREQ(ab.c_str(), "abcd");
  // Source and target are the same string, and the 9 characters needed exceed the capacity of 8,
  // so the text must survive its own reallocation.
  ab += ab;
  EXPECT_STREQ(ab.c_str(), "abcdabcd");

  String joined = String("foo") + String("bar");
  EXPECT_STREQ(joined.c_str(), "foobar");
  EXPECT_EQ(joined.getSize(), 7u);

  EXPECT_TRUE(String("x") == String("x"));
  EXPECT_FALSE(String("x") == String("y"));
  EXPECT_TRUE(String("abc") < String("abd"));
  EXPECT_FALSE(String("abd") < String("abc"));

  // The new text lies inside the string's own buffer, so source and target overlap.
  String self("self");
  self.set(self.c_str() + 2);
  EXPECT_STREQ(self.c_str(), "lf");
}

TEST(String, FormatReturnsTheLengthAndCutsLongText) {
  String s;
  EXPECT_EQ(s.format("%d", 42), 2);
  EXPECT_STREQ(s.c_str(), "42");
  EXPECT_EQ(s.getSize(), 3u);
  std::string big(400, 'q');
  // The result is the length kept after cutting, not the 400 that snprintf would report.
  EXPECT_EQ(s.format("%s", big.c_str()), 255);
  EXPECT_EQ(std::string(s.c_str()), std::string(255, 'q'));
}

TEST(Tree, InsertionLinksNodesByIndex) {
  Tree<int, int> t;
  EXPECT_EQ(t.find(5), -1);
  EXPECT_EQ(t.insert(5, 50), 0);
  EXPECT_EQ(t.insert(3, 30), 1);
  EXPECT_EQ(t.insert(8, 80), 2);
  // The refused insert leaves the first value in place, which is why key 3 still gives 30 below.
  EXPECT_EQ(t.insert(3, 31), -1);  // equal key: not inserted
  ASSERT_EQ(t.getSize(), 3);
  EXPECT_EQ(t.getRoot(), 0);
  EXPECT_EQ(t.getNode(0).left, 1);
  EXPECT_EQ(t.getNode(0).right, 2);
  EXPECT_EQ(t.getNode(0).parent, -1);
  EXPECT_EQ(t.getNode(1).parent, 0);
  EXPECT_EQ(t.getNode(2).parent, 0);
  EXPECT_EQ(t.getNode(1).left, -1);
  EXPECT_EQ(t.getValue(t.find(3)), 30);
  EXPECT_EQ(t.find(4), -1);
  t.clear();
  EXPECT_EQ(t.getSize(), 0);
  EXPECT_EQ(t.find(5), -1);
  EXPECT_EQ(t.insert(7, 70), 0);
  EXPECT_EQ(t.getRoot(), 0);
}

TEST(Tree, StringAndPointerKeys) {
  Tree<String, int> names;
  const char* words[] = {"pear", "apple", "zebra", "mango", "apple"};
  // The second "apple" is refused, which leaves four nodes and the value 1 from its first
  // insertion.
  for (int i = 0; i < 5; ++i) names.insert(String(words[i]), i);
  EXPECT_EQ(names.getSize(), 4);
  EXPECT_EQ(names.getValue(names.find(String("mango"))), 3);
  EXPECT_EQ(names.getValue(names.find(String("apple"))), 1);

  int objects[4];
  Tree<int*, int> byAddress;
  // The keys are the addresses themselves; the ints are never read, so they need no values.
  for (int i = 3; i >= 0; --i) byAddress.insert(&objects[i], i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(byAddress.getValue(byAddress.find(&objects[i])), i);
}

}  // namespace

}  // namespace containers_test
