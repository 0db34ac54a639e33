#include "game/enemy/EnemyArrange.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct Point {
  std::string name;
  ov::_sSerial::_sMatrix34 matrix;
  float distance;
};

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
