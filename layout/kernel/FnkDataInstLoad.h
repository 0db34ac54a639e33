// FnkDataInst::LoadObj: the asynchronous loaders of one attach in the data
// instance's asynchronous mode, one scene-database loader and one
// animation-database loader per database found, each with its slot index.
// The loaders read on the engine's thread pool (_sSystem::pThreadPool);
// everything here runs on the main thread, and the loaders' results are read
// only once they report done.
#pragma once

#include <memory>
#include <vector>

#include "anim/AnimDatabase.h"
#include "engine/database/SceneDatabaseLoad.h"
#include "layout/kernel/FnkDataInst.h"

class FnkDataInst::LoadObj {
 public:
  LoadObj() = default;
  // Waits for loaders still running; databases not claimed are destroyed.
  ~LoadObj();
  LoadObj(const LoadObj&) = delete;
  LoadObj& operator=(const LoadObj&) = delete;

  // Room for that many loaders of each kind; earlier ones are dropped.
  void initialize(u32 sceneCount, u32 animCount);
  // A loader of the `size` bytes at source (the caller's, alive until the
  // loader is done) for the slot; ignored past the room made.
  void registSceneDBBuffer(const void* source, u32 size, u32 bank, u32 id, u32 slot);
  void registAnimDBBuffer(const void* source, u32 size, u32 id, u32 slot);
  // Starts the scene loaders in order, stopping at the first that does not
  // start, and only when all started the animation loaders likewise. True
  // when every loader started; false without a thread pool.
  bool create();
  // True when every scene loader is done and every animation loader holds
  // its result.
  bool isFinished() const;
  // Puts what the loaders read into the instance's slots.
  void setResources(FnkDataInst* instance);

  u32 sceneCapacity() const { return m_ulSceneCapacity; }
  u32 animCapacity() const { return m_ulAnimCapacity; }

 private:
  struct Scene {
    std::unique_ptr<ov::_sSerial::_sSceneDatabase::LoadObj> loader;
    u32 slot;
  };
  struct Anim {
    std::unique_ptr<ixo::AnimDatabase::LoadObj> loader;
    u32 slot;
  };

  u32 m_ulSceneCapacity = 0;
  u32 m_ulAnimCapacity = 0;
  std::vector<Scene> m_scenes;
  std::vector<Anim> m_anims;
  bool m_bStarted = false;
};
