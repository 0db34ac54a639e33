// The simulated ride control board as a program of its own, for trying the
// game by hand: it publishes its line as serial port 1 (or --port 2) under
// the root prefix of the environment (VR_ROOT_PREFIX), prints every command
// it receives, and takes operator actions as lines on standard input or
// from a script file (see vrb_ride_script.h), one a line; "quit" or the end
// of the input ends it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/serial/vrb_ride_script.h"
#include "platform/arcade/serial/vrb_ride_sim.h"
#include "platform/arcade/serial/vrb_serial_interface.h"

namespace {

int usage() {
  std::fprintf(stderr, "usage: vrbridesim [--port 1|2] [--script FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  u32 port = 1;
  const char* script = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--port") == 0 && i + 1 < argc) {
      port = static_cast<u32>(std::atoi(argv[++i]));
      if (_vrbSCI::portPath(port) == nullptr) return usage();
    } else if (std::strcmp(argv[i], "--script") == 0 && i + 1 < argc) {
      script = argv[++i];
    } else {
      return usage();
    }
  }
  amBackendConfigureFromEnvironment();
  if (amBackendIsReal()) {
    std::fprintf(stderr, "vrbridesim: the real back-end has a real ride board\n");
    return 1;
  }

  vrbRideBoardSim sim;
  if (!sim.open()) return 1;
  if (!sim.publish(port)) {
    std::fprintf(stderr, "vrbridesim: cannot publish port %u (is VR_ROOT_PREFIX set?)\n", port);
    return 1;
  }
  sim.setLogStream(stdout);
  if (!sim.start()) return 1;
  std::printf("ride board on %s as %s\n", sim.slavePath().c_str(),
              _vrbSCI::portHostPath(port).c_str());
  std::fflush(stdout);

  std::ifstream file;
  if (script != nullptr) {
    file.open(script);
    if (!file) {
      std::fprintf(stderr, "vrbridesim: cannot read %s\n", script);
      return 1;
    }
  }
  std::istream& in = script != nullptr ? static_cast<std::istream&>(file) : std::cin;
  int status = 0;
  for (std::string line; std::getline(in, line);) {
    if (line == "quit") break;
    std::string reply;
    if (!vrbRideScriptLine(sim, line, &reply)) {
      std::fprintf(stderr, "vrbridesim: %s\n", reply.c_str());
      status = 1;
    } else if (!reply.empty()) {
      std::printf("%s\n", reply.c_str());
      std::fflush(stdout);
    }
  }
  sim.stop();
  sim.close();
  return status;
}
