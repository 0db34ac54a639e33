#include "anim/Libixo.h"

namespace ixo {

LibixoRegister __gLibixoRegister;

}  // namespace ixo
