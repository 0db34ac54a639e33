#include "tools/dataset/StageSet.h"

#include "game/stage/tools/StageData.h"

namespace dataset {

bool writeStageData(int folder, const std::string& bankDirectory, std::string* error) {
  vrbStageTools::StageArchive files;
  if (vrbStageTools::addStageData(folder, files) == 0) {
    *error = "no course area has its files in stage folder " + std::to_string(folder);
    return false;
  }
  return files.write(bankDirectory, error);
}

}  // namespace dataset
