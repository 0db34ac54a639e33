/*
 * Turns coin pulses and held service switches into credits, takes the cost of a game off them and
 * keeps running totals for the operator. amCreditUpdate drives it, one source at a time: it finds
 * new pulses, maps the chute to a player, adds the pulses times the coin rate and books what was
 * really credited. State lives in amCreditInfo. The adding, booking and queue calls each take the
 * semaphore themselves, so the update path calls them without holding it. amCreditInit must run
 * first; the caller then polls the modified flags to learn what to save.
 */
#include "platform/arcade/lib/am_credit.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/arcade/lib/am_local.h"

const char* const amCreditVersion = "\namCredit Ver.0.19 Build:Feb 14 2007 17:45:17\n";
int amCreditDebugLevel = 0;
int amCreditContext = 0;
AM_CREDIT_INFO amCreditInfo = {};

namespace {

// Set between amCreditInit and amCreditExit: the semaphore exists. Waiting
// on a semaphore that was never created would block for ever.
bool g_ready = false;
AM_CREDIT_EVENT g_eventCopy = {};
char g_text[32] = {};

// Indexes of amCreditInfo.modified; amCreditIsModified takes the same numbers from its caller.
enum Modified : int { kConfig = 0, kRecords = 1, kBookkeeping = 2 };

// Positional, in the field order of AM_CREDIT_CONFIG: up to 99 credits, nine service presses, two
// players on one common record, free play and bonus off, one unit per credit and every cost one
// credit.
constexpr AM_CREDIT_CONFIG kDefaultConfig = {99, 9, 2, 0, 1, 1, 1, 0, {1, 1}, 0, 1,
                                             {1, 1, 1, 1, 1, 1, 1, 1}, {}};

// The ranges of the configuration's bytes; the bytes not listed are free.
struct ConfigRange {
  // The check reads the structure as raw bytes, which works because each listed field is a u8.
  size_t offset;
  u8 min;
  u8 max;
};
// bonusCoin is missing here because its valid values, 0 and 2 to 9, have a gap;
// amCreditIsValidConfig tests it separately.
constexpr ConfigRange kConfigRanges[] = {
    // offset                                   min  max
    {offsetof(AM_CREDIT_CONFIG, creditMax), 9, 99},
    {offsetof(AM_CREDIT_CONFIG, serviceMax), 1, 99},
    {offsetof(AM_CREDIT_CONFIG, playerNum), 1, AM_CREDIT_PLAYER_MAX},
    {offsetof(AM_CREDIT_CONFIG, individual), 0, 1},
    {offsetof(AM_CREDIT_CONFIG, serviceType), 0, 1},
    {offsetof(AM_CREDIT_CONFIG, option), 0, 1},
    {offsetof(AM_CREDIT_CONFIG, freePlay), 0, 1},
    {offsetof(AM_CREDIT_CONFIG, coinRate) + 0, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, coinRate) + 1, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, coinsPerCredit), 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 0, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 1, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 2, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 3, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 4, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 5, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 6, 1, 9},
    {offsetof(AM_CREDIT_CONFIG, cost) + 7, 1, 9},
};

// Holds the semaphore for one call's whole work; ok() is false before
// amCreditInit. No function holding it calls another that takes it.
class CreditLock {
 public:
  // The answer is kept in m_held so that the destructor posts exactly when this constructor
  // waited.
  CreditLock() : m_held(g_ready) {
    if (!m_held) return;
    // A signal can end the wait without the semaphore being taken. Going on then would add a post
    // too many and let two threads in at once.
    while (sem_wait(&amCreditInfo.semaphore) != 0 && errno == EINTR) {
    }
  }
  ~CreditLock() {
    if (m_held) sem_post(&amCreditInfo.semaphore);
  }
  CreditLock(const CreditLock&) = delete;
  CreditLock& operator=(const CreditLock&) = delete;
  bool ok() const { return m_held; }

 private:
  bool m_held;
};

// Reads the installed configuration. Functions with a parameter of the same name hide this helper
// and use amCreditInfo.config instead.
const AM_CREDIT_CONFIG& config() { return amCreditInfo.config; }

