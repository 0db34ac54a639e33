/*
 * Registers the test library and its reflected classes, giving them their registered names and
 * field tables, and supplies the operators by which Vec2 and Unused are written and read as plain
 * numbers. The hooks of Hooked append to one log, handed out by hookLog(), so a test can see which
 * hooks ran and in what order. exportSharedNode builds a small pair of linked objects for tests
 * that need a link into another database.
 */
#include "base/reflection/tests/TestClasses.h"

namespace test {

PALVOREN_DEFINE_LIBRARY(LibTest)

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Vec2& v) { return op << v.x << v.y; }
// Reads x before y, the order in which the matching operator writes them; changing one operator
// alone would swap the coordinates.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Vec2& v) { return op >> v.x >> v.y; }
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Unused& v) { return op << v.v; }
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Unused& v) { return op >> v.v; }

// Field types are given as text, not taken from the declarations: the s32 member m_id is listed as
// "int" and the float m_float as "f32". A value with a comma inside braces needs parentheses of
// its own, as (Vec2{1.0f, 2.0f}) has in Hooked's table, or the preprocessor would split it into
// two macro arguments.
PALVOREN_DEFINE_CLASS(Base, "test::Base", LibTest,
  PALVOREN_VALUE(m_count, "s32", 1, 0),
  PALVOREN_VALUE(m_scale, "float", 0, 1.5f),
  PALVOREN_VALUE(m_name, "palvoren::String", 0, ""))

PALVOREN_DEFINE_CLASS(Node, "test::Node", LibTest,
  PALVOREN_VALUE(m_id, "int", 1, 0),
  PALVOREN_LINK(m_next, palvoren::STRONG, 0))

PALVOREN_DEFINE_CLASS(Derived, "test::Derived", LibTest,
  PALVOREN_ARRAY(m_values, "u16", 0),
  PALVOREN_LINK(m_strong, palvoren::STRONG, 0),
  PALVOREN_LINK(m_weak, palvoren::WEAK, 0),
  PALVOREN_LINKS(m_children, "test::Node", 0))

PALVOREN_DEFINE_CLASS(Hooked, "test::Hooked", LibTest,
  PALVOREN_VALUE(m_point, "test::Vec2", 0, (Vec2{1.0f, 2.0f})))

// Registrars run newest first: the second twin's registrar comes first here
// so that the first twin registers first.
PALVOREN_DEFINE_CLASS(TwinSecond, "test::Twin", LibTest)
PALVOREN_DEFINE_CLASS(TwinFirst, "test::Twin", LibTest)

PALVOREN_DEFINE_CLASS(Everything, "test::Everything", LibTest,
  PALVOREN_VALUE(m_long, "long", 1, -1),
  PALVOREN_VALUE(m_ulong, "unsigned long", 1, 0),
  PALVOREN_VALUE(m_s32, "s32", 1, 0),
  PALVOREN_VALUE(m_u32, "u32", 1, 0),
  PALVOREN_VALUE(m_s16, "s16", 1, 0),
  PALVOREN_VALUE(m_u16, "u16", 1, 0),
  PALVOREN_VALUE(m_s8, "s8", 1, 0),
  PALVOREN_VALUE(m_u8, "u8", 1, 0),
  PALVOREN_VALUE(m_float, "f32", 1, 0.0f),
  PALVOREN_VALUE(m_bool, "bool", 1, true),
  PALVOREN_VALUE(m_string, "palvoren::String", 1, "none"),
  PALVOREN_VALUE(m_vec, "test::Vec2", 1, Vec2{}),
  PALVOREN_ARRAY(m_strings, "palvoren::String", 1),
  PALVOREN_ARRAY(m_floats, "float", 1),
  PALVOREN_LINKS(m_weakNodes, "test::Node", 1),
  PALVOREN_LINK(m_other, palvoren::WEAK, 1))

