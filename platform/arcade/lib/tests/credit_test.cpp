/*
 * Tests the credit library from coin and service input to stored records, bookkeeping words,
 * sounds and events. A typical test adjusts a default configuration, starts the library with it,
 * feeds units, counter readings or switch words, and then compares the records and the drained
 * queues. The library keeps its state in globals, so a test that needs a clean state starts or
 * clears the library first. Reading a modified flag clears it and draining a queue empties it, so
 * the order of the checks matters.
 */
#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/arcade/lib/tests/CreditTest.h"

// Stands in the global namespace so that argument-dependent lookup finds it when std::vector
// compares lists of events inside EXPECT_EQ.
bool operator==(const AM_CREDIT_EVENT& a, const AM_CREDIT_EVENT& b) {
  return a.kind == b.kind && a.a == b.a && a.b == b.b && a.c == b.c;
}

namespace amtest {
namespace credit_test {
namespace {

TEST_F(CreditTest, CoinsCountBonusUnitsAndRemainders) {
  struct Step {
    int units;
    int added;
    int credit;
    int remain;
    std::vector<int> sounds;
  };
  AM_CREDIT_CONFIG config = defaultConfig();
  config.coinsPerCredit = 2;
  // Two units buy a credit and the third unit counts double. Unit one leaves remainder 1, unit two
  // completes credit 1, and unit three with its bonus makes two units, which is credit 2 with
  // nothing left over.
  config.bonusCoin = 3;
  start(config);
  const Step steps[] = {
      // units added credit remain sounds
      {1, 0, 0, 1, {AM_CREDIT_SOUND_COIN}},
      {1, 1, 1, 0, {AM_CREDIT_SOUND_CREDIT}},
      {1, 1, 2, 0, {AM_CREDIT_SOUND_CREDIT}},  // the third unit brings a bonus unit
      {0, 0, 2, 0, {}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.credit);
    EXPECT_EQ(amCreditAddCoin(0, step.units), step.added);
    EXPECT_EQ(record(0).credit, step.credit);
    EXPECT_EQ(record(0).remain, step.remain);
    EXPECT_EQ(drainSounds(), step.sounds);
  }
  // Flag 1 covers the credit records.
  EXPECT_EQ(amCreditIsModified(1), 1);
}

TEST_F(CreditTest, CreditsStopAtTheMaximumAndDropTheRemainder) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.creditMax = 9;
  config.coinsPerCredit = 2;
  start(config);
  // Nineteen units at two per credit make 9 credits with one unit over; since 9 is the maximum,
  // that unit is dropped instead of being kept as a remainder.
  EXPECT_EQ(amCreditAddCoin(0, 19), 9);
  EXPECT_EQ(record(0).credit, 9);
  EXPECT_EQ(record(0).remain, 0);
  EXPECT_EQ(drainSounds(), std::vector<int>{AM_CREDIT_SOUND_CREDIT});
  // Already at the maximum: nothing added and no sound.
  EXPECT_EQ(amCreditAddCoin(0, 1), 0);
  EXPECT_EQ(record(0).remain, 0);
  EXPECT_EQ(drainSounds(), std::vector<int>{});
}

TEST_F(CreditTest, ALargeInsertionCannotWrapTheCreditBelowTheMaximum) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.bonusCoin = 2;
  start(config);
  // 256 credits at once would wrap an 8-bit record to 0.
  EXPECT_EQ(amCreditAddCoin(0, 256), 99);
  EXPECT_EQ(record(0).credit, 99);
  // Without this the record would still be at the maximum and the next call would return 0.
  amCreditClear();
  // With bonusCoin 2, adding bonus units to the largest int would overflow a signed sum, so the
  // limit has to hold without relying on that sum.
  EXPECT_EQ(amCreditAddCoin(0, std::numeric_limits<int>::max()), 99);
  amCreditClear();
  EXPECT_EQ(amCreditAddService(0, std::numeric_limits<int>::max()), 99);
}

TEST_F(CreditTest, RefusedArgumentsChangeNothing) {
  start(defaultConfig());
  EXPECT_EQ(amCreditAddCoin(2, 1), 0);  // playerNum is 2
  EXPECT_EQ(amCreditAddCoin(-1, 1), 0);
  EXPECT_EQ(amCreditAddCoin(0, -5), 0);
  EXPECT_EQ(amCreditAddService(4, 1), 0);
  EXPECT_EQ(amCreditBookAddCoin(4, 1, 1), -1);
  EXPECT_EQ(amCreditUpdate(1, 2, nullptr, 0), -1);  // no JVS source distributed yet
  EXPECT_EQ(amCreditUpdate(3, 0, nullptr, 0), -1);
  EXPECT_EQ(amCreditLoadConfig(nullptr), -1);
  EXPECT_EQ(amCreditLoadData(nullptr), -1);
  EXPECT_EQ(amCreditLoadBookkeeping(nullptr), -1);
  EXPECT_EQ(record(0).credit, 0);
  // Both flags stay clear, so a refused call does not mark records or bookkeeping as changed.
  EXPECT_EQ(amCreditIsModified(1), 0);
  EXPECT_EQ(amCreditIsModified(2), 0);
}

// This test leaves out start on purpose: it holds as long as the fixture does not start the
// library itself.
TEST_F(CreditTest, CallsBeforeStartUpDoNothingAndDoNotBlock) {
  EXPECT_EQ(amCreditAddCoin(0, 1), 0);
  EXPECT_EQ(amCreditGetStatus(0, 0), 0);
  EXPECT_EQ(amCreditSetSound(1), -1);
  EXPECT_EQ(amCreditGetEvent(), nullptr);
  EXPECT_EQ(amCreditUpdate(0, 0, nullptr, 0), -1);
}

// After amCreditExit the loads refuse and leave the caller's copy alone, so a
// late caller cannot take zeros for the stored configuration or totals.
TEST_F(CreditTest, LoadsAfterExitRefuseAndLeaveTheOutputAlone) {
  start(defaultConfig());
  amCreditExit();
  AM_CREDIT_CONFIG config;
  // A non-zero fill tells an untouched buffer from one that was zeroed before the call refused.
  std::memset(&config, 0xA5, sizeof config);
  AM_CREDIT_RECORD records[4];
  std::memset(records, 0xA5, sizeof records);
  u32 words[AM_CREDIT_BOOKKEEPING_WORDS];
  std::memset(words, 0xA5, sizeof words);
  EXPECT_EQ(amCreditLoadConfig(&config), -1);
  EXPECT_EQ(amCreditLoadData(records), -1);
  EXPECT_EQ(amCreditLoadBookkeeping(words), -1);
  const auto untouched = [](const void* data, size_t size) {
    const u8* bytes = static_cast<const u8*>(data);
    return std::all_of(bytes, bytes + size, [](u8 b) { return b == 0xA5; });
  };
  EXPECT_TRUE(untouched(&config, sizeof config));
  EXPECT_TRUE(untouched(records, sizeof records));
  EXPECT_TRUE(untouched(words, sizeof words));
}

TEST_F(CreditTest, JvsCounterReadingsCountModulo256) {
  struct Reading {
    u16 counter;
    u32 pulses;  // running total of chute 0
    std::vector<AM_CREDIT_EVENT> events;
  };
  AM_CREDIT_CONFIG config = defaultConfig();
  config.individual = 1;
  start(config);
  amCreditSetDistribution(0x20, 0);
  // The low byte is the counter, and the difference from the previous good reading is taken modulo
  // 256. From 0xFF to 0x01 is 2 pulses. A reading with bit 14 or 15 set counts nothing and
  // discards the base, so the reading after it counts nothing either. From 0x0A to 0xFE adds 244,
  // giving 246, and from 0xFE to 0x00 adds 2, giving 248.
  const Reading readings[] = {
      {0x00FF, 0, {}},  // the first reading after start-up is only the base
      {0x0101, 2, {}},
      {0x4105, 2, {}},  // slot condition bit 14
      {0x0107, 2, {}},  // the first good reading after it is the new base
      {0x8109, 2, {}},  // bit 15
      {0x010A, 2, {}},
      {0x01FE, 246, {}},
      {0x0200, 248, {{AM_CREDIT_EVENT_DECREMENT, 1, 1, 0x0200}}},
      {0x0200, 248, {}},
  };
  for (const Reading& reading : readings) {
    SCOPED_TRACE(reading.counter);
    // The second chute stays at 0, so player 1 must end without credit.
    const u16 counters[2] = {reading.counter, 0x0000};
    EXPECT_EQ(amCreditUpdate(1, 2, counters, 0), 0);
    EXPECT_EQ(book(0), reading.pulses);
    EXPECT_EQ(drainEvents(), reading.events);
  }
  EXPECT_EQ(book(AM_CREDIT_BOOK_COIN_TOTAL), 248u);
  // All 248 pulses are booked as coins, but the record stops at 99, and the credits booked are
  // those really added, not the pulses.
  EXPECT_EQ(record(0).credit, 99);
  EXPECT_EQ(book(AM_CREDIT_BOOK_COIN_CREDITS), 99u);
  EXPECT_EQ(record(1).credit, 0);
}

TEST_F(CreditTest, TheSecondaryNodeBooksChutesThreeAndFour) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.individual = 1;
  start(config);
  // The first value serves node 1 and the second node 2; 0x11 sends every chute of node 2 to
  // player 1.
  amCreditSetDistribution(0x10, 0x11);
  const u16 first[2] = {0x0010, 0x0020};
  const u16 second[2] = {0x0011, 0x0023};
  amCreditUpdate(2, 2, first, 0);
  // The first update only sets the base. This one yields 0x11 - 0x10 = 1 and 0x23 - 0x20 = 3
  // pulses, booked in words 2 and 3 and credited to player 1 as 4.
  amCreditUpdate(2, 2, second, 0);
  EXPECT_EQ(book(2), 1u);
  EXPECT_EQ(book(3), 3u);
  EXPECT_EQ(record(1).credit, 4);  // node 2 credits player 1
  EXPECT_EQ(record(0).credit, 0);
}

