#include "anim/SceneObject.h"

#include "anim/Animation.h"
#include "engine/database/SceneDatabase.h"
#include "engine/runtime/scene/Tree.h"

namespace ixo {

namespace {

constexpr u32 kAllSkeletons = ~0u;

}  // namespace

SceneObject::SceneObject(ov::_sSceneManager* manager, ov::_sSerial::_sSceneDatabase* database, bool perBone,
                         u32 skeletonIndex, u32 slots, u32 layers, u32 entriesPerLayer)
    : _pSceneManager(manager) {
  std::vector<ov::_sSerial::_sSkeleton*> skeletons;
  if (database != nullptr) {
    const s32 count = database->getSkeletonNumber();
    if (skeletonIndex == kAllSkeletons) {
      for (s32 i = 0; i < count; ++i) skeletons.push_back(database->getSkeleton(i));
    } else if (skeletonIndex < static_cast<u32>(count > 0 ? count : 0)) {
      skeletons.push_back(database->getSkeleton(static_cast<s32>(skeletonIndex)));
    }
  }
  _treeNumber = static_cast<u32>(skeletons.size());
  _pTreeArray = new ov::_sTree*[_treeNumber > 0 ? _treeNumber : 1];
  u32 nodes = 0;
  for (u32 i = 0; i < _treeNumber; ++i) {
    _pTreeArray[i] = new ov::_sTree;
    _pTreeArray[i]->initialize(manager, database, skeletons[i]);
    nodes += _pTreeArray[i]->ulNodeNumber;
  }

  _animationNumber = slots;
  _pAnimationArray = new Animation*[slots > 0 ? slots : 1]();

  _bBlendPerBone = perBone;
  _blendRateNumber = perBone ? static_cast<u16>(nodes) : 1;
  _blendLayerNumber = static_cast<u16>(layers);
  _blendEntryNumber = static_cast<u16>(entriesPerLayer);
  _pBlendLayerArray.assign(_blendLayerNumber, std::vector<BlendEntry>(_blendEntryNumber));
  for (std::vector<BlendEntry>& layer : _pBlendLayerArray) {
    for (BlendEntry& entry : layer) entry.rate.assign(_blendRateNumber, 0.0f);
  }
  _pBlendEntryCountArray.assign(_blendLayerNumber, 0);
}

SceneObject::~SceneObject() { destroy(); }

void SceneObject::destroy() {
  _pPlayingAnimationMap.clear();
  _pBlendEntryCountArray.clear();
  _pBlendLayerArray.clear();
  for (u32 i = 0; i < _treeNumber; ++i) {
    _pTreeArray[i]->destroy();
    delete _pTreeArray[i];
  }
  delete[] _pTreeArray;
  _pTreeArray = nullptr;
  _treeNumber = 0;
  delete[] _pAnimationArray;
  _pAnimationArray = nullptr;
  _animationNumber = 0;
}

void SceneObject::update() { toWorldMatrix(); }

void SceneObject::toWorldMatrix() {
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->update();
}

void SceneObject::addScene() {
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->addScene();
}

void SceneObject::setDefaultData() {
  for (u32 i = 0; i < _treeNumber; ++i) _pTreeArray[i]->setDefaultData();
}

void SceneObject::addPlayingAnimation(Animation* animation) {
  if (animation != nullptr) _pPlayingAnimationMap[animation->_id] = animation;
}

void SceneObject::removePlayingAnimation(Animation* animation, u32 id) {
  if (id == 0 && animation != nullptr) id = animation->_id;
  _pPlayingAnimationMap.erase(id);
}

}  // namespace ixo
