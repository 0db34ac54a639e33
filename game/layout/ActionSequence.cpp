#include "game/layout/ActionSequence.h"

vrbActionSequence* g_pActionSequence = nullptr;
