// _sModel: one drawable instance of a shape header. It holds what one
// instance may change about how the header's shapes are drawn: the world
// matrix (not owned), a filter colour whose alpha is the transparency, an
// effect colour, forced alpha and forced blend settings, fog and view-matrix
// switches, a sort group and sort-distance bias, pre- and post-draw
// callbacks, UV scale and offset of two UV sets, per-material overrides and
// per-texture UV offsets addressed through handlers, and instance matrices.
// A scene manager queues it and the renderer draws it; it draws nothing
// itself.
//
// Handlers: initialize builds two name maps from the shape header, state
// name -> colour handler and texture name -> UV handler, each handler the
// name's position in the header's list (a repeated name keeps its last
// position), and the override arrays, one element per position of the list:
// alpha (255) and five colours (white) per colour handler, a UV offset (zero)
// per UV handler. A handler setter stores into its array and switches its
// category on (a flag bit that never clears, also when initialize rebuilds
// the arrays); before initialize it does nothing. A handler outside its array
// (-1 from a failed lookup, say) stores nothing; a getter given one returns
// the category's default.
//
// Ownership: the model owns its maps, arrays and instance matrices; it never
// owns the shape header, the world matrix, its name text or a vertex-blend
// list.
//
// Thread rules: main thread only; no locks.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/Light.h"
#include "engine/runtime/Scene.h"

namespace ov {

namespace _sSerial {
class _sShapeHeader;
class _sSceneDatabase;
}  // namespace _sSerial

// The colour override categories: accessor part, array member, flag bit.
#define OV_MODEL_COLOR_OVERRIDES(X)                           \
  X(Ambient, pAmbientList, _sModel::FLAG_AMBIENT_BY_HANDLER)   \
  X(Diffuse, pDiffuseList, _sModel::FLAG_DIFFUSE_BY_HANDLER)   \
  X(Specular, pSpecularList, _sModel::FLAG_SPECULAR_BY_HANDLER) \
  X(Emission, pEmissionList, _sModel::FLAG_EMISSION_BY_HANDLER) \
  X(Constant, pConstantList, _sModel::FLAG_CONSTANT_BY_HANDLER)

class _sModel {
 public:
  // Bits of ulFlags.
  enum : u32 {
    FLAG_AVAILABLE = 0x1,             // bound to a shape header
    FLAG_VERTEX_BLEND = 0x2,          // a _sVertexBlendModel
    FLAG_FORCED_ALPHA = 0x8,          // drawn as transparent, opacity x transparency
    FLAG_FILTER_COLOR = 0x10,         // material colours x the filter colour
    FLAG_EFFECT_COLOR = 0x20,         // read by isEnableEffectColor only
    FLAG_QUEUED = 0x40,               // in a scene manager's packet list
    FLAG_NO_VIEW_MATRIX = 0x80,       // drawn with the unit view matrix
    FLAG_NO_FOG = 0x200,              // drawn without fog
    FLAG_INV_CULL_MODE = 0x400,       // read by isEnableInvCullMode only
    FLAG_FORCED_BLEND_MODE = 0x4000,  // the model's blend mode replaces the material's
    FLAG_USER_DRAW = 0x8000,          // only the callbacks run
    FLAG_HIDE = 0x10000,              // not queued
    FLAG_UV_OFFSET_BY_HANDLER = 0x40000,
    FLAG_ALPHA_BY_HANDLER = 0x80000,
    FLAG_AMBIENT_BY_HANDLER = 0x100000,
    FLAG_DIFFUSE_BY_HANDLER = 0x200000,
    FLAG_SPECULAR_BY_HANDLER = 0x400000,
    FLAG_EMISSION_BY_HANDLER = 0x800000,
    FLAG_CONSTANT_BY_HANDLER = 0x1000000,
  };
  static constexpr u32 kUVSets = 2;

  using CallBackProc = void (*)(void* data);
  using HandlerMap = std::map<std::string, s32, std::less<>>;

  _sModel() = default;
  virtual ~_sModel() = default;
  _sModel(const _sModel&) = delete;
  _sModel& operator=(const _sModel&) = delete;

