#include "platform/arcade/game/ScreenManager.h"

vrbScreenManager* g_pScreenManager = nullptr;
