/*
 * Binds a drawable instance to a shape header and implements access to its per-handler overrides.
 * Both forms of initialize end in createHandlerMap, which fills the name maps and sizes the arrays
 * from the same two name lists, so a handler found by name fits its array. Handler access then
 * goes through element, the bounds check shared by store (setters) and writable (non-const
 * getters). Until createHandlerMap has run, lookups give -1, setters do nothing and getters give
 * defaults.
 */
#include "engine/runtime/scene/Model.h"

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabase.h"
#include "engine/database/ShapeHeader.h"

namespace ov {

using _sSerial::_sColor8;
using _sSerial::_sVector2d;

namespace {

constexpr u8 kDefaultAlpha = 255;

// A name list entry as a map key: a string holding nothing is the empty text.
std::string keyOf(const palvoren::String& name) {
  // Building a std::string from a null pointer is undefined, so null has to be caught before the
  // conversion.
  const char* text = name.c_str();
  return text != nullptr ? std::string(text) : std::string();
}

// name -> position in the list; a repeated name keeps its last position.
void fillMap(_sModel::HandlerMap& map, const palvoren::Vector<palvoren::String>& names) {
  // The map may still hold names of an earlier header; without the clear they would keep resolving
  // to positions in the new list.
  map.clear();
  // The names "a", "b", "a" give a = 2 and b = 1; position 0 still has an array element but no
  // name leads to it.
  for (s32 i = 0; i < names.getSize(); ++i) map[keyOf(names[i])] = i;
}

// One element per position of the list (not per distinct name), so that
// every handler the map hands out addresses an element.
template <typename T>
void refill(std::unique_ptr<std::vector<T>>& list, s32 size, const T& value) {
  if (!list) list = std::make_unique<std::vector<T>>();
  // A negative size becomes 0, since the cast alone would turn it into a huge count. Assigning
  // also drops earlier overrides, and may invalidate references the getters handed out.
  list->assign(static_cast<size_t>(size > 0 ? size : 0), value);
}

}  // namespace

void _sModel::initialize(_sSerial::_sShapeHeader* header) {
  if (header == nullptr) {
    _sDebug::putConsole("[_sModel] err: initialize() without a shape header.");
    return;
  }
  pShapeHeader = header;
  ulFlags |= FLAG_AVAILABLE;
  // The bit is only added here: a header without it leaves the model's present fog switch alone.
  if ((header->flag & _sSerial::_sShapeHeader::FLAG_NO_FOG) != 0) ulFlags |= FLAG_NO_FOG;
  // The text is borrowed from the header, which must therefore outlive the model's use of getName.
  pName = header->name.isEmpty() ? nullptr : header->name.c_str();
  usSortGroup = header->sortGroup;
  // Comes after pShapeHeader is set, because the name lists are read through it.
  createHandlerMap();
}

void _sModel::initialize(_sSerial::_sSceneDatabase* database, s32 index) {
  _sSerial::_sShapeHeader* header = nullptr;
  if (database != nullptr && index >= 0 && index < database->getShapeHeaderNumber()) {
    header = database->getShapeHeader(index);
  }
  if (header == nullptr) {
    _sDebug::putConsole("[_sModel] err: initialize() finds no shape header %d in the database.",
                        static_cast<int>(index));
    return;
  }
  initialize(header);
}

void _sModel::setWorldMatrix(const _sSerial::_sMatrix34& matrix) {
  // For a model created or set by a _sModelNode the target is that node's mtxW, so this writes the
  // node's matrix without raising its change flag.
  if (pWorldMatrix != nullptr) *pWorldMatrix = matrix;
}

void _sModel::setFilterColor(_sColor8 color) {
  colFilter.r = color.r;
  colFilter.g = color.g;
  colFilter.b = color.b;
}

void _sModel::setCallBack(CallBackProc proc, void* data) {
  pCallBack = proc;
  pCallBackData = data;
}

void _sModel::setPostCallBack(CallBackProc proc, void* data) {
  pPostCallBack = proc;
  pPostCallBackData = data;
}

void _sModel::precall() const {
  if (pCallBack != nullptr) pCallBack(pCallBackData);
}

void _sModel::postcall() const {
  if (pPostCallBack != nullptr) pPostCallBack(pPostCallBackData);
}

void _sModel::setInstanceMaxNumber(u32 n) {
  ulInstanceMaxNumber = n;
  // Pointers taken earlier from getInstanceWorldMatrixList dangle from here on, even when the
  // capacity stays the same.
  pInstanceWorldMatrixList.reset();
  if (n == 0) return;
  pInstanceWorldMatrixList = std::make_unique<_sSerial::_sMatrix34[]>(n);
  for (u32 i = 0; i < n; ++i) pInstanceWorldMatrixList[i] = _sSerial::_sMatrix34::unit;
}

void _sModel::createHandlerMap() {
  if (!pColorHandlerMap) pColorHandlerMap = std::make_unique<HandlerMap>();
  if (!pUVHandlerMap) pUVHandlerMap = std::make_unique<HandlerMap>();
  // Stands in when there is no header: both maps end up empty and the arrays get length zero. It
  // is static because the references below may bind to it.
  static const palvoren::Vector<palvoren::String> kNoNames;
  const palvoren::Vector<palvoren::String>& states = pShapeHeader ? pShapeHeader->stateNameList : kNoNames;
  const palvoren::Vector<palvoren::String>& textures = pShapeHeader ? pShapeHeader->textureNameList : kNoNames;
  fillMap(*pColorHandlerMap, states);
  fillMap(*pUVHandlerMap, textures);
  refill(pUVOffsetList, textures.getSize(), _sVector2d::zero);
  refill(pAlphaList, states.getSize(), kDefaultAlpha);
// The colours share the state-name positions with the alpha list. `bit` goes unused, so refilling
// leaves the category flags as they are.
#define OV_MODEL_REFILL(Name, member, bit) refill(member, states.getSize(), _sColor8::white);
  OV_MODEL_COLOR_OVERRIDES(OV_MODEL_REFILL)
#undef OV_MODEL_REFILL
}

s32 _sModel::lookup(const HandlerMap* map, const char* name) {
  if (map == nullptr || name == nullptr) return -1;
  // The map's std::less<> comparator accepts a string_view, which spares a temporary std::string
  // for each lookup.
  auto it = map->find(std::string_view(name));
  return it != map->end() ? it->second : -1;
}

template <typename T>
T* _sModel::element(const std::unique_ptr<std::vector<T>>& list, s32 handler) {
  if (!list || handler < 0 || static_cast<size_t>(handler) >= list->size()) return nullptr;
  return &(*list)[static_cast<size_t>(handler)];
}

template <typename T>
void _sModel::store(const std::unique_ptr<std::vector<T>>& list, s32 handler, const T& value, u32 bit) {
  // The bit is raised only after a real write, so a handler of -1 cannot switch a category on.
  if (T* e = element(list, handler)) {
    *e = value;
    ulFlags |= bit;
  }
}

template <typename T>
T& _sModel::writable(const std::unique_ptr<std::vector<T>>& list, s32 handler, const T& fallback, T& scratch) {
  if (T* e = element(list, handler)) return *e;
  // Reset at every call, so a value written through an earlier out-of-range reference is not read
  // back as the default.
  scratch = fallback;
  return scratch;
}

void _sModel::setAlphaByHandler(u8 alpha, s32 handler) {
  store(pAlphaList, handler, alpha, FLAG_ALPHA_BY_HANDLER);
}

u8 _sModel::getAlphaByHandler(s32 handler) const {
  const u8* e = element(pAlphaList, handler);
  return e != nullptr ? *e : kDefaultAlpha;
}

// Chosen on any non-const model, even for plain reads. Writing through the reference does not
// raise FLAG_ALPHA_BY_HANDLER; only the setter does.
u8& _sModel::getAlphaByHandler(s32 handler) {
  return writable(pAlphaList, handler, kDefaultAlpha, m_scratchAlpha);
}

void _sModel::setUVOffsetByHandler(const _sVector2d& offset, s32 handler) {
  store(pUVOffsetList, handler, offset, FLAG_UV_OFFSET_BY_HANDLER);
}

const _sVector2d& _sModel::getUVOffsetByHandler(s32 handler) const {
  const _sVector2d* e = element(pUVOffsetList, handler);
  return e != nullptr ? *e : _sVector2d::zero;
}

_sVector2d& _sModel::getUVOffsetByHandler(s32 handler) {
  return writable(pUVOffsetList, handler, _sVector2d::zero, m_scratchUVOffset);
}

// Defines a setter and two getters per colour category. The five categories share m_scratchColor,
// so two out-of-range references from one model name the same colour.
#define OV_MODEL_COLOR_OVERRIDE_DEF(Name, member, bit)                         \
  void _sModel::set##Name##ColorByHandler(_sColor8 color, s32 handler) {       \
    store(member, handler, color, bit);                                        \
  }                                                                            \
  const _sColor8& _sModel::get##Name##ColorByHandler(s32 handler) const {      \
    const _sColor8* e = element(member, handler);                              \
    return e != nullptr ? *e : _sColor8::white;                                \
  }                                                                            \
  _sColor8& _sModel::get##Name##ColorByHandler(s32 handler) {                  \
    return writable(member, handler, _sColor8::white, m_scratchColor);         \
  }
OV_MODEL_COLOR_OVERRIDES(OV_MODEL_COLOR_OVERRIDE_DEF)
#undef OV_MODEL_COLOR_OVERRIDE_DEF

}  // namespace ov
