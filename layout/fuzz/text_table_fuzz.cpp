// Arbitrary bytes as a text table (".ttd", or the chunk of a text-table
// resource). A table that loads must answer for every text and default value
// it holds and take attached values; nothing may crash, read outside the
// bytes or leak (the texts of string values included).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/reflection/Serializer.h"
#include "base/reflection/fuzz/FuzzLibrary.h"
#include "layout/Vud/TesmirTextTable.h"

namespace {

volatile size_t g_sink;

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::startQuietLibrary();
  palvoren::Object* object;
  {
    palvoren::Serializer serializer;
    object = serializer.deserializeFromMemory(data, static_cast<u32>(size), palvoren::Serializer::BUFFER_TYPE_DETECT);
  }
  auto* table = tesmir_text_table_palvoren::TesmirTextTable::dynamicCast(object);
  if (table != nullptr) {
    g_sink = std::strlen(table->getName());
    tesmir_text_table_palvoren::TesmirText text;
    for (s32 i = 0; i < table->_vecText.getSize(); ++i) {
      table->getTesmirText(static_cast<u32>(i), text);
      if (text.text.c_str() != nullptr) g_sink = std::strlen(text.text.c_str());
    }
    tesmir_text_table_palvoren::DefaultData value;
    for (s32 i = 0; i < table->_vecDefaultData.getSize(); ++i) {
      table->getDefaultData(i, value);
      // Every string value read is a terminated text of its own.
      if (value.value.typeID == ov::_sFontDef::kTYPE_STRING) {
        check(value.value.pString != nullptr);
        g_sink = std::strlen(value.value.pString);
      }
    }
    ov::_sFontDef::Variant values[2] = {};
    const auto* key = reinterpret_cast<const _fnkTrunkStatus*>(&values[1]);
    table->setUserData(key, values, 2);
    u32 count = 0;
    check(table->getUserData(key, &count) == values && count == 2);
  }
  if (object != nullptr) object->unlink();
  return 0;
}
