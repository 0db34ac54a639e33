// The files of the arm and weapon models: every model the animators load
// (arms, gun, oar, slingshot, map) as a box on a small skeleton carrying the
// decoration nodes, made with the scene database writer; every motion of the
// motion tables made with the animation writer, under the tables' file
// names; the game layout made with the layout writer: one trunk per player,
// each with the reticle's branches of ids 0 and 1.
// Paths are those of the system bank's archive. Shared by the tests and the
// benchmark; header only, no test framework.
//
// Motion lengths: once-motions last kOnce frames, loops kLoop, unless the set
// names a length for a file; a file the set leaves out is missing. An
// animation of N frames started at frame 0 plays through N - 1 updates.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "anim/tools/AnimWriter.h"
#include "engine/database/tools/SceneBuilder.h"
#include "game/player/UdeAnimMod.h"
#include "game/shell/tests/TextTableFiles.h"
#include "layout/tools/FnkLayoutText.h"
#include "layout/tools/FnkLayoutWriter.h"

namespace armtest {

using Bytes = std::vector<u8>;

constexpr int kOnce = 5, kLoop = 8;

// The colour of each model's box, by model file.
inline ov::_sSerial::_sColor8 colourOf(const std::string& model) {
  if (model.find("_l.efo") != std::string::npos) return {255, 0, 0, 255};
  if (model.find("_r.efo") != std::string::npos) return {0, 255, 0, 255};
  return {0, 0, 255, 255};
}

// A model of one box on a root bone, with the named nodes as its children.
inline Bytes armModel(const std::string& name, const std::vector<std::string>& nodes) {
  ov::sdb::SceneBuilder b(name);
  // Unlit, as the data set's arms: the engine's flat shader (description 2).
  auto* material =
      b.addMaterial(name + "_material", {.lightingModel = 0, .emission = colourOf(name), .shaderDesc = 2});
  ov::sdb::Mesh box = b.addBox(name + "_box", {.size = {1.0f, 1.0f, 2.0f}});
  auto* header = b.addShapeHeader(name + "_shape", {{box, material}});
  auto* skeleton = b.addSkeleton(name);
  b.addBone(skeleton, "root", {.shapeHeader = header});
  f32 y = 0.5f;
  for (const std::string& node : nodes) {
    b.addBone(skeleton, node, {.parent = "root", .translation = {0.0f, y, 0.0f}});
    y += 0.5f;
  }
  return b.bytes();
}

// A motion of `frames` frames named after its file, moving the root a
// little.
inline Bytes motion(const std::string& file, int frames) {
  ixo::writer::Animation a(file, frames, ixo::writer::kCompact);
  ixo::writer::NodeTrack& root = a.nodes.emplace_back();
  root.name = "root";
  for (int f = 0; f < frames; ++f) root.translationKeys[1].samples.push_back(0.01f * static_cast<f32>(f));
  return ixo::writer::bytes(a);
}

// What goes into the archive.
struct ArmSet {
  std::map<std::string, int> lengths;  // file -> frames, over kOnce / kLoop
  std::set<std::string> missing;       // files left out
  std::set<std::string> missingNodes;  // decoration nodes left out of the models
};

inline std::map<std::string, Bytes> armFiles(const ArmSet& set) {
  std::map<std::string, Bytes> files;
  const auto nodes = [&](std::vector<std::string> all) {
    std::vector<std::string> kept;
    for (const std::string& n : all) {
      if (set.missingNodes.count(n) == 0) kept.push_back(n);
    }
    return kept;
  };
  const std::vector<std::string> beads = {"j_tm_beads01", "j_tm_beads02"};
  const std::vector<std::string> bands = {"j_tm_lband01", "j_tm_lband02"};
  const std::pair<const char*, std::vector<std::string>> models[] = {
      {"si_arm_r_l.efo", nodes(beads)}, {"si_arm_r_r.efo", {}}, {"si_arm_m_l.efo", nodes(bands)},
      {"si_arm_m_r.efo", {}},           {"ny_fal_game.efo", nodes({"ny_fal"})},
      {"ny_oar.efo", {}},               {"ny_slingshot.efo", {}},
      {"tt_guide_map_opened.efo", {}},
  };
  for (const auto& [name, n] : models) {
    if (set.missing.count(name) == 0) files["system/model/" + std::string(name)] = armModel(name, n);
  }
  // The game layout and the HUD's others, written by the layout writer:
  // every trunk the HUD and the gauge start exists, each with the branches
  // they sleep and wake.
  const auto layout = [&files](const std::string& name, int trunks) {
    std::string text;
    for (int t = 0; t < trunks; ++t) {
      text += "trunk\n";
      for (int b = 0; b < 6; ++b) text += "  branch id=" + std::to_string(b) + "\n    leaf kind=7\n";
    }
    fnkwriter::FndDescription fnd;
    fnkwriter::FnrDescription fnr;
    std::string error;
    if (fnkwriter::parseDescription(text + "slot id=0 magic=NONE words=0\n", &fnd, &fnr, &error)) {
      // The game layout carries the HUD's text tables after its first slot.
      if (name == "ok_sp_game") banktest::addTextTables(fnr, {"comb", "video", "comb_bonus", "score"});
      files["system/other/fenwirth/" + name + ".fnd"] = fnkwriter::writeFnd(fnd, &error);
      files["system/other/fenwirth/" + name + ".fnr"] = fnkwriter::writeFnr(fnr, &error);
    }
  };
  layout("ok_sp_game", 80);
  for (const char* name : {"ok_sp_tourend", "ok_sp_action_inst_Boss2p", "ok_sp_English_action_inst_Boss2p",
                           "mn_finalshot01"}) {
    layout(name, 4);
  }
  const s32 (*sizes[3])[2] = {UdeAnimDataTblSize_L, UdeAnimDataTblSize_R, UdeAnimDataTblSize_G};
  const UdeAnimData* const (*lists[3])[2] = {UdeAnimDataTblTbl_L, UdeAnimDataTblTbl_R, UdeAnimDataTblTbl_G};
  for (int k = 0; k < 3; ++k) {
    for (int s = 0; s < 8; ++s) {
      for (int p = 0; p < 2; ++p) {
        for (s32 i = 0; i < sizes[k][s][p]; ++i) {
          const UdeAnimData& e = lists[k][s][p][i];
          if (set.missing.count(e.file) != 0) continue;
          const auto length = set.lengths.find(e.file);
          const int frames = length != set.lengths.end() ? length->second : (e.loop != 0 ? kLoop : kOnce);
          files["system/anim/" + std::string(e.file)] = motion(e.file, frames);
        }
      }
    }
  }
  return files;
}

}  // namespace armtest
