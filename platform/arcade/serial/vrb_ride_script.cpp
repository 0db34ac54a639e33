/*
 * Turns one line of text into calls on the simulated board. The line is split at white space into
 * a verb and its arguments, and the first branch whose verb and arguments fit acts on the
 * simulator and returns. A line that fits no branch reaches the error at the end. Arguments are
 * parsed in full before the simulator is called, so a rejected line leaves the board as it was.
 */
#include "platform/arcade/serial/vrb_ride_script.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

namespace {

struct PanelName {
  const char* name;
  u32 bits;
};
constexpr PanelName kPanelNames[] = {
    {"initialize", RIDE_SENSOR_INITIALIZE}, {"reset", RIDE_SENSOR_RESET},
    {"tower-stop", RIDE_SENSOR_TOWER_STOP}, {"ride-stop", RIDE_SENSOR_RIDE_STOP},
    {"door-left", RIDE_SENSOR_DOOR_LEFT},   {"door-right", RIDE_SENSOR_DOOR_RIGHT},
    {"armrest", RIDE_SENSOR_ARMREST},       {"belt1", RIDE_SENSOR_BELT_1},
    {"belt2", RIDE_SENSOR_BELT_2},          {"foot-rear", RIDE_SENSOR_FOOT_REAR},
    {"foot-left", RIDE_SENSOR_FOOT_LEFT},   {"foot-right", RIDE_SENSOR_FOOT_RIGHT},
    {"foot-front", RIDE_SENSOR_FOOT_FRONT},
};

// A name's index is cast straight to vrbRideMotion, so the order here must follow that enum. The
// assertion below checks only the count, not the order.
constexpr const char* kMotionNames[] = {"normal", "mild", "stop", "error"};
static_assert(std::size(kMotionNames) == RIDE_MOTION_ERROR + 1);

// A whole number in 0..limit (decimal, or hexadecimal with `hex`).
bool number(const std::string& word, unsigned limit, bool hex, unsigned* out) {
  // strtoul would read an empty word as 0 with `end` on the terminator, which would pass the test
  // below.
  if (word.empty()) return false;
  char* end = nullptr;
  unsigned long value = std::strtoul(word.c_str(), &end, hex ? 16 : 10);
  // strtoul stops at the first character it cannot use, so "12x" leaves `end` on the x. It also
  // accepts a minus sign and wraps the value, hence the separate test for one.
  if (*end != '\0' || word[0] == '-' || value > limit) return false;
  *out = static_cast<unsigned>(value);
  return true;
}

bool fail(std::string* reply, const std::string& why) {
  *reply = why;
  return false;
}

}  // namespace

bool vrbRideScriptLine(vrbRideBoardSim& sim, const std::string& line, std::string* reply) {
  reply->clear();
  std::istringstream in(line);
  std::string verb;
  std::vector<std::string> args;
  in >> verb;
  for (std::string word; in >> word;) args.push_back(word);
  // Only the first word is looked at, so spaces before the '#' are fine and "#press" is a comment
  // too.
  if (verb.empty() || verb[0] == '#') return true;

  if (verb == "press" || verb == "release") {
    if (args.empty()) return fail(reply, verb + " needs a switch name");
    u32 bits = 0;
    // The bits of all names are collected before the board is touched, so one unknown name cancels
    // the whole line. For "press belt1 belt2" the single call gets 0x1000 | 0x2000 = 0x3000.
    for (const std::string& name : args) {
      const PanelName* found = nullptr;
      for (const PanelName& entry : kPanelNames) {
        if (name == entry.name) found = &entry;
      }
      if (found == nullptr) return fail(reply, "unknown switch \"" + name + "\"");
      bits |= found->bits;
    }
    if (verb == "press") {
      sim.press(bits);
    } else {
      sim.release(bits);
    }
    return true;
  }
  if (verb == "motion" && args.size() == 1) {
    for (size_t i = 0; i < std::size(kMotionNames); ++i) {
      if (args[0] == kMotionNames[i]) {
        sim.setMotion(static_cast<vrbRideMotion>(i));
        return true;
      }
    }
    return fail(reply, "motion is normal, mild, stop or error");
  }
  unsigned value = 0;
  if (verb == "error" && args.size() == 1 && number(args[0], 255, false, &value)) {
    sim.setErrorNumber(static_cast<u8>(value));
    return true;
  }
  if (verb == "firmware" && args.size() == 1 && args[0] == "off") {
    sim.setFirmwareReport(nullptr);
    return true;
  }
  if (verb == "firmware" && args.size() == kRideLoaderCount) {
    vrbRideFirmwareReport report = {};
    for (int i = 0; i < kRideLoaderCount; ++i) {
      if (!number(args[i], 255, false, &value)) return fail(reply, "firmware states are 0-255");
      report.state[i] = static_cast<u8>(value);
      // Each loader gets a 1 in the first version byte whatever its state; the line has no way to
      // set versions or sums.
      report.version[i][0] = 1;
    }
    sim.setFirmwareReport(&report);
    return true;
  }
  if (verb == "standby" && args.size() == 1 && number(args[0], 0xFFFFFFFFu, false, &value)) {
    sim.setStandbyTicks(value);
    return true;
  }
  if (verb == "silent" && args.size() == 1 && (args[0] == "on" || args[0] == "off")) {
    sim.setSilent(args[0] == "on");
    return true;
  }
  if (verb == "noise" && !args.empty()) {
    std::vector<u8> bytes;
    for (const std::string& word : args) {
      // One bad word drops the whole list, since the bytes reach the simulator only after the
      // loop. "noise C0 1" injects the two bytes C0 and 01.
      if (!number(word, 255, true, &value)) return fail(reply, "noise bytes are hexadecimal 00-FF");
      bytes.push_back(static_cast<u8>(value));
    }
    sim.injectNoise(bytes);
    return true;
  }
  if (verb == "badcheck" && args.empty()) {
    sim.injectBadCheck();
    return true;
  }
  // The limit is 22 - 1 = 21 and 0 is excluded, so both writes carry at least one byte. Values
  // outside 1 to 21 fall through to the error at the end.
  if (verb == "split" && args.size() == 1 &&
      number(args[0], sizeof(vrbRideStatus) - 1, false, &value) && value > 0) {
    sim.injectSplit(value);
    return true;
  }
  if (verb == "status" && args.empty()) {
    // Works on one copy taken under the simulator's lock, so the four numbers belong to the same
    // moment even while its thread is serving.
    vrbRideBoard board = sim.board();
    char text[96];
    std::snprintf(text, sizeof text, "status %u seat %u angle %u tick %u", board.status(),
                  board.seatPosition(), board.seatAngle(), board.ticks());
    *reply = text;
    return true;
  }
  if (verb == "wait" && args.size() == 1 && number(args[0], 1000000, false, &value)) {
    // This is a total, not a number of further commands: with 8 already received, "wait 5" returns
    // at once. Rejected commands count as well.
    size_t until = value;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (sim.received() < until && std::chrono::steady_clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asks once more, so that a command arriving just as the time ran out still counts.
    if (sim.received() < until) return fail(reply, "waited 10 seconds for the game");
    return true;
  }
  if (verb == "reset" && args.empty()) {
    sim.resetBoard();
    return true;
  }
  // Reached by unknown verbs and also by known ones with a wrong number of arguments or a value
  // out of range, such as "error 300".
  return fail(reply, "cannot read \"" + line + "\"");
}