bool validPlayer(int player) { return player >= 0 && player < config().playerNum; }

// The record the status and the text read: the player's with individual
// records, else the common record 0.
AM_CREDIT_RECORD& statusRecord(int player) {
  return amCreditInfo.records[config().individual == 1 ? player : 0];
}

// The copy of coinsPerCredit is put back after the wipe because the credit text divides by it and
// amCreditIsValidData treats a mismatch as damage.
void resetRecords() {
  std::memset(amCreditInfo.records, 0, sizeof amCreditInfo.records);
  for (AM_CREDIT_RECORD& record : amCreditInfo.records) {
    record.coinsPerCredit = config().coinsPerCredit;
  }
}

// Adds credits up to creditMax; reaching it drops the remainder. Counted
// wide so that a large addition cannot wrap the 8-bit record below the cap.
int addCredits(AM_CREDIT_RECORD& record, long long credits) {
  // Returns what really fitted: with creditMax 99 and 97 credits held, adding 5 stores 99, clears
  // the remainder and returns 2.
  const int old = record.credit;
  long long value = old + credits;
  if (value >= config().creditMax) {
    value = config().creditMax;
    record.remain = 0;
  }
  record.credit = static_cast<u8>(value);
  return static_cast<int>(value - old);
}

template <typename T>
bool queueFull(const AM_CREDIT_QUEUE<T>& queue) {
  // One slot stays empty so that equal indexes can mean an empty queue. With 16 slots, 15 entries
  // fit; write 15 with read 0 is the full case across the wrap.
  return queue.write + 1 == queue.read ||
         (queue.write == AM_CREDIT_QUEUE_SLOTS - 1 && queue.read == 0);
}

template <typename T>
int queuePush(AM_CREDIT_QUEUE<T>& queue, const T& entry) {
  // A full queue refuses the new entry and keeps the older ones.
  if (queueFull(queue)) return -1;
  queue.entries[queue.write] = entry;
  queue.write = (queue.write + 1) % AM_CREDIT_QUEUE_SLOTS;
  return 0;
}

template <typename T>
bool queuePop(AM_CREDIT_QUEUE<T>& queue, T* out) {
  // An empty queue leaves out untouched; amCreditGetSound relies on this to return its initial 0.
  if (queue.read == queue.write) return false;
  *out = queue.entries[queue.read];
  queue.read = (queue.read + 1) % AM_CREDIT_QUEUE_SLOTS;
  return true;
}

// One counted coin pulse burst of a chute, as the per-frame update books it.
void countPulses(int source, int chute, int bookChute, int pulses) {
  // Credits are counted in units and the book in raw pulses: two pulses at rate 3 add six units
  // but book two pulses. In free play no credits are added, yet the pulses are still booked.
  const int player = amCreditGetPlayer(source, chute);
  const int credits = amCreditAddCoin(player, pulses * amCreditGetCoinRate(chute));
  amCreditBookAddCoin(bookChute, pulses, credits);
}

// Counts the difference between successive counter readings. When a new reading lands on a
// multiple of 256, the node is asked to subtract that whole amount, such as 512 for 0x0200; the
// low byte stays the same, so the next difference is not disturbed.
void updateJvs(int source, int chuteCount, const u16* counters) {
  AM_CREDIT_COIN_STATE& state = amCreditInfo.coin[source];
  const int chutes = chuteCount < 4 ? chuteCount : 4;
  for (int i = 0; i < chutes; ++i) {
    const u16 now = counters[i];
    const u16 old = state.previous[i];
    // Stored before the slot condition is tested, so that a skipped reading still becomes the next
    // base.
    state.previous[i] = now;
    // A slot condition on either reading (and the start value 0x8000) makes
    // this reading the new base without counting.
    if (((now | old) & 0xC000) != 0) continue;
    // The mask makes the difference survive a counter wrap: from 0x3FFF to 0x0001 gives 2. A burst
    // of 256 or more between two readings cannot be told from a smaller one.
    const int pulses = (now - old) & 0xFF;
    if (pulses == 0) continue;
    // The second JVS node's chutes 0 and 1 are booked as chutes 2 and 3, apart from the first
    // node's.
    countPulses(source, i, source == 2 ? i + 2 : i, pulses);
    // The node's counter is kept small; the module counts modulo 256.
    if ((now & 0xFF) == 0) amCreditSetEvent(AM_CREDIT_EVENT_DECREMENT, source, i + 1, now & 0xFF00);
  }
}

