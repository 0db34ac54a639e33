#include "game/screens/Screens.h"

acpRank* g_pRank = nullptr;
