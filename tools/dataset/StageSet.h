// The data set's stage data: the placeholder files of every course area of
// one stage folder (game/stage/tools/StageData.h), its level-of-detail
// pictures as haze, written into a bank's directory before it is packed. The
// recipe's "stage DIGIT" inside a bank.
#pragma once

#include <string>

namespace dataset {

// False with the reason in *error for a folder without areas or a file that
// cannot be written.
bool writeStageData(int folder, const std::string& bankDirectory, std::string* error);

}  // namespace dataset
