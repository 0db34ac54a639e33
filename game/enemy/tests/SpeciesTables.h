// A species' fixture rows derived from its own tables: the model file, the
// node names the species looks up (its sight rows' joints, its collision
// rows' joints and the names its code asks for) and its animation rows
// become a SpeciesModels.h model row and animation rows, so a species test
// carries no hand-written skeleton that could drift from the tables.
//
//   enemytest::SpeciesTables t{"tt_foo.efo", {"j_pelvis", "j_chest"}, {{"foo_wait.ixo", 0}}};
//   FixtureModel model = enemytest::speciesModel(t);      // offset, j_pelvis, j_chest
//   enemytest::expectJoints(model, {"j_head"});           // fails naming "j_head"
//
// Every joint hangs from the root node "offset" at its own height (1, 2, 3
// ... above it, in table order), so in front of the camera each joint, and
// a sight on it, lies apart from the others. Header only.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "game/enemy/tests/SpeciesModels.h"

namespace enemytest {

struct SpeciesTables {
  std::string model;                                    // as the species spells it
  std::vector<std::string> joints;                      // the node names it looks up
  std::vector<std::pair<std::string, int>> animations;  // file, frame count (0: defaultFrames)
  int defaultFrames = 60;
  std::string rootTrack;  // an animation whose track moves "offset" 1 a frame (empty: none)
};

inline constexpr float kJointSpacing = 1.0f;

inline FixtureModel speciesModel(const SpeciesTables& t) {
  std::vector<FixtureNode> nodes = {{"offset"}};
  float height = 0.0f;
  for (const std::string& joint : t.joints) {
    if (joint == "offset") continue;
    bool twice = false;
    for (const FixtureNode& n : nodes) twice = twice || n.name == joint;
    if (twice) continue;
    height += kJointSpacing;
    nodes.push_back({joint, "offset", {0, height, 0}});
  }
  return {t.model, {nodes}};
}

// The animation rows: each track on the first joint (held still), the root
// track's on "offset".
inline std::vector<FixtureAnimation> speciesAnimations(const SpeciesTables& t) {
  std::vector<FixtureAnimation> out;
  const std::string still = t.joints.empty() ? "offset" : t.joints.front();
  for (const auto& [file, frames] : t.animations) {
    const bool root = file == t.rootTrack;
    out.push_back({file, frames > 0 ? frames : t.defaultFrames, root ? "offset" : still, root ? 1.0f : 0.0f});
  }
  return out;
}

// The names of `wanted` that no node of the model carries.
inline std::vector<std::string> missingJoints(const FixtureModel& model, const std::vector<std::string>& wanted) {
  std::vector<std::string> out;
  for (const std::string& name : wanted) {
    bool found = false;
    for (const std::vector<FixtureNode>& skeleton : model.skeletons) {
      for (const FixtureNode& n : skeleton) found = found || n.name == name;
    }
    if (!found) out.push_back(name);
  }
  return out;
}

// A failure of the running test for each wanted joint the model lacks,
// naming the joint and the model.
inline void expectJoints(const FixtureModel& model, const std::vector<std::string>& wanted) {
  for (const std::string& name : missingJoints(model, wanted)) {
    ADD_FAILURE() << "the fixture model " << model.file << " has no joint \"" << name << "\"";
  }
}

}  // namespace enemytest
