// Reads untrusted bytes as an object file of geometry records and sets them
// up as the scene database would, on the recording GL with primitive restart
// on: a display-list root with the chain of lists it draws from, or a
// geometry root, with their vertex arrays. Every range the file states must
// stay inside the indices and vertices that exist; nothing may crash or leak.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "engine/database/DisplayList.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLRecorder.h"

using namespace ov::_sSerial;

namespace {

void setUpGeometry(_sGeometry* g) {
  if (g == nullptr) return;
  g->initialize();
  g->deleteVertexArray();
  g->terminate();
}

void setUpLists(_sDisplayList* root, ov::GLRecorder& gl) {
  // The root and the lists it draws from, owners first.
  std::vector<_sDisplayList*> lists;
  for (_sDisplayList* l = root; l != nullptr && lists.size() < 8; l = l->displayListRef) {
    if (std::find(lists.begin(), lists.end(), l) != lists.end()) break;
    lists.push_back(l);
  }
  std::reverse(lists.begin(), lists.end());
  for (_sDisplayList* l : lists) {
    // The recording GL's map answers with the owner's indices, which is what
    // its buffer holds after the upload.
    gl.setResult(ov::GLEntry::glMapBufferARB, reinterpret_cast<std::uintptr_t>(lists.front()->index.data()));
    l->initialize();
  }
  _sDisplayList::finishRestart(lists);
  for (_sDisplayList* l : lists) {
    l->getIndexBufferObjectID();
    l->terminate();
  }
  setUpGeometry(root->geometry);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  palvoren::System::initializeSystem(0, nullptr);
  ov::_sSystem::ulFlags |= ov::_sSystem::FLAG_PRIMITIVE_RESTART;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  palvoren::Serializer reader;
  palvoren::Object* root =
      reader.deserializeFromMemory(data, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
  if (root == nullptr) return 0;
  {
    ov::GLRecorder gl;
    if (_sDisplayList* list = _sDisplayList::dynamicCast(root)) setUpLists(list, gl);
    setUpGeometry(_sGeometry::dynamicCast(root));
  }
  root->unlink();
  return 0;
}