  // Binds the shape header: available, fog off when the header says so, the
  // header's name (null when empty; not copied) and sort group, then the
  // handler maps and arrays. A null header is refused with a console report
  // and changes nothing.
  void initialize(_sSerial::_sShapeHeader* header);
  // The same on the database's shape header number `index`; a null database,
  // an index outside its shape headers or a null entry is refused the same
  // way.
  void initialize(_sSerial::_sSceneDatabase* database, s32 index);
  _sSerial::_sShapeHeader* getShapeHeader() const { return pShapeHeader; }
  bool isAvailable() const { return (ulFlags & FLAG_AVAILABLE) != 0; }

  // Points the model at a matrix it does not own (no copy).
  void entryWorldMatrix(_sSerial::_sMatrix34* matrix) { pWorldMatrix = matrix; }
  // Copies into the matrix entryWorldMatrix gave; nothing without one.
  void setWorldMatrix(const _sSerial::_sMatrix34& matrix);
  _sSerial::_sMatrix34* getWorldMatrix() const { return pWorldMatrix; }

  // Switches.
  void enableUseViewMatrix(bool on) { setFlag(FLAG_NO_VIEW_MATRIX, !on); }
  bool isEnableUseViewMatrix() const { return (ulFlags & FLAG_NO_VIEW_MATRIX) == 0; }
  void enableUseFog(bool on) { setFlag(FLAG_NO_FOG, !on); }
  bool isEnableUseFog() const { return (ulFlags & FLAG_NO_FOG) == 0; }
  void enableInvCullMode(bool on) { setFlag(FLAG_INV_CULL_MODE, on); }
  bool isEnableInvCullMode() const { return (ulFlags & FLAG_INV_CULL_MODE) != 0; }
  void enableForcedAlpha(bool on) { setFlag(FLAG_FORCED_ALPHA, on); }
  void enableFilterColor(bool on) { setFlag(FLAG_FILTER_COLOR, on); }
  void enableEffectColor(bool on) { setFlag(FLAG_EFFECT_COLOR, on); }
  bool isEnableEffectColor() const { return (ulFlags & FLAG_EFFECT_COLOR) != 0; }
  void enableUserDraw(bool on) { setFlag(FLAG_USER_DRAW, on); }
  void enableHide(bool on) { setFlag(FLAG_HIDE, on); }
  void enableForcedBlendMode(bool on) { setFlag(FLAG_FORCED_BLEND_MODE, on); }
  bool isVertexBlendModel() const { return (ulFlags & FLAG_VERTEX_BLEND) != 0; }

  // Transparency 0..1 in the filter colour's alpha: t x 255 truncated toward
  // zero (values outside 0..1 are the caller's to avoid).
  void setTransparency(f32 t) { colFilter.a = static_cast<u8>(static_cast<s32>(t * 255.0f)); }
  f32 getTransparency() const { return static_cast<f32>(colFilter.a) * 0.003921569f; }
  // Red, green and blue; the alpha (the transparency) stays.
  void setFilterColor(_sSerial::_sColor8 color);
  const _sSerial::_sColor8& getFilterColor() const { return colFilter; }
  _sSerial::_sColor8& getFilterColor() { return colFilter; }
  void setEffectColor(_sSerial::_sColor8 color) { colEffect = color; }
  const _sSerial::_sColor8& getEffectColor() const { return colEffect; }
  _sSerial::_sColor8& getEffectColor() { return colEffect; }
  void setOrderingTableBias(f32 bias) { fOrderingTableBias = bias; }
  f32 getOrderingTableBias() const { return fOrderingTableBias; }

  // Used while the forced blend mode is on.
  void setBlendMode(_sScene::BLEND_MODE mode) { eBlendMode = mode; }
  void setBlendFactorSrc(_sScene::BLEND_FACTOR factor) { eBlendFactorSrc = factor; }
  void setBlendFactorDst(_sScene::BLEND_FACTOR factor) { eBlendFactorDst = factor; }
  _sScene::BLEND_MODE getBlendMode() const { return eBlendMode; }
  _sScene::BLEND_FACTOR getBlendFactorSrc() const { return eBlendFactorSrc; }
  _sScene::BLEND_FACTOR getBlendFactorDst() const { return eBlendFactorDst; }