void updateCoinSwitches(u32 switches) {
  AM_CREDIT_COIN_STATE& state = amCreditInfo.coin[0];
  for (int i = 0; i < 4; ++i) {
    const u32 bit = 1u << i;
    // A coin counts on the falling edge: the bit was set at the last update and is clear now.
    // Holding the switch adds nothing.
    if ((state.switches & bit) == 0 || (switches & bit) != 0) continue;
    countPulses(0, i, i, 1);
    // For source 0 this is the number of pulses still to be reported, not a counter reading.
    ++state.previous[i];
  }
  // After an event the next 13 calls only count down, so the earliest following event comes on the
  // 14th. With the countdown already at 0, a new pulse is reported in the same call.
  if (state.countdown != 0) {
    --state.countdown;
    return;
  }
  int bits = 0;
  // Each event takes at most one pulse from each chute. Pulses waiting on chutes 0 and 2 give bits
  // 0x5; three on one chute need three events.
  for (int i = 0; i < 4; ++i) {
    if (state.previous[i] == 0) continue;
    --state.previous[i];
    bits |= 1 << i;
  }
  if (bits == 0) return;
  amCreditSetEvent(AM_CREDIT_EVENT_PULSE, bits, 0, 0);
  state.countdown = AM_CREDIT_PULSE_INTERVAL;
}

void updateService(int source, u32 switches) {
  AM_CREDIT_COIN_STATE& state = amCreditInfo.coin[source];
  for (int i = 0; i < 4; ++i) {
    int& hold = state.serviceHold[i];
    // A single update with the switch off starts the hold again, so contact bounce or a short
    // touch gives no credit. The credit comes on the seventh update in a row.
    if ((switches & (1u << (4 + i))) == 0) {
      hold = 0;
      continue;
    }
    // Stops counting past the press's one credit, however long it is held.
    if (hold > AM_CREDIT_SERVICE_HOLD) continue;
    if (++hold == AM_CREDIT_SERVICE_HOLD) {
      // What amCreditAddService returns is booked, so a press refused at a limit or made in free
      // play adds 0 to the totals.
      amCreditBookAddService(amCreditAddService(amCreditGetPlayer(source, i), 1));
    }
  }
}

}  // namespace

int amCreditIsValidConfig(const AM_CREDIT_CONFIG* config) {
  if (config == nullptr) return 0;
  const u8* bytes = reinterpret_cast<const u8*>(config);
  for (const ConfigRange& range : kConfigRanges) {
    if (bytes[range.offset] < range.min || bytes[range.offset] > range.max) return 0;
  }
  return config->bonusCoin == 0 || (config->bonusCoin >= 2 && config->bonusCoin <= 9) ? 1 : 0;
}

int amCreditIsValidData(AM_CREDIT_RECORD* records, const AM_CREDIT_CONFIG* config) {
  if (records == nullptr || amCreditIsValidConfig(config) == 0) return 0;
  int corrected = 0;
  // Only playerNum entries are touched, so the caller's array need not hold four.
  for (int i = 0; i < config->playerNum; ++i) {
    AM_CREDIT_RECORD& record = records[i];
    if (record.credit > config->creditMax) {
      record.credit = config->creditMax;
      ++corrected;
    }
    if (record.coinsPerCredit != config->coinsPerCredit) {
      record.coinsPerCredit = config->coinsPerCredit;
      ++corrected;
    }
    // Partial coins, bonus progress and service counts do not survive a
    // restart.
    for (u8* field : {&record.remain, &record.bonusCount, &record.serviceCount}) {
      if (*field == 0) continue;
      *field = 0;
      ++corrected;
    }
  }
  return corrected == 0 ? 1 : 0;
}

