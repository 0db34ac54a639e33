// The stage's sound receiver: music by number, the reverb preset of new
// cues and cue-sheet stops.
#include <array>
#include <bit>

#include "audio/frontend/vrb_audio.h"
#include "audio/frontend/vrb_sound.h"
#include "game/enemy/EnemySetup.h"
#include "game/screens/AdvLoop.h"
#include "game/stage/EventModule.h"

namespace {

// The stage content's music by number. A name that starts with "_" starts
// at once, without a cross-fade.
struct BgmName {
  int number;
  const char* file;
};
constexpr auto kBgmNames = std::to_array<BgmName>({
    {0, "s01_bgm01_m.osq"},
    {1, "s01_bgm02_m.osq"},
    {2, "s01_bgm03_m.osq"},
    {3, "vrb00i_seforest_050719.osq"},
    {21, "s02_bgm01_m.osq"},
    {22, "s02_bgm02_m.osq"},
    {23, "s02_bgm03_i.osq"},
    {24, "s02_bgm04_m.osq"},
    {25, "s02_bgm05_m.osq"},
    {26, "_sp_st2_1_bgm_onthedecka.osq"},
    {30, "s03_bgmboss_m.osq"},
    {31, "s03_bgm01_m.osq"},
    {32, "s03_bgm02_m.osq"},
    {33, "s03_bgm03_m.osq"},
    {34, "s03_bgm04_m.osq"},
    {35, "s03_bgm05_m.osq"},
    {50, "s05_bgmboss2_m.osq"},
    {51, "s05_bgm01_m.osq"},
    {52, "s05_bgm02_m.osq"},
    {53, "s05_bgm03_m.osq"},
    {54, "s05_bgmboss_m.osq"},
    {61, "s06_bgm01_m.osq"},
    {62, "s06_bgm02_m.osq"},
});
static_assert(kBgmNames.size() == 23);

// Word 0 of the sound event; 1 has no case in runSound and is ignored, while 5 and 6 act alike.
enum SoundCommand : int { kBgm = 0, kBgmStop = 2, kBgmIfAny = 3, kPreset = 4, kStopA = 5, kStopB = 6 };

// A null name leaves the music as it is, whereas an empty one goes on to the else branch, since
// its first character is the terminator and not "_".
void requestBgm(int number) {
  const char* name = get_bgm_name(number);
  if (name == nullptr) return;
  if (name[0] == '_') {
    // The leading "_" is only a marker, so number 26 requests "sp_st2_1_bgm_onthedecka.osq".
    test_request_bgm(name + 1, 0, 0, 0);
  } else {
    // The empty name (a number without music) stops the music.
    test_request_bgm(name, -1, 0, 1);
  }
}

}  // namespace

const char* get_bgm_name(int n) {
  if (IsAdvertizeForGame()) return nullptr;
  for (const BgmName& entry : kBgmNames) {
    if (entry.number == n) return entry.file;
  }
  return "";
}

bool set_event_sound_effect(int preset, float level) {
  if (g_pEnemySetup == nullptr) return false;
  VRBSoundEventModule* sound = g_pEnemySetup->m_pEventSound;
  // A busy module refuses the request, since writing now would overwrite the words of the command
  // it still holds.
  if (sound->command != VRBEventModule::IDLE) return false;
  // The words mirror what runSound reads for kPreset: the preset in word 3 and the level's bits,
  // not its rounded value, in word 4.
  const int words[8] = {kPreset, 0, 0, preset, std::bit_cast<int>(level), 0, 0, 0};
  for (int n = 0; n < 8; ++n) sound->p[n] = words[n];
  // Set last, so that the command is raised over a complete set of words.
  sound->command = VRBEventModule::COMMAND_FIRE;
  return true;
}

void VRBEnemySetup::runSound(const int* p) {
  switch (p[0]) {
    case kBgm:
      requestBgm(p[1]);
      break;
    case kBgmStop:
      if (p[1] < 0) test_request_bgm("", -1, 0, 1);
      break;
    case kBgmIfAny:
      // A negative number is dropped here, whereas kBgm passes it on, finds no entry for it and so
      // can stop the music.
      if (p[1] >= 0) requestBgm(p[1]);
      break;
    case kPreset:
      setSoundEffectPriset(p[3], std::bit_cast<float>(p[4]));
      break;
    case kStopA:
    case kStopB:
      if (p[3] < 0) {
        vrbAudio_stop_all();
      } else {
        test_audio_stop_cuesheet(p[3]);
      }
      break;
    default:
      break;
  }
}
