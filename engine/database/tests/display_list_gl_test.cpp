// The buffers on a real GL (Mesa under a private Xvfb): what the driver holds
// after the set-up, read back with glGetBufferSubData.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/database/tests/GeometryFixtures.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/GLHelper.h"
#include "testkit/XvfbSuite.h"

namespace display_list_gl_test {

namespace {

using namespace geometrytest;
using ov::_sScene;
using ov::_sSystem;
using ov::g_gl;
using ov::_sSerial::_sVertexArrayPNCT;
// The restart marker expected in a rebuilt strip: the largest u16, which begins a new strip and
// names no vertex.
constexpr u16 R = 0xFFFF;

// Runs the graphics set-up on a 64 x 64 window with primitive restart switched on. Lists given to
// keep() are terminated and released at the end, so a test must not unlink them itself.
class BuffersOnGL : public vrtest::XvfbSuite {
 protected:
  void SetUp() override {
    XvfbSuite::SetUp();
    if (IsSkipped()) return;
    m_savedFlags = _sSystem::ulFlags;
    _sSystem::ulWindowSizeX = 64;
    _sSystem::ulWindowSizeY = 64;
    _sScene::initializeGraph(nullptr);
    ASSERT_NE(_sSystem::ulFlags & _sSystem::FLAG_GRAPHICS_READY, 0u);
    ASSERT_TRUE(ov::g_glh_helper.has(ov::GLCap::vertex_buffer_object));
    _sSystem::ulFlags |= _sSystem::FLAG_PRIMITIVE_RESTART;
  }
  void TearDown() override {
    // Lists go before terminateGraph, so that their buffers are deleted while the graphics are
    // still up. After a skipped set-up the vector is empty and the loop does nothing.
    for (_sDisplayList* list : m_lists) {
      list->terminate();
      list->unlink();
    }
    if (IsSkipped()) return;
    _sScene::terminateGraph();
    _sSystem::ulFlags = m_savedFlags;
  }

  _sDisplayList* keep(_sDisplayList* list) {
    m_lists.push_back(list);
    return list;
  }
  // initialize on each, then the restart step, as the database's set-up does.
  void setUp() {
    // Lists are set up in the order they were kept. The tests keep an owner before its sharers, so
    // its buffer exists when a sharer's range is looked at.
    for (_sDisplayList* list : m_lists) ASSERT_TRUE(list->initialize());
    _sDisplayList::finishRestart(m_lists);
  }

  // Reads count indices of two bytes each from the start of the buffer, then unbinds it so that no
  // binding leaks into the next step.
  static std::vector<u16> bufferIndices(u32 name, u32 count) {
    std::vector<u16> out(count);
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, name);
    g_gl.glGetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, count * 2, out.data());
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    return out;
  }

  std::vector<_sDisplayList*> m_lists;
  u32 m_savedFlags = 0;
};

// The strips 0 1 2 3 and 6 7 8 are stitched by the repeated 3 and 6. One marker takes the place of
// these two extra indices, so 9 entries become 4 + 1 + 3 = 8. The array in memory keeps its 9
// entries, and the last 8 is a leftover behind the new range.
TEST_F(BuffersOnGL, AnOwnersBufferHoldsTheRebuiltStrip) {
  _sDisplayList* owner = keep(makeList({0, 1, 2, 3, 3, 6, 6, 7, 8}, kTriangleStrip, 0, 9));
  setUp();
  const _sPrimitiveList* p = owner->primitiveList[0];
  EXPECT_EQ(p->indexStart, 0u);
  EXPECT_EQ(p->indexNumber, 8u);
  EXPECT_EQ(p->endNumber, 8u);
  EXPECT_EQ(owner->getIndexBufferNumber(), 8u);
  ASSERT_NE(owner->getIndexBufferObject(), 0u);
  EXPECT_EQ(bufferIndices(owner->getIndexBufferObject(), 8), (std::vector<u16>{0, 1, 2, 3, R, 6, 7, 8}));
  EXPECT_EQ(indicesOf(owner), (std::vector<u16>{0, 1, 2, 3, R, 6, 7, 8, 8}));
}

// The owner's range shrinks from 9 to 8, so the sharer's start moves from 9 to 8. Its own 8
// indices stay 8: the second 12 becomes the marker, but both 15s remain. Triangle 15 16 17 began
// at odd position 5 of the range and now begins at position 1 after the marker, also odd, which
// keeps its winding.
TEST_F(BuffersOnGL, ASharersRangeFollowsTheOwnersInTheOneBuffer) {
  _sDisplayList* owner =
      keep(makeList({0, 1, 2, 3, 3, 6, 6, 7, 8, 10, 11, 12, 12, 15, 15, 16, 17}, kTriangleStrip, 0, 9));
  _sDisplayList* sharer = keep(makeList({}, kTriangleStrip, 9, 8, owner));
  setUp();
  EXPECT_EQ(sharer->getIndexBufferObject(), 0u);
  EXPECT_EQ(sharer->getIndexBufferObjectID(), owner->getIndexBufferObject());
  EXPECT_EQ(sharer->primitiveList[0]->indexStart, 8u);
  EXPECT_EQ(sharer->primitiveList[0]->indexNumber, 8u);
  EXPECT_EQ(owner->getIndexBufferNumber(), 16u);
  EXPECT_EQ(bufferIndices(owner->getIndexBufferObject(), 16),
            (std::vector<u16>{0, 1, 2, 3, R, 6, 7, 8, 10, 11, 12, R, 15, 15, 16, 17}));
}

