// _sFontDef: the reflection library "_sFontDef" and the value types it owns,
// the typed values that text boxes print in their substitution escapes
// ("$[index:format:flags]", FontTextBox.h). The 2D layout runtime registers
// and streams the value types; the library registers no file extensions.
//
// Thread rules: the library registers during start-up on the main thread.
#pragma once

#include "base/platform/Types.h"
#include "base/reflection/LibraryBase.h"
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

}  // namespace ov::_sFontDef
