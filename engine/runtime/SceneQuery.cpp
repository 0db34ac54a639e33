// The scene's occlusion queries, the draw phase's optional bracket and its
// memory report.
#include "engine/runtime/Scene.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"

namespace ov {

// Wraps the ARB occlusion queries: create a name, start, draw, end, then read the count of samples
// passed. GL allows one such query to be active at a time, which is why ending needs no id.
bool _sScene::createOcclusionQuery(u32* outId) {
  if (outId == nullptr) return false;
  GLuint id = 0;
  g_gl.glGenQueriesARB(1, &id);
  *outId = id;
  return id != 0;
}

void _sScene::destroyOcclusionQuery(u32 id) {
  const GLuint name = id;
  g_gl.glDeleteQueriesARB(1, &name);
}

void _sScene::startOcclusionQuery(u32 id) { g_gl.glBeginQueryARB(GL_SAMPLES_PASSED_ARB, id); }

void _sScene::endOcclusionQuery(u32) { g_gl.glEndQueryARB(GL_SAMPLES_PASSED_ARB); }

u32 _sScene::getOcclusionResult(u32 id) {
  GLuint samples = 0;
  // Asking for the result blocks until the GPU has it, so reading straight after the end can stall
  // the frame.
  g_gl.glGetQueryObjectuivARB(id, GL_QUERY_RESULT_ARB, &samples);
  return samples;
}

void _sScene::executeStart() {}

void _sScene::executeEnd() {
  _sRender::setRenderTarget(nullptr, false, false);
  _sRender::setViewport(0, 0, _sSystem::ulWindowSizeX, _sSystem::ulWindowSizeY);
}

_sScene::MemoryInfo _sScene::getMemoryInfo() { return MemoryInfo{}; }

}  // namespace ov