TEST_F(CreditTest, BaseBoardSwitchesCountFallingEdgesAndPaceTheirEvents) {
  start(defaultConfig());
  // Two presses of chute 0 and one of chute 2, then the switches rest.
  const u32 switches[] = {0x1, 0x0, 0x5, 0x0};
  std::vector<int> eventCalls;
  std::vector<int> eventBits;
  // Sixty calls leave room for further events after call 28, so a surplus event would show up in
  // the lists.
  for (int call = 1; call <= 60; ++call) {
    const u32 word = call <= 4 ? switches[call - 1] : 0;
    ASSERT_EQ(amCreditUpdate(0, 0, nullptr, word), 0);
    // The queue is drained on every call so that each event can be tied to the call that raised
    // it.
    for (const AM_CREDIT_EVENT& event : drainEvents()) {
      EXPECT_EQ(event.kind, AM_CREDIT_EVENT_PULSE);
      eventCalls.push_back(call);
      eventBits.push_back(event.a);
    }
  }
  EXPECT_EQ(book(0), 2u);
  EXPECT_EQ(book(2), 1u);
  EXPECT_EQ(record(0).credit, 3);
  // The countdown of 13 calls starts at start-up and after every event.
  EXPECT_EQ(eventCalls, (std::vector<int>{14, 28}));
  // One event carries at most one pulse per chute. By call 14 chute 0 has two pulses waiting and
  // chute 2 has one, so the first event has bits 0 and 2 set, 0x5, and the second carries the
  // remaining pulse of chute 0.
  EXPECT_EQ(eventBits, (std::vector<int>{0x5, 0x1}));
}

