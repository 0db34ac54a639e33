// Draw submission that reads the scene database's records: display lists
// drawn from their buffers (instanced models once per instance), and
// immediate primitives with their textures.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <set>
#include <utility>

#include "engine/core/Debug.h"
#include "engine/database/DisplayList.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/Shape.h"
#include "engine/database/ShapeHeader.h"
#include "engine/database/State.h"
#include "engine/database/Texture.h"
#include "engine/database/VertexArray.h"
#include "engine/runtime/System.h"
#include "engine/runtime/gl/GLEntryPoints.h"
#include "engine/runtime/gl/Render.h"
#include "engine/runtime/gl/VertexBinding.h"
#include "engine/runtime/scene/Model.h"
#include "engine/runtime/scene/RenderModel.h"
#include "engine/runtime/shader/ShaderConstant.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov {

using _sSerial::_sDisplayList;
using _sSerial::_sGeometry;
using _sSerial::_sPrimitiveList;
using _sSerial::_sState;
using _sSerial::_sTexture;

namespace {

// The binding table lays every vertex format out exactly as the format's
// structure lies in memory (and in the file).
consteval bool bindingsMatchTheFormats() {
  constexpr _sSerial::VertexMember kMemberOfRow[kVertexBindingCount] = {
      _sSerial::kVertexPosition, _sSerial::kVertexNormal, _sSerial::kVertexNormal, _sSerial::kVertexTangent,
      _sSerial::kVertexTangent,  _sSerial::kVertexColor,  _sSerial::kVertexUV0,    _sSerial::kVertexUV1,
      _sSerial::kVertexMemberCount, _sSerial::kVertexMemberCount, _sSerial::kVertexBlend0,
      _sSerial::kVertexBlend1};
  for (const _sSerial::VertexFormatInfo& format : _sSerial::kVertexFormats) {
    const u32 bits = _sSerial::vertexDescOf(format.components);
    if (vertexBindingSize(bits) != format.layout.size) return false;
    for (u32 row = 0; row < kVertexBindingCount; ++row) {
      const s32 offset = vertexBindingOffset(bits, row);
      if (offset < 0) continue;
      if (kMemberOfRow[row] == _sSerial::kVertexMemberCount || format.layout.offset[kMemberOfRow[row]] != offset) {
        return false;
      }
    }
  }
  return true;
}
static_assert(bindingsMatchTheFormats(), "the renderer's binding table must lay out every vertex format");

// The display list last reported for a range outside its index buffer, so a
// list drawn every frame is reported once.
const _sDisplayList* g_reportedList = nullptr;

// Range i of the list, or null when there is none or a damaged file put it
// outside the type table or past the index buffer (GL would read what is
// not there; reported once per list).
const _sPrimitiveList* drawableRange(const _sDisplayList& list, s32 i, u32 available) {
  const _sPrimitiveList* p = list.primitiveList[i];
  if (p == nullptr) return nullptr;
  if (p->primitiveType >= std::size(_sRender::g_PrimitiveTypeList) ||
      static_cast<u64>(p->indexStart) + p->indexNumber > available) {
    if (g_reportedList != &list) {
      g_reportedList = &list;
      _sDebug::putConsole("[_sRender] err: displayList <%s> range %u (type %u, %u+%u) is not drawn: its buffer "
                          "holds %u indices.",
                          list.name.c_str(), static_cast<u32>(i), p->primitiveType, p->indexStart, p->indexNumber,
                          available);
    }
    return nullptr;
  }
  return p;
}

// `count` indices of the range from its first.
void drawRange(const _sPrimitiveList& p, u32 count) {
  const bool restart = (_sSystem::ulFlags & _sSystem::FLAG_PRIMITIVE_RESTART) != 0;
  g_gl.glDrawRangeElements(_sRender::g_PrimitiveTypeList[p.primitiveType], p.startNumber,
                           restart ? 0xFFFFu : p.endNumber, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(p.indexStart) * 2));
}

void drawRanges(const _sDisplayList& list, u32 available) {
  for (s32 i = 0; i < list.primitiveList.getSize(); ++i) {
    if (const _sPrimitiveList* p = drawableRange(list, i, available)) drawRange(*p, p->indexNumber);
  }
}

