// The arrangement keys of every enemy kind: for each kind, the bone names of
// the stages' enemy-control models that its enemies are placed at, each
// with a species parameter (-1: none). The enemy set-up and the direction
// scripts name a point by (kind, entry number).
//
// Main thread only; the table is constant.
#pragma once

#include <array>

#include "game/enemy/EnemyKinds.h"

struct VRBArrangeDataEntry {
  const char* key;
  int parameter;
};

struct VRBArrangeDataRow {
  const VRBArrangeDataEntry* entries;
  int count;
};

// One row per kind, in the order of the kind list.
extern const std::array<VRBArrangeDataRow, VRB_ENEMY_KIND_NUM> strEnemyArrangeData;

// Entry n (1-based) of the kind's row: its key, and its parameter when
// `parameter` is not null. An entry number outside the row is said on the
// console ("Illegal Index(ArrangeData)enemyID:%d dataID:%d", then
// "modified to index:%d") and folded into it: below the row to the first
// entry, past it by the row's length. A kind outside the list is said the
// same way and gives "none data" with -1.
void VRBEnemyArrange_getStrKey(int kind, int n, const char** key, int* parameter);
