// Reflected classes of the test library "test", shared by the reflection
// tests, fuzz targets and benchmarks.
#pragma once

#include <string>
#include <vector>

#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/ReflectionKit.h"

namespace test {

// A new object of a registered class, owned by the caller.
template <typename T>
T* make() {
  return static_cast<T*>(T::getClassObject()->_create());
}

class LibTest : public palvoren::LibraryOf<LibTest> {
 public:
  const char* getLibraryName() const override { return "test"; }
  int getVersion() const override { return 7; }
  bool testVersion(int version) const override { return isVersionWithin(version, 7, 7); }
};

// A value type of the test library, written as two floats.
struct Vec2 {
  float x = 0;
  float y = 0;
  bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
};
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Vec2& v);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Vec2& v);

// A value type no class uses: its field template instances stay unregistered
// until a test registers them.
struct Unused {
  s32 v = 0;
};
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Unused& v);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Unused& v);

}  // namespace test

PALVOREN_VALUE_TYPE(test::Vec2, "test::Vec2", 8, test::LibTest)
PALVOREN_VALUE_TYPE(test::Unused, "test::Unused", 4, test::LibTest)

namespace test {

class Base : public palvoren::Object {
  PALVOREN_CLASS(Base, palvoren::Object)
 public:
  s32 m_count;
  float m_scale;
  palvoren::String m_name;
};

class Node : public palvoren::Object {
  PALVOREN_CLASS(Node, palvoren::Object)
 public:
  s32 m_id;
  Node* m_next;  // strong
};

class Derived : public Base {
  PALVOREN_CLASS(Derived, Base)
 public:
  palvoren::Vector<u16> m_values;
  Node* m_strong;
  Node* m_weak;
  palvoren::ObjectVector<Node, true> m_children;
};

// Records every hook into hookLog().
class Hooked : public Base {
  PALVOREN_CLASS(Hooked, Base)
 public:
  Vec2 m_point;

  void postCreate() override;
  void preDestroy() override;
  int postDeserialize(int version) override;
  void preSerialize() override;
  void userCopy(const palvoren::Object* source) override;

  // postDeserialize answers this (1 accepts the object).
  static int s_accept;
};
std::vector<std::string>& hookLog();

// Two classes registered under one name, "test::Twin"; TwinFirst registers
// first.
class TwinFirst : public palvoren::Object {
  PALVOREN_CLASS(TwinFirst, palvoren::Object)
};
class TwinSecond : public palvoren::Object {
  PALVOREN_CLASS(TwinSecond, palvoren::Object)
};

// A weak object array and every built-in value type.
class Everything : public palvoren::Object {
  PALVOREN_CLASS(Everything, palvoren::Object)
 public:
  vud::Long m_long;
  vud::ULong m_ulong;
  s32 m_s32;
  u32 m_u32;
  s16 m_s16;
  u16 m_u16;
  s8 m_s8;
  u8 m_u8;
  float m_float;
  bool m_bool;
  palvoren::String m_string;
  Vec2 m_vec;
  palvoren::Vector<palvoren::String> m_strings;
  palvoren::Vector<float> m_floats;
  palvoren::ObjectVector<Node, false> m_weakNodes;
  Everything* m_other;  // weak
};

// Arrays of every number type and two that are not read in bulk.
class Numbers : public palvoren::Object {
  PALVOREN_CLASS(Numbers, palvoren::Object)
 public:
  palvoren::Vector<vud::Long> m_longs;
  palvoren::Vector<vud::ULong> m_ulongs;
  palvoren::Vector<s32> m_s32s;
  palvoren::Vector<u32> m_u32s;
  palvoren::Vector<s16> m_s16s;
  palvoren::Vector<u16> m_u16s;
  palvoren::Vector<s8> m_s8s;
  palvoren::Vector<u8> m_u8s;
  palvoren::Vector<float> m_floats;
  palvoren::Vector<bool> m_bools;
  palvoren::Vector<Vec2> m_points;
};

// Ten value fields, for the creation benchmark.
class Ten : public palvoren::Object {
  PALVOREN_CLASS(Ten, palvoren::Object)
 public:
  s32 m_a, m_b, m_c, m_d;
  float m_e, m_f, m_g, m_h;
  palvoren::String m_i;
  bool m_j;
};

// One s32 field: the smallest object file.
class One : public palvoren::Object {
  PALVOREN_CLASS(One, palvoren::Object)
 public:
  s32 value;
};

// Three versions of one class, registered under names of equal length so that
// a file written with one can be renamed to another: EvoW is the writer's,
// EvoR dropped m_dropFixed and m_dropText and added m_added, EvoS changed the
// size of m_kept.
class EvoW : public palvoren::Object {
  PALVOREN_CLASS(EvoW, palvoren::Object)
 public:
  s32 m_kept;
  s32 m_dropFixed;
  palvoren::String m_dropText;
  float m_kept2;
};
class EvoR : public palvoren::Object {
  PALVOREN_CLASS(EvoR, palvoren::Object)
 public:
  s32 m_kept;
  s32 m_added;
  float m_kept2;
};
class EvoS : public palvoren::Object {
  PALVOREN_CLASS(EvoS, palvoren::Object)
 public:
  u16 m_kept;
};

// Names `exporter` "lib" and lists in it a new node exported as "shared",
// then makes a test::Derived whose strong link m_strong points at that node
// (the link holds its reference). The caller owns the creation references of
// both objects.
struct SharedExport {
  test::Node* shared;
  test::Derived* importer;
};
SharedExport exportSharedNode(palvoren::ObjectDatabase& exporter);

}  // namespace test
