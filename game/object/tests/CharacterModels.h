// The scripted characters' fixture files: every model the character tables
// name, as a skeleton with "offset", "j_pelvis", "j_chest", "j_head",
// "j_wrist_R" and a jiggling "j_tm_hair02" bone (or, on request, one model
// without "j_chest" and "j_head"), and every animation of their animation
// tables: kCharacterFrames frames with the "offset" bone moving
// kCharacterStep units a frame along z. Written with the scene database and
// animation writers into an objtest::ModelBank. Header only.
#pragma once

#include <set>
#include <string>

#include "game/object/ObjAiAMCharacterData.h"
#include "game/object/tests/SequencerModels.h"

namespace objtest {

inline constexpr int kCharacterFrames = 30;
inline constexpr float kCharacterStep = 0.1f;

// Every file the character tables name; `noNodes` names a model that lacks
// "j_chest" and "j_head".
inline void addCharacterFiles(ModelBank& bank, const std::string& noNodes = "") {
  std::set<std::string> models, animations;
  for (int type = 0; type < 3; ++type) {
    for (int sub = 0; sub < kAiAMCharacterRows; ++sub) {
      const SAiAMCharacterData* row = getAiAMCharacterData(type, sub);
      if (row->model == nullptr) continue;
      models.insert(row->model);
      for (int i = 0; i < row->animationCount; ++i) animations.insert(row->animations[i].path);
    }
  }
  for (const std::string& model : models) {
    const std::string name = model.substr(0, model.find('.'));
    if (model == noNodes) {
      bank.add("system/model/" + model,
               skeletonModel(name, {{"offset"}, {"j_pelvis", "offset", {0, 1, 0}}, {"j_wrist_R", "j_pelvis"}}));
      continue;
    }
    bank.add("system/model/" + model, skeletonModel(name, {{"offset"},
                                                           {"j_pelvis", "offset", {0, 1, 0}},
                                                           {"j_chest", "j_pelvis", {0, 0.5f, 0}},
                                                           {"j_head", "j_chest", {0, 0.5f, 0}},
                                                           {"j_wrist_R", "j_chest", {1, 0, 0}},
                                                           {"j_tm_hair02", "j_head", {0, 0.2f, 0}}}));
  }
  for (const std::string& path : animations) {
    const std::string file = path.substr(path.rfind('/') + 1);
    bank.add("system/anim/" + path, sequencerAnimationBytes({file, kCharacterFrames, 0.0f, kCharacterStep, 0.0f, 0.0f}));
  }
}

}  // namespace objtest