  // A null procedure turns the callback off. precall and postcall run them.
  void setCallBack(CallBackProc proc, void* data);
  void setPostCallBack(CallBackProc proc, void* data);
  void precall() const;
  void postcall() const;

  // UV set 0 or 1; other sets are the caller's to avoid.
  void setUVScale(const _sSerial::_sVector2d& scale, u8 set) { vUVScale[set] = scale; }
  const _sSerial::_sVector2d& getUVScale(u8 set) const { return vUVScale[set]; }
  _sSerial::_sVector2d& getUVScale(u8 set) { return vUVScale[set]; }
  void setUVOffset(const _sSerial::_sVector2d& offset, u8 set) { vUVOffset[set] = offset; }
  const _sSerial::_sVector2d& getUVOffset(u8 set) const { return vUVOffset[set]; }
  _sSerial::_sVector2d& getUVOffset(u8 set) { return vUVOffset[set]; }

  void setSortGroup(u16 group) { usSortGroup = group; }
  u16 getSortGroup() const { return usSortGroup; }
  const _sLight::LIGHT_INFO& getLightInfo() const { return lightInfo; }
  _sLight::LIGHT_INFO& getLightInfo() { return lightInfo; }
  void setName(const char* name) { pName = name; }
  const char* getName() const { return pName; }
  // A word the game stores beside its callbacks (its shadow role); the model
  // only carries it.
  void setUserData(void* data) { pUserData = data; }
  void* getUserData() const { return pUserData; }

  // Instances: a new capacity releases the old matrices and, for n > 0,
  // makes n unit matrices. The number is the caller's to keep within it.
  void setInstanceMaxNumber(u32 n);
  void setInstanceNumber(u32 n) { ulInstanceNumber = n; }
  u32 getInstanceNumber() const { return ulInstanceNumber; }
  u32 getInstanceMaxNumber() const { return ulInstanceMaxNumber; }
  _sSerial::_sMatrix34* getInstanceWorldMatrixList() const { return pInstanceWorldMatrixList.get(); }

  // Handler lookups: -1 without maps or for a name not in them.
  s32 getColorHandler(const char* name) const { return lookup(pColorHandlerMap.get(), name); }
  s32 getUVHandler(const char* name) const { return lookup(pUVHandlerMap.get(), name); }

  void setAlphaByHandler(u8 alpha, s32 handler);
  u8 getAlphaByHandler(s32 handler) const;
  u8& getAlphaByHandler(s32 handler);
  void setUVOffsetByHandler(const _sSerial::_sVector2d& offset, s32 handler);
  const _sSerial::_sVector2d& getUVOffsetByHandler(s32 handler) const;
  _sSerial::_sVector2d& getUVOffsetByHandler(s32 handler);
#define OV_MODEL_COLOR_OVERRIDE_DECL(Name, member, bit)                      \
  void set##Name##ColorByHandler(_sSerial::_sColor8 color, s32 handler);     \
  const _sSerial::_sColor8& get##Name##ColorByHandler(s32 handler) const;     \
  _sSerial::_sColor8& get##Name##ColorByHandler(s32 handler);
  OV_MODEL_COLOR_OVERRIDES(OV_MODEL_COLOR_OVERRIDE_DECL)
#undef OV_MODEL_COLOR_OVERRIDE_DECL

  // Makes the maps and arrays that do not exist, then fills them from the
  // shape header's name lists (see the top of this file). Flags stay.
  void createHandlerMap();

