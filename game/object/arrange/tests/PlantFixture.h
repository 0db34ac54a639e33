// The arranged plants' fixtures: the plant writer's files
// (game/object/arrange/tools/PlantWriter.h) under the names the tests use.
// Header only.
#pragma once

#include "game/object/arrange/tools/PlantWriter.h"

namespace planttest {

using namespace vrbPlantTools;

}  // namespace planttest