TEST_F(CreditTest, CommonServiceCreditsStopAtTheMaximumUntilACoin) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.individual = 1;
  config.serviceType = 0;
  config.serviceMax = 2;
  start(config);
  // With service type 0 one press credits both players, so the return value is the sum over the
  // records: 1 + 1 = 2.
  EXPECT_EQ(amCreditAddService(0, 1), 2);  // every player's record
  EXPECT_EQ(amCreditAddService(1, 1), 2);
  EXPECT_EQ(amCreditAddService(0, 1), 0);
  EXPECT_EQ(record(1).credit, 2);
  amCreditAddCoin(1, 1);
  // The coin restarts the service count, so a press works again. Record 1 then holds two service
  // credits, one coin credit and this one, 4 in all.
  EXPECT_EQ(amCreditAddService(0, 1), 2);
  EXPECT_EQ(record(1).credit, 4);
}

TEST_F(CreditTest, PlayerServiceCountsStopAtTheMaximumForGood) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.individual = 1;
  // With type 1 a press credits the given player alone, which is why record 0 stays at 0. Presses
  // one and two add a credit each and the other 298 add nothing.
  config.serviceType = 1;
  config.serviceMax = 2;
  start(config);
  int added = 0;
  // An 8-bit count that kept counting would wrap and allow more.
  for (int press = 0; press < 300; ++press) added += amCreditAddService(1, 1);
  EXPECT_EQ(added, 2);
  EXPECT_EQ(record(0).credit, 0);
}

