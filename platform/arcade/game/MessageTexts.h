// The system messages in EUC-JP, generated at build time from the UTF-8
// source data/messages.txt: each message in a fixed 500-byte slot, the
// Japanese text first and the English text second.
#pragma once

struct gsysMessageText {
  static constexpr int kSlot = 500;
  char ja[kSlot];
  char en[kSlot];
};

// Ride notices and errors (message 5 is shown as "%s Error %d").
extern const gsysMessageText gsysMessageTableN[8];
// Safety stops: door, seat belt, player stop, attendant stop, any other.
extern const gsysMessageText gsysMessageTableS[5];
// Safe guards: feet, armrest, both.
extern const gsysMessageText gsysMessageTableG[3];
// The start-wait banner.
extern const gsysMessageText gsysMessageTableB[1];
// The ride start-up loop's prompt lines: feet, armrest, belts, START,
// INITIALIZE.
extern const gsysMessageText gsysPromptTable[5];
