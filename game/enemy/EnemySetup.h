// The enemy set-up task: it places the enemies of the stage scripts.
//
// Stand-in: what it leaves out. The task itself: new and delete only log
// their calls to the stand-in log.
//
// Main thread only.
#pragma once

void new_VRBEnemySetup();
void delete_VRBEnemySetup();
