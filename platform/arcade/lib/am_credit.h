// The credit module's stored layouts: the configuration and the per-player
// credit record, as the system-data records hold them. The module itself
// (coins, service credits, bookkeeping) grows here.
#pragma once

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
