#include "engine/text/FontDef.h"

#include <cstring>
#include <mutex>
#include <unordered_set>

namespace ov::_sFontDef {

namespace {

// The texts the reader allocated and nobody freed yet. Values are copied bit
// for bit (a text module's own array, a copied table), so the pointer alone
// says nothing about who owns it; this set does.
std::mutex g_readTextLock;
std::unordered_set<const char*>& readTexts() {
  static auto* texts = new std::unordered_set<const char*>;
  return *texts;
}

}  // namespace

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, VariantTypeID value) {
  // The binary operators ignore the name table.
  op.writeEnum(nullptr, static_cast<int>(value));
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, VariantTypeID& value) {
  int v = 0;
  op.readEnum(nullptr, v);
  value = static_cast<VariantTypeID>(v);
  return op;
}

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Variant& value) {
  op << value.typeID;
  switch (value.typeID) {
    case kTYPE_SIGNED_INTEGER:
    case kTYPE_UNSIGNED_INTEGER:
      op << static_cast<int>(value.slValue);
      break;
    case kTYPE_FLOAT:
      op << value.fValue;
      break;
    case kTYPE_STRING:
      op << palvoren::String(value.pString != nullptr ? value.pString : "");
      break;
    default:
      break;
  }
  return op;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Variant& value) {
  op >> value.typeID;
  switch (value.typeID) {
    case kTYPE_SIGNED_INTEGER:
    case kTYPE_UNSIGNED_INTEGER: {
      int v = 0;
      op >> v;
      value.slValue = v;
      break;
    }
    case kTYPE_FLOAT:
      op >> value.fValue;
      break;
    case kTYPE_STRING: {
      palvoren::String text;
      op >> text;
      const char* stored = text.c_str();
      const size_t length = stored != nullptr ? strnlen(stored, text.getSize()) : 0;
      char* copy = new char[length + 1];
      if (length != 0) std::memcpy(copy, stored, length);
      copy[length] = '\0';
      {
        std::lock_guard<std::mutex> lock(g_readTextLock);
        readTexts().insert(copy);
      }
      value.pString = copy;
      break;
    }
    default:
      break;
  }
  return op;
}

bool releaseReadText(const char* text) {
  if (text == nullptr) return false;
  {
    std::lock_guard<std::mutex> lock(g_readTextLock);
    if (readTexts().erase(text) == 0) return false;
  }
  delete[] text;
  return true;
}

Lib_sFontDefRegister __gLib_sFontDefRegister;

}  // namespace ov::_sFontDef
