/*
 * Turns textured vertices and particle records into engine primitives, one environment slot per
 * upload. The setters and the upload reach the same slot because nextSlot only looks at the
 * environment's count, which takeSlot advances at the end. An upload reserves vertex memory,
 * writes transformed vertices, and then queues the slot and takes it, in an order that differs
 * between textured and particle uploads. The Store functions instead gather records in the
 * environment, which submits them at the End call.
 */
#include "layout/render/QvPrimLow.h"

#include "engine/core/Debug.h"
#include "engine/runtime/Camera.h"
#include "engine/runtime/gl/PolyVertex.h"
#include "engine/runtime/scene/Primitive.h"
#include "engine/runtime/scene/SceneManager.h"
#include "layout/Vud/VudFenwirthSystem.h"
#include "layout/render/QvBlendMode.h"
#include "layout/render/QvCamera.h"
#include "layout/render/QvEnv.h"
#include "layout/render/QvResource.h"

namespace {

using ov::_sScene;

constexpr u32 kVertexFormat = 0x29;  // position, colour, one texture pair
constexpr u32 kSlots = QvEnv::QV_ENV_PRIMITIVE_MAX;
constexpr u32 kParticleVertices = 6;
constexpr const char* kSlotsFull = "プリミティブ配列があふれました。QV_ENV_PRIMITIVE_MAXを増やしてください。";

// A vertex of the engine's format 0x29. Its colour is four bytes red,
// green, blue, alpha, as the engine binds vertex colours; a _sColor8 lies in
// memory the other way round (blue first), so it is never copied in whole.
struct EngineVertex {
  // Uploads write this struct straight into the engine's vertex list, so field order and size must
  // match the format: 12 bytes of position, 4 of colour and 8 of texture coordinates.
  float x, y, z;
  ov::_sPolyColor color;
  float u, v;
};
static_assert(sizeof(EngineVertex) == 24);

// type | engine type | joined strips
struct TypeRow {
  u32 type;
  _sScene::PRIMITIVE_TYPE engine;
  bool strips;
};
constexpr TypeRow kTypes[] = {
    {QV_PRIMITIVE_STRIP_3D, _sScene::PRIM_TRIANGLE_STRIP, true},
    {QV_PRIMITIVE_STRIP_2D, _sScene::PRIM_TRIANGLE_STRIP, true},
    {QV_PRIMITIVE_LINE, _sScene::PRIM_LINES, false},
};
constexpr TypeRow kList = {QV_PRIMITIVE_LIST, _sScene::PRIM_TRIANGLES, false};

constexpr const TypeRow& typeOf(u32 type) {
  for (const TypeRow& row : kTypes) {
    if (row.type == type) return row;
  }
  // Particles are not in the table and land here as well, which suits them: their quads are
  // written as separate triangles.
  return kList;
}

QvPrimitiveCounts g_counts;

ov::_sPolyColor vertexColour(ov::_sSerial::_sColor8 color) { return {color.r, color.g, color.b, color.a}; }

// The position through the top three rows of m.
EngineVertex place(const ZvMatrix& m, const QvTextureVertex& in) {
  // The input counts as having w = 1, so e[3], e[7] and e[11] are the translation; the bottom row
  // is ignored and there is no perspective divide.
  const float* e = m.m;
  return {e[0] * in.x + e[1] * in.y + e[2] * in.z + e[3],
          e[4] * in.x + e[5] * in.y + e[6] * in.z + e[7],
          e[8] * in.x + e[9] * in.y + e[10] * in.z + e[11],
          vertexColour(in.color),
          in.u,
          in.v};
}

// The engine primitive the next upload fills; null without an environment
// or when every slot of the frame is used.
ov::_sPrimitive* nextSlot() {
  QvEnv* env = g_pEnv;
  // The count is also the index of the free slot, so this test keeps both the primitive and the
  // record array in range.
  if (env == nullptr || env->_primitiveCount >= kSlots) return nullptr;
  return &env->_primitive[env->_primitiveCount];
}

// The slot primitive takes the current attribute's blend class.
void takeAttributeBlend(QvEnv* env, ov::_sPrimitive* slot) {
  QvAttribute* attribute = env->GetAttribute();
  if (slot != nullptr) slot->attribute.ulBlendMode = QvBlendClassOf(attribute->blendMode);
  env->_stackAttribute();
}

bool reserve(ov::_sPrimitive& slot, _sScene::PRIMITIVE_TYPE type, u64 vertices, const char* caller) {
  // The count is kept in 64 bits up to here so that a huge one is refused instead of wrapping to a
  // small reservation. The caller must not touch the vertex list unless this succeeds.
  if (vertices > 0xFFFFFFFFu || !slot.setup(type, kVertexFormat, static_cast<u32>(vertices))) {
    ov::_sDebug::putConsole("buffer over flow at qv_prim_low %s()", caller);
    VudFenwirthSystem::_bOvPacketOverFlow = 1;
    return false;
  }
  VudFenwirthSystem::_bOvPacketOverFlow = 0;
  return true;
}

void queue(QvEnv* env, ov::_sPrimitive& slot) {
  slot.attribute.usSortGroup = env->_sortGroup;
  if (env->_pSceneManager != nullptr) {
    env->_pSceneManager->addPrimitive(&slot);
  } else {
    // With no scene manager to take the primitive, its vertex memory is given back at once.
    slot.release();
  }
}

// Takes the slot; false when that was the last one (the count stays at the
// limit).
bool takeSlot(QvEnv* env, u32 vertices) {
  env->_primitiveRecord[env->_primitiveCount].vertexCount = vertices;
  env->_vertexCount += static_cast<s32>(vertices);
  // With 1024 slots, the upload into index 1023 raises the count to 1024 and reports false;
  // nextSlot then yields null.
  if (++env->_primitiveCount >= kSlots) {
    env->_primitiveCount = kSlots;
    VudFenwirthSystem::_bQvPrimOverFlow = 1;
    ov::_sDebug::putConsole("%s", kSlotsFull);
    return false;
  }
  VudFenwirthSystem::_bQvPrimOverFlow = 0;
  return true;
}

s32 drawStrips(const QvTextureVertex* vertices, s32 count, s32 n, u32 type) {
  if (QvEnv* env = g_pEnv) {
    ov::_sPrimitive* slot = nextSlot();
    if (slot != nullptr && env->_pTexture != nullptr) {
      // Texture and blend class go on the slot before the upload below, which fills that same
      // slot. A missing surface leaves the slot's earlier texture.
      if (ov::_sSerial::_sTexture* t = env->_pTexture->GetSurface(env->_textureIndex)) slot->attribute.pTexture = t;
    }
    takeAttributeBlend(env, slot);
  }
  QvPrimitive::uCurrentPrimitiveType = type;
  QvPrimitive::bCurrentTransparent = 1;
  // The result is dropped: callers get 1 even if the upload was refused.
  QvPrimitiveSetTextureVertex(vertices, count, n, QvEnv::GetCurrentMatrix());
  return 1;
}

}  // namespace

