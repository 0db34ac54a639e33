// ixo::SceneObject: an animated instance of a scene database: one engine tree
// (_sTree) per skeleton of the database, or one tree for a chosen skeleton,
// with numbered animation slots and blend layers bound to those trees.
//
//   ixo::SceneObject object(manager, database, true, ~0u, 4, 1, 32);
//   ... each frame: object._pTreeArray[0]->mtxBase = placement;
//   object.update();     // the trees' world matrices
//   object.addScene();   // each tree into its own scene manager
//   ... object.destroy(); delete
//
// Animations (Animation.h) are made on the object and bind to its trees; they
// reach it through the scene manager (whose camera their camera tracks
// drive), the skeleton filter and the playing set, which start, stop,
// suspend, restart and the end rules enter and leave.
//
// Stand-in: what it leaves out. The slots stay empty (nothing adds
// animations to them yet), so update() only updates the trees and the play
// controls, blending and cloning are not provided. The trees, the slot count,
// the blend layers with their weight arrays and the per-bone weight count are
// as the scene object keeps them, so game code reads the tree array and tree
// count as it will later.
//
// Ownership: the trees, the slot array and the layers belong to the object
// until destroy(); the scene manager, the database, the skeleton filter and
// the playing animations do not (the database must outlive the trees). Main
// thread only.
#pragma once

#include <map>
#include <vector>

#include "base/platform/Types.h"

namespace ov {
class _sSceneManager;
class _sTree;
namespace _sSerial {
class _sSceneDatabase;
}  // namespace _sSerial
}  // namespace ov

namespace ixo {

class Animation;
struct SkeletonFilter;

class SceneObject {
 public:
  // Every skeleton of the database (skeletonIndex ~0u), or only skeleton
  // skeletonIndex (none when it does not exist); no trees without a
  // database. `slots` empty animation slots; `layers` blend layers of
  // `entriesPerLayer` entries, each entry with its own weights (the trees'
  // total node count with perBone, else 1), all 0.
  SceneObject(ov::_sSceneManager* manager, ov::_sSerial::_sSceneDatabase* database, bool perBone, u32 skeletonIndex,
              u32 slots, u32 layers, u32 entriesPerLayer);
  // destroy().
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  // Releases the trees, the slots and the layers (tree count 0). Again does
  // nothing.
  void destroy();

  // The animations (none yet), then every tree's update.
  void update();
  void toWorldMatrix();
  // Every tree into its own scene manager.
  void addScene();
  void setDefaultData();

  // The playing set, keyed by animation id: entering replaces the entry of
  // the same id; removing takes the entry of `id`, or of the animation's own
  // id when id is 0. Null does nothing.
  void addPlayingAnimation(Animation* animation);
  void removePlayingAnimation(Animation* animation, u32 id = 0);

  struct BlendEntry {
    Animation* animation = nullptr;
    f32 frame = 0.0f;
    std::vector<f32> rate;  // _blendRateNumber weights
    u32 offset = 0;
  };

  ov::_sSceneManager* _pSceneManager;
  ov::_sTree** _pTreeArray = nullptr;
  u32 _treeNumber = 0;
  Animation** _pAnimationArray = nullptr;  // slot id - 1 holds animation id
  u32 _animationNumber = 0;
  std::vector<std::vector<BlendEntry>> _pBlendLayerArray;
  u16 _blendLayerNumber = 0;
  u16 _blendEntryNumber = 0;
  std::vector<u16> _pBlendEntryCountArray;
  u16 _blendRateNumber = 1;
  s32 _settingLayer = -1;
  bool _bBlendPerBone = false;
  const SkeletonFilter* _pSkeletonFilter = nullptr;  // not owned
  std::map<u32, Animation*> _pPlayingAnimationMap;
};

}  // namespace ixo
