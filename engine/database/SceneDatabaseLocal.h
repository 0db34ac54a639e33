// What the scene database's table, set-up and destruction share: the slot
// count and the name map's keys.
#pragma once

#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/Scene.h"

namespace ov::_sSerial::sceneTable {

constexpr u32 kSlots = _sScene::kSceneDatabaseSlots;

// A name as the map's key: a name holding nothing is the empty text, however
// it was stored.
inline palvoren::String keyOf(const char* name) { return palvoren::String(name != nullptr ? name : ""); }

// Enters db under its name (a new entry, or the existing one now pointing to
// db). Nothing without a map.
void enterName(_sSceneDatabase* db);
// Clears the entry under db's name: whichever database it points to, or
// only when it points to db.
void dropName(const _sSceneDatabase* db, bool onlyItself);

inline bool hasUnresolvedImports(const palvoren::Serializer* serializer) {
  return serializer != nullptr && serializer->_pDatabase != nullptr && !serializer->_pDatabase->_bSolved;
}

}  // namespace ov::_sSerial::sceneTable
