#include "base/reflection/ChunkProcessorBinary.h"

namespace palvoren {

bool ChunkProcessorBinary::_verifyClass = false;
bool ChunkProcessorBinary::_verifyCRC = false;
bool ChunkProcessorBinary::_strictFieldSize = true;

}  // namespace palvoren