// Binds the list's vertex and index buffers and points the program's inputs
// at its vertices, runs draw(list, indices the index buffer holds), and
// takes the inputs off again. Nothing happens without both buffers: the
// offsets would be taken as addresses.
template <typename Draw>
void withDisplayList(const _sDisplayList* list, const _sVertexAttribute* attribute, Draw draw) {
  if (list == nullptr || list->geometry == nullptr) return;
  const _sGeometry& geometry = *list->geometry;
  const _sDisplayList* owner = list->getIndexBufferOwner();
  if (geometry.getVertexBufferObjectID() == 0 || owner == nullptr || owner->getIndexBufferObject() == 0) return;
  if (attribute == nullptr) attribute = _sShaderManager::getVertexAttr();

  g_gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, geometry.getVertexBufferObjectID());
  const bool callback = _sRender::pSetVertexElementCallbackProc != nullptr;
  if (callback) {
    g_gl.glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    _sRender::pSetVertexElementCallbackProc(_sRender::pSetVertexElementCallbackData);
  } else {
    _sRender::bk_index_mask = 0;
    if (attribute != nullptr) {
      if (const _sVertexDeclaration* declaration = geometry.getVertexDeclaration()) {
        _sRender::setVertexAttr(declaration, attribute, nullptr);
      } else {
        _sRender::setVertexAttr(attribute, geometry.vertexDesc, geometry.strideSize, nullptr);
      }
    }
  }
  g_gl.glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, owner->getIndexBufferObject());

  draw(*list, owner->getIndexBufferNumber());

  if (callback) {
    g_gl.glPopClientAttrib();
  } else {
    _sRender::unsetVertexAttr();
  }
}

}  // namespace

void _sRender::loadDisplayList(const _sDisplayList* list, const _sVertexAttribute* attribute) {
  withDisplayList(list, attribute, [](const _sDisplayList& drawn, u32 available) {
    const _sModel* model = getCurrentModel();
    // The model's number is its caller's to keep within its matrices; past
    // them there is nothing to draw with.
    const u32 instances =
        model != nullptr && model->getInstanceWorldMatrixList() != nullptr
            ? std::min(model->getInstanceNumber(), model->getInstanceMaxNumber())
            : 0;
    if (instances == 0) {
      drawRanges(drawn, available);
      return;
    }
    _sShaderConstant* constants = getShaderConstant();
    _sVertexShader* vs = _sShaderManager::getCurrentVertexShader();
    _sPixelShader* ps = _sShaderManager::getCurrentPixelShader();
    for (u32 i = 0; i < instances; ++i) {
      if (constants != nullptr) {
        const _sSerial::_sMatrix34& world = model->getInstanceWorldMatrixList()[i];
        constants->worldMatrix = world;
        constants->worldInverseMatrix.setInverse34(world);
        constants->execWorldViewProjection(vs != nullptr ? vs->getShaderConstTable() : nullptr,
                                           ps != nullptr ? ps->getShaderConstTable() : nullptr);
      }
      drawRanges(drawn, available);
    }
  });
}