TEST_F(CreditTest, AHeldServiceSwitchGivesOneCreditOnTheSeventhCall) {
  start(defaultConfig());
  for (int call = 1; call <= 100; ++call) {
    // Bit 4 of the switch word is a service switch. Holding it for 100 calls must not repeat the
    // credit.
    amCreditUpdate(0, 0, nullptr, 0x10);
    ASSERT_EQ(record(0).credit, call < 7 ? 0 : 1) << "call " << call;
  }
  EXPECT_EQ(book(AM_CREDIT_BOOK_SERVICE_CREDITS), 1u);
  EXPECT_EQ(book(AM_CREDIT_BOOK_CREDITS), 1u);
  // One call with the switch released arms it again; the seven closed calls that follow then give
  // the second credit.
  amCreditUpdate(0, 0, nullptr, 0);
  for (int call = 0; call < 7; ++call) amCreditUpdate(0, 0, nullptr, 0x10);
  EXPECT_EQ(record(0).credit, 2);
}

TEST_F(CreditTest, StatusAndTakingCredits) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.coinsPerCredit = 2;
  config.bonusCoin = 5;
  config.cost[0] = 2;
  config.cost[1] = 1;
  start(config);
  EXPECT_EQ(amCreditGetStatus(0, 0), 0);
  amCreditAddCoin(0, 1);
  // Status 0 means nothing inserted, 1 means something but less than the cost, and 2 means enough
  // for the given kind.
  EXPECT_EQ(amCreditGetStatus(0, 0), 1);  // a remainder only
  amCreditAddCoin(0, 1);
  EXPECT_EQ(amCreditGetStatus(0, 0), 1);
  // One credit is below the cost of 2 for kind 0, and the failed request takes nothing: the two
  // units added below still bring the record to 2.
  EXPECT_EQ(amCreditIsEnough(0, 0), 0);
  EXPECT_EQ(amCreditGetStatus(1, 1), 2);  // the common record
  amCreditAddCoin(0, 2);
  // Clears the flag set by the coins, so that the last check sees only the change made by taking
  // credits.
  amCreditIsModified(1);
  // On success this also takes the credits: the cost of 2 empties the record, and the progress
  // towards the bonus is reset with it.
  EXPECT_EQ(amCreditIsEnough(1, 0), 1);
  EXPECT_EQ(record(0).credit, 0);
  EXPECT_EQ(record(0).bonusCount, 0);
  EXPECT_EQ(amCreditIsModified(1), 1);
}

TEST_F(CreditTest, FreePlayNeedsNoCredit) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.freePlay = 1;
  config.playerNum = 3;
  start(config);
  for (int player = 0; player < 3; ++player) {
    for (int kind = 0; kind < 8; ++kind) {
      EXPECT_EQ(amCreditGetStatus(player, kind), 2);
      EXPECT_EQ(amCreditIsEnough(player, kind), 1);
    }
  }
  // The range checks still apply in free play: player 3 and kind 8 are each one past the end.
  EXPECT_EQ(amCreditGetStatus(3, 0), 0);
  EXPECT_EQ(amCreditGetStatus(0, 8), 0);
  EXPECT_EQ(amCreditAddCoin(0, 5), 0);
  EXPECT_EQ(amCreditAddService(0, 1), 0);
  EXPECT_EQ(amCreditGetCreditString(0), nullptr);
  EXPECT_EQ(record(0).credit, 0);
  EXPECT_EQ(amCreditIsModified(1), 0);
}

