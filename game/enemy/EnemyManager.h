// The enemy framework's start-up and its manager.
//
// Stand-in: what it leaves out. The enemy manager with its set-up,
// arrangement and arranged-object tasks is not built: both calls do
// nothing, as does the screen-dependent tuning.
//
// Main thread only.
#pragma once

// Screen-dependent static tuning of some enemy families, once at start-up.
void VRBEnemyStaticValueInit();
// Creates / destroys the enemy manager and its tasks; delete is safe when
// none exists.
void new_EnemyManager();
void delete_EnemyManager();