// Preset means no bonus, values up to 5, and not both ratios at once. Rates 1 and 1 with three
// units per credit pass, as do rates 5 and 2 with one unit; rates 2 and 1 with three units do not.
int amCreditIsPresetConfig(const AM_CREDIT_CONFIG* config) {
  if (config == nullptr || config->bonusCoin != 0) return 0;
  if (config->coinsPerCredit > 5 || config->coinRate[0] > 5 || config->coinRate[1] > 5) return 0;
  return config->coinsPerCredit == 1 || (config->coinRate[0] == 1 && config->coinRate[1] == 1) ? 1
                                                                                             : 0;
}

int amCreditInit(const AM_CREDIT_CONFIG* config, const AM_CREDIT_RECORD* records,
                 const u32* bookkeeping) {
  // Starts from zeroed state, which the queue indexes and modified flags below depend on, and
  // makes a repeated amCreditInit possible.
  amCreditExit();
  amCreditContext = 0;
  sem_init(&amCreditInfo.semaphore, 0, 1);
  // High digit 2 means player equals low digit plus chute, so by default chute 1 feeds player 1.
  for (u8& entry : amCreditInfo.distribution) entry = 0x20;
  for (AM_CREDIT_COIN_STATE& state : amCreditInfo.coin) {
    for (u16& previous : state.previous) previous = 0x8000;
    state.countdown = AM_CREDIT_PULSE_INTERVAL;
  }
  // Source 0 keeps pending pulse counts where the JVS sources keep readings.
  std::memset(amCreditInfo.coin[0].previous, 0, sizeof amCreditInfo.coin[0].previous);

  int context = 0;
  if (amCreditIsValidConfig(config) == 1) {
    amCreditInfo.config = *config;
  } else {
    amCreditInfo.config = kDefaultConfig;
    amCreditInfo.modified[kConfig] = 1;
    context = -2;
  }
  // Must follow the configuration, whose playerNum decides how many records are read from the
  // caller.
  if (records != nullptr) {
    std::memcpy(amCreditInfo.records, records, amCreditInfo.config.playerNum * sizeof *records);
  }
  // The validity call also repairs the records, so it stands first, where the || cannot skip it.
  // Missing records are flagged here too: their zeroed coinsPerCredit never matches a valid
  // configuration and is corrected.
  if (amCreditIsValidData(amCreditInfo.records, &amCreditInfo.config) == 0 || context == -2) {
    amCreditInfo.modified[kRecords] = 1;
  }
  // Under the default configuration the stored credits are dropped, not carried over.
  if (context == -2) resetRecords();
  if (bookkeeping != nullptr) {
    std::memcpy(amCreditInfo.bookkeeping, bookkeeping, sizeof amCreditInfo.bookkeeping);
  } else {
    amCreditInfo.modified[kBookkeeping] = 1;
  }
  // Set only when everything is filled in, since from here on CreditLock lets calls through.
  g_ready = true;
  amCreditContext = context;
  return context;
}

int amCreditExit() {
  // amCreditInit calls this on the first start as well, when there is no semaphore to destroy.
  if (g_ready) sem_destroy(&amCreditInfo.semaphore);
  g_ready = false;
  std::memset(&amCreditInfo, 0, sizeof amCreditInfo);
  return 0;
}

int amCreditClear() {
  CreditLock lock;
  if (!lock.ok()) return 0;
  resetRecords();
  std::memset(amCreditInfo.bookkeeping, 0, sizeof amCreditInfo.bookkeeping);
  amCreditInfo.modified[kRecords] = 1;
  amCreditInfo.modified[kBookkeeping] = 1;
  return 0;
}

// clearCredits serves purely as a flag and is not read through: null drops the partial coins and
// keeps whole credits, anything else clears both.
int amCreditClearRemain(const void* clearCredits) {
  CreditLock lock;
  if (!lock.ok()) return 0;
  for (AM_CREDIT_RECORD& record : amCreditInfo.records) {
    record.remain = 0;
    if (clearCredits != nullptr) record.credit = 0;
  }
  amCreditInfo.modified[kRecords] = 1;
  return 0;
}

