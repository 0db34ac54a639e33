/*
 * Binds the ids 40 to 50 to the scale classes, which the header builds from the shared animator
 * templates under the same numbers, so an id must change in both places together.
 */
#include "layout/modules/FnmScale.h"

#include "layout/kernel/FnkMomKinds.h"

FNK_BIND_MOMENTUM_KIND(40, _fnmScaleNormal, GetId)
FNK_BIND_MOMENTUM_KIND(41, _fnmScaleAdd, GetId)
FNK_BIND_MOMENTUM_KIND(42, _fnmScaleAccel, GetId)
FNK_BIND_MOMENTUM_KIND(43, _fnmScaleRandomNormal, GetId)
FNK_BIND_MOMENTUM_KIND(44, _fnmScaleRandomAdd, GetId)
FNK_BIND_MOMENTUM_KIND(45, _fnmScaleRandomAccel, GetId)
FNK_BIND_MOMENTUM_KIND(46, _fnmScaleSin, GetId)
FNK_BIND_MOMENTUM_KIND(47, _fnmScaleRandomSin, GetId)
FNK_BIND_MOMENTUM_KIND(48, _fnmScaleGoal, GetId)
FNK_BIND_MOMENTUM_KIND(49, _fnmScaleRandomGoal, GetId)
FNK_BIND_MOMENTUM_KIND(50, _fnmScaleAddGoal, GetId)
