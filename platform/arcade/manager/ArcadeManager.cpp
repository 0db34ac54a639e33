/*
 * Starts the arcade board's library modules, loads the system records into one ArcadeContext and
 * keeps the credit counters saved. initialize reads each record, puts defaults in place of broken
 * ones and starts the credit module from the result. After that execute is meant to be called
 * regularly: it copies changed counters from the module into the context and writes them to two
 * record pairs in the backup memory. The flags set during the start decide what terminate closes,
 * and _sArcadeBackup reads some of them too. Without a base board the context stays zeroed and no
 * credit module runs.
 */
#include "platform/arcade/manager/ArcadeManager.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/core/Debug.h"
#include "platform/arcade/lib/am_backend.h"
#include "platform/arcade/lib/am_credit.h"
#include "platform/arcade/lib/am_dipsw.h"
#include "platform/arcade/lib/am_eeprom.h"
#include "platform/arcade/lib/am_lib.h"
#include "platform/arcade/lib/am_osinfo.h"

namespace arcade {

using ov::_sDebug;

ArcadeContext _sArcadeManager::_arcadeContext;
bool _sArcadeManager::_isUseClearCreditNumerator = true;
bool _sArcadeManager::_isUseAdjustMaxCredit = true;
// The _isValidInit flags remember which modules came up, so that terminateHardware closes just
// those.
bool _sArcadeManager::_isValidInitCredit = false;
bool _sArcadeManager::_isValidInitBackup = false;
bool _sArcadeManager::_isValidInitEeprom = false;
bool _sArcadeManager::_isValidInitHm = false;
bool _sArcadeManager::_isValidInitDipsw = false;
// True only when the credit settings were read from their record, not when they are defaults.
bool _sArcadeManager::_isValidCreditConfig = false;
bool _sArcadeManager::_bAmLibInit = false;
bool _sArcadeManager::_bBaseBDAvailable = false;
int (*_sArcadeManager::g_pfn_pswap_collect)(long) = nullptr;
void* _sArcadeManager::g_dlh_libpswapapi = nullptr;

namespace {

constexpr const char* kGraphicCardPath = "/proc/bus/pci/01/00.0";
constexpr const char* kPswapLibrary = "libpswapapi.so";
constexpr const char* kTestMarkerDir = "/tmp/vexaboot";
constexpr const char* kTestMarker = "/tmp/vexaboot/test";

// The region's ceiling of the maximum credit.
u8 regionCreditLimit(u8 region) { return (region == 1 || region == 2) ? 24 : 9; }

// A result of -2 counts as started as well, so the module is used and later closed just as after
// 0.
bool creditStarted(int result) { return result == 0 || result == -2; }

u32 readGraphicCardId() {
  u32 id = 0;
  FILE* file = std::fopen(amBackendPath(kGraphicCardPath).c_str(), "rb");
  if (file == nullptr) return 0;
  u8 bytes[4];
  if (std::fread(bytes, 1, 4, file) == 4) {
    // A PCI device's configuration space begins with the vendor and device ids, low byte first.
    // The bytes DE 10 45 00 give 0x004510DE, the value isGraphicCard6800GT compares with. The
    // shifts make this independent of the host's byte order.
    id = u32{bytes[0]} | (u32{bytes[1]} << 8) | (u32{bytes[2]} << 16) | (u32{bytes[3]} << 24);
  }
  std::fclose(file);
  return id;
}

// Reads one duplicated record into its image; reports a broken one.
bool readRecord(const AM_BACKUP_RECORD* pair, void* image, const char* name) {
  const int ret = amBackupRecordReadDup(pair, image);
  if (ret == 0) return true;
  _sDebug::putConsole("_sArcadeManager: %s broken.(code=%d, use default)\n", name, ret);
  return false;
}

// An unread record takes its default image, written back when it can be.
template <typename Image>
void restoreDefault(bool read, void (*init)(Image*), Image* image, const AM_BACKUP_RECORD* pair,
                    bool writable) {
  if (read) return;
  // The image in memory is filled even when the record cannot be written, so the code after it can
  // rely on usable values.
  init(image);
  if (writable) amBackupRecordWriteDup(image, pair);
}

}  // namespace

void _sArcadeManager::clear() {
  _isValidInitCredit = false;
  _isValidInitBackup = false;
  _isValidInitEeprom = false;
  _isValidInitHm = false;
  _isValidInitDipsw = false;
  _isValidCreditConfig = false;
  _bAmLibInit = false;
  _bBaseBDAvailable = false;
  // initialize calls clear() before it starts the hardware, so both options are on during the
  // credit setup there.
  _isUseAdjustMaxCredit = true;
  _isUseClearCreditNumerator = true;
  // Setting raw bytes is only allowed while ArcadeContext stays plain data. A member with a
  // constructor, such as a string, would be destroyed by it.
  std::memset(&_arcadeContext, 0, sizeof(_arcadeContext));
}

void _sArcadeManager::initialize() {
  clear();
  // Comes before the library is loaded, so a missing libpswapapi.so costs only pswap_collect and
  // not the board.
  initializeHardware();
  g_dlh_libpswapapi = dlopen(kPswapLibrary, RTLD_LAZY);
  if (g_dlh_libpswapapi == nullptr) {
    _sDebug::putConsole("_sArcadeManager: %s not loaded\n", kPswapLibrary);
    return;
  }
  g_pfn_pswap_collect =
      reinterpret_cast<int (*)(long)>(dlsym(g_dlh_libpswapapi, "pswap_collect"));
  if (g_pfn_pswap_collect == nullptr) {
    _sDebug::putConsole("_sArcadeManager: pswap_collect not found in %s\n", kPswapLibrary);
  }
}

void _sArcadeManager::initializeHardware() {
  amBackendConfigureFromEnvironment();
  ArcadeContext& ctx = _arcadeContext;

  // preInitializeOnlyDipsw may have started the library already, and clear() has dropped the flag
  // that said so. The library itself is therefore asked before amLibInit is called.
  if (amLibIsBasebdAvailable()) {
    _sDebug::putConsole("_sArcadeManager: suppose amLibInit already called\n");
    _bAmLibInit = true;
  } else {
    const int ret = amLibInit(nullptr);
    _sDebug::putConsole("_sArcadeManager: amLibInit ret=%d\n", ret);
    _bAmLibInit = ret == 0;
  }
  _bBaseBDAvailable = amLibIsBasebdAvailable() != 0;
  if (!_bBaseBDAvailable) {
    _sDebug::putConsole(" VEXA BaseBD not available\n");
    // Leaves before any default is set or any counter is started, so the context is still all zero
    // from clear().
    return;
  }

  u8 dipsw = 0;
  // Reading first tells whether the switches are already running; amDipswInit is called only when
  // that fails. ret then holds the result of whichever call came last, and the flag below follows
  // it.
  int ret = amDipswGetData(&dipsw);
  if (ret != 0) {
    ret = amDipswInit();
    if (ret != 0) _sDebug::putConsole("_sArcadeManager: amDipswInit ret=%d\n", ret);
  }
  _isValidInitDipsw = ret == 0;
  if (_isValidInitDipsw) amDipswGetData(&dipsw);

  _isValidInitHm = amHmInit() == 0;
  _isValidInitEeprom = amEepromInit() == 0;
  amEepromSetWorkaround("i2csleep", 5000);
  _isValidInitBackup = amBackupInit() == 0;

  bool haveStatic = false, haveType = false, haveEth0 = false, haveEth1 = false;
  bool haveCredit = false, haveBootId = false, haveBackup = false;
  if (_isValidInitBackup) {
    if (_isValidInitEeprom) {
      haveStatic = readRecord(amSysDataRecord_Static, &ctx.sysStatic, "AM_SYSDATA_STATIC");
      haveType = readRecord(amSysDataRecord_NetworkType, &ctx.networkType,
                            "AM_SYSDATA_NETWORK_TYPE");
      haveEth0 = readRecord(amSysDataRecord_Eth0, &ctx.eth0, "AM_SYSDATA_NETWORK eth0");
      haveEth1 = readRecord(amSysDataRecord_Eth1, &ctx.eth1, "AM_SYSDATA_NETWORK eth1");
      haveCredit = readRecord(amSysDataRecord_Credit, &ctx.credit, "AM_SYSDATA_CREDIT");
      _isValidCreditConfig = haveCredit;
      // Read without readRecord, so a failure here is not logged; the record simply gets its
      // default below.
      haveBootId = amBackupRecordReadDup(amSysDataRecord_BootIdCrc, &ctx.bootIdCrc) == 0;
    }
    if (_bBaseBDAvailable) {
      ret = amBackupRecordReadDup(amSysDataRecord_Backup, &ctx.backup);
      haveBackup = ret == 0;
      if (!haveBackup) {
        _sDebug::putConsole("_sArcadeManager: AM_SYSDATA_BACKUP broken.(code=%d, use default)\n",
                            ret);
        // writeBackup keeps a second pair of the same image in the user record. When it can be
        // read, the counts go on from there, and the setCreditConfig call at the end puts them
        // back into the system record once it reaches writeBackup.
        haveBackup = amBackupRecordReadDup(amUserDataRecord_Backup, &ctx.backup) == 0;
        _sDebug::putConsole(
            haveBackup
                ? "_sArcadeManager: AM_SYSDATA_BACKUP recover from amUserDataRecord_Backup ok\n"
                : "_sArcadeManager: AM_SYSDATA_BACKUP recover from amUserDataRecord_Backup "
                  "failed\n");
        // Said plainly: the coins, credits and bookkeeping counted so far are
        // gone, and the counts start again.
        if (!haveBackup) {
          _sDebug::putConsole(
              "_sArcadeManager: no copy of the credits and bookkeeping in the SRAM can be read; "
              "they are reset and count again from zero\n");
        }
      }
    }
  }

  // Broken or unread records take their defaults, written back where the
  // memory is usable. The static record is the factory's: never rewritten.
  const bool eepromWritable = _isValidInitBackup && _isValidInitEeprom;
  if (!haveStatic) amSysData_InitStatic(&ctx.sysStatic);
  restoreDefault(haveType, amSysData_InitNetworkType, &ctx.networkType,
                 amSysDataRecord_NetworkType, eepromWritable);
  restoreDefault(haveEth0, amSysData_InitNetwork, &ctx.eth0, amSysDataRecord_Eth0,
                 eepromWritable);
  restoreDefault(haveEth1, amSysData_InitNetwork, &ctx.eth1, amSysDataRecord_Eth1,
                 eepromWritable);
  restoreDefault(haveCredit, amSysData_InitCredit, &ctx.credit, amSysDataRecord_Credit,
                 eepromWritable);
  restoreDefault(haveBootId, amSysData_InitBootIdCrc, &ctx.bootIdCrc, amSysDataRecord_BootIdCrc,
                 eepromWritable);
  // haveBackup is also true after a recovery from the user record, so zeroed defaults do not
  // replace recovered counts.
  restoreDefault(haveBackup, amSysData_InitBackup, &ctx.backup, amSysDataRecord_Backup,
                 _isValidInitBackup && _bBaseBDAvailable);

  char serial[17] = {};
  // serial starts zeroed and its full 17 bytes are copied, so a shorter text still ends in zero.
  // On failure the context keeps an empty serial.
  if (amOsinfoGetBaseBoardSerialId(serial) == 0) {
    std::memcpy(ctx.baseBoardSerialId, serial, sizeof(serial));
  }
  ctx.graphicCardId = readGraphicCardId();

  AM_CREDIT_CONFIG& config = ctx.credit.config;
  // Needs the region from the static record, so it has to come after the records are read or
  // defaulted. config refers into the context, so the limits change the loaded image itself.
  adjustMaxCredit(&config);
  config.serviceMax = std::min<u8>(config.serviceMax, 9);

  if (_isUseClearCreditNumerator) {
    // Only remain is reset; the other fields of each record go to the credit module as they were
    // read. This has to happen before amCreditInit is given the records.
    for (AM_CREDIT_RECORD& record : ctx.backup.credit) record.remain = 0;
  }

  ret = amCreditInit(&config, ctx.backup.credit, ctx.backup.bookkeeping);
  _sDebug::putConsole("_sArcadeManager: amCreditInit ret=%d\n", ret);
  _isValidInitCredit = creditStarted(ret);

  AM_CREDIT_CONFIG installed = config;
  // Asks for more than a region allows and lets adjustMaxCredit cut it down, so the region's
  // ceiling is installed in place of the stored maximum. In region 1 a stored 12 gives way to 24,
  // and in region 0 to 9.
  installed.creditMax = 99;
  setCreditConfig(&installed);
}

void _sArcadeManager::terminate() {
  // Cleared before dlclose, because the address it holds is no longer valid once the library is
  // unloaded.
  g_pfn_pswap_collect = nullptr;
  if (g_dlh_libpswapapi != nullptr) {
    dlclose(g_dlh_libpswapapi);
    g_dlh_libpswapapi = nullptr;
  }
  // Must run before clear(), which wipes the flags that say what has to be closed. Nothing is
  // saved here, so a caller that wants the latest counts kept runs execute first.
  terminateHardware();
  clear();
}

void _sArcadeManager::terminateHardware() {
  if (!_bBaseBDAvailable || !_bAmLibInit) return;
  if (_isValidInitBackup) amBackupExit();
  if (_isValidInitCredit) amCreditExit();
  if (_isValidInitEeprom) amEepromExit();
  if (_isValidInitHm) amHmExit();
  if (_isValidInitDipsw) amDipswExit();
  // Comes after the modules that work on top of the library. With the flag then cleared, a second
  // call returns at the top and closes nothing twice.
  amLibExit();
  _bAmLibInit = false;
}

// Writes the same image to two record pairs, the system one first and the user one after it, so
// that initializeHardware can fall back on the second.
void _sArcadeManager::writeBackup() {
  ArcadeContext& ctx = _arcadeContext;
  int ret = amBackupRecordWriteDup(&ctx.backup, amSysDataRecord_Backup);
  if (ret != 0) {
    _sDebug::putConsole(" amBackupRecordWriteDup(  ,amSysDataRecord_Backup ): ret=%d\n", ret);
    // The user record is left alone here and still holds the last image written to it. When
    // execute made the call, backupDirty is still set and the next execute tries again.
    return;
  }
  ctx.backupDirty = false;
  ret = amBackupRecordWriteDup(&ctx.backup, amUserDataRecord_Backup);
  if (ret != 0) {
    _sDebug::putConsole(" amBackupRecordWriteDup(  ,amUserDataRecord_Backup ): ret=%d\n", ret);
    // One good pair is not enough: the flag is set again so that the next execute writes both.
    ctx.backupDirty = true;
  }
}

// Changes reach the context first and the memory second. The two parts are asked for separately,
// but a change in either one writes the whole image.
void _sArcadeManager::execute() {
  ArcadeContext& ctx = _arcadeContext;
  if (amCreditIsModified(1)) {
    amCreditLoadData(ctx.backup.credit);
    ctx.backupDirty = true;
  }
  if (amCreditIsModified(2)) {
    amCreditLoadBookkeeping(ctx.backup.bookkeeping);
    ctx.backupDirty = true;
  }
  // Also true after an earlier write failed, so a retry needs no new coin or credit.
  if (ctx.backupDirty) writeBackup();
}

void _sArcadeManager::adjustMaxCredit(AM_CREDIT_CONFIG* config) {
  if (config == nullptr || !_isUseAdjustMaxCredit) return;
  // Only ever lowers the value: in region 2 a maximum of 30 becomes 24, while 5 stays 5. Before
  // the static record is loaded the region is 0, and the ceiling is 9.
  config->creditMax =
      std::min(config->creditMax, regionCreditLimit(_arcadeContext.sysStatic.region));
}

bool _sArcadeManager::setCreditConfig(const AM_CREDIT_CONFIG* requested) {
  if (requested == nullptr) return false;
  // The limit is applied to a copy. The caller's struct keeps its 30 even when 24 is installed.
  AM_CREDIT_CONFIG config = *requested;
  adjustMaxCredit(&config);
  if (!amCreditIsValidConfig(&config)) {
    _sDebug::putConsole("CreditConfig doesn't valid\n");
    return false;
  }
  ArcadeContext& ctx = _arcadeContext;
  // Records and bookkeeping the module counted so far survive the change.
  if (_isValidInitCredit) {
    // amCreditInit below starts from the context's copies, so they are brought up to date first.
    // Without this, whatever was counted since the last execute would be lost.
    amCreditLoadData(ctx.backup.credit);
    amCreditLoadBookkeeping(ctx.backup.bookkeeping);
  }
  _sDebug::putConsole("_sArcadeManager::setCreditConfig\n");
  const int ret = amCreditInit(&config, ctx.backup.credit, ctx.backup.bookkeeping);
  _sDebug::putConsole("_sArcadeManager: amCreditInit ret=%d\n", ret);
  _isValidInitCredit = creditStarted(ret);
  // The context keeps its old settings and no record is written. With the flag now false, the next
  // call skips loading from the module and starts again from the context.
  if (!_isValidInitCredit) return false;

  _sDebug::putConsole("!!!detect setCreditConfig!!!\n");
  // Reads back what the module really took, so that the records written below match the running
  // state and not the request.
  amCreditLoadConfig(&ctx.credit.config);
  amCreditLoadData(ctx.backup.credit);
  amCreditLoadBookkeeping(ctx.backup.bookkeeping);

  writeBackup();
  const int creditRet = amBackupRecordWriteDup(&ctx.credit, amSysDataRecord_Credit);
  if (creditRet == 0) {
    ctx.creditDirty = false;
  } else {
    _sDebug::putConsole(" amBackupRecordWriteDup(  ,amSysDataRecord_Credit ): ret=%d\n",
                        creditRet);
  }
  return !ctx.backupDirty && !ctx.creditDirty;
}

bool _sArcadeManager::prepareJumpToTestMode() {
  const std::string tmp = amBackendPath("/tmp");
  struct stat info;
  if (stat(tmp.c_str(), &info) != 0) mkdir(tmp.c_str(), 0777);
  // Fails when the folder is already there, which does no harm; the open calls below decide the
  // result.
  mkdir(amBackendPath(kTestMarkerDir).c_str(), 0755);
  const std::string marker = amBackendPath(kTestMarker);
  unlink(marker.c_str());
  // After the unlink, O_EXCL makes sure that a new, empty marker is created and that no existing
  // file or link is opened in its place.
  int fd = open(marker.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
  // Reached when an old marker could not be removed, for example. It is emptied instead, so
  // success leaves an empty file either way.
  if (fd < 0) fd = open(marker.c_str(), O_RDWR | O_TRUNC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool _sArcadeManager::touchFile(const char* path) {
  if (path == nullptr) return false;
  // Only files inside the two temporary folders; "/tmpfoo" is not one.
  const std::string p = path;
  // The size test turns away the bare folder: "/tmp/" has exactly 5 characters and names no file.
  const bool inTmp = p.size() > 5 && p.compare(0, 5, "/tmp/") == 0;
  const bool inVarTmp = p.size() > 9 && p.compare(0, 9, "/var/tmp/") == 0;
  if (!inTmp && !inVarTmp) return false;
  const std::string file = amBackendPath(path);
  struct stat info;
  if (stat(file.c_str(), &info) != 0) {
    int fd = open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    // Another process may have created the file between stat and open, which makes O_EXCL fail;
    // the existing file will do just as well.
    if (fd < 0) fd = open(file.c_str(), O_RDWR);
    if (fd >= 0) close(fd);
  }
  // Null times set both the access and the modification time to now. A file that could not be
  // created above fails here, so this one result covers both steps.
  return utimensat(AT_FDCWD, file.c_str(), nullptr, 0) == 0;
}

int _sArcadeManager::pswap_collect(long pages) {
  // Makes the call possible before initialize, after terminate and without the library: each
  // leaves the pointer null, and -1 comes back.
  if (g_pfn_pswap_collect == nullptr) return -1;
  return g_pfn_pswap_collect(pages);
}

// When the card's id could not be read it is 0, which matches neither of the two checks.
bool _sArcadeManager::isGraphicCard6800GT() { return _arcadeContext.graphicCardId == 0x004510DE; }
bool _sArcadeManager::isGraphicCard7800STD() {
  return _arcadeContext.graphicCardId == 0x00F510DE;
}

// Reads the switches before the full start and leaves the library and the switch module running
// for initialize to find. A result of 0 can mean a failure as well as switches that read 0.
u8 _sArcadeManager::preInitializeOnlyDipsw() {
  amBackendConfigureFromEnvironment();
  // Skips amLibInit when the manager has already started the library, so a later call only starts
  // and reads the switches.
  if (!_bAmLibInit) _bAmLibInit = amLibInit(nullptr) == 0;
  if (!_bAmLibInit) return 0;
  _isValidInitDipsw = amDipswInit() == 0;
  u8 value = 0;
  if (!_isValidInitDipsw || amDipswGetData(&value) != 0) return 0;
  return value;
}

}  // namespace arcade
