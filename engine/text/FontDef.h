// _sFontDef: the reflection library "_sFontDef" and the value types it owns,
// the typed values that text boxes print in their substitution escapes
// ("$[index:format:flags]", FontTextBox.h). The 2D layout runtime registers
// and streams the value types; the library registers no file extensions.
//
// Thread rules: the library registers during start-up on the main thread.
#pragma once

#include <iterator>

#include "base/platform/Types.h"
#include "base/reflection/LibraryBase.h"
#include "base/reflection/PrimitiveField.h"
#include "base/reflection/PrimitiveOperator.h"
#include "base/reflection/SelfRegister.h"

namespace ov::_sFontDef {

class Lib_sFontDef : public palvoren::LibraryOf<Lib_sFontDef> {
 public:
  const char* getLibraryName() const override { return "_sFontDef"; }
  int getVersion() const override { return 0; }
  bool testVersion(int version) const override { return version == 0; }
};

// Registers the library at program start (at once when the object system
// runs, else when it starts) and unregisters it at program end.
using Lib_sFontDefRegister = palvoren::LibraryRegister<Lib_sFontDef>;
extern Lib_sFontDefRegister __gLib_sFontDefRegister;

// The kind of a Variant's value.
enum VariantTypeID : s32 {
  kTYPE_SIGNED_INTEGER,
  kTYPE_UNSIGNED_INTEGER,
  kTYPE_FLOAT,
  kTYPE_STRING,
  kTYPE_MAX,
};

// One typed value: the kind, then the value read by it. A string value
// points to a zero-terminated byte string that its owner keeps alive while
// text boxes use it; null prints as an empty string.
struct Variant {
  VariantTypeID typeID;
  union {
    s32 slValue;
    u32 ulValue;
    f32 fValue;
    const char* pString;
  };
};

static_assert(sizeof(VariantTypeID) == 4, "the kind is stored as a signed 32-bit integer");

// The names of the kinds, one row per value, kTYPE_MAX included.
struct VariantTypeName {
  VariantTypeID value;
  const char* name;
};
inline constexpr VariantTypeName __enumVariantTypeID[] = {
    {kTYPE_SIGNED_INTEGER, "kTYPE_SIGNED_INTEGER"},
    {kTYPE_UNSIGNED_INTEGER, "kTYPE_UNSIGNED_INTEGER"},
    {kTYPE_FLOAT, "kTYPE_FLOAT"},
    {kTYPE_STRING, "kTYPE_STRING"},
    {kTYPE_MAX, "kTYPE_MAX"},
};
static_assert(std::size(__enumVariantTypeID) == kTYPE_MAX + 1, "one name per kind");

// The kind: a signed 32-bit integer through the operator's enumeration
// transfer.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, VariantTypeID value);
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, VariantTypeID& value);

// A value: its kind, then by kind a signed 32-bit integer (the unsigned kind
// goes through the same four bytes), a float, or a palvoren::String (its
// count includes the terminating zero). Any other kind is its kind word
// alone.
//
// Writing a string value whose text is null writes an empty text.
palvoren::PrimitiveOperator& operator<<(palvoren::PrimitiveOperator& op, const Variant& value);
// Reading a string value allocates its text (see releaseReadText); a stored
// text without its zero is cut at the stored length and terminated, and a
// stored length of 0 reads as an empty text. Any other kind leaves the value
// word as it was.
palvoren::PrimitiveOperator& operator>>(palvoren::PrimitiveOperator& op, Variant& value);

// Frees a text that the Variant reader allocated and returns true; any other
// pointer (a text the game owns, null, one freed already) is left alone and
// gives false. So whoever holds read values frees exactly what was read,
// however the values were copied. Any thread.
bool releaseReadText(const char* text);

}  // namespace ov::_sFontDef

PALVOREN_VALUE_TYPE(::ov::_sFontDef::VariantTypeID, "_sFontDef::VariantTypeID", 4, ::ov::_sFontDef::Lib_sFontDef)
PALVOREN_VALUE_TYPE(::ov::_sFontDef::Variant, "_sFontDef::Variant", 0, ::ov::_sFontDef::Lib_sFontDef)