// Each value says how a JVS node's chutes map to players, as amCreditGetPlayer decodes it. The
// count also sets the highest source amCreditUpdate accepts; b is ignored when a is 0.
int amCreditSetDistribution(int a, int b) {
  CreditLock lock;
  if (!lock.ok()) return 0;
  amCreditInfo.distributionCount = 0;
  amCreditInfo.distribution[0] = 0x20;
  if (a != 0) {
    amCreditInfo.distribution[1] = static_cast<u8>(a);
    amCreditInfo.distributionCount = 1;
    if (b != 0) {
      amCreditInfo.distribution[2] = static_cast<u8>(b);
      amCreditInfo.distributionCount = 2;
    }
  }
  return 0;
}

int amCreditIsModified(int which) {
  CreditLock lock;
  if (!lock.ok() || which < 0 || which > 2) return 0;
  // Read and cleared under one lock, so a change made by another thread in between is not lost.
  // The caller must save on a nonzero answer, as it is not repeated.
  const int flag = amCreditInfo.modified[which];
  amCreditInfo.modified[which] = 0;
  return flag;
}

int amCreditUpdate(int source, int chuteCount, const u16* counters, u32 switches) {
  // Tests g_ready directly instead of taking a CreditLock, because the calls made below take the
  // semaphore and would block for ever.
  if (!g_ready || source < 0 || source > amCreditInfo.distributionCount) return -1;
  if (source != 0 && counters == nullptr) return -1;
  if (amCreditInfo.distribution[source] == 0) return 0;
  if (source == 0) {
    updateCoinSwitches(switches);
  } else {
    updateJvs(source, chuteCount, counters);
  }
  updateService(source, switches);
  // Stored last: updateCoinSwitches needs the previous call's word to find the edges.
  amCreditInfo.coin[source].switches = switches;
  return 0;
}

// High digit 1 names a fixed player for every chute, high digit 2 adds the chute number: 0x12
// gives player 2, 0x20 with chute 1 gives player 1. A result outside playerNum falls back to
// player 0.
int amCreditGetPlayer(int source, int chute) {
  if (config().individual == 0) return 0;
  const u8 entry = amCreditInfo.distribution[source >= 0 && source <= 2 ? source : 1];
  int player = 0;
  if ((entry & 0xF0) == 0x10) player = entry & 0x0F;
  if ((entry & 0xF0) == 0x20) player = (entry & 0x0F) + chute;
  return player >= 0 && player < config().playerNum ? player : 0;
}

// With individual records every chute uses the first rate; otherwise even chutes use the first and
// odd chutes the second.
int amCreditGetCoinRate(int chute) {
  return config().coinRate[config().individual == 1 ? 0 : (chute & 1)];
}

int amCreditAddCoin(int player, int coinUnits) {
  int old = 0;
  int added = 0;
  {
    CreditLock lock;
    if (!lock.ok() || !validPlayer(player) || coinUnits < 0) return 0;
    amDebugPrint(amCreditDebugLevel, "Inserted %d coin(s).\n", coinUnits);
    if (config().freePlay != 0) return 0;
    AM_CREDIT_RECORD& record = statusRecord(player);
    old = record.credit;
    long long bonus = 0;
    // With bonusCoin 3, two units per credit, bonusCount 2 and remain 1, inserting 2 units makes 4
    // for the bonus: one extra unit, bonusCount 1. Then 2 + 1 + 1 = 4 units give two credits and
    // remain 0.
    if (config().bonusCoin != 0) {
      const long long units = static_cast<long long>(record.bonusCount) + coinUnits;
      record.bonusCount = static_cast<u8>(units % config().bonusCoin);
      bonus = units / config().bonusCoin;
      if (bonus != 0) amDebugPrint(amCreditDebugLevel, "Bonus %lld coin(s).\n", bonus);
    }
    const long long units = coinUnits + bonus + record.remain;
    // Written before addCredits, which clears it again when the credits reach the maximum.
    record.remain = static_cast<u8>(units % config().coinsPerCredit);
    added = addCredits(record, units / config().coinsPerCredit);
    // A coin renews the allowance of service presses. When service goes to every player, the count
    // is kept in record 0, whoever paid.
    const bool common = config().individual == 1 && config().serviceType == 0;
    (common ? amCreditInfo.records[0] : record).serviceCount = 0;
    amCreditInfo.modified[kRecords] = 1;
  }
  // The sound queue takes the semaphore itself: pushed after release.
  if (old < config().creditMax) {
    // At most one sound per call, and none when the record was already full before the coin.
    if (added > 0) {
      amCreditSetSound(AM_CREDIT_SOUND_CREDIT);
    } else if (coinUnits > 0) {
      amCreditSetSound(AM_CREDIT_SOUND_COIN);
    }
  }
  return added;
}

