#include "game/layout/FNScene.h"

vrbFNScene* g_pFNScene = nullptr;