  u32 ulFlags = 0;
  f32 fOrderingTableBias = 0;
  _sSerial::_sMatrix34* pWorldMatrix = nullptr;
  _sSerial::_sShapeHeader* pShapeHeader = nullptr;
  _sSerial::_sColor8 colFilter = _sSerial::_sColor8::white;
  _sSerial::_sColor8 colEffect = _sSerial::_sColor8::zero;
  _sLight::LIGHT_INFO lightInfo = {};
  CallBackProc pCallBack = nullptr;
  void* pCallBackData = nullptr;
  CallBackProc pPostCallBack = nullptr;
  void* pPostCallBackData = nullptr;
  _sSerial::_sVector2d vUVScale[kUVSets] = {_sSerial::_sVector2d::one, _sSerial::_sVector2d::one};
  _sSerial::_sVector2d vUVOffset[kUVSets] = {_sSerial::_sVector2d::zero, _sSerial::_sVector2d::zero};
  const char* pName = nullptr;
  void* pUserData = nullptr;
  u16 usSortGroup = 0;
  _sScene::BLEND_MODE eBlendMode = _sScene::BLEND_ADD;
  _sScene::BLEND_FACTOR eBlendFactorSrc = _sScene::BLEND_SRC_ALPHA;
  _sScene::BLEND_FACTOR eBlendFactorDst = _sScene::BLEND_INV_SRC_ALPHA;
  std::unique_ptr<std::vector<_sSerial::_sVector2d>> pUVOffsetList;
  std::unique_ptr<std::vector<_sSerial::_sColor8>> pDiffuseList;
  std::unique_ptr<std::vector<u8>> pAlphaList;
  std::unique_ptr<std::vector<_sSerial::_sColor8>> pAmbientList;
  std::unique_ptr<std::vector<_sSerial::_sColor8>> pSpecularList;
  std::unique_ptr<std::vector<_sSerial::_sColor8>> pEmissionList;
  std::unique_ptr<std::vector<_sSerial::_sColor8>> pConstantList;
  std::unique_ptr<HandlerMap> pUVHandlerMap;
  std::unique_ptr<HandlerMap> pColorHandlerMap;
  u32 ulInstanceNumber = 0;
  u32 ulInstanceMaxNumber = 0;
  std::unique_ptr<_sSerial::_sMatrix34[]> pInstanceWorldMatrixList;

 protected:
  void setFlag(u32 bit, bool on) { ulFlags = on ? ulFlags | bit : ulFlags & ~bit; }

 private:
  static s32 lookup(const HandlerMap* map, const char* name);
  // Element `handler` of the array, or null without the array or outside it.
  template <typename T>
  static T* element(const std::unique_ptr<std::vector<T>>& list, s32 handler);
  // Stores into element `handler` and sets `bit`; nothing when element() is null.
  template <typename T>
  void store(const std::unique_ptr<std::vector<T>>& list, s32 handler, const T& value, u32 bit);
  // Element `handler`, or a scratch copy of the default outside the array.
  template <typename T>
  T& writable(const std::unique_ptr<std::vector<T>>& list, s32 handler, const T& fallback, T& scratch);

  // What the non-const getters hand out for a handler outside the arrays.
  u8 m_scratchAlpha = 0;
  _sSerial::_sVector2d m_scratchUVOffset = _sSerial::_sVector2d::zero;
  _sSerial::_sColor8 m_scratchColor = _sSerial::_sColor8::white;
};

// The game's stand-alone models (props, sky, bank models).
class _sStandardModel : public _sModel {};

// A skinned model: the blend matrices its node fills, shared with the tree
// that owns them (not owned here).
class _sVertexBlendModel : public _sModel {
 public:
  _sVertexBlendModel() { ulFlags = FLAG_VERTEX_BLEND; }

  // Stores both; no copy.
  void setVertexBlendMtx(_sSerial::_sMatrix34* list, u32 number) {
    pVertexBlendMtxList = list;
    ulVertexBlendMtxNumber = number;
  }
  const _sSerial::_sMatrix34* getVertexBlendMtxList() const { return pVertexBlendMtxList; }
  _sSerial::_sMatrix34* getVertexBlendMtxList() { return pVertexBlendMtxList; }
  u32 getVertexBlendMtxNumber() const { return ulVertexBlendMtxNumber; }

  _sSerial::_sMatrix34* pVertexBlendMtxList = nullptr;
  u32 ulVertexBlendMtxNumber = 0;
};

}  // namespace ov
