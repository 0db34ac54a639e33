/*
 * Uploads a shape's indices to a GL buffer and, with primitive restart on, rebuilds the first draw
 * range of the lists sharing that buffer. The owner at the end of the displayListRef chain holds
 * the buffer, the work list, its fill count and the cancel flag; sharers reach them through
 * owner(). initialize() appends rebuilt ranges to the work list, and finishRestart() then either
 * uploads that list or restores the saved ranges. Between the two, ranges may already point into a
 * list that GL does not have yet, so nothing should be drawn.
 */
#include "engine/database/DisplayList.h"

#include <algorithm>
#include <new>

#include "base/platform/Platform.h"
#include "engine/core/Debug.h"
#include "engine/database/RestartIndex.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"

namespace ov {

namespace _sSerial {

namespace {

// The file reader stores a blend geometry it already holds through the
// field; those stores are announced on standard output around the store.
class BlendGeometryMember final : public palvoren::LinksMember {
 public:
  using LinksMember::LinksMember;
  void setByIndex(palvoren::Object* object, int index, palvoren::Object* element) const override {
    vud::Platform::printf("<< %sField::setByIndex(%p) index=%d\n", "blendGeometry", static_cast<void*>(object), index);
    LinksMember::setByIndex(object, index, element);
    vud::Platform::printf(">> %sField::setByIndex(%p) index=%d\n", "blendGeometry", static_cast<void*>(object), index);
  }
};

// Swaps the factory in a descriptor built by the field macros, so the field gets member class M
// while the rest of its description stays the same.
template <typename M>
palvoren::FieldDesc madeBy(palvoren::FieldDesc desc) {
  desc.make = &palvoren::makeMember<M>;
  return desc;
}

}  // namespace

PALVOREN_DEFINE_CLASS(_sDisplayList, "_sSerial::_sDisplayList", Lib_sSerial,
                      PALVOREN_LINK(geometry, palvoren::WEAK, 1),
                      PALVOREN_LINKS(primitiveList, "_sPrimitiveList", 0),
                      madeBy<BlendGeometryMember>(PALVOREN_LINKS(blendGeometry, "_sGeometry", 0)),
                      PALVOREN_ARRAY(index, "u16", 0),
                      PALVOREN_LINK(displayListRef, palvoren::WEAK, 0),
                      PALVOREN_VALUE(polygonNumber, "u32", 0, 0u))

namespace {

bool restartOn() { return (_sSystem::ulFlags & _sSystem::FLAG_PRIMITIVE_RESTART) != 0; }

// Links loaded from a file may loop; no real chain is anywhere near this.
constexpr int kMaxRefChain = 64;

}  // namespace

_sDisplayList::~_sDisplayList() { delete[] restartIndexList; }

void _sDisplayList::postCreate() {
  _sResource::postCreate();
  indexBufferObject = 0;
  indexBufferNumber = 0;
  restartIndexCanceled = false;
  restartIndexList = nullptr;
  restartIndexNumber = 0;
  savedIndexStart = 0;
  savedIndexNumber = 0;
}

void _sDisplayList::userCopy(const palvoren::Object* source) {
  _sResource::userCopy(source);
  // A copy of a copy lengthens the chain: C refers to B and B to A, and owner() walks from C to A.
  displayListRef = const_cast<_sDisplayList*>(dynamicCast(source));
  indexBufferNumber = 0;
  // With a zero object, terminate() on the copy does nothing, so the buffer is left for its owner
  // to delete.
  indexBufferObject = 0;
}

// Looks at up to 64 lists, starting with this one, so 63 links still resolve. Two lists that refer
// to each other use up the steps and give null.
const _sDisplayList* _sDisplayList::owner() const {
  const _sDisplayList* list = this;
  for (int step = 0; step < kMaxRefChain; ++step) {
    if (list->displayListRef == nullptr) return list;
    list = list->displayListRef;
  }
  return nullptr;
}

u32 _sDisplayList::getIndexBufferObjectID() const {
  const _sDisplayList* o = owner();
  return o != nullptr ? o->indexBufferObject : 0u;
}

bool _sDisplayList::isRestartCanceled() const {
  const _sDisplayList* o = owner();
  return o != nullptr && o->restartIndexCanceled;
}

bool _sDisplayList::initialize() {
  // This has to come before the rebuild: it reads the original indices, while insertRestartIndex()
  // moves the first range to positions in the work list.
  initializePrimitiveList();
  if (displayListRef == nullptr) {
    if (index.getSize() <= 0) return false;
    indexBufferNumber = static_cast<u32>(index.getSize());
    terminate();  // a second set-up does not leak the first buffer
    g_gl.glGenBuffersARB(1, &indexBufferObject);
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferObject);
    g_gl.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(indexBufferNumber) * 2,
                         index.data(), GL_STATIC_DRAW_ARB);
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    if (restartOn()) {
      restartIndexNumber = 0;
      delete[] restartIndexList;
      // The work list is as long as the uploaded buffer and is filled from the front, the owner's
      // range first. Sharers append to it, so the owner must be initialized before them; until
      // then they find no list.
      restartIndexList = new (std::nothrow) u16[indexBufferNumber];
      if (restartIndexList == nullptr) {
        cancelRestart();
        return true;
      }
      restartIndexNumber = insertRestartIndex();
    }
    return true;
  }
  if (restartOn()) {
    const u32 written = insertRestartIndex();
    if (auto* o = const_cast<_sDisplayList*>(owner()); o != nullptr && o != this) o->restartIndexNumber += written;
  }
  return true;
}

