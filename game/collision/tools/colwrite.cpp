// colwrite: writes a small collision division for fixtures and prints it.
//
//   colwrite division <out.pvo|.pvb|.pvz> <numX> <numZ> <cellSize> [empty cell index]...
//       flat ground at y = 0 over the grid from (0, 0), one quad per cell;
//       the listed cells stay empty
//   colwrite print <file>
//       loads a collision object, division or file pack and prints it
//
// Exit status 0 on success, 1 with a message on standard error otherwise.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "base/reflection/Serializer.h"
#include "base/reflection/System.h"
#include "game/collision/tools/CollisionWriter.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: colwrite division <out> <numX> <numZ> <cellSize> [empty cell]...\n"
               "       colwrite print <file>\n");
  return 1;
}

int division(int argc, char** argv) {
  if (argc < 6) return usage();
  const int numX = std::atoi(argv[3]), numZ = std::atoi(argv[4]);
  const float size = static_cast<float>(std::atof(argv[5]));
  if (numX <= 0 || numZ <= 0 || numX * numZ > 65536 || !(size > 0)) {
    std::fprintf(stderr, "colwrite: bad grid %s x %s of %s\n", argv[3], argv[4], argv[5]);
    return 1;
  }
  std::set<int> empty;
  for (int i = 6; i < argc; ++i) empty.insert(std::atoi(argv[i]));
  vrbColliTools::DivisionBuilder builder(0, 0, size, size, numX, numZ);
  for (int z = 0; z < numZ; ++z) {
    for (int x = 0; x < numX; ++x) {
      if (empty.count(x + z * numX) != 0) continue;
      const float x0 = size * static_cast<float>(x), z0 = size * static_cast<float>(z);
      builder.plane(vrbColliTools::kColourGround, 0, x0, z0, x0 + size, z0 + size);
    }
  }
  VRBPal::CollisionDivObject* object = builder.build();
  const bool ok = vrbColliTools::saveObject(object, argv[2]);
  object->unlink();
  if (!ok) {
    std::fprintf(stderr, "colwrite: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int print(int argc, char** argv) {
  if (argc != 3) return usage();
  palvoren::Serializer reader;
  palvoren::Object* root = reader.deserialize(argv[2]);
  if (root == nullptr) {
    std::fprintf(stderr, "colwrite: cannot read %s\n", argv[2]);
    return 1;
  }
  int status = 0;
  if (auto* d = VRBPal::CollisionDivObject::dynamicCast(root)) {
    d->print();
  } else if (auto* c = VRBPal::CollisionObject::dynamicCast(root)) {
    c->print();
  } else if (auto* p = VRBPal::FilePackObject::dynamicCast(root)) {
    p->print();
  } else {
    std::fprintf(stderr, "colwrite: %s holds no collision data\n", argv[2]);
    status = 1;
  }
  root->unlink();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  palvoren::System::initializeSystem(0, nullptr);
  const std::string command = argv[1];
  const int status = command == "division" ? division(argc, argv) : command == "print" ? print(argc, argv) : usage();
  palvoren::System::terminateSystem();
  return status;
}
