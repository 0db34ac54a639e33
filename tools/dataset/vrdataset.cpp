// vrdataset: writes the program's data set (DataSet.h).
//
//   vrdataset RECIPES FACES OUT
//     RECIPES  the recipe folder (tools/dataset/recipes)
//     FACES    the folder of the BDF faces the recipes name
//     OUT      the data directory the program runs in
//
//   vrdataset --check OUT MARK
//     compares the set in OUT with its manifest; when a file of it is
//     missing or changed (or there is no manifest), says which and touches
//     the file MARK, which the build's writing step depends on, so that the
//     set is written again. MARK is made when it does not exist and left
//     alone otherwise.
//
// Exit status: 0 written (or checked), 1 failed (message on stderr), 2 bad
// usage.
#include <sys/stat.h>
#include <utime.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/reflection/System.h"
#include "tools/dataset/DataSet.h"

namespace {

bool touch(const char* path) {
  if (std::FILE* f = std::fopen(path, "ab")) {
    std::fclose(f);
    return utime(path, nullptr) == 0;
  }
  return false;
}

int check(const char* out, const char* mark) {
  const std::vector<std::string> damage = dataset::damage(out);
  struct stat info;
  const bool markMissing = stat(mark, &info) != 0;
  // A build that has not written the set yet writes it anyway: nothing to say.
  const bool fresh = damage.size() == 1 && damage[0].rfind("no ", 0) == 0 && markMissing;
  if (!fresh) {
    // A few lines say what happened; a whole folder gone is not a page of them.
    constexpr size_t kShown = 5;
    for (size_t i = 0; i < damage.size() && i < kShown; ++i) std::printf("vrdataset: %s\n", damage[i].c_str());
    if (damage.size() > kShown) std::printf("vrdataset: and %zu more files\n", damage.size() - kShown);
    if (!damage.empty()) std::printf("vrdataset: the data set in %s is written again\n", out);
  }
  if ((!damage.empty() || markMissing) && !touch(mark)) {
    std::fprintf(stderr, "vrdataset: can not touch %s: %s\n", mark, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--check") == 0) return check(argv[2], argv[3]);
  if (argc != 4) {
    std::fprintf(stderr, "usage: vrdataset RECIPES FACES OUT\n       vrdataset --check OUT MARK\n");
    return 2;
  }
  palvoren::System::initializeSystem(0, nullptr);
  std::string error;
  const bool ok = dataset::generate({argv[1], argv[2]}, argv[3], &error);
  if (!ok) std::fprintf(stderr, "vrdataset: %s\n", error.c_str());
  palvoren::System::terminateSystem();
  return ok ? 0 : 1;
}
