/*
 * Holds a reflected table of texts and typed default values, with separate user values looked up
 * by trunk. The stream operators define how entries are written and read, and the accessors copy
 * entries in and out. The ownership of string values runs through all of it: texts made by the
 * reader are released when an entry is replaced, cut off or destroyed with the table, while texts
 * stored by code stay with their owner.
 */
#include "layout/Vud/TesmirTextTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tesmir_text_table_palvoren {

using ov::_sFontDef::Variant;
using ov::_sFontDef::VariantTypeID;

// The id goes before the text, and the reading operator below takes them in the same order; the
// two have to change together.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const TesmirText& value) {
  return op << value.id << value.text;
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, TesmirText& value) {
  return op >> value.id >> value.text;
}

// Writes the id, then hands the same stream on to the variant's own operator, so the value follows
// directly after its id.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const DefaultData& value) {
  return ov::_sFontDef::operator<<(op << value.id, value.value);
}

palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, DefaultData& value) {
  return ov::_sFontDef::operator>>(op >> value.id, value.value);
}

PALVOREN_DEFINE_CLASS_MEMBERS(TesmirTextTable, "tesmir_text_table_palvoren::TesmirTextTable",
                              Libtesmir_text_table_palvoren,
                              PALVOREN_ARRAY(_vecText, "TesmirText", 1),
                              PALVOREN_ARRAY(_vecDefaultData, "DefaultData", 1),
                              PALVOREN_VALUE(_strName, "palvoren::String", 1, ""))

// Constructed in this order at start-up: the library, then the class.
Libtesmir_text_table_palvorenRegister __gLibtesmir_text_table_palvorenRegister;
TesmirTextTableRegister __gTesmirTextTableRegister;

// preDestroy may have released the texts already; it leaves null in their place, so no freed
// pointer is passed on again here.
TesmirTextTable::~TesmirTextTable() { releaseReadTexts(); }

void TesmirTextTable::preDestroy() {
  m_values.clear();
  m_counts.clear();
  releaseReadTexts();
}

// User values set before a read belong to the old contents, so both maps are emptied together.
int TesmirTextTable::postDeserialize(int) {
  _bDeserialize = true;
  m_values.clear();
  m_counts.clear();
  return 1;
}

// Only texts the reader made are freed: a value stored by code keeps
// pointing to its owner's text.
void TesmirTextTable::releaseReadTexts() {
  for (s32 i = 0; i < _vecDefaultData.getSize(); ++i) {
    Variant& value = _vecDefaultData[i].value;
    if (value.typeID == ov::_sFontDef::kTYPE_STRING && ov::_sFontDef::releaseReadText(value.pString)) {
      value.pString = nullptr;
    }
  }
}

void TesmirTextTable::getTesmirText(u32 i, TesmirText& out) const {
  const TesmirText& entry = _vecText[static_cast<s32>(i)];
  out.id = entry.id;
  out.text = entry.text;
}

void TesmirTextTable::setTesmirText(u32 i, const TesmirText& in) {
  TesmirText& entry = _vecText[static_cast<s32>(i)];
  entry.id = in.id;
  entry.text = in.text;
}

void TesmirTextTable::getDefaultData(s32 i, DefaultData& out) const { out = _vecDefaultData[i]; }

// Storing an entry with the same string pointer keeps the text alive, so a caller can get an
// entry, change its id and set it back.
void TesmirTextTable::setDefaultData(s32 i, const DefaultData& in) {
  DefaultData& entry = _vecDefaultData[i];
  // A text the table read and no longer refers to would never be freed.
  if (entry.value.typeID == ov::_sFontDef::kTYPE_STRING && !(in.value.typeID == ov::_sFontDef::kTYPE_STRING &&
                                                              in.value.pString == entry.value.pString)) {
    ov::_sFontDef::releaseReadText(entry.value.pString);
  }
  entry = in;
}

void TesmirTextTable::setVectorSize(u32 n) {
  const s32 keep = std::min(_vecText.getSize(), static_cast<s32>(n));
  // The surviving entries are copied aside and put back, so this does not depend on setSize
  // keeping them. Going from 5 to 3 keeps three; from 3 to 5 also keeps three, and the new two
  // stay as setSize made them.
  std::vector<TesmirText> kept(_vecText.data(), _vecText.data() + keep);
  if (!_vecText.setSize(static_cast<s32>(n))) return;
  for (s32 i = 0; i < keep; ++i) _vecText[i] = kept[static_cast<size_t>(i)];
}

void TesmirTextTable::setDefaultDataVectorSize(u32 n) {
  const s32 keep = std::min(_vecDefaultData.getSize(), static_cast<s32>(n));
  // Entries about to be cut off are released while they can still be reached: going from 5 to 3
  // releases the strings of entries 3 and 4.
  for (s32 i = keep; i < _vecDefaultData.getSize(); ++i) {
    const Variant& value = _vecDefaultData[i].value;
    if (value.typeID == ov::_sFontDef::kTYPE_STRING) ov::_sFontDef::releaseReadText(value.pString);
  }
  std::vector<DefaultData> kept(_vecDefaultData.data(), _vecDefaultData.data() + keep);
  if (!_vecDefaultData.setSize(static_cast<s32>(n))) return;
  for (s32 i = 0; i < keep; ++i) _vecDefaultData[i] = kept[static_cast<size_t>(i)];
}

// The match is exact and minds case, so "Int", like null or an unknown name, gives kTYPE_MAX.
VariantTypeID TesmirTextTable::getDefaultDataType(const char* name) {
  // name | kind, compared in this order
  static constexpr struct {
    const char* name;
    VariantTypeID type;
  } kNames[] = {
      {"int", ov::_sFontDef::kTYPE_SIGNED_INTEGER},
      {"uint", ov::_sFontDef::kTYPE_UNSIGNED_INTEGER},
      {"float", ov::_sFontDef::kTYPE_FLOAT},
      {"string", ov::_sFontDef::kTYPE_STRING},
  };
  if (name == nullptr) return ov::_sFontDef::kTYPE_MAX;
  for (const auto& row : kNames) {
    if (std::strcmp(name, row.name) == 0) return row.type;
  }
  return ov::_sFontDef::kTYPE_MAX;
}

// Only the pointer is kept, so the caller's values have to outlive their use here. emplace does
// not replace an existing key: a second call for the same trunk leaves the first values and count.
void TesmirTextTable::setUserData(const _fnkTrunkStatus* trunk, Variant* values, u32 count) {
  m_values.emplace(trunk, values);
  m_counts.emplace(trunk, count);
}

// An unknown trunk gives null and a count of 0; the count may be left out by passing null.
Variant* TesmirTextTable::getUserData(const _fnkTrunkStatus* trunk, u32* count) const {
  const auto it = m_values.find(trunk);
  if (count != nullptr) {
    const auto c = m_counts.find(trunk);
    *count = c != m_counts.end() ? c->second : 0;
  }
  return it != m_values.end() ? it->second : nullptr;
}

}  // namespace tesmir_text_table_palvoren