TEST_F(CreditTest, CreditTexts) {
  struct Row {
    int coinsPerCredit;
    int units;
    const char* text;
  };
  // The whole part ends in a space and is left out when it is 0 and a credit needs several units.
  // The fraction is left out when the remainder is 0, except with no credit at all, which gives
  // 0/2. Seven units at two per credit give 3 credits and one unit, hence 3 1/2.
  const Row rows[] = {
      // coins/credit units text
      {2, 1, "1/2"},
      {2, 6, "3 "},
      {2, 7, "3 1/2"},
      {2, 0, "0/2"},
      {1, 3, "3 "},
      {1, 0, "0 "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    AM_CREDIT_CONFIG config = defaultConfig();
    config.coinsPerCredit = static_cast<u8>(row.coinsPerCredit);
    // Starting again for each row clears the record, so the text depends on the units of that row
    // alone.
    start(config);
    amCreditAddCoin(0, row.units);
    const char* text = amCreditGetCreditString(0);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, row.text);
  }
}

TEST_F(CreditTest, QueuesHoldFifteenEntriesAndWrap) {
  start(defaultConfig());
  for (int round = 0; round < 3; ++round) {
    for (int i = 1; i <= 15; ++i) {
      ASSERT_EQ(amCreditSetSound(i), 0);
      ASSERT_EQ(amCreditSetEvent(i, round, 0, 0), 0);
    }
    // The sixteenth entry is refused and does not overwrite the oldest, as the drained lists below
    // confirm.
    EXPECT_EQ(amCreditSetSound(16), -1);
    EXPECT_EQ(amCreditSetEvent(16, 0, 0, 0), -1);
    std::vector<int> sounds = drainSounds();
    std::vector<AM_CREDIT_EVENT> events = drainEvents();
    ASSERT_EQ(sounds.size(), 15u);
    ASSERT_EQ(events.size(), 15u);
    for (int i = 0; i < 15; ++i) {
      EXPECT_EQ(sounds[i], i + 1);
      EXPECT_EQ(events[i].kind, i + 1);
      EXPECT_EQ(events[i].a, round);
    }
    // Offsets the positions so the next round wraps elsewhere.
    amCreditSetSound(1);
    amCreditGetSound();
    amCreditSetEvent(1, 0, 0, 0);
    amCreditGetEvent();
  }
}

TEST_F(CreditTest, AFullSoundQueueNeverBlocksACoin) {
  start(defaultConfig());
  for (int i = 0; i < 15; ++i) amCreditSetSound(1);
  EXPECT_EQ(amCreditAddCoin(0, 1), 1);
  EXPECT_EQ(amCreditAddService(0, 1), 1);
  EXPECT_EQ(record(0).credit, 2);
  // The coin and the service credit were counted although their sounds found no room, and the
  // queue still holds just the 15 entries put in before.
  EXPECT_EQ(drainSounds().size(), 15u);
}

TEST_F(CreditTest, StartUpFallsBackToTheDefaultConfiguration) {
  AM_CREDIT_CONFIG bad = defaultConfig();
  // A maximum of 8 is below the lowest accepted value, 9. That refuses the whole configuration, so
  // the acceptable playerNum of 4 is replaced by the default as well.
  bad.creditMax = 8;
  bad.playerNum = 4;
  AM_CREDIT_RECORD records[4] = {{7, 0, 1, 0, 0}, {5, 0, 1, 0, 0}, {}, {}};
  for (const AM_CREDIT_CONFIG* config : {static_cast<const AM_CREDIT_CONFIG*>(nullptr),
                                         static_cast<const AM_CREDIT_CONFIG*>(&bad)}) {
    // The result -2 reports the fallback, yet the library is running: the calls below work with
    // the default configuration.
    EXPECT_EQ(amCreditInit(config, records, nullptr), -2);
    EXPECT_EQ(amCreditContext, -2);
    AM_CREDIT_CONFIG loaded;
    amCreditLoadConfig(&loaded);
    const AM_CREDIT_CONFIG expected = defaultConfig();
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof loaded), 0);
    EXPECT_EQ(record(0).credit, 0);  // records of another configuration are not kept
    EXPECT_EQ(record(0).coinsPerCredit, 1);
    for (int which = 0; which < 3; ++which) {
      EXPECT_EQ(amCreditIsModified(which), 1);
      EXPECT_EQ(amCreditIsModified(which), 0);  // reading clears it
    }
  }
  EXPECT_EQ(amCreditIsModified(3), 0);
}

