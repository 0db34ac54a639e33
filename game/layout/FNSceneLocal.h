// What the story-scene player's files share: the layout placement of its
// scene, overlay and skip prompt, the lamps and the lights that end a scene.
#pragma once

#include "game/layout/FNScene.h"

namespace fnscene {

// A slot of the layout table running trunk `trunk` of the layout file at
// the origin (scale 1) with the move type; -1 without the table, the
// layout or a slot.
int makeLayout(const char* file, int moveType, int trunk);
// Frees the slot when it is not -1 and sets it to -1.
void freeLayout(int& slot);
// Both start lamps off, during a game only.
void startLampsOff();
// A light that ends a scene (its end or skip light, -1 none): applied, and
// any light but 0 lets the tone run again.
void resetLight(int light);

}  // namespace fnscene