int amCreditAddService(int player, int credits) {
  int added = 0;
  {
    CreditLock lock;
    if (!lock.ok() || !validPlayer(player) || credits < 0) return 0;
    amDebugPrint(amCreditDebugLevel, "Service %d credit(s).\n", credits);
    if (config().freePlay != 0) return 0;
    const int serviceMax = config().serviceMax;
    // One press serves every player but counts once, in record 0. The return value is the sum over
    // the players: one credit each for four players gives 4, fewer if some are full.
    if (config().individual == 1 && config().serviceType == 0) {
      AM_CREDIT_RECORD& first = amCreditInfo.records[0];
      if (first.serviceCount < serviceMax) {
        for (int i = 0; i < config().playerNum; ++i) {
          AM_CREDIT_RECORD& record = amCreditInfo.records[i];
          if (record.credit < config().creditMax) added += addCredits(record, credits);
        }
        if (added != 0) ++first.serviceCount;
      }
    } else {
      AM_CREDIT_RECORD& record = statusRecord(player);
      // The count stops at the maximum rather than wrapping round to allow
      // service credits again.
      if (record.serviceCount < serviceMax) {
        if (record.credit < config().creditMax) added = addCredits(record, credits);
        ++record.serviceCount;
      }
    }
    amCreditInfo.modified[kRecords] = 1;
  }
  if (added > 0) amCreditSetSound(AM_CREDIT_SOUND_CREDIT);
  return added;
}

int amCreditBookAddCoin(int chute, int pulses, int credits) {
  if (chute < 0 || chute > 3) return -1;
  CreditLock lock;
  if (!lock.ok()) return 0;
  u32* book = amCreditInfo.bookkeeping;
  book[chute] += static_cast<u32>(pulses);
  book[AM_CREDIT_BOOK_COIN_TOTAL] += static_cast<u32>(pulses);
  // Coin credits go into their own word and into the common one, which amCreditBookAddService also
  // raises, so the latter runs as the total of both kinds.
  book[AM_CREDIT_BOOK_COIN_CREDITS] += static_cast<u32>(credits);
  book[AM_CREDIT_BOOK_CREDITS] += static_cast<u32>(credits);
  amCreditInfo.modified[kBookkeeping] = 1;
  return 0;
}

int amCreditBookAddService(int credits) {
  CreditLock lock;
  if (!lock.ok()) return 0;
  amCreditInfo.bookkeeping[AM_CREDIT_BOOK_SERVICE_CREDITS] += static_cast<u32>(credits);
  amCreditInfo.bookkeeping[AM_CREDIT_BOOK_CREDITS] += static_cast<u32>(credits);
  amCreditInfo.modified[kBookkeeping] = 1;
  return 0;
}

namespace {

// Takes no lock; the caller must hold it. Being separate lets amCreditIsEnough check and charge
// under a single lock, so two threads cannot spend the same credits.
int creditStatus(int player, int costKind) {
  if (!validPlayer(player) || costKind < 0 || costKind > 7) return 0;
  if (config().freePlay != 0) return 2;
  const AM_CREDIT_RECORD& record = statusRecord(player);
  if (record.credit >= config().cost[costKind]) return 2;
  // Status 1 also covers a player with only part of a credit inserted.
  return record.credit != 0 || record.remain != 0 ? 1 : 0;
}

}  // namespace

