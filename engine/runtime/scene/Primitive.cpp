/*
 * Builds short-lived geometry in one shared byte buffer that is filled from front to back and
 * rewound as a whole. A draw reserves room with setup, copies the caller's vertices there, moves
 * them by the current matrix and passes the primitive to the current scene manager; billboards are
 * first expanded to triangles and then take the same path. The buffer, the attribute pool and the
 * current settings are static, so initializeWorkBuffer has to run before vertices can be accepted.
 */
#include "engine/runtime/scene/Primitive.h"

#include <cstring>
#include <new>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/SceneManager.h"

namespace ov {

using _sSerial::_sMatrix34;

_sSerial::_sMatrix34 _sPrimitive::matrixCurrent = _sMatrix34::unit;
u32 _sPrimitive::uColorCurrent = 0xFFFFFFFFu;
_sSerial::_sTexture* _sPrimitive::pTextureCurrent = nullptr;
bool _sPrimitive::bEnableAlphaBlendCurrent = false;
bool _sPrimitive::bEnablePunchThroughCurrent = false;
u32 _sPrimitive::ulThresholdNumberCurrent = 0;
u16 _sPrimitive::usSortGroupCurrent = 0;
u32 _sPrimitive::uBlendModeCurrent = 0;
_sSceneManager* _sPrimitive::pSceneManagerCurrent = nullptr;
u8* _sPrimitive::pVertexBuffer = nullptr;
u32 _sPrimitive::uVertexMaxSize = 0;
u32 _sPrimitive::uUsedVertexSize = 0;
_sAttribute* _sPrimitive::pAttributeBuffer = nullptr;
u32 _sPrimitive::uAttributeMaxNumber = 0;
u32 _sPrimitive::uUsedAttributeNumber = 0;
bool _sPrimitive::bBufferOverflowIgnore = false;
bool _sPrimitive::bBufferOverflow = false;

namespace {

// Bytes of each format bit of an immediate vertex. Columns: bit, bytes.
constexpr std::pair<u32, u32> kVertexParts[] = {
    {0x1, 12}, {0x2, 12}, {0x8, 4}, {0x10, 4}, {0x20, 8}, {0x40, 8}, {0x80, 8}, {0x100, 8}};
constexpr u32 kPosition = 0x1;
// A packet counts its vertices in 16 bits.
constexpr u32 kMaxVertices = 0xFFFF;

// x, y and z of a position replaced by m x (x, y, z, 1).
void transform(const _sMatrix34& m, f32* p) {
  const f32 x = p[0], y = p[1], z = p[2];
  // The inputs are saved first because the loop overwrites p[0] before the later rows need it.
  for (int r = 0; r < 3; ++r) p[r] = m.m[r][0] * x + m.m[r][1] * y + m.m[r][2] * z + m.m[r][3];
}

}  // namespace

_sPrimitive::_sPrimitive() { attribute.initialize(); }

_sPrimitive::_sPrimitive(_sScene::PRIMITIVE_TYPE type, u32 formatBits, u32 count, const void* vertices,
                         const _sMatrix34* matrix)
    : _sPrimitive() {
  if (!setup(type, formatBits, count)) return;
  if (vertices != nullptr) std::memcpy(pVertexList, vertices, static_cast<size_t>(count) * getVertexSize(formatBits));
  if (matrix != nullptr && count != 0) mulMatrix(matrix);
}

u32 _sPrimitive::getVertexSize(u32 formatBits) {
  u32 size = 0;
  // Format 0x21, for example, gives 12 + 8 = 20 bytes; a bit that is not in the table adds
  // nothing.
  for (const auto& [bit, bytes] : kVertexParts) size += (formatBits & bit) != 0 ? bytes : 0;
  return size;
}

void _sPrimitive::refuse(const char* what, u32 asked, u32 left) {
  if (!bBufferOverflow && !bBufferOverflowIgnore) {
    _sDebug::putConsole("[_sPrimitive] err: %s full: %u asked, %u left; the primitive is dropped this frame.", what,
                        asked, left);
  }
  // Set even when the message is suppressed, so later refusals stay silent until reset clears it.
  bBufferOverflow = true;
}

bool _sPrimitive::setup(_sScene::PRIMITIVE_TYPE type, u32 formatBits, u32 count) {
  // Computed in 64 bits so that a huge count cannot wrap to a small size and pass the check below.
  const u64 size = static_cast<u64>(count) * getVertexSize(formatBits);
  if (count > kMaxVertices || uUsedVertexSize + size > uVertexMaxSize) {
    refuse("the work buffer is", static_cast<u32>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size),
           uVertexMaxSize - uUsedVertexSize);
    return false;
  }
  pVertexList = pVertexBuffer + uUsedVertexSize;
  // Every part size is a multiple of 4, so each reservation starts on a 4-byte boundary, which the
  // float access in mulMatrix relies on.
  uUsedVertexSize += static_cast<u32>(size);
  ePrimitiveType = type;
  ulVertexNumber = count;
  attribute.ulFormat = formatBits;
  attribute.updateShader(formatBits);
  return true;
}