// The repeated 2 and 5 are real corners in a triangle list, so no marker may replace them. The
// steps of setUp() are written out here to check the cancelled state between the owner's set-up
// and the sharer's.
TEST_F(BuffersOnGL, ATriangleListOwnerKeepsItsBufferAndItsSharersReturnAtOnce) {
  const std::vector<u16> file{0, 1, 2, 2, 5, 5, 6, 7};
  _sDisplayList* owner = keep(makeList({0, 1, 2, 2, 5, 5, 6, 7}, kTriangleList, 0, 4));
  _sDisplayList* sharer = keep(makeList({}, kTriangleStrip, 4, 4, owner));
  ASSERT_TRUE(owner->initialize());
  EXPECT_TRUE(owner->getRestartIndexCanceled());
  EXPECT_EQ(sharer->insertRestartIndex(), 0u);
  ASSERT_TRUE(sharer->initialize());
  _sDisplayList::finishRestart(m_lists);
  EXPECT_EQ(owner->getIndexBufferNumber(), 8u);
  EXPECT_EQ(bufferIndices(owner->getIndexBufferObject(), 8), file);
  EXPECT_EQ(sharer->primitiveList[0]->indexStart, 4u);
  EXPECT_EQ(owner->primitiveList[0]->indexNumber, 4u);
}

// Alone, the owner's range would shrink from 9 to 8 as in the first test. The triangle list shares
// the buffer and cannot be rebuilt, so both ranges, the buffer and the array in memory must read
// as they did when loaded.
TEST_F(BuffersOnGL, ASharerThatCancelsLateRollsBackEveryListOfTheBuffer) {
  const std::vector<u16> file{0, 1, 2, 3, 3, 6, 6, 7, 8, 9, 10, 11};
  _sDisplayList* owner = keep(makeList({0, 1, 2, 3, 3, 6, 6, 7, 8, 9, 10, 11}, kTriangleStrip, 0, 9));
  _sDisplayList* list = keep(makeList({}, kTriangleList, 9, 3, owner));
  setUp();
  EXPECT_EQ(owner->primitiveList[0]->indexStart, 0u);
  EXPECT_EQ(owner->primitiveList[0]->indexNumber, 9u);
  EXPECT_EQ(list->primitiveList[0]->indexStart, 9u);
  EXPECT_EQ(list->primitiveList[0]->indexNumber, 3u);
  EXPECT_EQ(bufferIndices(owner->getIndexBufferObject(), 12), file);
  EXPECT_EQ(indicesOf(owner), file);
}

TEST_F(BuffersOnGL, AGeometryBufferHoldsTheVerticesAfterTheArrayIsReleased) {
  auto* g = make<_sGeometry>();
  auto* array = make<_sVertexArrayPNCT>();
  array->setVertexNumber(4);
  std::vector<unsigned char> image(4 * 36);
  // Neighbouring bytes differ, so a shifted or partly filled upload shows in the comparison. The
  // block is 4 vertices of 36 bytes, the 144 given as vertexSize.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<unsigned char>(i * 7);
  std::memcpy(array->getBuffer(), image.data(), image.size());
  g->vertexArray = array;
  g->vertexNumber = 4;
  g->strideSize = 36;
  g->vertexSize = 144;
  ASSERT_TRUE(g->initialize());
  // The array in memory is emptied before the read, so the bytes compared below come from the
  // buffer, while the geometry keeps its vertex count for drawing.
  g->deleteVertexArray();
  EXPECT_EQ(array->getVertexNumber(), 0u);
  EXPECT_EQ(g->vertexNumber, 4u);
  std::vector<unsigned char> held(image.size());
  g_gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, g->getVertexBufferObjectID());
  g_gl.glGetBufferSubDataARB(GL_ARRAY_BUFFER_ARB, 0, static_cast<GLsizeiptrARB>(held.size()), held.data());
  g_gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
  EXPECT_EQ(held, image);
  EXPECT_EQ(g_gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The geometry is not in m_lists, so the test deletes its buffer and releases it here, before
  // TearDown ends the graphics.
  g->terminate();
  g->unlink();
}

}  // namespace

}  // namespace display_list_gl_test
