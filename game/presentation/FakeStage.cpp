#include "game/presentation/FakeStage.h"

void FakeStageExecCallBack() {}