PALVOREN_DEFINE_CLASS(Numbers, "test::Numbers", LibTest,
  PALVOREN_ARRAY(m_longs, "long", 1),
  PALVOREN_ARRAY(m_ulongs, "unsigned long", 1),
  PALVOREN_ARRAY(m_s32s, "s32", 1),
  PALVOREN_ARRAY(m_u32s, "u32", 1),
  PALVOREN_ARRAY(m_s16s, "s16", 1),
  PALVOREN_ARRAY(m_u16s, "u16", 1),
  PALVOREN_ARRAY(m_s8s, "s8", 1),
  PALVOREN_ARRAY(m_u8s, "u8", 1),
  PALVOREN_ARRAY(m_floats, "float", 1),
  PALVOREN_ARRAY(m_bools, "bool", 1),
  PALVOREN_ARRAY(m_points, "test::Vec2", 1))

PALVOREN_DEFINE_CLASS(Ten, "test::Ten", LibTest,
  PALVOREN_VALUE(m_a, "s32", 1, 0),
  PALVOREN_VALUE(m_b, "s32", 1, 1),
  PALVOREN_VALUE(m_c, "s32", 1, 2),
  PALVOREN_VALUE(m_d, "s32", 1, 3),
  PALVOREN_VALUE(m_e, "float", 1, 0.0f),
  PALVOREN_VALUE(m_f, "float", 1, 1.0f),
  PALVOREN_VALUE(m_g, "float", 1, 2.0f),
  PALVOREN_VALUE(m_h, "float", 1, 3.0f),
  PALVOREN_VALUE(m_i, "palvoren::String", 1, "ten"),
  PALVOREN_VALUE(m_j, "bool", 1, false))

PALVOREN_DEFINE_CLASS(One, "test::One", LibTest,
  PALVOREN_VALUE(value, "s32", 1, 0))

PALVOREN_DEFINE_CLASS(EvoW, "test::EvoW", LibTest,
  PALVOREN_VALUE(m_kept, "s32", 1, 0),
  PALVOREN_VALUE(m_dropFixed, "s32", 0, 0),
  PALVOREN_VALUE(m_dropText, "palvoren::String", 0, ""),
  PALVOREN_VALUE(m_kept2, "float", 1, 0.0f))

PALVOREN_DEFINE_CLASS(EvoR, "test::EvoR", LibTest,
  PALVOREN_VALUE(m_kept, "s32", 1, 0),
  PALVOREN_VALUE(m_added, "s32", 1, 77),
  PALVOREN_VALUE(m_kept2, "float", 1, 0.0f))

PALVOREN_DEFINE_CLASS(EvoS, "test::EvoS", LibTest,
  PALVOREN_VALUE(m_kept, "u16", 1, 0))

int Hooked::s_accept = 1;

// The log is built on the first call and lives until the program ends. Entries pile up across
// tests, so a test that compares the whole log has to clear it first.
std::vector<std::string>& hookLog() {
  static std::vector<std::string> log;
  return log;
}

void Hooked::postCreate() { hookLog().push_back("postCreate"); }
void Hooked::preDestroy() { hookLog().push_back("preDestroy"); }
// Logs the version it was given, so version 7 leaves "postDeserialize 7". The answer comes from a
// static shared by all Hooked objects; a test that changes it must set it back to 1.
int Hooked::postDeserialize(int version) {
  hookLog().push_back("postDeserialize " + std::to_string(version));
  return s_accept;
}
void Hooked::preSerialize() { hookLog().push_back("preSerialize"); }
void Hooked::userCopy(const palvoren::Object*) { hookLog().push_back("userCopy"); }

SharedExport exportSharedNode(palvoren::ObjectDatabase& exporter) {
  auto* shared = make<Node>();
  exporter._strName = "lib";
  exporter.addObjectRecursive(shared);
  exporter.setExportSymbol(shared, "shared");
  auto* importer = make<Derived>();
  importer->m_strong = shared;
  // Assigning the raw pointer m_strong counts nothing, so the reference that this strong link
  // stands for is taken by hand.
  shared->link();
  return SharedExport{shared, importer};
}

}  // namespace test
