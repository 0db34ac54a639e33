/*
 * Sends a reflected record through scene-database files and checks that what comes back equals
 * what went in. A builder fills one record with fixed values, one serializer writes it into a
 * temporary directory, a second serializer reads it, and a field-by-field comparison decides. The
 * failure test cuts a written image short in memory and expects a null root plus a message on
 * stderr. Records come from the class object's creator and go back through unlink, the loaded ones
 * as well as the built ones.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/reflection/ReflectionKit.h"
#include "base/reflection/Serializer.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vertex.h"
#include "engine/math/tests/StreamBytes.h"
#include "testkit/CaptureOutput.h"
#include "testkit/TempDir.h"

namespace scene_file_test {

using namespace ov;

using namespace _sSerial;
using ::mathtest::Bytes;

namespace mathtest {

// A record of the engine's library holding every kind of math field, saved
// and loaded as a scene-database file.
class Shape : public palvoren::Object {
  PALVOREN_CLASS(Shape, palvoren::Object)
 public:
  _sVector3d m_centre;
  _sVector4d m_sphere;
  _sColor8 m_tint;
  _sQuaternion m_turn;
  _sMatrix34 m_local;
  palvoren::Vector<_sVertexPNCT> m_vertices;
  palvoren::Vector<_sVertexPbCT2W4> m_skinned;
};

PALVOREN_DEFINE_CLASS(Shape, "mathtest::Shape", _sSerial::Lib_sSerial,
                      PALVOREN_VALUE(m_centre, "_sVector3d", 1, _sVector3d::zero),
                      PALVOREN_VALUE(m_sphere, "_sVector4d", 1, _sVector4d::zero),
                      PALVOREN_VALUE(m_tint, "_sColor8", 1, _sColor8::white),
                      PALVOREN_VALUE(m_turn, "_sQuaternion", 1, _sQuaternion::unit),
                      PALVOREN_VALUE(m_local, "_sMatrix34", 1, _sMatrix34::unit),
                      PALVOREN_ARRAY(m_vertices, "_sVertexPNCT", 1), PALVOREN_ARRAY(m_skinned, "_sVertexPbCT2W4", 1))

}  // namespace mathtest

namespace {

using mathtest::Shape;
using palvoren::Serializer;

// Builds the record through the class object and hands it to the caller, who has to unlink it.
Shape* makeShape() {
  auto* s = static_cast<Shape*>(Shape::getClassObject()->_create());
  s->m_centre = {1, 2, 3};
  s->m_sphere = {1, 2, 3, 9.5f};
  s->m_tint = _sColor8::skyblue;
  s->m_turn = {0, 0.6f, 0, 0.8f};
  // Row is i / 4 and column i % 4, so i = 7 puts 3.5 in m[1][3]. Multiples of one half are exact
  // floats, which lets the comparison ask for equality.
  for (int i = 0; i < 12; ++i) s->m_local.m[i / 4][i % 4] = static_cast<f32>(i) * 0.5f;
  // At 36 bytes a vertex this array holds 10800 bytes, far more than the 2000 that the cut test
  // takes off the end.
  s->m_vertices.setSize(300);
  for (int i = 0; i < 300; ++i) {
    const f32 f = static_cast<f32>(i);
    // Vertex 150 gets position (150, -150, 37.5), colour 0xFF000096 and uv (0.5, 0.5). Since the
    // values follow the index, a skipped or swapped element shows up.
    s->m_vertices[i] = {{f, -f, f * 0.25f}, {0, 1, 0}, 0xFF000000u | static_cast<u32>(i), {f / 300, 1 - f / 300}};
  }
  s->m_skinned.setSize(2);
  // The short normal takes both ends of the 16-bit range, and its fourth word holds data too.
  s->m_skinned[0] = {{1, 2, 3}, {-32768, 0, 32767, 0x1234}, {1, 2, 3, 4}, 0xAABBCCDDu, {0, 0}, {1, 1}, 0x01020304u,
                     0x05060708u};
  s->m_skinned[1] = s->m_skinned[0];
  // The two elements now differ in the pad word alone.
  s->m_skinned[1].normal.pad = -1;
  return s;
}

// The size checks are ASSERTs because the loops index both arrays by the size of the first. A
// failed ASSERT returns from this helper only; the calling test carries on.
void expectSame(const Shape* a, const Shape* b) {
  EXPECT_EQ(a->m_centre, b->m_centre);
  EXPECT_EQ(a->m_sphere, b->m_sphere);
  EXPECT_EQ(a->m_tint, b->m_tint);
  EXPECT_EQ(a->m_turn, b->m_turn);
  EXPECT_EQ(a->m_local, b->m_local);
  ASSERT_EQ(a->m_vertices.getSize(), b->m_vertices.getSize());
  for (int i = 0; i < a->m_vertices.getSize(); ++i) ASSERT_EQ(a->m_vertices[i], b->m_vertices[i]) << i;
  ASSERT_EQ(a->m_skinned.getSize(), b->m_skinned.getSize());
  for (int i = 0; i < a->m_skinned.getSize(); ++i) EXPECT_EQ(a->m_skinned[i], b->m_skinned[i]) << i;
}

class SceneFiles : public testing::Test {
 protected:
  std::string path(const char* name) const { return dir.file(name); }

  vrtest::TempDir dir{"scene_files"};
};

TEST_F(SceneFiles, RecordsSaveAndLoadUnderEveryExtension) {
  Shape* original = makeShape();
  for (const char* name : {"shape.efo", "shape.efs", "shape.efz"}) {
    Serializer writer;
    ASSERT_TRUE(writer.serialize(original, path(name).c_str())) << name;
    Serializer reader;
    palvoren::Object* root = reader.deserialize(path(name).c_str());
    const Shape* loaded = Shape::dynamicCast(root);
    ASSERT_NE(loaded, nullptr) << name;
    expectSame(original, loaded);
    // The loaded tree is released in each round, while the source record serves all three file
    // names.
    root->unlink();
  }
  original->unlink();
}

TEST_F(SceneFiles, CutFileIsRefusedWithoutHarm) {
  Shape* original = makeShape();
  Serializer writer;
  ASSERT_TRUE(writer.serialize(original, path("whole.efo").c_str()));
  // Only the bytes of the file matter from here on, so the record can go.
  original->unlink();
  std::ifstream in(path("whole.efo"), std::ios::binary);
  // The extra parentheses around the first iterator keep this line from being parsed as a function
  // declaration.
  const Bytes image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Cut inside the vertex data: the reader meets the end of the data in the
  // middle of a vertex.
  Serializer reader;
  palvoren::Object* root = nullptr;
  const std::string said = vrtest::captureStderr([&] {
    // The buffer itself stays whole; the length passed in is what ends the data 2000 bytes early.
    root = reader.deserializeFromMemory(image.data(), static_cast<u32>(image.size() - 2000),
                                        Serializer::BUFFER_TYPE_DETECT);
  });
  EXPECT_EQ(root, nullptr);
  EXPECT_NE(said.find("ChunkProcessorBinary"), std::string::npos) << said;
}

}  // namespace

}  // namespace scene_file_test
