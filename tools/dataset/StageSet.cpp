#include "tools/dataset/StageSet.h"

#include "game/stage/tools/StageData.h"

namespace dataset {

bool writeStageData(int folder, const std::string& bankDirectory, std::string* error) {
  vrbStageTools::StageArchive files;
  // The level-of-detail pictures as haze: their placeholder rectangles stand
  // upright across the course 400 high, in front of the far hills of the
  // stage's sky, where plain colours would hide what the sky shows.
  if (vrbStageTools::addStageData(folder, files, vrbStageTools::LodPictures::kHaze) == 0) {
    *error = "no course area has its files in stage folder " + std::to_string(folder);
    return false;
  }
  return files.write(bankDirectory, error);
}

}  // namespace dataset
