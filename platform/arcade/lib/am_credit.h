// Credit accounting: coin-counter readings and service presses become
// credits in per-player credit records, with the bookkeeping totals, the
// credit status of a player, the credit text and the sound and event queues
// the game and the JVS manager read every frame.
//
// The module owns no storage: the caller hands it the configuration, the
// records and the bookkeeping at start-up (the layouts below are the ones
// the system-data records hold), polls amCreditIsModified every frame and
// writes back what changed.
//
// Results: ints; -1 a refused argument (or a full queue), -2 from
// amCreditInit when the configuration was missing or invalid and the
// library default is in use. Before amCreditInit (or after amCreditExit)
// every call does nothing and returns 0, -1 or null.
//
// Thread rules: one semaphore guards the state; every call except
// amCreditInit, amCreditExit and amCreditUpdate may come from any thread.
// amCreditInit, amCreditExit, amCreditUpdate and amCreditSetDistribution
// belong to the main thread.
#pragma once

#include <semaphore.h>

#include "base/platform/Types.h"

struct AM_CREDIT_CONFIG {
  u8 creditMax;       // 9-99
  u8 serviceMax;      // 1-99
  u8 playerNum;       // 1-4
  u8 individual;      // 0 one common record, 1 one per player
  u8 serviceType;     // 0 every player, 1 the pressing player
  u8 reserved0;
  u8 option;
  u8 freePlay;
  u8 coinRate[2];     // 1-9
  u8 bonusCoin;       // 0 or 2-9
  u8 coinsPerCredit;  // 1-9
  u8 cost[8];         // 1-9, by cost kind
  u8 reserved1[12];
};
static_assert(sizeof(AM_CREDIT_CONFIG) == 32);

struct AM_CREDIT_RECORD {
  u8 credit;
  u8 remain;          // coin units towards the next credit
  u8 coinsPerCredit;  // copy of the configuration's
  u8 bonusCount;
  u8 serviceCount;
};
static_assert(sizeof(AM_CREDIT_RECORD) == 5);

constexpr int AM_CREDIT_PLAYER_MAX = 4;
constexpr int AM_CREDIT_BOOKKEEPING_WORDS = 16;
// Bookkeeping words: 0-3 coin pulses per chute, then the totals.
enum AM_CREDIT_BOOK : int {
  AM_CREDIT_BOOK_COIN_TOTAL = 4,
  AM_CREDIT_BOOK_COIN_CREDITS = 5,
  AM_CREDIT_BOOK_SERVICE_CREDITS = 6,
  AM_CREDIT_BOOK_CREDITS = 7,
};

// Event kinds: 1 asks the JVS manager to subtract `c` from chute `b`
// (1-4) of source `a`'s coin counter; 2 reports the base-board coin pulses
// counted, one bit per chute in `a`.
enum AM_CREDIT_EVENT_KIND : int { AM_CREDIT_EVENT_DECREMENT = 1, AM_CREDIT_EVENT_PULSE = 2 };
struct AM_CREDIT_EVENT {
  int kind;
  int a;
  int b;
  int c;
};

// Sound codes: 1 coin units counted without a new credit, 2 credit added.
enum AM_CREDIT_SOUND : int { AM_CREDIT_SOUND_COIN = 1, AM_CREDIT_SOUND_CREDIT = 2 };

// The countdown of update calls between two base-board pulse events.
constexpr int AM_CREDIT_PULSE_INTERVAL = 13;
// Update calls a service switch is held before it gives its one credit.
constexpr int AM_CREDIT_SERVICE_HOLD = 7;
// Sources of amCreditUpdate: 0 the base-board coin switches, 1 and 2 the
// primary and secondary JVS nodes.
constexpr int AM_CREDIT_SOURCES = 3;
// Queues hold one entry less than their slots.
constexpr int AM_CREDIT_QUEUE_SLOTS = 16;

struct AM_CREDIT_COIN_STATE {
  // The kept counter readings; source 0: the pending pulses per chute.
  u16 previous[4];
  int countdown;
  u32 switches;
  int serviceHold[4];
};

template <typename T>
struct AM_CREDIT_QUEUE {
  int read;
  int write;
  T entries[AM_CREDIT_QUEUE_SLOTS];
};

struct AM_CREDIT_INFO {
  AM_CREDIT_CONFIG config;
  AM_CREDIT_RECORD records[AM_CREDIT_PLAYER_MAX];
  u32 bookkeeping[AM_CREDIT_BOOKKEEPING_WORDS];
  int modified[3];  // configuration, records, bookkeeping
  int distributionCount;
  u8 distribution[3];
  AM_CREDIT_COIN_STATE coin[AM_CREDIT_SOURCES];
  AM_CREDIT_QUEUE<u8> sound;
  AM_CREDIT_QUEUE<AM_CREDIT_EVENT> event;
  sem_t semaphore;
};

extern const char* const amCreditVersion;
extern int amCreditDebugLevel;
extern int amCreditContext;
extern AM_CREDIT_INFO amCreditInfo;

// Any pointer may be null: a missing or invalid configuration installs the
// library default (flagged as modified) and returns -2; missing records or
// bookkeeping start empty and flagged. Records hold playerNum entries.
int amCreditInit(const AM_CREDIT_CONFIG* config, const AM_CREDIT_RECORD* records,
                 const u32* bookkeeping);
int amCreditExit();
// 1 when every field is in range, 0 when not or null.
int amCreditIsValidConfig(const AM_CREDIT_CONFIG* config);
// Corrects playerNum records in place against a valid configuration; 1 when
// nothing had to be corrected, 0 otherwise (also for null or an invalid
// configuration, which leaves the records alone).
int amCreditIsValidData(AM_CREDIT_RECORD* records, const AM_CREDIT_CONFIG* config);
int amCreditIsPresetConfig(const AM_CREDIT_CONFIG* config);
int amCreditClear();
int amCreditClearRemain(const void* clearCredits);
int amCreditSetDistribution(int a, int b);
// The flag (0 configuration, 1 records, 2 bookkeeping), cleared as read.
int amCreditIsModified(int which);
// One frame of a source: chuteCount counter readings (JVS sources; the top
// two bits of each are the slot condition) and the switch word (bits 0-3
// base-board coin switches, bits 4-7 service switches of player slots 0-3).
int amCreditUpdate(int source, int chuteCount, const u16* counters, u32 switches);
int amCreditGetPlayer(int source, int chute);
int amCreditGetCoinRate(int chute);
// Both return the credits added.
int amCreditAddCoin(int player, int coinUnits);
int amCreditAddService(int player, int credits);
int amCreditBookAddCoin(int chute, int pulses, int credits);
int amCreditBookAddService(int credits);
// 0 no credit, 1 coins but not enough, 2 enough (and always in free play).
int amCreditGetStatus(int player, int costKind);
// 1 when the cost was taken (or free play), 0 when not enough.
int amCreditIsEnough(int player, int costKind);
int amCreditGetSound();
int amCreditSetSound(int code);
// A copy in module-owned storage, valid until the next call; null when none.
const AM_CREDIT_EVENT* amCreditGetEvent();
int amCreditSetEvent(int kind, int a, int b, int c);
// Module-owned text, valid until the next call; null in free play.
const char* amCreditGetCreditString(int player);
// The three loads copy the module's state into out and return 0; -1 for a
// null out or before amCreditInit (after amCreditExit), out left alone.
int amCreditLoadConfig(AM_CREDIT_CONFIG* out);
// playerNum records.
int amCreditLoadData(AM_CREDIT_RECORD* out);
int amCreditLoadBookkeeping(u32* out);
