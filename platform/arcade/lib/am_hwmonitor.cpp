// The hardware monitor: voltages, fans and temperatures read from the
// sensor driver's files (under the root prefix).
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_local.h"

int amHwmonitorDebugLevel = 0;

namespace {

constexpr const char* kSensorDir = "/proc/sys/dev/sensors/emc6d102-i2c-0-2e/";

// Channels of each reading: first channel, last channel, file name stem;
// the file's number is the channel minus first plus numberBase.
struct amHmChannels {
  int first;
  int last;
  const char* stem;
  int numberBase;
};
constexpr amHmChannels kVoltage = {0, 4, "in", 0};
constexpr amHmChannels kFan = {5, 8, "fan", 1};
constexpr amHmChannels kTemperature = {9, 11, "temp", 1};

bool amHmPath(const amHmChannels& c, int channel, std::string* path) {
  if (channel < c.first || channel > c.last) return false;
  *path = amBackendPath(kSensorDir) + c.stem + std::to_string(channel - c.first + c.numberBase);
  return true;
}

// The first line of a file, at most 63 characters; false when missing.
bool amHmFirstLine(const char* path, char line[64]) {
  FILE* f = std::fopen(path, "r");
  if (f == nullptr) return false;
  bool ok = std::fgets(line, 64, f) != nullptr;
  std::fclose(f);
  return ok;
}

int amHmReadFloat(const amHmChannels& c, int channel, float* value) {
  std::string path;
  if (value == nullptr || !amHmPath(c, channel, &path)) return -2;
  float a, b;
  return readSensorFloat3(path.c_str(), &a, &b, value);
}

}  // namespace

std::string amHmChannelPath(int channel) {
  std::string path;
  for (const amHmChannels* c : {&kVoltage, &kFan, &kTemperature}) {
    if (amHmPath(*c, channel, &path)) return path;
  }
  return path;
}

int amHmInit() { return 0; }

void amHmExit() {}

int amHmReadVoltage(int channel, float* value) { return amHmReadFloat(kVoltage, channel, value); }

int amHmReadTemperature(int channel, float* value) {
  return amHmReadFloat(kTemperature, channel, value);
}

int amHmReadFan(int channel, int* value) {
  std::string path;
  if (value == nullptr || !amHmPath(kFan, channel, &path)) return -2;
  int a;
  return readSensorInt2(path.c_str(), &a, value);
}

int readSensorInt2(const char* path, int* a, int* b) {
  char line[64];
  if (!amHmFirstLine(path, line) || std::sscanf(line, "%d %d", a, b) != 2) return -3;
  return 0;
}

int readSensorFloat3(const char* path, float* a, float* b, float* c) {
  char line[64];
  if (!amHmFirstLine(path, line) || std::sscanf(line, "%f %f %f", a, b, c) != 3) return -3;
  return 0;
}
