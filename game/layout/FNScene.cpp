#include "game/layout/FNScene.h"

vrbFNScene* g_pFNScene = nullptr;
bool g_fnscene_fake = false;