TEST_F(CreditTest, StoredRecordsAreCorrectedAtStartUp) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.coinsPerCredit = 3;
  const AM_CREDIT_RECORD good = {12, 0, 3, 0, 0};
  // Word 4 equals the sum of words 0 to 3, and these totals are accepted unchanged, so flag 2
  // stays clear for each row.
  const u32 bookkeeping[AM_CREDIT_BOOKKEEPING_WORDS] = {5, 0, 0, 0, 5};
  struct Row {
    const char* name;
    AM_CREDIT_RECORD stored;
    AM_CREDIT_RECORD corrected;
  };
  // The fields are credit, remainder, coins per credit, bonus progress and service count. A credit
  // over the maximum is cut to 99. With coinsPerCredit 3 and no bonus or service count in use, the
  // other fields go back to 0, 3, 0 and 0 while the 12 credits are kept.
  const Row rows[] = {
      {"good", good, good},
      {"over the maximum", {200, 0, 3, 0, 0}, {99, 0, 3, 0, 0}},
      {"remainder", {12, 2, 3, 0, 0}, good},
      {"other coins per credit", {12, 0, 1, 0, 0}, good},
      {"bonus progress", {12, 0, 3, 4, 0}, good},
      {"service count", {12, 0, 3, 0, 9}, good},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The row goes into the second record behind a good one, so the correction has to reach past
    // the first player.
    const AM_CREDIT_RECORD records[2] = {good, row.stored};
    EXPECT_EQ(amCreditInit(&config, records, bookkeeping), 0);
    EXPECT_EQ(amCreditIsModified(0), 0);
    EXPECT_EQ(amCreditIsModified(1), std::strcmp(row.name, "good") == 0 ? 0 : 1);
    EXPECT_EQ(amCreditIsModified(2), 0);
    EXPECT_EQ(std::memcmp(&amCreditInfo.records[1], &row.corrected, sizeof row.corrected), 0);
    EXPECT_EQ(book(4), 5u);
  }
  AM_CREDIT_RECORD records[2] = {good, {200, 1, 1, 1, 1}};
  // The check also repairs the records in place: the first call reports the bad one and the second
  // finds both valid.
  EXPECT_EQ(amCreditIsValidData(records, &config), 0);
  EXPECT_EQ(amCreditIsValidData(records, &config), 1);
  EXPECT_EQ(amCreditIsValidData(nullptr, &config), 0);
}

