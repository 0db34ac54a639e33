// vrdataset: writes the program's data set (DataSet.h).
//
//   vrdataset RECIPES FACES OUT
//     RECIPES  the recipe folder (tools/dataset/recipes)
//     FACES    the folder of the BDF faces the recipes name
//     OUT      the data directory the program runs in
//
// Exit status: 0 written, 1 failed (message on stderr), 2 bad usage.
#include <cstdio>
#include <string>

#include "base/reflection/System.h"
#include "tools/dataset/DataSet.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: vrdataset RECIPES FACES OUT\n");
    return 2;
  }
  palvoren::System::initializeSystem(0, nullptr);
  std::string error;
  const bool ok = dataset::generate({argv[1], argv[2]}, argv[3], &error);
  if (!ok) std::fprintf(stderr, "vrdataset: %s\n", error.c_str());
  palvoren::System::terminateSystem();
  return ok ? 0 : 1;
}
