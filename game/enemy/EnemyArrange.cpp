#include "game/enemy/EnemyArrange.h"

#include <cstring>
#include <string>
#include <vector>

#include "game/object/ArrangeObject.h"
#include "game/shell/util/StandInLog.h"

namespace {

struct Point {
  std::string name;
  ov::_sSerial::_sMatrix34 matrix;
  float distance;
};

int s_iArrangeStage = -1;
int s_iRebuilds = 0;

std::vector<Point>& points() {
  static std::vector<Point> s_points;
  return s_points;
}

}  // namespace

int VRBEnemyArrange_getMatrix(ov::_sSerial::_sMatrix34* out, const char* pattern, int n, float maxDistance) {
  if (out == nullptr || pattern == nullptr || n < 1) return 0;
  for (const Point& p : points()) {
    if (p.distance <= maxDistance && std::strstr(p.name.c_str(), pattern) != nullptr) {
      *out = p.matrix;
      return 1;
    }
  }
  return 0;
}

void VRBEnemyArrange_addTestPoint(const char* name, const ov::_sSerial::_sMatrix34& matrix, float distance) {
  points().push_back({name != nullptr ? name : "", matrix, distance});
}

void VRBEnemyArrange_clearTestPoints() { points().clear(); }

void new_VRBEnemyArrange() { g_standInLog.add(nullptr, "new_VRBEnemyArrange()"); }
void delete_VRBEnemyArrange() { g_standInLog.add(nullptr, "delete_VRBEnemyArrange()"); }

void VRBEnemyArrange_setStage(int stage) { s_iArrangeStage = stage; }
void VRBEnemyArrange_changeArea() {
  ++s_iRebuilds;
  VRBArrangeObjectManager_changeArea(1);
}
int VRBEnemyArrange_getStage() { return s_iArrangeStage; }
int VRBEnemyArrange_getRebuildCount() { return s_iRebuilds; }