TEST_F(CreditTest, ConfigurationRanges) {
  struct Row {
    const char* name;
    size_t offset;
    u8 value;
    int valid;
  };
  const Row rows[] = {
      {"credit max below 9", offsetof(AM_CREDIT_CONFIG, creditMax), 8, 0},
      {"credit max 99", offsetof(AM_CREDIT_CONFIG, creditMax), 99, 1},
      {"five players", offsetof(AM_CREDIT_CONFIG, playerNum), 5, 0},
      {"bonus coin 1", offsetof(AM_CREDIT_CONFIG, bonusCoin), 1, 0},
      {"bonus coin 2", offsetof(AM_CREDIT_CONFIG, bonusCoin), 2, 1},
      {"bonus coin 10", offsetof(AM_CREDIT_CONFIG, bonusCoin), 10, 0},
      {"cost 0 of kind 7", offsetof(AM_CREDIT_CONFIG, cost) + 7, 0, 0},
      {"odd coin rate 10", offsetof(AM_CREDIT_CONFIG, coinRate) + 1, 10, 0},
      {"reserved byte", offsetof(AM_CREDIT_CONFIG, reserved1) + 3, 0xAB, 1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AM_CREDIT_CONFIG config = defaultConfig();
    // Writing through a byte offset lets one table reach plain fields and array elements alike.
    // Each row changes a single byte of a valid configuration, so the verdict depends on that
    // byte.
    reinterpret_cast<u8*>(&config)[row.offset] = row.value;
    EXPECT_EQ(amCreditIsValidConfig(&config), row.valid);
  }
  EXPECT_EQ(amCreditIsValidConfig(nullptr), 0);

  AM_CREDIT_CONFIG preset = defaultConfig();
  EXPECT_EQ(amCreditIsPresetConfig(&preset), 1);
  preset.coinsPerCredit = 3;
  EXPECT_EQ(amCreditIsPresetConfig(&preset), 1);  // both rates 1
  preset.coinRate[1] = 2;
  EXPECT_EQ(amCreditIsPresetConfig(&preset), 0);
  // The changed rate alone already rules out a preset, so the defaults must be restored before
  // testing the bonus on its own.
  preset = defaultConfig();
  preset.bonusCoin = 2;
  EXPECT_EQ(amCreditIsPresetConfig(&preset), 0);
}

TEST_F(CreditTest, DistributionOfChutesToPlayers) {
  struct Row {
    int a;
    int b;
    int source;
    int players[4];  // by chute
  };
  // A high digit of 1 sends all chutes to the player in the low digit, and a high digit of 2 sends
  // chute n to player n. Source 1 uses a and source 2 uses b. A player out of range or an unknown
  // high digit falls back to player 0.
  const Row rows[] = {
      // a     b     source  players of chutes 0-3
      {0x20, 0, 1, {0, 1, 2, 0}},  // chute 3 is past playerNum 3
      {0x10, 0x11, 1, {0, 0, 0, 0}},
      {0x10, 0x11, 2, {1, 1, 1, 1}},
      {0x13, 0, 1, {0, 0, 0, 0}},  // player 3 is past playerNum 3
      {0x40, 0, 1, {0, 0, 0, 0}},
  };
  AM_CREDIT_CONFIG config = defaultConfig();
  config.individual = 1;
  config.playerNum = 3;
  start(config);
  for (const Row& row : rows) {
    amCreditSetDistribution(row.a, row.b);
    for (int chute = 0; chute < 4; ++chute) {
      EXPECT_EQ(amCreditGetPlayer(row.source, chute), row.players[chute])
          << row.a << " " << row.b << " chute " << chute;
    }
  }
  amCreditSetDistribution(0x10, 0x11);
  EXPECT_EQ(amCreditInfo.distributionCount, 2);
  amCreditSetDistribution(0x20, 0);
  EXPECT_EQ(amCreditInfo.distributionCount, 1);
  // The single value 0x20 serves one source, so an update from source 2 is refused.
  EXPECT_EQ(amCreditUpdate(2, 0, nullptr, 0), -1);

  config.individual = 0;
  start(config);
  amCreditSetDistribution(0x20, 0);
  // With common credits chute 2 goes to player 0, although 0x20 gave it to player 2 while credits
  // were individual.
  EXPECT_EQ(amCreditGetPlayer(1, 2), 0);
  EXPECT_EQ(amCreditGetCoinRate(1), 1);
}

TEST_F(CreditTest, ClearingRecordsAndBookkeeping) {
  AM_CREDIT_CONFIG config = defaultConfig();
  config.coinsPerCredit = 2;
  start(config);
  amCreditAddCoin(0, 5);
  amCreditBookAddCoin(0, 5, 2);
  // Five units at two per credit leave 2 credits and one unit. A null argument drops only that
  // unit, while a pointer to 1 clears the credits too.
  amCreditClearRemain(nullptr);
  EXPECT_EQ(record(0).credit, 2);
  EXPECT_EQ(record(0).remain, 0);
  int clear = 1;
  amCreditClearRemain(&clear);
  EXPECT_EQ(record(0).credit, 0);
  amCreditAddCoin(0, 4);
  // Both flags are read to clear them, so that the final checks show the effect of amCreditClear
  // alone.
  amCreditIsModified(1);
  amCreditIsModified(2);
  amCreditClear();
  EXPECT_EQ(record(0).credit, 0);
  // The cleared record keeps the rate of the configuration and is not simply zeroed.
  EXPECT_EQ(record(0).coinsPerCredit, 2);
  EXPECT_EQ(book(0), 0u);
  EXPECT_EQ(amCreditIsModified(1), 1);
  EXPECT_EQ(amCreditIsModified(2), 1);
}

}  // namespace
}  // namespace credit_test
}  // namespace amtest
