// Arbitrary bytes as a streamed database file on the recording driver: the
// header callback, the object part read on the engine's pool and claimed, the
// image data fed in blocks whose size the first input byte picks (what a call
// leaves is offered again with the next block), then the cancel callback
// until it closes. Nothing may read outside the bytes, stall or leak.
#include <sched.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/database/SceneDatabaseLoad.h"
#include "engine/database/fuzz/RecordingEngine.h"
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"

namespace {

using ov::_sScene;
using ov::_sSystem;
using ov::_sSerial::_sSceneDatabase;
using Request = _sSceneDatabase::SeparateImageRequest;

ov::GLRecorder& recorder() {
  static ov::GLRecorder* r = [] {
    ov::GLRecorder* made = vrfuzz::startRecordingEngine(
        "1.5", "GL_ARB_vertex_buffer_object GL_ARB_texture_compression GL_ARB_multitexture");
    _sSystem::ulFlags = 0;
    _sSystem::nWorkerThreads = 1;
    _sSystem::createThreadPool();
    _sScene::initialize();
    return made;
  }();
  return *r;
}

vud::Long feedImages(Request* request, const std::vector<u8>& file, size_t at, size_t blockSize) {
  std::vector<u8> held;
  for (;;) {
    const size_t block = std::min(blockSize, file.size() - at);
    held.insert(held.end(), file.begin() + static_cast<std::ptrdiff_t>(at),
                file.begin() + static_cast<std::ptrdiff_t>(at + block));
    at += block;
    const vud::Long r =
        _sSceneDatabase::readSeparateImageStreamCallback(request, held.data(), static_cast<vud::Long>(held.size()));
    if (r < 0) return r;
    if (static_cast<size_t>(r) > held.size()) __builtin_trap();  // consumed more than it was given
    held.erase(held.begin(), held.begin() + r);
    if (at == file.size() && (r == 0 || held.empty())) return 0;  // the file ended first
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  recorder().calls.clear();
  const size_t blockSize = 1u + data[0] * 29u;
  const std::vector<u8> file(data + 1, data + size);  // the background read reads it in place

  Request request;
  std::vector<u8> head(16, 0);
  std::copy_n(file.begin(), std::min<size_t>(16, file.size()), head.begin());
  const vud::Long length = _sSceneDatabase::readSeparateImageHeaderCallback(
      &request, head.data(), static_cast<vud::Long>(std::min<size_t>(16, file.size())));
  if (length > 0) {
    const size_t objectPart = std::min(static_cast<size_t>(length), file.size());
    vud::Long answer = 0;
    while ((answer = _sSceneDatabase::readSeparateImageNormalCallback(
                &request, const_cast<u8*>(file.data()), static_cast<vud::Long>(objectPart))) == 0) {
      sched_yield();
    }
    if (answer > 0) feedImages(&request, file, objectPart, blockSize);
  }
  for (int i = 0; i < 8; ++i) {
    if (_sSceneDatabase::readSeparateImageCancelCallback(&request, nullptr, 0) < 0) break;
    sched_yield();
  }
  // A placeholder left by a read that gave nothing goes with the scene.
  _sScene::terminate();
  _sScene::initialize();
  return 0;
}