void _sPrimitive::mulMatrix(const _sMatrix34* matrix) {
  // Without a position there is nothing to move (and no room for one).
  if (matrix == nullptr || pVertexList == nullptr || (attribute.ulFormat & kPosition) == 0) return;
  const u32 stride = getVertexSize(attribute.ulFormat);
  auto* at = static_cast<u8*>(pVertexList);
  // The position is taken from the start of each vertex; the rest of the stride, normals included,
  // is left as it is.
  for (u32 i = 0; i < ulVertexNumber; ++i, at += stride) transform(*matrix, reinterpret_cast<f32*>(at));
}

void _sPrimitive::release() {
  if (pVertexList != nullptr) {
    const u32 size = ulVertexNumber * getVertexSize(attribute.ulFormat);
    // Room can only be returned from the end. With 100 bytes used, 6 vertices of 20 bytes raise
    // the mark to 220 and releasing them restores 100; if something was reserved after them, the
    // mark stays until reset. The size is worked out again, so count and format must be unchanged
    // since setup.
    if (static_cast<u8*>(pVertexList) + size == pVertexBuffer + uUsedVertexSize) uUsedVertexSize -= size;
  }
  pVertexList = nullptr;
}

_sAttribute* _sPrimitive::entryAttribute() {
  if (uUsedAttributeNumber >= uAttributeMaxNumber) {
    refuse("the attribute pool is", 1, 0);
    return nullptr;
  }
  // The entry belongs to the pool and is handed out again after reset, so the pointer must not be
  // kept beyond that.
  _sAttribute* entry = &pAttributeBuffer[uUsedAttributeNumber++];
  *entry = attribute;
  return entry;
}

void _sPrimitive::initializeWorkBuffer(u32 size, u32 number) {
  terminateWorkBuffer();
  pVertexBuffer = new (std::nothrow) u8[size];
  // A failed allocation leaves a capacity of 0, so setup refuses any vertices instead of writing
  // through null.
  uVertexMaxSize = pVertexBuffer != nullptr ? size : 0;
  pAttributeBuffer = new (std::nothrow) _sAttribute[number];
  uAttributeMaxNumber = pAttributeBuffer != nullptr ? number : 0;
  for (u32 i = 0; i < uAttributeMaxNumber; ++i) pAttributeBuffer[i].initialize();
  resetCurrentState();
  reset();
}

void _sPrimitive::terminateWorkBuffer() {
  delete[] pVertexBuffer;
  pVertexBuffer = nullptr;
  delete[] pAttributeBuffer;
  pAttributeBuffer = nullptr;
  uVertexMaxSize = uUsedVertexSize = 0;
  uAttributeMaxNumber = uUsedAttributeNumber = 0;
}

void _sPrimitive::reset() {
  // Only the counters go back; the memory stays allocated, and vertex lists handed out earlier
  // will be overwritten by new ones.
  uUsedVertexSize = 0;
  uUsedAttributeNumber = 0;
  bBufferOverflow = false;
}

void _sPrimitive::resetCurrentState() {
  matrixCurrent = _sMatrix34::unit;
  uColorCurrent = 0xFFFFFFFFu;
  bEnableAlphaBlendCurrent = false;
  bEnablePunchThroughCurrent = false;
  pTextureCurrent = nullptr;
  pSceneManagerCurrent = nullptr;
  usSortGroupCurrent = 0;
  uBlendModeCurrent = 0;
}