int amCreditGetStatus(int player, int costKind) {
  CreditLock lock;
  return lock.ok() ? creditStatus(player, costKind) : 0;
}

int amCreditIsEnough(int player, int costKind) {
  CreditLock lock;
  if (!lock.ok() || creditStatus(player, costKind) != 2) return 0;
  if (config().freePlay != 0) return 1;
  AM_CREDIT_RECORD& record = statusRecord(player);
  // Cannot go below zero: outside free play, status 2 means the credits cover the cost. Partial
  // coins stay, but progress towards a bonus ends with the purchase.
  record.credit = static_cast<u8>(record.credit - config().cost[costKind]);
  record.bonusCount = 0;
  amCreditInfo.modified[kRecords] = 1;
  return 1;
}

// 0 means nothing is waiting.
int amCreditGetSound() {
  CreditLock lock;
  u8 code = 0;
  if (lock.ok()) queuePop(amCreditInfo.sound, &code);
  return code;
}

int amCreditSetSound(int code) {
  CreditLock lock;
  if (!lock.ok()) return -1;
  return queuePush(amCreditInfo.sound, static_cast<u8>(code));
}

const AM_CREDIT_EVENT* amCreditGetEvent() {
  CreditLock lock;
  // Copied out of the queue because the slot may be overwritten once the semaphore is released.
  if (!lock.ok() || !queuePop(amCreditInfo.event, &g_eventCopy)) return nullptr;
  return &g_eventCopy;
}

int amCreditSetEvent(int kind, int a, int b, int c) {
  CreditLock lock;
  if (!lock.ok()) return -1;
  amDebugPrint(amCreditDebugLevel, "%s:%s: %d - 0x%X 0x%X 0x%X\n", "am_credit.c", "amCreditSetEvent",
               kind, static_cast<unsigned>(a), static_cast<unsigned>(b), static_cast<unsigned>(c));
  return queuePush(amCreditInfo.event, AM_CREDIT_EVENT{kind, a, b, c});
}

const char* amCreditGetCreditString(int player) {
  CreditLock lock;
  if (!lock.ok() || config().freePlay != 0) return nullptr;
  if (!validPlayer(player)) player = 0;
  const AM_CREDIT_RECORD& record = statusRecord(player);
  // Each piece is appended at the text's current end, bounded by what is
  // left of the buffer.
  size_t length = 0;
  auto append = [&length](const char* format, auto... values) {
    const int written = std::snprintf(g_text + length, sizeof g_text - length, format, values...);
    // snprintf returns the length it wanted, not what it wrote; the limit of 31 keeps the next
    // append inside the buffer.
    if (written > 0) length = std::min(sizeof g_text - 1, length + static_cast<size_t>(written));
  };
  g_text[0] = '\0';
  const int perCredit = record.coinsPerCredit;
  // With one unit per credit, 3 credits read "3 ". With three units, 2 credits and 1 unit read "2
  // 1/3", 2 credits alone "2 ", and nothing at all "0/3".
  if (perCredit <= 1) {
    append("%d ", record.credit);
  } else {
    if (record.credit != 0) append("%d ", record.credit);
    if (record.credit == 0 || record.remain != 0) append("%d/%d", record.remain, perCredit);
  }
  return g_text;
}

// This and the two loads below copy under the lock, so the caller never gets a half-updated set.
int amCreditLoadConfig(AM_CREDIT_CONFIG* out) {
  if (out == nullptr) return -1;
  CreditLock lock;
  if (!lock.ok()) return -1;
  *out = amCreditInfo.config;
  return 0;
}

int amCreditLoadData(AM_CREDIT_RECORD* out) {
  if (out == nullptr) return -1;
  CreditLock lock;
  if (!lock.ok()) return -1;
  std::memcpy(out, amCreditInfo.records, config().playerNum * sizeof *out);
  return 0;
}

int amCreditLoadBookkeeping(u32* out) {
  if (out == nullptr) return -1;
  CreditLock lock;
  if (!lock.ok()) return -1;
  std::memcpy(out, amCreditInfo.bookkeeping, sizeof amCreditInfo.bookkeeping);
  return 0;
}