namespace {

void drawOneTexture(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, PolyVertexKind kind,
                    const _sTexture* texture) {
  // The textures go first: binding the shader uploads the UV constants they set.
  _sRender::loadTexture(0, texture);
  _sRender::loadShader(polyVertexLayout(kind).shaderDesc);
  _sRender::drawPolyVertices(type, count, vertices, kind);
}

void drawTwoTextures(_sScene::PRIMITIVE_TYPE type, u32 count, const void* vertices, PolyVertexKind kind,
                     _sTexture* first, _sTexture* second) {
  const u8 firstSet = first != nullptr ? first->uvSetIndex : 0;
  const u8 secondSet = second != nullptr ? second->uvSetIndex : 0;
  if (first != nullptr) first->uvSetIndex = 0;
  _sRender::loadTexture(0, first);
  if (second != nullptr) second->uvSetIndex = 1;
  _sRender::loadTexture(1, second);
  _sRender::loadShader(polyVertexLayout(kind).shaderDesc);
  _sRender::drawPolyVertices(type, count, vertices, kind);
  if (second != nullptr) second->uvSetIndex = secondSet;
  if (first != nullptr) first->uvSetIndex = firstSet;
}

}  // namespace

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexP* vertices) {
  drawOneTexture(type, count, vertices, PolyVertexKind::P, nullptr);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPC* vertices) {
  drawOneTexture(type, count, vertices, PolyVertexKind::PC, nullptr);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT* vertices,
                             const _sTexture* texture) {
  drawOneTexture(type, count, vertices, PolyVertexKind::PT, texture);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT* vertices,
                             const _sTexture* texture) {
  drawOneTexture(type, count, vertices, PolyVertexKind::PCT, texture);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT2* vertices,
                             _sTexture* texture0, _sTexture* texture1) {
  drawTwoTextures(type, count, vertices, PolyVertexKind::PT2, texture0, texture1);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPT2* vertices,
                             _sTexture* const textures[2]) {
  drawTwoTextures(type, count, vertices, PolyVertexKind::PT2, textures != nullptr ? textures[0] : nullptr,
                  textures != nullptr ? textures[1] : nullptr);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT2* vertices,
                             _sTexture* texture0, _sTexture* texture1) {
  drawTwoTextures(type, count, vertices, PolyVertexKind::PCT2, texture0, texture1);
}

void _sRender::drawPrimitive(_sScene::PRIMITIVE_TYPE type, u32 count, const _sPolyVertexPCT2* vertices,
                             _sTexture* const textures[2]) {
  drawTwoTextures(type, count, vertices, PolyVertexKind::PCT2, textures != nullptr ? textures[0] : nullptr,
                  textures != nullptr ? textures[1] : nullptr);
}

// Enough indices for a whole primitive of every type, strips and fans
// included.
constexpr u32 kPrepareIndices = 12;

u32 _sRenderModel::prepareDatabase(const _sSerial::_sSceneDatabase* database) {
  if (database == nullptr || _sScene::pShaderManager == nullptr) return 0;
  // A material's programs depend on its state (textures, blending, tests)
  // and on the vertex layout of what it draws; one draw of each pair does.
  std::set<std::pair<const _sState*, uintptr_t>> drawn;
  _sHiddenDraw hidden;
  for (s32 h = 0; h < database->shapeHeader.getSize(); ++h) {
    const _sSerial::_sShapeHeader* header = database->shapeHeader[h];
    if (header == nullptr) continue;
    for (s32 i = 0; i < header->shape.getSize(); ++i) {
      const _sSerial::_sShape* shape = header->shape[i];
      if (shape == nullptr || shape->state == nullptr || shape->displayList == nullptr ||
          shape->displayList->geometry == nullptr ||
          (shape->state->ulStateFlags & _sState::FLAG_USER_DRAW) != 0) {
        continue;
      }
      const _sSerial::_sGeometry& geometry = *shape->displayList->geometry;
      const uintptr_t layout = geometry.getVertexDeclaration() != nullptr
                                   ? reinterpret_cast<uintptr_t>(geometry.getVertexDeclaration())
                                   : (static_cast<uintptr_t>(geometry.strideSize) << 32 | geometry.vertexDesc);
      if (!drawn.emplace(shape->state, layout).second) continue;
      _sRender::loadState(shape->state, nullptr);
      setMaterial(shape->state, nullptr, -1);
      execShader(shape->state);
      withDisplayList(shape->displayList, nullptr, [](const _sDisplayList& list, u32 available) {
        // The first range, cut to a few primitives: the driver finishes the
        // programs for the state, whatever the amount drawn.
        for (s32 r = 0; r < list.primitiveList.getSize(); ++r) {
          const _sPrimitiveList* p = drawableRange(list, r, available);
          if (p != nullptr && p->indexNumber > 0) {
            drawRange(*p, std::min(p->indexNumber, kPrepareIndices));
            return;
          }
        }
      });
    }
  }
  return static_cast<u32>(drawn.size());
}

}  // namespace ov
