/*
 * Binds the ids 20 to 30 to the rotate classes, whose code comes from the header's macro and the
 * shared animator templates; each number here repeats the id its class was declared with there.
 */
#include "layout/modules/FnmRotate.h"

#include "layout/kernel/FnkMomKinds.h"

FNK_BIND_MOMENTUM_KIND(20, _fnmRotateNormal, GetId)
FNK_BIND_MOMENTUM_KIND(21, _fnmRotateAdd, GetId)
FNK_BIND_MOMENTUM_KIND(22, _fnmRotateAccel, GetId)
FNK_BIND_MOMENTUM_KIND(23, _fnmRotateRandomNormal, GetId)
FNK_BIND_MOMENTUM_KIND(24, _fnmRotateRandomAdd, GetId)
FNK_BIND_MOMENTUM_KIND(25, _fnmRotateRandomAccel, GetId)
FNK_BIND_MOMENTUM_KIND(26, _fnmRotateSin, GetId)
FNK_BIND_MOMENTUM_KIND(27, _fnmRotateRandomSin, GetId)
FNK_BIND_MOMENTUM_KIND(28, _fnmRotateGoal, GetId)
FNK_BIND_MOMENTUM_KIND(29, _fnmRotateRandomGoal, GetId)
FNK_BIND_MOMENTUM_KIND(30, _fnmRotateAddGoal, GetId)
