// A scene manager's draw: its target set up and cleared, its sorted packets
// drawn (shape runs through the model drawing, callbacks in the direct-render
// state, immediate primitives through their attributes), its copies made at
// the end, and the occlusion query around it.
#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/Texture.h"
#include "engine/runtime/ScenePacket.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/SceneFrameBuffer.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/scene/SceneManager.h"

namespace ov {

using _sSerial::_sMatrix34;
using _sSerial::_sMatrix44;

namespace {

f32 channel(u32 word, u32 shift) { return static_cast<f32>((word >> shift) & 0xFF) / 255.0f; }

}  // namespace

void _sSceneManager::callbackOpaqueProc(void*) { _sSystem::ulFlags &= ~_sSystem::FLAG_TRANSPARENT_PASS; }

void _sSceneManager::callbackTransparentProc(void*) { _sSystem::ulFlags |= _sSystem::FLAG_TRANSPARENT_PASS; }

void _sSceneManager::setUserExecutePacketList(Procedure proc, void* data) {
  pUserExecuteProc = proc;
  pUserExecuteData = data;
}

void _sSceneManager::setExecutePacketListStartCallback(Procedure proc, void* data) {
  pStartCallBack = proc;
  pStartCallBackData = data;
}

void _sSceneManager::setExecutePacketListEndCallback(Procedure proc, void* data) {
  pEndCallBack = proc;
  pEndCallBackData = data;
}

void _sSceneManager::setOcclusionQuery(bool on) {
  if (on) {
    ulFlags |= FLAG_OCCLUSION_QUERY;
    // Id 0 stands for no query, so switching on twice keeps the existing one, and switching off
    // twice destroys it once.
    if (ulOcclusionQueryID == 0) _sScene::createOcclusionQuery(&ulOcclusionQueryID);
    return;
  }
  ulFlags &= ~FLAG_OCCLUSION_QUERY;
  if (ulOcclusionQueryID != 0) {
    _sScene::destroyOcclusionQuery(ulOcclusionQueryID);
    ulOcclusionQueryID = 0;
  }
}

u64 _sSceneManager::getOcclusionResult() const {
  return (ulFlags & FLAG_OCCLUSION_QUERY) != 0 && ulOcclusionQueryID != 0 ? ullOcclusionResult : 0;
}

void _sSceneManager::executePacketList() {
  const bool query = (ulFlags & FLAG_OCCLUSION_QUERY) != 0 && ulOcclusionQueryID != 0;
  if (query) _sScene::startOcclusionQuery(ulOcclusionQueryID);
  // A begun query is ended on every way out: one left running makes the
  // next begin a GL error.
  auto endQuery = [&] {
    if (!query) return;
    _sScene::endOcclusionQuery(ulOcclusionQueryID);
    ullOcclusionResult = _sScene::getOcclusionResult(ulOcclusionQueryID);
  };
  // The user procedure replaces everything below: no markers, sort, target set-up, or start and
  // end callbacks, only the query around it.
  if (pUserExecuteProc != nullptr) {
    pUserExecuteProc(pUserExecuteData);
    endQuery();
    return;
  }
  // The transparent pass runs from the start of class 2 to the start of
  // class 3. The markers are counted apart from the queued packets (a full
  // list refuses some of them).
  const u32 queued = ulPacketCount;
  // The sort carries the markers to their places by key; with FLAG_NO_SORT they stay behind the
  // packets already queued.
  addCallBack(256, &callbackOpaqueProc, nullptr);
  addCallBack(257, &callbackTransparentProc, nullptr);
  addCallBack(0, &callbackOpaqueProc, nullptr);
  // The difference counts only the markers that got in: with 1023 packets in a list of 1024 one
  // fits, ulMarkerCount grows by 1, and getQueuedPacketNumber still returns 1023.
  ulMarkerCount += ulPacketCount - queued;
  if ((ulFlags & FLAG_NO_SORT) == 0) sortPacket();
  if ((ulFlags & FLAG_NO_EXECUTE) != 0) {
    endQuery();
    return;
  }

  executePacketListStart();
  // The start callback runs after the target is set and cleared, so the clear does not wipe what
  // it draws.
  if (pStartCallBack != nullptr) pStartCallBack(pStartCallBackData);
  // The count is read again after every packet: callbacks may append.
  for (u32 i = 0; i < ulPacketCount; ++i) {
    scenePacket* p = pPacketList[i];
    if (p == nullptr || p->ignore != 0) continue;
    switch (p->kind) {
      case scenePacket::kShapeList:
        drawShape(p->shape.model, p->shape.first, p->shape.count);
        // Once drawn, the model stops counting as queued. drawShape accepts a null model, hence
        // the test here.
        if (p->shape.model != nullptr) p->shape.model->ulFlags &= ~_sModel::FLAG_QUEUED;
        break;
      case scenePacket::kCallBack:
        _sScene::initializeDirectRender();
        if (p->callback.proc != nullptr) p->callback.proc(p->callback.data);
        break;
      case scenePacket::kPrimitive:
        drawPrimitivePacket(p);
        break;
      default:
        break;
    }
  }
  // A marker dropped for want of packets leaves no transparent pass behind.
  _sSystem::ulFlags &= ~_sSystem::FLAG_TRANSPARENT_PASS;
  _sScene::terminateDirectRender();
  // The copies into the attached textures come before the end callback, so what the callback draws
  // is not in them, though the query still counts it.
  executePacketListEnd();
  if (pEndCallBack != nullptr) pEndCallBack(pEndCallBackData);
  endQuery();
}

void _sSceneManager::drawPrimitivePacket(const scenePacket* packet) {
  if (packet == nullptr || packet->kind != scenePacket::kPrimitive || packet->primitive.attribute == nullptr) return;
  _sAttribute* a = packet->primitive.attribute;
  // Colour words are 0xAARRGGBB, while the call takes red, green, blue, alpha: 0x80FF0000 becomes
  // about (1, 0, 0, 0.5).
  _sRender::setMaterialColor({channel(a->ulColor, 16), channel(a->ulColor, 8), channel(a->ulColor, 0),
                              channel(a->ulColor, 24)});
  a->exec();
  _sRender::drawVerticesUP(static_cast<_sScene::PRIMITIVE_TYPE>(packet->primitive.type), packet->primitive.count,
                           packet->primitive.vertices, a->ulFormat);
}

void _sSceneManager::executePacketListStart() {
  _sRender::setRenderTarget(pFrameBuffer, true, true);
  _sRender::setViewport(&viewport);
  const bool scissor = ulScissor[0] != 0 || ulScissor[1] != 0 || ulScissor[2] != 0 || ulScissor[3] != 0;
  if (scissor) {
    // The clear alone is limited, in GL window coordinates; reductions past
    // the viewport leave an empty box.
    const s32 x = viewport.x + static_cast<s32>(ulScissor[0]);
    // GL counts y from the bottom. The reductions do not include the insets: a border of 10 pixels
    // on every side needs insets of 10 and reductions of 20, so that a viewport 400 wide at x 0 is
    // cleared from 10 to 390.
    const s32 y = frameHeight() - viewport.y - viewport.height + static_cast<s32>(ulScissor[1]);
    const s32 width = std::max(viewport.width - static_cast<s32>(ulScissor[2]), 0);
    const s32 height = std::max(viewport.height - static_cast<s32>(ulScissor[3]), 0);
    _sRender::setScissor(x, y, width, height);
    _sRender::setEnableScissorTest(true);
  }
  _sRender::clear((ulFlags & FLAG_CLEAR_COLOR) != 0, (ulFlags & FLAG_CLEAR_DEPTH) != 0,
                  (ulFlags & FLAG_CLEAR_STENCIL) != 0, colBackground, _sScene::fZBufferFar, ulClearStencil);
  if (scissor) _sRender::setEnableScissorTest(false);

  if ((ulFlags & FLAG_FOG) != 0) {
    // bk_isFog mirrors GL_FOG so that the switch is sent only on a change. Code that toggles
    // GL_FOG elsewhere must keep it in step, or a needed switch is skipped here.
    if (!_sRender::bk_isFog) g_gl.glEnable(GL_FOG);
    const GLfloat rgba[4] = {colFog.r / 255.0f, colFog.g / 255.0f, colFog.b / 255.0f, colFog.a / 255.0f};
    g_gl.glFogfv(GL_FOG_COLOR, rgba);
    _sRender::bk_isFog = true;
  } else {
    if (_sRender::bk_isFog) g_gl.glDisable(GL_FOG);
    _sRender::bk_isFog = false;
  }
  if ((ulFlags & FLAG_DITHER) != 0) {
    g_gl.glEnable(GL_DITHER);
  } else {
    g_gl.glDisable(GL_DITHER);
  }
  g_gl.glPolygonMode(GL_FRONT_AND_BACK, (ulFlags & FLAG_WIRE_FRAME) != 0 ? GL_LINE : GL_FILL);
  // This comes after the clear because GL colour masks also apply to clears: a depth-only manager
  // with FLAG_CLEAR_COLOR still gets its colour cleared.
  if ((ulFlags & FLAG_DEPTH_ONLY) != 0) _sRender::setColorMask(false, false, false, false);
}

void _sSceneManager::executePacketListEnd() {
  // The mask is restored without a test; left off, it would block the colour clear and drawing of
  // the next manager.
  _sRender::setColorMask(true, true, true, true);
  if (pFrameBuffer != nullptr) {
    for (_sSerial::_sTexture* texture : {pColorBuffer, pDepthBuffer}) {
      if (texture != nullptr) {
        pFrameBuffer->copyFrameToTexture(texture, 0, 0, 0, 0, texture->width, texture->height, true);
      }
    }
  } else if (pColorBuffer != nullptr) {
    _sDebug::putConsole("!!!UN-SUPPORTED!!!: please use _sSceneFrameBuffer @_sSceneManager::executePacketListEnd()");
  }
}

void _sSceneManager::drawShape(_sModel* model, u32 first, u32 count) {
  if (model == nullptr || model->getShapeHeader() == nullptr) return;
  const _sSerial::_sShapeHeader& header = *model->getShapeHeader();
  if ((ulFlags & FLAG_FOG) != 0) {
    _sRenderModel::setFog(model, fFogScale, fFogBias);
  } else {
    // The constants would keep the fog of the last fogged manager.
    _sRenderModel::disableFog();
  }
  // isVertexBlendModel must agree with the object's real type, since the cast yields null for
  // other types.
  if (model->isVertexBlendModel()) _sRenderModel::setVertexBlend(dynamic_cast<const _sVertexBlendModel*>(model));

  const _sMatrix34& own = model->getWorldMatrix() != nullptr ? *model->getWorldMatrix() : _sMatrix34::unit;
  const bool orthoScale = isEnableOrthoScale();
  if ((header.flag & _sSerial::_sShapeHeader::FLAG_SCREEN_SPACE) != 0) {
    // Pixels of the viewport, (0, 0) at its top left.
    const f32 left = static_cast<f32>(viewport.x), right = left + static_cast<f32>(viewport.width);
    const f32 top = static_cast<f32>(viewport.y), bottom = top + static_cast<f32>(viewport.height);
    _sMatrix44 projection = _sMatrix44::unit;
    if (right != left && top != bottom) {
      // For a 1280 x 720 viewport at (0, 0), pixel (0, 0) goes to (-1, 1) and (1280, 720) to (1,
      // -1); top - bottom is negative, which turns y downwards. An empty viewport would divide by
      // 0, so it keeps the unit terms.
      projection.m[0][0] = 2.0f / (right - left);
      projection.m[0][3] = -(right + left) / (right - left);
      projection.m[1][1] = 2.0f / (top - bottom);
      projection.m[1][3] = -(top + bottom) / (top - bottom);
    }
    // World z from 0 to 1 spreads over GL's clip range: 0 goes to -1 and 1 to 1.
    projection.m[2][2] = 2.0f;
    projection.m[2][3] = -1.0f;
    _sRenderModel::setMatrix(orthoScale ? mtxOrthoScaleScreen * own : own, _sMatrix34::unit, projection);
  } else if (!model->isEnableUseViewMatrix()) {
    // The world matrix is taken as leading straight into camera space, so the view is left out;
    // the ortho scale is not applied either.
    _sRenderModel::setMatrix(own, _sMatrix34::unit, mtxProj);
  } else {
    // mtxOrthoScale lacks the centring shift of the screen variant, and a perspective camera gets
    // no scale at all.
    _sRenderModel::setMatrix(orthoScale && isOrthoProjectionCamera() ? mtxOrthoScale * own : own, mtxView, mtxProj);
  }
  _sRenderModel::setCamera(vCameraPosition, vCameraDirection);
  _sRenderModel::setLight(model);

  // A negative count is raised to 0 before the cast, since -1 as u32 would be 4294967295 and
  // defeat the bound below.
  const u32 shapes = static_cast<u32>(std::max(header.getShapeNumber(), 0));
  // Indices past the header's shapes are left out: first 2, count 5 and 4 shapes draw shapes 2 and
  // 3.
  for (u32 i = first; i < first + count && i < shapes; ++i) {
    const _sSerial::_sShape* shape = header.getShape(static_cast<s32>(i));
    if (shape == nullptr) continue;
    _sRenderModel::drawShapeOnes(model, shape->state, shape->displayList, static_cast<s32>(i));
  }
}

}  // namespace ov