QvPrimitiveCounts QvPrimitiveTakeCounts() {
  const QvPrimitiveCounts taken = g_counts;
  g_counts = {};
  return taken;
}

void QvPrimitiveClear(QvPrimitive* record) {
  if (record != nullptr) *record = QvPrimitive{};
}

s32 QvPrimitiveBegin() { return 1; }
s32 QvPrimitiveEnd() { return 1; }

s32 QvPrimitiveSetType(u32 type, u32 transparent) {
  QvPrimitive::uCurrentPrimitiveType = type;
  QvPrimitive::bCurrentTransparent = transparent;
  return 1;
}

s32 QvPrimitiveSetTexture(QvTexture* texture, s32 index) {
  ov::_sPrimitive* slot = nextSlot();
  if (slot == nullptr || texture == nullptr) return 1;
  if (ov::_sSerial::_sTexture* t = texture->GetSurface(index)) slot->attribute.pTexture = t;
  return 1;
}

s32 QvPrimitiveSetBlendMode(u32 mode) {
  QvEnv* env = g_pEnv;
  if (env == nullptr) return 1;
  // Without a free slot only this assignment is skipped; the attribute's blend mode below still
  // changes.
  if (ov::_sPrimitive* slot = nextSlot()) slot->attribute.ulBlendMode = QvBlendClassOf(mode);
  env->_stackAttribute();
  env->GetAttribute()->blendMode = static_cast<u8>(mode);
  return 1;
}

s32 QvPrimitiveSetTextureFilterMode(KfTextureSampleMode) { return 1; }