void _sPrimitive::drawPrimitive(const void* vertices, u32 count, u32 transformKind, _sScene::PRIMITIVE_TYPE type,
                                u32 formatBits) {
  if (pSceneManagerCurrent == nullptr || vertices == nullptr || count == 0) return;
  _sPrimitive p;
  if (!p.setup(type, formatBits, count)) return;
  p.attribute.ulColor = uColorCurrent;
  p.attribute.bAlphaBlend = bEnableAlphaBlendCurrent;
  p.attribute.usSortGroup = usSortGroupCurrent;
  p.attribute.bPunchThrough = bEnablePunchThroughCurrent;
  p.attribute.ulThresholdNumber = ulThresholdNumberCurrent;
  p.attribute.ulBlendMode = uBlendModeCurrent;
  std::memcpy(p.pVertexList, vertices, static_cast<size_t>(count) * getVertexSize(formatBits));
  // Works on the copy in the work buffer, so the caller's vertices are unchanged. The matrix
  // applies to every transform kind, screen-space ones included.
  p.mulMatrix(&matrixCurrent);
  p.attribute.ulTransformKind = transformKind;
  p.attribute.ulCullMode = transformKind == _sAttribute::kCameraProjection ? _sScene::CULL_NONE : _sScene::CULL_FRONT;
  if (pTextureCurrent != nullptr) p.attribute.pTexture = pTextureCurrent;
  pSceneManagerCurrent->addPrimitive(&p);
}

_sMatrix34 _sPrimitive::getBillboardMatrix(const _sCamera* camera) {
  if (camera == nullptr) return _sMatrix34::unit;
  _sMatrix34 rotation = camera->mtxView;
  // The translation is cleared before inverting, so the result only turns the quad and its centre
  // can be added separately.
  for (auto& row : rotation.m) row[3] = 0;
  _sMatrix34 b;
  b.setInverse34(rotation);
  return b;
}

namespace {

// The six corners of a billboard, two triangles, as (x sign, y sign), and
// which of its texture coordinates each takes (u: right or left, v: top or
// bottom).
struct Corner {
  f32 x, y;
  bool right, top;
};
// Both triangles share the diagonal from (1, 1) to (-1, -1) and run counter-clockwise with x to
// the right and y up.
constexpr Corner kCorners[6] = {{1, 1, true, true},    {-1, 1, false, true},  {-1, -1, false, false},
                                {-1, -1, false, false}, {1, -1, true, false}, {1, 1, true, true}};

template <typename Billboard, typename Vertex>
void drawBillboards(const Billboard* billboards, u32 count, u32 format) {
  const _sSceneManager* manager = _sPrimitive::pSceneManagerCurrent;
  if (billboards == nullptr || count == 0 || manager == nullptr) return;
  // At most 10922 billboards fit, giving 65532 vertices; one more would need 65538. Checking here
  // also keeps the 32-bit count * 6 below from wrapping.
  if (static_cast<u64>(count) * 6 > kMaxVertices) {
    _sPrimitive::refuse("a primitive packet is", count, kMaxVertices / 6);
    return;
  }
  const _sMatrix34 b = _sPrimitive::getBillboardMatrix(manager->getAttachedCamera());
  std::vector<Vertex> corners(static_cast<size_t>(count) * 6);
  for (u32 i = 0; i < count; ++i) {
    const Billboard& q = billboards[i];
    const f32 w = q.width / 2, h = q.height / 2;
    for (u32 c = 0; c < 6; ++c) {
      Vertex& v = corners[i * 6 + c];
      const f32 x = kCorners[c].x * w, y = kCorners[c].y * h;
      // A corner has no depth of its own, so the third matrix column drops out. With an identity
      // rotation, a quad 4 wide and 2 high centred at (10, 0, 0) has its first corner at (12, 1,
      // 0).
      v.x = b.m[0][0] * x + b.m[0][1] * y + q.x;
      v.y = b.m[1][0] * x + b.m[1][1] * y + q.y;
      v.z = b.m[2][0] * x + b.m[2][1] * y + q.z;
      // Decided at compile time, so billboard types without texture coordinates never need the
      // members read here.
      if constexpr (requires { v.u; }) {
        v.u = kCorners[c].right ? q.right : q.left;
        v.v = kCorners[c].top ? q.top : q.bottom;
      }
    }
  }
  // The current matrix is applied on top of these positions, so anything but identity also moves
  // or turns the finished quads. The local vector may go afterwards because the vertices are
  // copied.
  _sPrimitive::drawPrimitive(corners.data(), count * 6, 0, _sScene::PRIM_TRIANGLES, format);
}

}  // namespace

void _sPrimitive::drawPolyBillboard3D(const _sSerial::_sBillboardVertexP* billboards, u32 count) {
  drawBillboards<_sSerial::_sBillboardVertexP, _sPolyVertexP>(billboards, count, 0x1);
}

void _sPrimitive::drawPolyTexBillboard3D(const _sSerial::_sBillboardVertexPT* billboards, u32 count) {
  // The format must match the vertex type, since the copy advances by the size computed from these
  // bits.
  drawBillboards<_sSerial::_sBillboardVertexPT, _sPolyVertexPT>(billboards, count, 0x21);
}

}  // namespace ov
