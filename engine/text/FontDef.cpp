#include "engine/text/FontDef.h"

namespace ov::_sFontDef {

Lib_sFontDefRegister __gLib_sFontDefRegister;

}  // namespace ov::_sFontDef
