// vrb_sound_dataset <directory>: writes the sound data set there, with a
// placeholder for every other sound the game requests by name.
#include <cstdio>
#include <string>

#include "audio/frontend/dataset/sound_dataset.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: vrb_sound_dataset <directory>\n");
    return 2;
  }
  std::string error;
  if (!sounddata::write(argv[1], error) || !sounddata::writePlaceholders(argv[1], error)) {
    std::fprintf(stderr, "vrb_sound_dataset: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