s32 QvPrimitiveSetTextureVertex(const QvTextureVertex* vertices, s32 count, s32 n, const ZvMatrix* matrix) {
  QvEnv* env = g_pEnv;
  if (env == nullptr || vertices == nullptr || count <= 0) return 0;
  const ZvMatrix& m = matrix != nullptr ? *matrix : *QvEnv::GetCurrentMatrix();
  const TypeRow& type = typeOf(QvPrimitive::uCurrentPrimitiveType);
  ov::_sPrimitive* slot = nextSlot();
  if (slot == nullptr) return 0;
  // Strips are read n at a time: a partial last strip would be read past
  // the caller's array.
  if (type.strips && (n <= 0 || count % n != 0)) {
    ov::_sDebug::putConsole("[Fnk][Err] QvPrimitiveSetTextureVertex: %d vertices are not strips of %d", count, n);
    return 0;
  }
  slot->attribute.bAlphaBlend = QvPrimitive::bCurrentTransparent == 1;
  const u32 strips = type.strips ? static_cast<u32>(count / n) : 1;
  // Each of the strips - 1 joints adds two vertices: 12 vertices in strips of 4 are 3 strips and
  // need 12 + 6 - 2 = 16.
  const u64 written =
      type.strips ? static_cast<u64>(count) + 2 * static_cast<u64>(strips) - 2 : static_cast<u64>(count);
  if (!reserve(*slot, type.engine, written, "QvPrimitiveSetTextureVertex")) return 0;

  auto* out = static_cast<EngineVertex*>(slot->getVertexList());
  if (!type.strips) {
    for (s32 i = 0; i < count; ++i) out[i] = place(m, vertices[i]);
    // An incomplete last triangle is not counted: 10 vertices count as 3 triangles.
    g_counts.polygons += type.engine == _sScene::PRIM_TRIANGLES ? static_cast<u32>(count) / 3 : 0;
  } else {
    // Strip k at k·(n + 2); between two strips the last vertex of the one
    // and the first of the next again, two degenerate triangles.
    const u32 length = static_cast<u32>(n);
    for (u32 k = 0; k < strips; ++k) {
      EngineVertex* at = out + k * (length + 2);
      for (u32 j = 0; j < length; ++j) at[j] = place(m, vertices[k * length + j]);
    }
    // Runs as a second pass because a joint copies the first vertex of the next strip, which must
    // already be placed. With n = 4, strip 1 starts at 6, so vertex 4 repeats 3 and vertex 5
    // repeats 6.
    for (u32 k = 0; k + 1 < strips; ++k) {
      EngineVertex* at = out + k * (length + 2);
      at[length] = at[length - 1];
      at[length + 1] = at[length + 2];
    }
    // The test keeps the unsigned subtraction from wrapping for strips of one or two vertices.
    g_counts.polygons += length >= 3 ? strips * (length - 2) : 0;
    g_counts.strips += strips;
  }
  // Queued before the slot is taken, so the upload that uses the last slot is drawn although it
  // returns 0.
  queue(env, *slot);
  return takeSlot(env, static_cast<u32>(written)) ? 1 : 0;
}

s32 QvPolygon3DDrawStrip(const QvTextureVertex* vertices, s32 count, u32) {
  // Passing the count as the strip length as well makes the whole array a single strip.
  return drawStrips(vertices, count, count, QV_PRIMITIVE_STRIP_3D);
}

s32 QvPolygon2DDrawStrip(const QvTextureVertex* vertices, s32 count, u32) {
  return drawStrips(vertices, count, count, QV_PRIMITIVE_STRIP_2D);
}

s32 QvPolygon2DDrawList(const QvTextureVertex* vertices, s32 count, s32 n, u32) {
  return drawStrips(vertices, count, n, QV_PRIMITIVE_STRIP_2D);
}

