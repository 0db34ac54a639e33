// Text tables: the texts a layout's text modules print and the default values
// of their placeholders, with the live values game code attaches to running
// trunks so that credits, scores and timers appear in those texts.
//
// A table is a reflected object of class
// "tesmir_text_table_palvoren::TesmirTextTable" in the reflection library
// "tesmir_text_table_palvoren" (version 1000, the only version read). It is
// stored alone as a ".ttd" object file or as a text-table resource of a
// ".fnr" file. Its fields, in file order:
//
//   _vecText         count (s32), then per text: id (u32), length (s16,
//                    counting the zero), the bytes with their zero
//   _vecDefaultData  count (s32), then per value: id (u32), kind (s32), and
//                    by kind 4 bytes of integer or float, or a text as above
//   _strName         length (s16, counting the zero), the bytes
//
// The library and the class register themselves at start-up (two
// registrars, the library's first) or on first use.
//
// Ownership: a table read from a file owns the texts of its string default
// values and frees them when it is destroyed; values stored by code stay
// their owner's. Arrays attached with setUserData stay the caller's and must
// outlive the table's use of them. Game code may also hold a table of its
// own as a plain object (it then only carries attached values).
//
// The index operations do not check their index: callers compare it with the
// counts first. Main thread only.
#pragma once

#include <map>

#include "base/platform/Types.h"
#include "base/reflection/ReflectionKit.h"
#include "base/reflection/String.h"
#include "engine/text/FontDef.h"

struct _fnkTrunkStatus;

namespace tesmir_text_table_palvoren {

class Libtesmir_text_table_palvoren : public palvoren::LibraryOf<Libtesmir_text_table_palvoren> {
 public:
  static constexpr int kVersion = 1000;
  const char* getLibraryName() const override { return "tesmir_text_table_palvoren"; }
  int getVersion() const override { return kVersion; }
  bool testVersion(int version) const override { return version == kVersion; }
};

// One text of a table. The id is carried and stored, not used.
struct TesmirText {
  u32 id = 0;
  palvoren::String text;
};

// The default value of one placeholder. The id is carried and stored, not
// used. A new entry is a signed integer 0.
struct DefaultData {
  u32 id = 0;
  ov::_sFontDef::Variant value{};
};

palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const TesmirText& value);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, TesmirText& value);
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const DefaultData& value);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, DefaultData& value);

}  // namespace tesmir_text_table_palvoren

PALVOREN_VALUE_TYPE(::tesmir_text_table_palvoren::TesmirText, "tesmir_text_table_palvoren::TesmirText", 0,
                    ::tesmir_text_table_palvoren::Libtesmir_text_table_palvoren)
PALVOREN_VALUE_TYPE(::tesmir_text_table_palvoren::DefaultData, "tesmir_text_table_palvoren::DefaultData", 0,
                    ::tesmir_text_table_palvoren::Libtesmir_text_table_palvoren)

namespace tesmir_text_table_palvoren {

class TesmirTextTable : public palvoren::Object {
  PALVOREN_CLASS(TesmirTextTable, palvoren::Object)
 public:
  // Set once any table has been read from a file.
  static inline bool _bDeserialize = false;

  // An empty table named "". Files and resources make tables through the
  // class object; game code may keep one as a plain object.
  TesmirTextTable() = default;
  ~TesmirTextTable() override;

  // Releases the attached-value maps and the texts this table read.
  void preDestroy() override;
  // Marks the table as read and starts empty maps; accepts the file (1).
  int postDeserialize(int version) override;

  // Copies entry i's id and text into `out`.
  void getTesmirText(u32 i, TesmirText& out) const;
  void setTesmirText(u32 i, const TesmirText& in);
  // Entry i bit for bit: a string value's text stays the table's.
  void getDefaultData(s32 i, DefaultData& out) const;
  void setDefaultData(s32 i, const DefaultData& in);
  // Resize; the first min(old, n) entries stay, new texts are empty and new
  // values signed integer 0.
  void setVectorSize(u32 n);
  void setDefaultDataVectorSize(u32 n);
  // "int" 0, "uint" 1, "float" 2, "string" 3 (case-sensitive), else 4.
  static ov::_sFontDef::VariantTypeID getDefaultDataType(const char* name);

  // Attaches a value array of `count` values to the trunk whose status block
  // this is. The first array and count attached for a block stay for the
  // table's life; later calls for it change nothing.
  void setUserData(const _fnkTrunkStatus* trunk, ov::_sFontDef::Variant* values, u32 count);
  // The values attached for the block, with their count; null and 0 when
  // none are.
  ov::_sFontDef::Variant* getUserData(const _fnkTrunkStatus* trunk, u32* count) const;

  // The name the table is registered under with the system object.
  void setName(const char* name) { _strName.set(name != nullptr ? name : ""); }
  const char* getName() const { return _strName.c_str() != nullptr ? _strName.c_str() : ""; }

  palvoren::Vector<TesmirText> _vecText;
  palvoren::Vector<DefaultData> _vecDefaultData;
  palvoren::String _strName;

 private:
  void releaseReadTexts();

  std::map<const _fnkTrunkStatus*, ov::_sFontDef::Variant*> m_values;
  std::map<const _fnkTrunkStatus*, u32> m_counts;
};

using Libtesmir_text_table_palvorenRegister = palvoren::LibraryRegister<Libtesmir_text_table_palvoren>;
using TesmirTextTableRegister = palvoren::ClassRegister<TesmirTextTable>;
extern Libtesmir_text_table_palvorenRegister __gLibtesmir_text_table_palvorenRegister;
extern TesmirTextTableRegister __gTesmirTextTableRegister;

}  // namespace tesmir_text_table_palvoren
