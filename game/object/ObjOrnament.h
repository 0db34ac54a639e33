// TObjOrnament: a pendant that swings on a pivot below its owner's bone
// (the first player character's earrings in the story scenes).
//
// Stand-in: what it leaves out. No model, body or link: the object is an
// empty task that follows nothing and draws nothing; it lives until it is
// terminated (or its task manager ends), so its handle resolves while it
// lives and the scene player's removal acts on it. The factory adds
// "new_ObjOrnament_RikEarrings(owner)" to the stand-in log with the object.
//
// Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "game/object/ObjBase.h"

class TObjOrnament : public TObjBase, public TObjKindCount<TObjOrnament> {
 public:
  // Construct only while TObjBase::canCreate holds.
  TObjOrnament() = default;
  ~TObjOrnament() override = default;
};

// The earrings hung from m for the owner's life (-1: for ever); the object
// id, or 0 (said) when there is no game task manager to join.
int new_ObjOrnament_RikEarrings(ov::_sSerial::_sMatrix34* m, int ownerId);
