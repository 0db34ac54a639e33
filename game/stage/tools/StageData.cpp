/*
 * Generates the files of one stage folder from the stage tables and puts them into an archive.
 * addStageData walks the distinct area descriptors, keeps those whose model path names the folder,
 * and adds their ground and course files at once. Part names are gathered per model, and the
 * models follow after the walk. Level-of-detail databases come last, one for each fitting stage
 * index, unless no pictures are wanted.
 */
#include "game/stage/tools/StageData.h"

#include <map>
#include <set>

#include "engine/database/tools/SceneBuilder.h"
#include "game/stage/StageLOD.h"
#include "game/stage/StageTable.h"

namespace vrbStageTools {

namespace {

constexpr char kModelFolder[] = "field/stage";

std::string volume(int folder) { return "stage" + std::to_string(folder); }

// Every descriptor of every list, each once, in table order.
std::vector<const _sm_stage_data_tbl*> everyArea() {
  std::vector<const _sm_stage_data_tbl*> out;
  // Lists may share descriptors. The set filters repeats by address, while the vector keeps the
  // table order.
  std::set<const _sm_stage_data_tbl*> seen;
  for (const _sm_stage_data_tbl* const* list : tbl_stage) {
    for (int i = 0; list != nullptr && list[i] != nullptr; ++i) {
      if (seen.insert(list[i]).second) out.push_back(list[i]);
    }
  }
  return out;
}

Bytes lodDatabase(const std::string& name, const std::set<std::string>& textures, LodPictures pictures) {
  ov::sdb::SceneBuilder b(name);
  for (const std::string& texture : textures) {
    // Haze is one colour whose alpha runs from 0 to kHazeFoot, so it takes the DXT5 format with
    // its graded alpha; the opaque colours below need only DXT1.
    if (pictures == LodPictures::kHaze) {
      // Image rows run from v = 0 (the picture's top) to its foot.
      const u8* c = kHazeColour;
      ov::dds::Content content{
          .solid = true, .rgba = {c[0], c[1], c[2], 0}, .gradient = true, .bottom = {c[0], c[1], c[2], kHazeFoot}};
      b.addTexture(texture, b.addImage(texture, ov::dds::dxtHeader('5', 8, 32, 1), content));
      continue;
    }
    const std::vector<u8> c = lodColour(texture);
    ov::dds::Content content{.solid = true, .rgba = {c[0], c[1], c[2], c[3]}};
    b.addTexture(texture, b.addImage(texture, ov::dds::dxtHeader('1', 8, 8, 1), content));
  }
  return b.bytes();
}

// Cuts at the first dot, not the last: a/b.c.d gives b.
std::string baseName(const std::string& path) {
  const size_t slash = path.rfind('/');
  std::string body = slash == std::string::npos ? path : path.substr(slash + 1);
  return body.substr(0, body.find('.'));
}

}  // namespace

int stageFolder(const _sm_stage_data_tbl* area) {
  if (area == nullptr || area->model == nullptr) return -1;
  const std::string model = area->model;
  const size_t at = sizeof kModelFolder - 1;
  // The length is tested before the indexing. Only one digit fits: field/stage3/x gives 3, but
  // field/stage12/x has a 2 where the slash must stand and gives -1.
  if (model.compare(0, at, kModelFolder) != 0 || model.size() <= at + 1 || model[at + 1] != '/') return -1;
  const char digit = model[at];
  return digit >= '0' && digit <= '9' ? digit - '0' : -1;
}

std::string groundPath(int folder, const std::string& file) {
  // "coldiv_<grid>_col.pvo" lies in the grid's own folder "<grid>_col".
  std::string grid = file;
  // For folder 2, coldiv_a1_col.pvo leaves the grid a1 and ends up as
  // stage2/collision/field/stage2/a1_col/coldiv_a1_col.pvo.
  if (grid.rfind("coldiv_", 0) == 0) grid.erase(0, 7);
  const size_t suffix = grid.rfind("_col.pvo");
  if (suffix != std::string::npos) grid.resize(suffix);
  return volume(folder) + "/collision/field/stage" + std::to_string(folder) + "/" + grid + "_col/" + file;
}

std::vector<u8> lodColour(const std::string& texture) {
  // FNV-1a of the name; bright enough to tell apart from the boxes' grey.
  u32 h = 2166136261u;
  for (const char c : texture) h = (h ^ static_cast<u8>(c)) * 16777619u;
  // Clearing bit 6 and setting it again keeps each channel at 0x40 or more: 0x03 becomes 0x43,
  // 0x80 becomes 0xC0.
  return {static_cast<u8>(0x40 | (h & 0xBF)), static_cast<u8>(0x40 | ((h >> 8) & 0xBF)),
          static_cast<u8>(0x40 | ((h >> 16) & 0xBF)), 0xFF};
}

int addStageData(int folder, StageArchive& archive, LodPictures pictures) {
  const size_t before = archive.size();
  const std::string folderPath = "/field/stage" + std::to_string(folder) + "/";
  std::map<std::string, std::set<std::string>> parts;  // model -> part names
  for (const _sm_stage_data_tbl* area : everyArea()) {
    if (stageFolder(area) != folder) continue;
    // Several areas may use parts of one model, so the names are collected here and the model is
    // written once, after the loop.
    if (area->partName != nullptr) parts[area->model].insert(area->partName);
    if (area->collision != nullptr && area->collision[0] != '\0') {
      archive.addGround(groundPath(folder, area->collision), kAreaLength);
    }
    for (const _sm_stage_data_tbl::Branch& branch : area->branch) {
      if (branch.spline == nullptr || branch.spline[0] == '\0') continue;
      const std::string path = volume(folder) + "/anim" + folderPath + branch.spline;
      // Branches may share a spline; the first one to name it adds the file.
      if (archive.has(path)) continue;
      archive.add(path,
                  courseSpline(baseName(branch.spline), kAreaLength, kAreaFrames, linkAhead(kAreaLength, kLinkTurn)));
    }
  }
  for (const auto& [model, names] : parts) {
    archive.add(volume(folder) + "/model/" + model,
                stageModel(baseName(model), std::vector<std::string>(names.begin(), names.end())));
  }
  // The level-of-detail databases of the stage indices whose areas lie here.
  for (int stage = 0; pictures != LodPictures::kNone && stage < kStageTblNum; ++stage) {
    const char* name = VRBStageLOD::lodDatabaseName(stage);
    const _sm_stage_data_tbl* const* list = tbl_stage[stage];
    // The first area alone decides the folder. An empty list has a null first entry, for which
    // stageFolder gives -1.
    if (name == nullptr || list == nullptr || stageFolder(list[0]) != folder) continue;
    std::set<std::string> textures;
    for (int i = 0; list[i] != nullptr; ++i) {
      const _sm_lod_tbl* table = getLodTbl(list[i]);
      if (table == nullptr) continue;
      for (const _sm_lod_image* image : {table->back, table->front}) {
        if (image != nullptr && image->texture != nullptr) textures.insert(image->texture);
      }
    }
    archive.add(volume(folder) + "/model" + folderPath + name, lodDatabase(baseName(name), textures, pictures));
  }
  return static_cast<int>(archive.size() - before);
}

}  // namespace vrbStageTools