s32 QvPrimitiveSetParticleVertex(const QvParticleVertex* records, s32 count) {
  QvEnv* env = g_pEnv;
  if (env == nullptr || records == nullptr || count <= 0) return 0;
  // The quads face the current camera: without one there is no facing.
  const QvCamera* camera = env->_pCurrentCamera;
  if (camera == nullptr || camera->_pCamera == nullptr) {
    ov::_sDebug::putConsole("[Fnk][Err] QvPrimitiveSetParticleVertex: the environment has no current camera");
    return 0;
  }
  // B: the view's rotation transposed, so the quad's x and y axes lie along
  // the camera's right and up.
  ZvMatrix billboard;
  ZvMatrixInit(&billboard);
  const ov::_sSerial::_sMatrix34& view = camera->_pCamera->mtxView;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) billboard.m[4 * r + c] = view.m[r][c];
  }
  // The translation is cleared before transposing, which would otherwise move it into the bottom
  // row. What remains is a pure rotation, whose transpose is its inverse and so turns camera axes
  // into world axes.
  ZvMatrixUnitTranslate(&billboard);
  ZvMatrixTranspose(&billboard);

  ov::_sPrimitive* slot = nextSlot();
  if (slot == nullptr) return 0;
  // The type set by the caller decides how the engine joins the vertices; the six per quad written
  // below form a quad only as a triangle list.
  const TypeRow& type = typeOf(QvPrimitive::uCurrentPrimitiveType);
  const u64 written = static_cast<u64>(count) * kParticleVertices;
  if (!reserve(*slot, type.engine, written, "QvPrimitiveSetParticleVertex")) return 0;

  const ZvMatrix& current = *QvEnv::GetCurrentMatrix();
  auto* out = static_cast<EngineVertex*>(slot->getVertexList());
  // Records are read backwards while the output runs forwards: of three particles, record 2 fills
  // vertices 0 to 5 and record 0 fills 12 to 17.
  for (s32 i = count - 1; i >= 0; --i, out += kParticleVertices) {
    const QvParticleVertex& p = records[i];
    KfVector centre = {p.x, p.y, p.z, 1.0f};
    // Only the centre goes through the current matrix. The corner offsets do not, so a scale in
    // that matrix spreads the particles apart without enlarging them.
    ZvMatrixCalcPoint(&centre, &current, nullptr);
    ZvMatrix rotation;
    ZvMatrixInit(&rotation);
    ZvMatrixRotateZ(&rotation, p.rotation);
    ZvMatrix r;
    // The spin is the right factor, so a corner is first turned within the quad's plane and then
    // faced to the camera.
    ZvMatrixMul(&r, &billboard, &rotation);
    const float hw = 0.5f * p.width;
    const float hh = 0.5f * p.height;
    const ov::_sPolyColor color = vertexColour(p.color);
    // Rotates a corner offset and adds it to the moved centre. A particle of width 4 and height 2
    // has offsets of ±2 and ±1.
    const auto corner = [&](float a, float b, float u, float v) {
      KfVector at = {a, b, 0.0f, 1.0f};
      ZvMatrixCalcPoint(&at, &r, nullptr);
      return EngineVertex{at.x + centre.x, at.y + centre.y, at.z + centre.z, color, u, v};
    };
    out[0] = corner(hw, hh, p.uRight, p.vTop);
    out[1] = corner(-hw, hh, p.uLeft, p.vTop);
    out[2] = corner(-hw, -hh, p.uLeft, p.vBottom);
    // The second triangle starts here, and repeats corners 2 and 0 so that both triangles share
    // that diagonal.
    out[3] = out[2];
    out[4] = corner(hw, -hh, p.uRight, p.vBottom);
    out[5] = out[0];
  }
  // Needs no second slot lookup, since the count has not advanced and slot is still the one just
  // filled.
  takeAttributeBlend(env, slot);
  slot->attribute.bAlphaBlend = QvPrimitive::bCurrentTransparent == 1;
  // Unlike a textured upload, the particles of the last slot are not drawn.
  if (!takeSlot(env, static_cast<u32>(written))) {
    // The primitive was never queued, so its vertices are released here. The slot stays taken, and
    // its vertices remain in the environment's total.
    slot->release();
    return 0;
  }
  queue(env, *slot);
  g_counts.polygons += static_cast<u32>(count) * 2;
  return 1;
}

s32 QvPrimitiveBeginTextureVertex(u32 corner) {
  if (QvEnv* env = g_pEnv) {
    env->ResetPrimitiveStore();
    // The corner and type set here stay with the store until the End call submits it; type 0 is
    // what the textured Store function checks for.
    env->SetPrimitiveStoreCorner(corner);
    env->SetPrimitiveStoreType(0);
  }
  return 1;
}

s32 QvPrimitiveStoreTextureVertex(float x, float y, float z, float u, float v, ov::_sSerial::_sColor8 color,
                                  const ZvMatrix* matrix) {
  QvEnv* env = g_pEnv;
  // A store begun for particles holds records twice this size.
  if (env == nullptr || env->_storeType != 0) return 0;
  KfVector at = {x, y, z, 1.0f};
  // Applied as each vertex is stored, so vertices of one batch may use different matrices.
  if (matrix != nullptr) ZvMatrixCalcPoint(&at, matrix, nullptr);
  const QvTextureVertex record = {at.x, at.y, at.z, u, v, color};
  env->AddPrimitiveStoreVertex(&record);
  return 1;
}

s32 QvPrimitiveEndTextureVertex() {
  if (QvEnv* env = g_pEnv) env->EntryPrimitiveStore();
  return 1;
}

s32 QvPrimitiveBeginParticleVertex() {
  if (QvEnv* env = g_pEnv) {
    env->ResetPrimitiveStore();
    // Particles are not strips, and the particle upload takes no strip length.
    env->SetPrimitiveStoreCorner(1);
    env->SetPrimitiveStoreType(1);
  }
  return 1;
}

s32 QvPrimitiveStoreParticleVertex(float x, float y, float z, float width, float height, float uLeft, float vTop,
                                   float uRight, float vBottom, ov::_sSerial::_sColor8 color, s32 rotation,
                                   s32 textureIndex) {
  QvEnv* env = g_pEnv;
  // The reverse of the textured check: a 48-byte particle record must not go into a store begun
  // for 24-byte textured vertices.
  if (env == nullptr || env->_storeType == 0) return 0;
  const QvParticleVertex record = {x, y, z, color, width, height, uLeft, vTop, uRight, vBottom, rotation, textureIndex};
  env->AddPrimitiveStoreVertex(&record);
  return 1;
}

s32 QvPrimitiveEndParticleVertex() {
  if (QvEnv* env = g_pEnv) env->EntryPrimitiveStore();
  return 1;
}
