// The scene database's set-up: acceptance, a shader for every render state,
// the GL objects of its records in a fixed order, texture images shared
// within a bank, and the release of the file bytes the GL objects replace.
#include <cstring>
#include <map>
#include <unordered_set>
#include <vector>

#include "engine/core/Debug.h"
#include "engine/database/SceneDatabaseLocal.h"
#include "engine/runtime/System.h"
#include "engine/runtime/shader/Shader.h"
#include "engine/runtime/shader/ShaderManager.h"

namespace ov::_sSerial {

using namespace sceneTable;

_sSceneDatabase::Hook _sSceneDatabase::_fpPreCreate = nullptr;
_sSceneDatabase::Hook _sSceneDatabase::_fpPostCreate = nullptr;
_sSceneDatabase::Hook _sSceneDatabase::_fpPreDestroy = nullptr;
_sSceneDatabase::Hook _sSceneDatabase::fpPrepareDraw = nullptr;

namespace {

// Runs `step` on every element of a record array in order (null entries of
// a damaged file are passed over); false at the first element it fails.
template <typename T, typename Step>
bool everyRecord(const palvoren::ObjectVector<T, true>& array, Step step) {
  for (s32 i = 0; i < array.getSize(); ++i) {
    T* record = array[i];
    if (record != nullptr && !step(record)) return false;
  }
  return true;
}

bool refuse(const char* why) {
  _sDebug::putConsole("[_sSceneDatabase] err: %s", why);
  return false;
}

// Whole strings of equal length, byte for byte; an empty name never matches.
bool sameFile(const palvoren::String& a, const palvoren::String& b) {
  return a.length() != 0 && a.length() == b.length() && std::memcmp(a.c_str(), b.c_str(), a.length()) == 0;
}

}  // namespace

bool _sSceneDatabase::updateDatabase(u32 /*bank*/, u32 /*id*/) {
  if (!checkAcceptance()) return false;
  if (!attachShader()) return refuse("attach shader.");
  if (_fpPreCreate != nullptr) _fpPreCreate(this);
  // A separately stored image arrives later, block by block; its textures
  // wait for it.
  if (!everyRecord(textureImage, [](_sTextureImage* image) { return image->isSeparateImage() || image->initialize() != 0; })) {
    return refuse("textureImage update failed");
  }
  if (!everyRecord(texture, [](_sTexture* t) { return t->initialize(); })) return refuse("texture update failed");
  if (!everyRecord(geometry, [](_sGeometry* g) { return g->initialize(); })) return refuse("geometry update failed");
  if (!everyRecord(displayList, [](_sDisplayList* d) { return d->initialize(); })) {
    return refuse("displayList update failed");
  }
  if (displayList.getSize() > 0 && (_sSystem::ulFlags & _sSystem::FLAG_PRIMITIVE_RESTART) != 0) {
    std::vector<_sDisplayList*> lists(static_cast<size_t>(displayList.getSize()));
    for (s32 i = 0; i < displayList.getSize(); ++i) lists[static_cast<size_t>(i)] = displayList[i];
    _sDisplayList::finishRestart(lists);
  }
  if (!everyRecord(shapeHeader, [](_sShapeHeader* h) { return h->initialize(); })) {
    return refuse("shapeHeader update failed");
  }
  if (fpPrepareDraw != nullptr) fpPrepareDraw(this);
  if (_fpPostCreate != nullptr) _fpPostCreate(this);
  ulFlags |= FLAG_INITIALIZED;
  return true;
}

bool _sSceneDatabase::attachShader() {
  _sShaderManager* manager = _sScene::pShaderManager;
  if (manager == nullptr) {
    if (state.getSize() > 0) {
      _sDebug::putConsole(
          "[_sSceneDatabase] warning: no shader manager: the %d render states of <%s> stay "
          "without a shader.",
          state.getSize(), name.text());
    }
    return true;
  }
  for (s32 i = 0; i < state.getSize(); ++i) {
    _sState* s = state[i];
    if (s == nullptr) continue;
    const char* wanted = s->shaderName.text();
    if (wanted[0] != '\0') {
      if (_sShader* shader = manager->getShaderByName(wanted)) {
        s->pShader = shader;
        continue;
      }
      // Two double quotes are how the content tools write "no shader".
      if (std::strcmp(wanted, "\"\"") != 0) {
        _sDebug::putConsole("[_sSceneDatabase] warning: can not find shader[%s].", wanted);
      }
    }
    const u32 desc = static_cast<u32>(s->shaderDesc);
    if (_sShader* shader = manager->getShaderByDesc(desc)) {
      s->pShader = shader;
      continue;
    }
    _sDebug::putConsole("[_sSceneDatabase] warning: shaderDesc[%d] is not found.", static_cast<int>(desc));
    _sShader* replacement = manager->getReplacementShader(desc);
    _sDebug::putConsole("[_sSceneDatabase] warning: replacement shader[%s] is attached.",
                        replacement != nullptr ? replacement->getName() : "(none)");
    s->pShader = replacement;
  }
  return true;
}

void _sSceneDatabase::searchSharedTexture() {
  if (texture.getSize() <= 0) return;
  std::unordered_set<const _sTexture*> shared;
  for (u32 slot = 0; slot < kSlots; ++slot) {
    _sSceneDatabase* other = _sScene::pSceneDatabaseList[slot];
    if (other == nullptr || other == this || slot == ulID || other->ulBankNumber != ulBankNumber ||
        (other->ulFlags & FLAG_PLACEHOLDER) != 0 || other->textureImage.getSize() <= 0) {
      continue;
    }
    // Each texture takes the last image of its file name; the image it
    // linked before is replaced by that one in this database's list.
    std::map<_sTextureImage*, _sTextureImage*> replaced;
    std::vector<_sTexture*> matched;
    for (s32 t = 0; t < texture.getSize(); ++t) {
      _sTexture* tex = texture[t];
      if (tex == nullptr || shared.count(tex) != 0) continue;
      _sTextureImage* match = nullptr;
      for (s32 i = 0; i < other->textureImage.getSize(); ++i) {
        _sTextureImage* image = other->textureImage[i];
        if (image != nullptr && sameFile(tex->fileName, image->fileName)) match = image;
      }
      if (match == nullptr) continue;
      if (tex->textureImage != nullptr) replaced[tex->textureImage] = match;
      tex->textureImage = match;
      shared.insert(tex);
      matched.push_back(tex);
    }
    for (s32 i = 0; i < textureImage.getSize(); ++i) {
      const auto found = replaced.find(textureImage[i]);
      if (found != replaced.end()) textureImage.set(i, found->second);
    }
    // A texture links an image weakly: this database must hold every image
    // its textures now draw from, or the other database's kill would free it
    // under them (a texture that had no image of this list, or two textures
    // of one image that matched different files).
    for (_sTexture* tex : matched) {
      bool held = false;
      for (s32 i = 0; i < textureImage.getSize() && !held; ++i) held = textureImage[i] == tex->textureImage;
      if (!held) addTextureImage(tex->textureImage);
    }
  }
}

void _sSceneDatabase::deleteTextureFile() {
  everyRecord(textureImage, [](_sTextureImage* image) {
    image->deleteTextureFile();
    return true;
  });
}

void _sSceneDatabase::deleteVertexArray() {
  everyRecord(geometry, [](_sGeometry* g) {
    g->deleteVertexArray();
    return true;
  });
}

}  // namespace ov::_sSerial
