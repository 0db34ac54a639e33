// Arbitrary bytes loaded as scene databases from memory on the recording
// driver: parse, slot table and name map, imports, the set-up with images
// shared and restart indices on, the loaders' release of file bytes, and
// destruction. The bytes are loaded twice into one bank, so the second load
// shares with the first, or (every other input) is handed out again by name.
// Whatever an input makes must be gone after it: no slot, no name, no leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/reflection/System.h"
#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLHelper.h"
#include "engine/runtime/gl/GLRecorder.h"

namespace {

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;

ov::GLRecorder& recorder() {
  static ov::GLRecorder* r = [] {
    palvoren::System::initializeSystem(0, nullptr);  // registers the record classes
    ov::_sDebug::setConsoleSink(nullptr);
    auto* made = new ov::GLRecorder;
    made->glStrings[GL_VERSION] = "1.5";
    made->glStrings[GL_EXTENSIONS] =
        "GL_ARB_vertex_buffer_object GL_ARB_texture_compression GL_ARB_multitexture GL_NV_primitive_restart";
    // Index buffers map to zeros, larger than any index list of an input.
    static std::vector<u16> mapped(1u << 17);
    made->setResult(ov::GLEntry::glMapBufferARB, reinterpret_cast<u64>(mapped.data()));
    ov::g_glh_helper.init_extensions();
    _sScene::initialize();
    return made;
  }();
  return *r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  recorder().calls.clear();
  const u32 n = static_cast<u32>(size);
  _sSystem::ulFlags = _sSystem::FLAG_SHARED_TEXTURES | _sSystem::FLAG_PRIMITIVE_RESTART |
                      ((size & 1) != 0 ? _sSystem::FLAG_REUSE_DATABASES : 0);
  _sSceneDatabase* first = _sSceneDatabase::createFromMemory(data, n, 1, 0);
  _sSceneDatabase* second = _sSceneDatabase::createFromMemory(data, n, 1, 0);
  _sSceneDatabase::existCheckFromMemory(data, n);
  if (first != nullptr) {
    first->deleteTextureFile();
    first->deleteVertexArray();
    first->destroy();
  }
  if (second != nullptr) {
    second->setDestroyCount(1);
    second->destroy();
  }
  _sSceneDatabase::checkKill();
  _sSceneDatabase::checkKill();
  // What still waits for its imports goes with the scene.
  _sScene::terminate();
  _sScene::initialize();
  return 0;
}
