// The sequencer's fixture files: three skeletons (one with "j_pelvis" and
// "offset", one without "offset", one without "j_pelvis") and animations
// whose "offset" track moves and turns by known amounts each frame and whose
// "j_chest" sits at a known x, so that a cross-fade shows as a mix of the two
// x values. Written with the scene database and animation writers into an
// objtest::ModelBank. Header only.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "game/object/tests/ObjectModels.h"

namespace objtest {

// An animation of the fixture: per frame f the "offset" bone at
// (dx f, 0, dz f) turned turn·f about Y, "j_chest" at (chestX, 0.5, 0).
struct SequencerAnimation {
  std::string file;
  int frames;
  float dx, dz, turn;
  float chestX;
};

inline const std::vector<SequencerAnimation>& sequencerAnimations() {
  static const std::vector<SequencerAnimation> rows = {
      // file            frames  dx    dz    turn   chest x
      {"so_walk30.ixo", 30, 0.0f, 1.0f, 0.02f, 0.0f},
      {"so_idle60.ixo", 60, 0.5f, 0.0f, 0.0f, 10.0f},
      {"so_short10.ixo", 10, 0.0f, 0.0f, 0.0f, 20.0f},
      {"so_slide30.ixo", 30, 1.0f, 0.0f, 0.0f, 0.0f},
      {"so_one1.ixo", 1, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  return rows;
}

inline banktest::Bytes sequencerAnimationBytes(const SequencerAnimation& row) {
  ixo::writer::Animation anim(row.file.substr(0, row.file.find('.')), row.frames, ixo::writer::kCompact);
  anim.nodes.resize(2);
  ixo::writer::NodeTrack& offset = anim.nodes[0];
  offset.name = "offset";
  ixo::writer::NodeTrack& chest = anim.nodes[1];
  chest.name = "j_chest";
  chest.translation = {0, 0.5f, 0};
  for (int f = 0; f < row.frames; ++f) {
    const float t = static_cast<float>(f);
    offset.translationKeys[0].samples.push_back(row.dx * t);
    offset.translationKeys[2].samples.push_back(row.dz * t);
    offset.rotationKeys[1].samples.push_back(std::sin(row.turn * t / 2));
    offset.rotationKeys[3].samples.push_back(std::cos(row.turn * t / 2));
    chest.translationKeys[0].samples.push_back(row.chestX);
  }
  return ixo::writer::bytes(anim);
}

// Every model and animation of the fixture in the bank.
inline void addSequencerFiles(ModelBank& bank) {
  bank.add("system/model/so_full.efo", skeletonModel("so_full", {{"offset"},
                                                                 {"j_pelvis", "offset", {0, 1, 0}},
                                                                 {"j_chest", "j_pelvis", {0, 0.5f, 0}},
                                                                 {"j_wrist_R", "j_chest", {1, 0, 0}}}));
  bank.add("system/model/so_nooffset.efo",
           skeletonModel("so_nooffset", {{"j_root"}, {"j_pelvis", "j_root", {0, 1, 0}}, {"j_chest", "j_pelvis"}}));
  bank.add("system/model/so_nopelvis.efo",
           skeletonModel("so_nopelvis", {{"offset"}, {"j_body", "offset", {0, 2, 0}}, {"j_chest", "j_body"}}));
  for (const SequencerAnimation& row : sequencerAnimations()) {
    bank.add("system/anim/" + row.file, sequencerAnimationBytes(row));
  }
}

}  // namespace objtest
