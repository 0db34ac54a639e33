#include "game/collision/CollisionModule.h"

#include "game/collision/CollisionData.h"
#include "game/collision/CollisionType.h"

void VRBCollisionModule::setColliMask(s32* block) { nlSetColliMask(block, vrbSetColliMaskType); }
