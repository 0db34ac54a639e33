/*
 * Implements the parts of the scene database that need neither GL nor the slot table: the stored
 * field table, lookups by name, the user-file lists, the acceptance test and writing to disk.
 * Lookups are linear scans that skip null entries and return the first match, so array order
 * decides between duplicates. The serializer pointer and the flag word are run-time state kept out
 * of the field table; postCreate clears them, and the loading and destruction code relies on them
 * later.
 */
#include "engine/database/SceneDatabase.h"

#include <cstring>

#include "base/platform/Platform.h"
#include "base/reflection/ObjectDatabase.h"
#include "base/reflection/Serializer.h"
#include "engine/core/Debug.h"

namespace ov {

namespace _sSerial {

// The entries stand in file order, which differs from the class, where the arrays are declared
// ahead of the scalars.
PALVOREN_DEFINE_CLASS(_sSceneDatabase, "_sSerial::_sSceneDatabase", Lib_sSerial,
                      PALVOREN_VALUE(magic, "u32", 0, 0u),
                      PALVOREN_VALUE(fileSize, "u32", 0, 0u),
                      PALVOREN_VALUE(version, "u32", 0, 0u),
                      PALVOREN_VALUE(platform, "u32", 0, 0u),
                      PALVOREN_LINKS(shapeHeader, "_sShapeHeader", 0),
                      PALVOREN_LINKS(state, "_sState", 0),
                      PALVOREN_LINKS(geometry, "_sGeometry", 0),
                      PALVOREN_LINKS(displayList, "_sDisplayList", 0),
                      PALVOREN_LINKS(texture, "_sTexture", 0),
                      PALVOREN_LINKS(skeleton, "_sSkeleton", 0),
                      PALVOREN_LINKS(textureImage, "_sTextureImage", 0),
                      PALVOREN_VALUE(textureSize, "u32", 0, 0u),
                      PALVOREN_VALUE(textureImageSize, "u32", 0, 0u),
                      PALVOREN_VALUE(shapeHeaderSize, "u32", 0, 0u),
                      PALVOREN_VALUE(geometrySize, "u32", 0, 0u),
                      PALVOREN_VALUE(displayListSize, "u32", 0, 0u),
                      PALVOREN_VALUE(skeletonSize, "u32", 0, 0u),
                      PALVOREN_ARRAY(userFile, "_sFile", 0),
                      PALVOREN_ARRAY(userFileName, "palvoren::String", 0))

template <typename T>
T* _sSceneDatabase::byName(const palvoren::ObjectVector<T, true>& array, const char* text,
                           palvoren::String _sResource::*member) {
  if (text == nullptr) return nullptr;
  for (s32 i = 0; i < array.getSize(); ++i) {
    T* record = array[i];
    // The member pointer lets one search serve both name and fullName. text() is used because
    // c_str() may be null for a name read from a file, and strcmp cannot take null.
    if (record != nullptr && std::strcmp((record->*member).text(), text) == 0) return record;
  }
  return nullptr;
}

#define SSERIAL_DATABASE_INSTANTIATE(Name, member, Type)                                                \
  template Type* _sSceneDatabase::byName<Type>(const palvoren::ObjectVector<Type, true>&, const char*,          \
                                               palvoren::String _sResource::*);
// The template's body is visible only here, while the header's inline accessors call it from other
// source files; without these instantiations they would not link. An array added to the macro list
// is covered automatically.
SSERIAL_SCENE_DATABASE_ARRAYS(SSERIAL_DATABASE_INSTANTIATE)
#undef SSERIAL_DATABASE_INSTANTIATE

void _sSceneDatabase::postCreate() {
  _sResource::postCreate();
  ulID = 0;
  ulBankNumber = 0;
  ulFlags = 0;
  usDestroyCount = 0;
  pSerializer = nullptr;
}

// Skeletons are asked in array order, so a bone in an earlier skeleton hides one of the same name
// in a later one.
_sBone* _sSceneDatabase::getBoneByName(const char* text) const {
  for (s32 i = 0; i < skeleton.getSize(); ++i) {
    if (skeleton[i] == nullptr) continue;
    if (_sBone* b = skeleton[i]->getBoneByName(text)) return b;
  }
  return nullptr;
}

_sBone* _sSceneDatabase::getBoneByFullName(const char* text) const {
  for (s32 i = 0; i < skeleton.getSize(); ++i) {
    if (skeleton[i] == nullptr) continue;
    if (_sBone* b = skeleton[i]->getBoneByFullName(text)) return b;
  }
  return nullptr;
}

// Both lists are resized together because a name belongs to the file at the same index, and
// checkAcceptance refuses a database whose two counts differ.
void _sSceneDatabase::createUserFile(s32 n) {
  userFile.setSize(n);
  userFileName.setSize(n);
}

const char* _sSceneDatabase::getUserFileName(s32 i) const {
  if (i < 0 || i >= userFileName.getSize()) return nullptr;
  const palvoren::String& name = userFileName[i];
  return name.length() != 0 ? name.c_str() : nullptr;
}

bool _sSceneDatabase::checkAcceptance() const {
  // Compared unsigned: 0x04112904 and anything lower passes, including the 0 of a new record, and
  // 0x04112905 is refused.
  if (version > kVersion) {
    _sDebug::putConsole("[_sSceneDatabase] err: this file is old version.");
    return false;
  }
  // A new record holds platform 0, so it fails here until the platform is set to 1.
  if (platform != kPlatform) {
    _sDebug::putConsole("[_sSceneDatabase] err: platform don't match.");
    return false;
  }
  // Each user file has its name at the same index: a file with fewer names
  // than files would leave files without one.
  if (userFile.getSize() != userFileName.getSize()) {
    _sDebug::putConsole("[_sSceneDatabase] err: %d user files but %d user-file names.",
                        static_cast<int>(userFile.getSize()), static_cast<int>(userFileName.getSize()));
    return false;
  }
  return true;
}

void _sSceneDatabase::setUserSerializer(palvoren::Serializer* serializer) {
  pSerializer = serializer;
  // Added with OR so that the other life-cycle bits survive; kill reads this bit to leave the
  // caller's serializer alone.
  ulFlags |= FLAG_USER_SERIALIZER;
}

bool _sSceneDatabase::isDependencyComplete() const {
  // The order matters: each null test guards the dereference after it, and having nothing to
  // resolve counts as complete.
  return pSerializer == nullptr || pSerializer->_pDatabase == nullptr || pSerializer->_pDatabase->_bSolved;
}

bool _sSceneDatabase::write(_sSceneDatabase* db, const char* path, palvoren::ObjectDatabase* symbols,
                            palvoren::Stream* stream) {
  palvoren::Serializer writer;
  if (symbols != nullptr) {
    // The symbols are handed over before db and path are tested, so they are taken over even when
    // the call then fails on a null argument.
    writer.setDatabase(symbols);
  }
  // The null tests come first, so serialize does not run without a database or a path, even when a
  // stream is given.
  if (db == nullptr || path == nullptr || !writer.serialize(db, path, nullptr, stream)) {
    _sDebug::putConsole("[_sSceneDatabase] err: can not write file[%s]", path != nullptr ? path : "(null)");
    return false;
  }
  return true;
}

}  // namespace _sSerial

}  // namespace ov
