// The data set's preload lists: the list file the game's preload driver reads
// ("./data/preload.txt", its format in game/shell/LoadRequest.h), written
// from the recipe of the same format after every entry is checked against
// the files of the set's banks. The recipe's "preload PATH RECIPE", outside a
// bank and after the banks its entries name.
#pragma once

#include <string>
#include <vector>

namespace dataset {

// The lists the driver keeps: ids 0 to 39, at most 254 entries each, names
// shorter than 255 characters.
constexpr int kPreloadListNum = 40;
constexpr int kPreloadListSize = 254;
constexpr size_t kPreloadNameSize = 255;

// Checks the list text against `bankNames` (the full names the bank manager
// gives the set's files, "volume:path"): every line a comment, blank, or a
// list id and a name (or a part of one) that exactly one bank name contains,
// as the driver resolves it. False with "LINE: why" in *error at the first
// line that fails.
bool checkPreloadLists(const std::string& text, const std::vector<std::string>& bankNames, std::string* error);

}  // namespace dataset
