// The JVS command set as one table, shared by the packet builder, the report
// walk and the simulated nodes: how long each command's request is and how
// its report is measured.
#pragma once

#include <array>

#include "base/platform/Types.h"

// How the report walk measures a command's report.
enum class amJvsWalk : u8 {
  Handler,   // outside the table: the maker-specific handler says
  None,      // no report at all
  Fixed,     // the expected length (1 when the report status is not 1)
  Variable,  // up to its zero terminator
};

// A length as base + a formula of the command's argument bytes a1, a2.
enum class amJvsLen : u8 {
  Fixed,      // base
  Arg1,       // base + a1
  Arg1Pairs,  // base + 2 * a1
  Product,    // base + a1 * a2
  ZeroEnded,  // up to and with the first zero after the code
  Rest,       // everything the caller gave
};

struct amJvsCommandRule {
  u8 code;
  amJvsWalk walk;
  u8 step;  // the variable walk's stride
  amJvsLen report;
  u8 reportBase;
  amJvsLen request;
  u8 requestBase;
};

// code, walk, step, report length, request length
inline constexpr amJvsCommandRule kJvsCommands[] = {
    {0x10, amJvsWalk::Variable, 1, amJvsLen::Fixed, 0, amJvsLen::Fixed, 1},      // identity
    {0x11, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 2, amJvsLen::Fixed, 1},         // command rev.
    {0x12, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 2, amJvsLen::Fixed, 1},         // JVS rev.
    {0x13, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 2, amJvsLen::Fixed, 1},         // comm. version
    {0x14, amJvsWalk::Variable, 4, amJvsLen::Fixed, 0, amJvsLen::Fixed, 1},      // features
    {0x15, amJvsWalk::Variable, 1, amJvsLen::Fixed, 0, amJvsLen::ZeroEnded, 1},  // main id
    {0x20, amJvsWalk::Fixed, 0, amJvsLen::Product, 2, amJvsLen::Fixed, 3},       // switches
    {0x21, amJvsWalk::Fixed, 0, amJvsLen::Arg1Pairs, 1, amJvsLen::Fixed, 2},     // coins
    {0x22, amJvsWalk::Fixed, 0, amJvsLen::Arg1Pairs, 1, amJvsLen::Fixed, 2},     // analog
    {0x23, amJvsWalk::Fixed, 0, amJvsLen::Arg1Pairs, 1, amJvsLen::Fixed, 2},     // rotary
    {0x24, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 2, amJvsLen::Fixed, 1},         // key code
    {0x25, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 5, amJvsLen::Fixed, 2},         // screen pos.
    {0x26, amJvsWalk::Fixed, 0, amJvsLen::Arg1, 2, amJvsLen::Fixed, 2},          // general sw.
    {0x2E, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 5, amJvsLen::Fixed, 2},         // payout bal.
    {0x2F, amJvsWalk::None, 0, amJvsLen::Fixed, 0, amJvsLen::Fixed, 1},          // resend
    {0x30, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 4},         // coin dec.
    {0x31, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 4},         // payout inc.
    {0x32, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Arg1, 2},          // output 1
    {0x33, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Arg1Pairs, 2},     // analog out
    {0x34, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Arg1, 2},          // characters
    {0x35, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 4},         // coin inc.
    {0x36, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 4},         // payout dec.
    {0x37, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 3},         // output 2
    {0x38, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 3},         // output 3
    {0xF0, amJvsWalk::None, 0, amJvsLen::Fixed, 0, amJvsLen::Fixed, 2},          // reset
    {0xF1, amJvsWalk::Fixed, 0, amJvsLen::Fixed, 1, amJvsLen::Fixed, 2},         // address set
    {0xF2, amJvsWalk::None, 0, amJvsLen::Fixed, 0, amJvsLen::Fixed, 2},          // comm. method
};

namespace amjvs_detail {
constexpr std::array<amJvsCommandRule, 256> buildRuleTable() {
  std::array<amJvsCommandRule, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = {static_cast<u8>(c), amJvsWalk::Handler, 0, amJvsLen::Fixed, 0, amJvsLen::Rest, 1};
  }
  for (const amJvsCommandRule& rule : kJvsCommands) table[rule.code] = rule;
  return table;
}
}  // namespace amjvs_detail

inline constexpr std::array<amJvsCommandRule, 256> kJvsRuleTable = amjvs_detail::buildRuleTable();
static_assert(kJvsRuleTable[0x20].walk == amJvsWalk::Fixed && kJvsRuleTable[0x00].walk == amJvsWalk::Handler);

inline const amJvsCommandRule& amJvsRuleOf(u8 code) { return kJvsRuleTable[code]; }

// A length of rule kind len over the command's bytes (left of them
// available); -1 when the bytes are too few to tell.
int amJvsRuleLength(amJvsLen len, u8 base, const u8* bytes, int left);

// The request length of the command at bytes (left bytes available), or -1
// when it is incomplete.
inline int amJvsRequestLength(const u8* bytes, int left) {
  if (left < 1) return -1;
  const amJvsCommandRule& rule = amJvsRuleOf(bytes[0]);
  int n = amJvsRuleLength(rule.request, rule.requestBase, bytes, left);
  return n >= 1 && n <= left ? n : -1;
}

// The sum modulo 256 of a run of bytes.
u8 amJvsSum(const u8* bytes, int count);
