// The decorations and props the stage scripts create: sphere props,
// butterflies, spores, the chicken and the moving stage body; each is real
// (game/object/ObjSound.h, ObjSpore.h, ObjAnimalChicken.h,
// ObjInsectButterfly.h, ObjStage.h and game/object/props/), included here
// for the scripts.
//
// Main thread only.
#pragma once

#include "game/object/ObjAnimalChicken.h"
#include "game/object/ObjBase.h"
#include "game/object/ObjInsectButterfly.h"
#include "game/object/ObjPhysicsCore.h"
#include "game/object/ObjSound.h"
#include "game/object/ObjSpore.h"
#include "game/object/ObjStage.h"
#include "game/object/props/ObjSphere.h"
#include "game/object/props/ObjUpright.h"