void _sDisplayList::cancelRestart() {
  if (auto* o = const_cast<_sDisplayList*>(owner()); o != nullptr) o->restartIndexCanceled = true;
}

u32 _sDisplayList::insertRestartIndex() {
  _sPrimitiveList* p = primitiveList.getSize() > 0 ? primitiveList[0] : nullptr;
  if (p == nullptr) return 0;
  // Saved ahead of the early returns below, so a refused range can be restored as well.
  savedIndexStart = p->indexStart;
  savedIndexNumber = p->indexNumber;
  auto* o = const_cast<_sDisplayList*>(owner());
  if (o == nullptr || o->restartIndexCanceled || o->restartIndexList == nullptr) return 0;
  if (p->primitiveType != kTriangleStrip) {
    o->restartIndexCanceled = true;
    return 0;
  }
  // The range is read from the owner's buffer and written into its work
  // list, both indexBufferNumber entries long: a range that reaches past
  // either would read or write outside them.
  const u64 start = p->indexStart;
  const u64 count = p->indexNumber;
  const u64 w0 = o->restartIndexNumber;
  // The sums are 64-bit so that they cannot wrap: start 4294967295 plus count 2 stays 4294967297
  // instead of becoming 1. With 100 entries in the buffer and 60 already written, a range of 50
  // gives 110 and cancels the rebuild.
  if (start + count > o->indexBufferNumber || w0 + count > o->indexBufferNumber) {
    _sDebug::putConsole("[_sDisplayList] err: <%s> range %llu+%llu does not fit its index buffer of %u.", name.c_str(),
                        static_cast<unsigned long long>(start), static_cast<unsigned long long>(count),
                        o->indexBufferNumber);
    o->restartIndexCanceled = true;
    return 0;
  }
  // The owner's buffer keeps its first contents until updateIndexBuffer(), so the original start
  // is still valid here, however many ranges were rebuilt before.
  g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, o->indexBufferObject);
  const auto* mapped = static_cast<const u16*>(g_gl.glMapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GL_READ_ONLY_ARB));
  if (mapped == nullptr) {
    _sDebug::putConsole("[_sDisplayList] err: <%s> index buffer could not be mapped.", name.c_str());
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    o->restartIndexCanceled = true;
    return 0;
  }
  const u32 n = rebuildStripWithRestart(std::span<const u16>(mapped + start, static_cast<size_t>(count)),
                                        o->restartIndexList + w0);
  // The owner counts its own entries here. For a sharer, initialize() adds the returned number to
  // the owner's count; doing it here too would count them twice.
  if (o == this) restartIndexNumber = static_cast<u32>(w0) + n;
  g_gl.glUnmapBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB);
  g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  // With 60 entries written before and 40 now, the range becomes start 60, number 40.
  p->indexStart = static_cast<u32>(w0);
  p->indexNumber = n;
  return n;
}

