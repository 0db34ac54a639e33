// sdbbuild: builds a scene database from a recipe (SceneRecipe.h).
//
//   sdbbuild RECIPE OUT.efo|OUT.efs|OUT.efz [--big-endian] [--name NAME]
//
// The database is named after the output file's base name unless --name
// says otherwise. An output ending ".efz" is LZW-compressed. Prints one line
// with the file's size and record counts; a recipe error names its line.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "base/reflection/System.h"
#include "engine/database/tools/SceneRecipe.h"

namespace {

std::string baseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  std::string body = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = body.find('.');
  return dot == std::string::npos ? body : body.substr(0, dot);
}

int run(int argc, char** argv) {
  std::string recipePath, output, name;
  bool bigEndian = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--big-endian") {
      bigEndian = true;
    } else if (arg == "--name" && i + 1 < argc) {
      name = argv[++i];
    } else if (arg.rfind("--", 0) != 0 && recipePath.empty()) {
      recipePath = arg;
    } else if (arg.rfind("--", 0) != 0 && output.empty()) {
      output = arg;
    } else {
      std::fprintf(stderr, "sdbbuild: unknown argument '%s'\n", arg.c_str());
      return 2;
    }
  }
  if (recipePath.empty() || output.empty()) {
    std::fprintf(stderr, "usage: sdbbuild RECIPE OUT.efo|OUT.efs|OUT.efz [--big-endian] [--name NAME]\n");
    return 2;
  }
  std::ifstream in(recipePath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "sdbbuild: can not read %s\n", recipePath.c_str());
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();

  ov::sdb::SceneBuilder builder(name.empty() ? baseName(output) : name);
  std::string error;
  if (!ov::sdb::buildRecipe(text.str(), builder, &error)) {
    std::fprintf(stderr, "sdbbuild: %s: %s\n", recipePath.c_str(), error.c_str());
    return 2;
  }
  if (!builder.write(output, bigEndian)) {
    std::fprintf(stderr, "sdbbuild: can not write %s\n", output.c_str());
    return 1;
  }
  const ov::_sSerial::_sSceneDatabase* db = builder.database();
  std::printf("%s: %u bytes, %d shape headers, %d states, %d geometries, %d display lists, %d textures, "
              "%d skeletons, %d texture images, %d user files\n",
              output.c_str(), db->getFileSize(), db->getShapeHeaderNumber(), db->getStateNumber(),
              db->getGeometryNumber(), db->getDisplayListNumber(), db->getTextureNumber(), db->getSkeletonNumber(),
              db->getTextureImageNumber(), db->getUserFileNumber());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  palvoren::System::initializeSystem(0, nullptr);
  const int status = run(argc, argv);
  palvoren::System::terminateSystem();
  return status;
}
