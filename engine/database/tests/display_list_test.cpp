/*
 * Checks the buffer set-up of geometry and display lists without a driver: GLRecorder takes the GL
 * calls, writes them down as text and supplies the answers. The tests build records by hand,
 * initialize an owner before the lists that share its buffer, and compare the recorded calls and
 * the ranges left in the records. Tests that depend on primitive restart set the global flag
 * through a scoped guard. The last group covers primitive lists, which need no GL at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/database/tests/GeometryFixtures.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"
#include "testkit/CaptureOutput.h"

namespace display_list_test {

namespace {

using namespace geometrytest;
using ov::_sSystem;
using ov::GLRecorder;
using ov::_sSerial::_sVertexArrayP;

constexpr u32 kArray = GL_ARRAY_BUFFER_ARB;
constexpr u32 kElements = GL_ELEMENT_ARRAY_BUFFER_ARB;

// Sets or clears the restart flag for one scope. The flags word is global, so without this a
// test's choice would carry over into the tests after it.
class Restart {
 public:
  explicit Restart(bool on) : m_saved(_sSystem::ulFlags) {
    if (on) {
      _sSystem::ulFlags |= _sSystem::FLAG_PRIMITIVE_RESTART;
    } else {
      _sSystem::ulFlags &= ~static_cast<u32>(_sSystem::FLAG_PRIMITIVE_RESTART);
    }
  }
  // Puts the whole word back, so changes made to other flags inside the scope are undone too.
  ~Restart() { _sSystem::ulFlags = m_saved; }

 private:
  u32 m_saved;
};

// The block is 3 vertices of 12 bytes, 36 in all. The binding goes back to 0 after the upload, and
// the exact call list would show a second upload or a buffer left bound.
TEST(GeometryRecorded, UploadsTheVertexBlockOnceAndDeletesItOnce) {
  GLRecorder gl;
  auto* g = make<_sGeometry>();
  auto* array = make<_sVertexArrayP>();
  array->setVertexNumber(3);
  g->vertexArray = array;  // the creation's reference now belongs to g
  g->vertexNumber = 3;
  g->strideSize = 12;
  g->vertexSize = 36;
  g->vertexDesc = _sVertexArrayP::kVertexDesc;
  ASSERT_TRUE(g->initialize());
  EXPECT_EQ(g->getVertexBufferObjectID(), 1u);
  EXPECT_EQ(gl.calls, (std::vector<std::string>{
                          GLRecorder::text("glGenBuffersARB", 1, "ptr"),
                          GLRecorder::text("glBindBufferARB", kArray, 1),
                          GLRecorder::text("glBufferDataARB", kArray, 36, "ptr", GL_STATIC_DRAW_ARB),
                          GLRecorder::text("glBindBufferARB", kArray, 0),
                      }));
  gl.calls.clear();
  // Frees the vertices but leaves the numbers in the geometry, which describe the buffer and not
  // the array.
  g->deleteVertexArray();
  EXPECT_EQ(array->getVertexNumber(), 0u);
  EXPECT_EQ(array->getBuffer(), nullptr);
  EXPECT_EQ(g->vertexNumber, 3u);
  EXPECT_EQ(g->vertexSize, 36u);
  EXPECT_EQ(g->strideSize, 12u);
  g->terminate();
  // The first terminate sets the name back to 0, so a second one finds nothing to delete and makes
  // no call.
  g->terminate();
  EXPECT_EQ(gl.calls, (std::vector<std::string>{GLRecorder::text("glDeleteBuffersARB", 1, "ptr")}));
  EXPECT_EQ(g->getVertexBufferObjectID(), 0u);
  // Emptying the array did not release the record: the geometry still holds the one reference from
  // its creation.
  EXPECT_EQ(array->getRefCount(), 1);
  g->unlink();
}

// Flag 4 counts as success without a buffer, even with no array linked. Otherwise the array must
// hold at least vertexSize bytes: 3 vertices of 12 bytes give 36, which is less than 48, and the
// set-up fails before its first GL call.
TEST(GeometryRecorded, NoBufferWithFlagFourOrWithoutEnoughVertices) {
  struct Row {
    const char* what;
    u8 flag;
    int vertices;  // -1: no vertex array linked
    u32 vertexSize;
    bool result;
  };
  const Row rows[] = {
      {"flag 4", 4, -1, 36, true},
      {"no vertex array", 0, -1, 36, false},
      {"fewer bytes than vertexSize", 0, 3, 48, false},
      {"an empty array and a size", 0, 0, 12, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    GLRecorder gl;
    auto* g = make<_sGeometry>();
    g->flag = row.flag;
    g->vertexSize = row.vertexSize;
    if (row.vertices >= 0) {
      auto* array = make<_sVertexArrayP>();
      array->setVertexNumber(static_cast<vud::ULong>(row.vertices));
      g->vertexArray = array;
    }
    EXPECT_EQ(g->initialize(), row.result);
    EXPECT_EQ(g->getVertexBufferObjectID(), 0u);
    g->terminate();
    // Looked at after terminate, so this also proves that a geometry without a buffer deletes
    // nothing.
    EXPECT_TRUE(gl.calls.empty());
    g->unlink();
  }
}

// This overload works out vertexSize itself as 2 vertices times 12 bytes, the 24 bytes of the six
// floats, and needs no vertex array.
TEST(GeometryRecorded, CallerDataGoesIntoADynamicBuffer) {
  GLRecorder gl;
  auto* g = make<_sGeometry>();
  g->flag = 4;  // not looked at
  const float data[6] = {};
  EXPECT_EQ(g->initialize(data, 2, 12, 0x1), 1);
  EXPECT_EQ(g->vertexSize, 24u);
  EXPECT_EQ(gl.count(GLRecorder::text("glBufferDataARB", kArray, 24, "ptr", GL_DYNAMIC_DRAW_ARB)), 1u);
  g->terminate();
  g->unlink();
}

// Eight u16 indices make the 16 bytes uploaded. The sharer's initialize succeeds without a GL
// call, and its range 4 to 7 lies in the owner's buffer.
TEST(DisplayListRecorded, WithoutRestartTheOwnerUploadsItsIndicesAndSharersMakeNothing) {
  Restart off(false);
  GLRecorder gl;
  _sDisplayList* owner = makeList({0, 1, 2, 2, 5, 5, 6, 7}, kTriangleStrip, 0, 8);
  _sDisplayList* sharer = makeList({}, kTriangleStrip, 4, 4, owner);
  ASSERT_TRUE(owner->initialize());
  ASSERT_TRUE(sharer->initialize());
  EXPECT_EQ(gl.calls, (std::vector<std::string>{
                          GLRecorder::text("glGenBuffersARB", 1, "ptr"),
                          GLRecorder::text("glBindBufferARB", kElements, 1),
                          GLRecorder::text("glBufferDataARB", kElements, 16, "ptr", GL_STATIC_DRAW_ARB),
                          GLRecorder::text("glBindBufferARB", kElements, 0),
                      }));
  EXPECT_EQ(owner->getIndexBufferNumber(), 8u);
  EXPECT_EQ(sharer->getIndexBufferObject(), 0u);
  EXPECT_EQ(sharer->getIndexBufferObjectID(), 1u);
  EXPECT_EQ(indicesOf(owner), (std::vector<u16>{0, 1, 2, 2, 5, 5, 6, 7}));

  // A copy of the sharer draws from the owner's buffer through the sharer.
  auto* copy = static_cast<_sDisplayList*>(palvoren::ClassObject::clone(sharer, true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->displayListRef, sharer);
  EXPECT_EQ(copy->getIndexBufferObject(), 0u);
  // The lookup takes two steps, from the copy to the sharer and from there to the owner, since
  // neither of the first two has a buffer name of its own.
  EXPECT_EQ(copy->getIndexBufferObjectID(), 1u);
  copy->terminate();
  sharer->terminate();
  // Sharers do not own the name, so ending them must leave the buffer alive for the owner and for
  // other lists that draw from it.
  EXPECT_EQ(gl.countOf("glDeleteBuffersARB"), 0u);
  owner->terminate();
  EXPECT_EQ(gl.countOf("glDeleteBuffersARB"), 1u);
  copy->unlink();
  sharer->unlink();
  owner->unlink();
}

// An owner with no indices is refused before a buffer name is made. In the second part a refers to
// b and b back to a, with no buffer in either, so the lookup has to stop by itself and answer 0.
TEST(DisplayListRecorded, AnOwnerWithoutIndicesFailsAndALoopOfRefsHasNoBuffer) {
  GLRecorder gl;
  _sDisplayList* empty = makeList({}, kTriangleStrip, 0, 0);
  EXPECT_FALSE(empty->initialize());
  EXPECT_TRUE(gl.calls.empty());
  _sDisplayList* a = makeList({1}, kTriangleStrip, 0, 1);
  _sDisplayList* b = makeList({}, kTriangleStrip, 0, 1, a);
  a->displayListRef = b;
  EXPECT_EQ(a->getIndexBufferObjectID(), 0u);
  // Opens the loop again before the records are released.
  a->displayListRef = nullptr;
  b->unlink();
  a->unlink();
  empty->unlink();
}

// The upload itself has worked, so a failed map costs the rebuild and not the list: initialize
// still returns true, the range stays at 9, and the first buffer remains in use. Nothing was
// mapped, so nothing may be unmapped.
TEST(DisplayListRecorded, AMapThatFailsCancelsTheRebuildWithAMessage) {
  Restart on(true);
  GLRecorder gl;  // glMapBufferARB answers null
  _sDisplayList* owner = makeList({0, 1, 2, 3, 3, 6, 6, 7, 8}, kTriangleStrip, 0, 9);
  ASSERT_TRUE(owner->initialize());
  EXPECT_TRUE(owner->getRestartIndexCanceled());
  EXPECT_EQ(gl.countOf("glUnmapBufferARB"), 0u);
  _sDisplayList* lists[] = {owner};
  _sDisplayList::finishRestart(lists);
  EXPECT_EQ(owner->primitiveList[0]->indexNumber, 9u);
  EXPECT_EQ(owner->getIndexBufferNumber(), 9u);
  EXPECT_EQ(gl.countOf("glGenBuffersARB"), 1u);
  owner->terminate();
  owner->unlink();
}

// The recorder hands out image as the mapped buffer, which lets the rebuild run on plain memory.
// The sharer's range would end at 5 + 9 = 14 while the buffer holds 9 indices, so the rebuild is
// given up for both lists.
TEST(DisplayListRecorded, ARangePastTheOwnersBufferCancelsItsRebuild) {
  Restart on(true);
  GLRecorder gl;
  u16 image[9] = {0, 1, 2, 3, 3, 6, 6, 7, 8};
  gl.setResult(ov::GLEntry::glMapBufferARB, reinterpret_cast<std::uintptr_t>(image));
  _sDisplayList* owner = makeList({0, 1, 2, 3, 3, 6, 6, 7, 8}, kTriangleStrip, 0, 5);
  _sDisplayList* sharer = makeList({}, kTriangleStrip, 5, 9, owner);  // 5 + 9 > 9
  ASSERT_TRUE(owner->initialize());
  EXPECT_EQ(owner->primitiveList[0]->indexNumber, 5u);
  // Cancelling is not a failure: the sharer's initialize returns true but marks the owner as well
  // as itself, since both draw from the same indices.
  ASSERT_TRUE(sharer->initialize());
  EXPECT_TRUE(owner->getRestartIndexCanceled());
  EXPECT_TRUE(sharer->isRestartCanceled());
  _sDisplayList* lists[] = {owner, sharer};
  _sDisplayList::finishRestart(lists);
  // Both ranges back as loaded; the buffer never replaced.
  EXPECT_EQ(owner->primitiveList[0]->indexStart, 0u);
  EXPECT_EQ(owner->primitiveList[0]->indexNumber, 5u);
  EXPECT_EQ(sharer->primitiveList[0]->indexStart, 5u);
  EXPECT_EQ(sharer->primitiveList[0]->indexNumber, 9u);
  EXPECT_EQ(gl.countOf("glGenBuffersARB"), 1u);
  owner->terminate();
  sharer->unlink();
  owner->unlink();
}

// A store through the reflected field prints one line on entry and one on exit, each with the
// record's address and the index. The array is sized to 2 first, so that slot 1 exists.
TEST(DisplayListRecorded, BlendGeometryStoresThroughItsFieldAreTraced) {
  auto* list = make<_sDisplayList>();
  auto* g = make<_sGeometry>();
  list->blendGeometry.setSize(2);
  const auto* field =
      static_cast<const palvoren::ObjectArrayFieldAbstract*>(_sDisplayList::getClassObject()->getFieldByName("blendGeometry"));
  ASSERT_NE(field, nullptr);
  char expected[256];
  std::snprintf(expected, sizeof expected,
                "<< blendGeometryField::setByIndex(%p) index=1\n>> blendGeometryField::setByIndex(%p) index=1\n",
                static_cast<void*>(list), static_cast<void*>(list));
  EXPECT_EQ(vrtest::captureStdout([&] { field->setByIndex(list, 1, g); }), expected);
  EXPECT_EQ(list->blendGeometry[1], g);
  // The store adds no reference, so the test must release the geometry itself.
  EXPECT_EQ(g->getRefCount(), 1);
  list->unlink();
  g->unlink();
}

// The end number is the highest index in the range, with 0xFFFF left out because it is a marker.
// In the first row 3, 7 and 2 give 7. A value other than 0 that is already there is kept, as 12 is
// although the indices reach only 9.
TEST(PrimitiveLists, EndNumbersComeFromTheRangeTheyDraw) {
  struct Row {
    const char* what;
    std::vector<u16> indices;
    u32 start, count, preset;
    bool viaRef;
    u32 expected;
  };
  const Row rows[] = {
      {"restart markers are skipped", {3, 0xFFFF, 7, 2}, 0, 4, 0, false, 7},
      {"all restart markers", {0xFFFF, 0xFFFF}, 0, 2, 0, false, 0},
      {"an empty range", {3, 9}, 0, 0, 0, false, 0},
      {"a preset end is kept", {3, 9}, 0, 2, 12, false, 12},
      {"indices of the referenced list", {1, 2, 30, 4}, 1, 2, 0, true, 30},
      {"a range past the end is clamped", {5, 6}, 1, 100, 0, false, 6},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto* source = make<_sDisplayList>();
    source->index.setSize(static_cast<s32>(row.indices.size()));
    for (size_t i = 0; i < row.indices.size(); ++i) source->index[static_cast<s32>(i)] = row.indices[i];
    _sDisplayList* list = source;
    if (row.viaRef) {
      list = make<_sDisplayList>();
      // If these zeros were read in place of the referenced list's indices, the result would be 0
      // and not 30.
      list->index.setSize(4);  // zeros at the same positions
      list->displayListRef = source;
    }
    list->createPrimitiveList(1);
    list->primitiveList[0]->indexStart = row.start;
    list->primitiveList[0]->indexNumber = row.count;
    list->primitiveList[0]->endNumber = row.preset;
    list->initializePrimitiveList();
    EXPECT_EQ(list->primitiveList[0]->endNumber, row.expected);
    if (list != source) list->unlink();
    source->unlink();
  }
}

// Each new primitive list is held by one reference, which belongs to the display list and is
// dropped when the lists are replaced.
TEST(PrimitiveLists, CreatingReplacesTheListsAndReleasesTheOldOnes) {
  auto* list = make<_sDisplayList>();
  list->createPrimitiveList(3);
  ASSERT_EQ(list->primitiveList.getSize(), 3);
  _sPrimitiveList* old = list->primitiveList[1];
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(list->primitiveList[i], nullptr);
    EXPECT_EQ(list->primitiveList[i]->getRefCount(), 1);
  }
  // The test's own reference keeps the old record alive through the replacement. Its count goes
  // from 2 to 1, so it can still be read and is then released here.
  old->link();
  list->createPrimitiveList(0);
  EXPECT_EQ(list->primitiveList.getSize(), 0);
  EXPECT_EQ(old->getRefCount(), 1);
  old->unlink();
  list->unlink();
}

}  // namespace

}  // namespace display_list_test