void _sDisplayList::updateIndexBuffer() {
  // Sharers hold no work list, and an owner gives its list up below, so a second call changes
  // nothing.
  if (restartIndexList == nullptr) return;
  if (!restartIndexCanceled) {
    indexBufferNumber = restartIndexNumber;
    // The array in memory keeps its length; its front is overwritten with the rebuilt entries, and
    // the smaller of the two sizes keeps the copy inside it.
    const u32 copied = std::min<u32>(restartIndexNumber, static_cast<u32>(std::max(index.getSize(), 0)));
    std::copy_n(restartIndexList, copied, index.data());
    g_gl.glDeleteBuffersARB(1, &indexBufferObject);
    g_gl.glGenBuffersARB(1, &indexBufferObject);
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferObject);
    g_gl.glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(restartIndexNumber) * 2,
                         restartIndexList, GL_STATIC_DRAW_ARB);
    g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
  // A cancelled rebuild arrives here too: the work list goes, and the buffer from initialize()
  // stays in use.
  restartIndexNumber = 0;
  delete[] restartIndexList;
  restartIndexList = nullptr;
}

void _sDisplayList::rollbackIndexBuffer() {
  _sPrimitiveList* p = primitiveList.getSize() > 0 ? primitiveList[0] : nullptr;
  if (p == nullptr) return;
  p->indexStart = savedIndexStart;
  p->indexNumber = savedIndexNumber;
}

void _sDisplayList::finishRestart(std::span<_sDisplayList* const> lists) {
  for (_sDisplayList* list : lists) {
    // The flag is asked of the owner, so one unsuitable range undoes the whole group: if the third
    // range is not a strip, the two rebuilt before it are restored as well.
    if (list != nullptr && list->isRestartCanceled()) list->rollbackIndexBuffer();
  }
  for (_sDisplayList* list : lists) {
    if (list != nullptr) list->updateIndexBuffer();
  }
}

void _sDisplayList::terminate() {
  if (indexBufferObject == 0) return;
  g_gl.glDeleteBuffersARB(1, &indexBufferObject);
  indexBufferObject = 0;
}

void _sDisplayList::createPrimitiveList(vud::ULong n) {
  // The array size is signed, so a count above 0x7FFFFFFF becomes 0 and leaves the list empty.
  const s32 count = n <= 0x7FFFFFFFu ? static_cast<s32>(n) : 0;
  primitiveList.setSize(count);
  for (s32 i = 0; i < primitiveList.getSize(); ++i) {
    palvoren::Object* made = _sPrimitiveList::getClassObject()->_create();
    // An object of another class is released and its slot stays null, which is why the other
    // methods test an entry before using it.
    if (made != nullptr && _sPrimitiveList::dynamicCast(made) == nullptr) {
      made->unlink();
      made = nullptr;
    }
    // The creation's reference belongs to the array.
    *primitiveList.slot(i) = made;
  }
}

void _sDisplayList::initializePrimitiveList() {
  const palvoren::Vector<u16>& source = displayListRef != nullptr ? displayListRef->index : index;
  const u64 size = static_cast<u64>(std::max(source.getSize(), 0));
  for (s32 i = 0; i < primitiveList.getSize(); ++i) {
    _sPrimitiveList* p = primitiveList[i];
    if (p == nullptr || p->endNumber != 0) continue;
    // The range is clamped to the indices that exist.
    const u64 end = std::min<u64>(static_cast<u64>(p->indexStart) + p->indexNumber, size);
    u32 highest = 0;
    // A range that starts past the last index skips the loop and keeps 0.
    for (u64 k = p->indexStart; k < end; ++k) {
      const u16 v = source[static_cast<s32>(k)];
      // The separator is no vertex: 3, 7, 0xFFFF, 5 gives 7, where counting it would give 65535.
      if (v != kRestartIndex && v > highest) highest = v;
    }
    p->endNumber = highest;
  }
}

}  // namespace _sSerial

}  // namespace ov
