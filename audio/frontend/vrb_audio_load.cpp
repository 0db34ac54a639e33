// The cue sheets' slots: the background loader that reads one sheet at a time
// through the middleware's non-blocking file reads, and their deletion before
// shutdown.
#include <cstdio>
#include <cstring>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_audio_local.h"
#include "audio/middleware/osqf.h"
#include "base/platform/Platform.h"
#include "game/shell/debug/Console.h"

namespace {

constexpr char kSheetDirectory[] = "data/csb/";
static_assert(AUCuesheet::kNameSize == vrbaudio::DataPath::kNameSize);
// The load buffer holds the file and one sector more; a file whose buffer
// would not fit an int is not read.
constexpr s64 kBufferMax = 0x7FFFFFFF - OSQF_SCT_LEN;

}  // namespace

void* vrbMalloc64(u32 n) { return vud::Platform::raw_memalign(64, static_cast<size_t>(n) + 64); }

void AUCuesheet::clear() {
  if (m_pSheet != nullptr) orvAuCueSheet_Destroy(m_pSheet);
  if (m_pBuffer != nullptr) vud::Platform::raw_free(m_pBuffer);
  *this = AUCuesheet{};
}

bool vrbaudio::dataPath(const char* directory, const char* name, DataPath& out) {
  out.nameLength = strnlen(name, DataPath::kNameSize);
  if (out.nameLength >= static_cast<size_t>(DataPath::kNameSize)) {
    g_dbgConsole.errPrintf("file name too long %.*s...\n", DataPath::kNameSize - 1, name);
    return false;
  }
  const int written = std::snprintf(out.text, sizeof out.text, "%s%s", directory, name);
  return written > 0 && static_cast<size_t>(written) < sizeof out.text;
}

bool AUCuesheet::load_file_csb(_osq_fs*& fs, const char* name) {
  fs = nullptr;
  vrbaudio::DataPath path;
  if (!vrbaudio::dataPath(kSheetDirectory, name, path)) return false;
  const size_t length = path.nameLength;
  fs = OSQF_Open(path.text, 0);
  if (fs == nullptr) {
    g_dbgConsole.errPrintf("not found %s\n", name);
    return false;
  }
  const s64 size = static_cast<s64>(OSQF_GetFsizeSct(fs)) * OSQF_SCT_LEN + OSQF_SCT_LEN;
  void* buffer = size > 0 && size <= kBufferMax ? vrbMalloc64(static_cast<u32>(size)) : nullptr;
  if (buffer == nullptr) {
    OSQF_Close(fs);
    fs = nullptr;
    return false;
  }
  // The file system stops at the end of the file: the rest stays zero.
  std::memset(buffer, 0, static_cast<size_t>(size));
  m_iBufferSize = static_cast<s32>(size);
  m_pBuffer = buffer;
  OSQF_ReadNw(fs, m_iBufferSize / OSQF_SCT_LEN, buffer);
  std::memcpy(m_szName, name, length + 1);
  return true;
}

bool testSound::setLoadList(const s32* list, int listNo, int value) {
  if (m_pLoadList != nullptr) return false;
  if (list == nullptr || list[0] < 0) {
    m_pLoadList = nullptr;
    return false;
  }
  m_pLoadList = list;
  m_iLoadParam[0] = listNo;
  m_iLoadParam[1] = value;
  return true;
}

void testSound::load_step() {
  if (m_pLoadFs != nullptr) {
    const s32 status = OSQF_GetStat(m_pLoadFs);
    if (status == OSQF_STAT_COMPLETE) {
      OSQF_Close(m_pLoadFs);
      m_pLoadFs = nullptr;
      if (m_pLoadTarget != nullptr) {
        AUCuesheet& slot = *m_pLoadTarget;
        slot.m_pSheet = orvAuCueSheet_Create(nullptr);
        if (slot.m_pSheet != nullptr) orvAuCueSheet_StartLoadMemory(slot.m_pSheet, slot.m_pBuffer, slot.m_iBufferSize);
        slot.m_iParam[0] = m_iLoadParam[0];
        slot.m_iParam[1] = m_iLoadParam[1];
        vud::Platform::raw_free(slot.m_pBuffer);
        slot.m_pBuffer = nullptr;
        slot.m_iBufferSize = 0;
      }
      m_pLoadTarget = nullptr;
    } else if (status != OSQF_STAT_READ) {
      // A read that ended in error (or stopped) would never complete: the
      // sheet is passed over as one that is not there.
      OSQF_Close(m_pLoadFs);
      m_pLoadFs = nullptr;
      if (m_pLoadTarget != nullptr) {
        g_dbgConsole.errPrintf("not found %s\n", m_pLoadTarget->m_szName);
        m_pLoadTarget->clear();
      }
      m_pLoadTarget = nullptr;
    }
  }
  if (m_pLoadFs != nullptr || m_pLoadList == nullptr) return;

  const s32 sheet = *m_pLoadList;
  if (sheet >= 0 && sheet <= kCueSheetLast) {
    AUCuesheet& slot = m_cuesheet[sheet];
    slot.clear();
    m_pLoadTarget = &slot;
    if (!slot.load_file_csb(m_pLoadFs, csb_data_table[sheet].name)) m_pLoadTarget = nullptr;
  }
  m_pLoadList = m_pLoadList[1] < 0 ? nullptr : m_pLoadList + 1;
}

int testSound::delete_csb_data() {
  stop_all();
  if (orvAu_GetNumPlayingVoice_TALLFORGE() > 0) return 0;
  if (isLoading()) {
    // The read in progress still completes and creates its sheet.
    m_pLoadList = nullptr;
    return 0;
  }
  for (AUCuesheet& slot : m_cuesheet) slot.clear();
  return 1;
}

bool testSound::check_csb_data(int sheet) const {
  return sheet >= 0 && sheet <= kCueSheetLast && m_cuesheet[sheet].m_pSheet != nullptr;
}

bool vrbAudioSetLoadList(int list, int value) {
  if (test_sound == nullptr || list < 0 || list >= kCsbListCount) return false;
  return test_sound->setLoadList(csb_list_table[list], list, value);
}

bool vrbAudio_check_load_csb() { return test_sound != nullptr && test_sound->isLoading(); }

int vrbAudio_delete_csb_data() { return test_sound != nullptr ? test_sound->delete_csb_data() : 1; }

bool vrbAudio_check_csb_data(int sheet) { return test_sound != nullptr && test_sound->check_csb_data(sheet); }
