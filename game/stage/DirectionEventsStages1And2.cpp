// The direction events of the opening and of stages 1 and 2 (ids 0 to 84),
// in the notation of DirectionScriptLocal.h. Rows keep the script's order;
// entries without times take them from the event's clock.
#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/enemy/EnemyBase.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/shell/LoadRequest.h"
#include "game/stage/DirectionScriptLocal.h"
#include "game/stage/StageRatio.h"

namespace dirscript {
namespace {

// Immediate entries.
void openingStream() { test_request_omq("sp_st1_opening.omq", 0); }
void loadStage1() { new_LoadRequestEvent(37); }
void brakeSound1() { test_request_osq("car_brake01.osq", -1, 0, 0, false); }
void brakeSound2() { test_request_osq("car_brake02.osq", -1, 0, 0, false); }
void kariAppears() { test_request_osq("kariappear.osq", -1, 0, 0, false); }
void seatSwingStop() { VRBEnemyBase::SpecialCtrlSetSeatSwingBaseStop(-1); }
void seatSwing() { VRBEnemyBase::SpecialCtrlSetSeatSwingBase(7, 2, 3, -1); }
void seatChangeOn() { g_bChangeSeat = 1; }
void seatChangeOff() { g_bChangeSeat = 0; }
// The stream is stopped by file name, so the sound number 39 is first turned into its name.
void stopBoatStream() { test_stop_se(get_osq_filename(39), 0); }
// Asks for GMODE_NONE for whichever players exist. They stay in that mode until another request is
// made; PlayerGunset in events 76 and 78 asks for the gun again.
void bothEmptyHands() {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->changeGmodeReq(acpPlayer::GMODE_NONE, false);
  }
}
void bossMode() { g_PlayerBossMode = 1; }
// Setting the ratio is skipped when the stage ratio object is missing; the text passed to present
// names what was wanted.
void stageRatio95() {
  if (present(g_pStageRatio, "the stage ratio 95")) g_pStageRatio->setStageRatio(95.0f);
}
// Starts scene 38 on the story scene player, or does nothing if that object is missing. Event 81
// relies on this running before its status callback.
void sceneOfTheFrogBoss() {
  if (present(g_pFNScene, "story scene 38")) g_pFNScene->start(38, 1);
}

// Two notes, each as a Japanese and an English file. An event that uses a note lists both files,
// one under When::JP and one under When::EN, so a changed note has to be changed in both entries.
constexpr const char* kNote1 = "ok_sp_sen_hosoku1.fnr";
constexpr const char* kNote1En = "ok_sp_English_sen_hosoku1.fnr";
constexpr const char* kNote2 = "ok_sp_sen_hosoku2.fnr";
constexpr const char* kNote2En = "ok_sp_English_sen_hosoku2.fnr";

// Opening of stage 1.
constexpr SEntry kEvent0[] = {
    Run(openingStream),
    S(17, 2, 3, -1, 0.0f),
    L(460, 0.0f, 1.24f),
    L(461, 1.54f, 2.08f),
    L(462, 2.58f, 4.21f),
    L(463, 5.32f, 8.06f),
    L(464, 9.05f, 11.21f),
    F("mn_spray02.fnr", 9.33333f, 109.33333f),
    A(4, 120, 9.33333f),
    S(4, 0, 0, 0, 10.6f),
    P("si_cam_sp_opening_a.ixo", 680.0f),
    L(410, 11.22f, 12.02f),
    V("RIK_SP_005.osq", 11.22f, 12.02f),
    If(When::JP, F(kNote1, 12.1f, 14.1f)),
    If(When::EN, F(kNote1En, 12.1f, 14.1f)),
    L(496, 12.1f, 13.1f),
    V(496, 12.1f, 13.1f),
};
// The load request is part of the same event as its four text entries and has no time of its own
// here, like the entries before it.
constexpr SEntry kEvent1[] = {L(405), L(406), L(407), L(408), Run(loadStage1)};
constexpr SEntry kEvent2[] = {L(445), L(446), L(447), L(448), L(449), L(450)};
constexpr SEntry kEvent3[] = {L(451), L(452), L(453), L(454), L(455), L(456), L(457), L(458), L(459)};
constexpr SEntry kEvent4[] = {S(19, 3, -1, 0), S(7, 1, 1, 20)};
// The condition belongs to the single entry it wraps. Events 5, 6 and 23 use the same one, and 5
// differs from 6 only in the last argument, -1 against 0.
constexpr SEntry kEvent5[] = {If(When::SceneEnded, S(17, 2, 3, -1))};
constexpr SEntry kEvent6[] = {If(When::SceneEnded, S(17, 2, 3, 0))};
constexpr SEntry kEvent9[] = {LV(8)};
// The condition is repeated on all three entries because it covers just the entry inside it; an
// entry added without it would not be held back outside the game.
constexpr SEntry kEvent10[] = {If(When::InGame, LV(10)), If(When::InGame, LV(144)), If(When::InGame, U2(2, 20, 0, 0))};
constexpr SEntry kEvent11[] = {LV(286), S(1, 0, 0, 0)};
constexpr SEntry kEvent12[] = {
    U1(6, 20, 0, 0), U2(9, 22, 18, 18), LV(11), LV(287), LV(288), LV(289), P("si_cam_sp_yokoyoko.ixo", 290.0f)};
constexpr SEntry kEvent13[] = {S(7, 1, 1, 80)};
constexpr SEntry kEvent14[] = {S(2, 0, 0, 0)};
constexpr SEntry kEvent15[] = {S(0, 0, 0, 0)};
// The first two entries are unconditional. The other four are variants by R case, numbered 290
// plus the case: R2 gives 292.
constexpr SEntry kEvent16[] = {
    LV(145), LV(12), If(When::R0, LV(290)), If(When::R1, LV(291)), If(When::R2, LV(292)), If(When::R3, LV(293))};
// Number 146 has two entries with their own times, 1.6 to 2.4 and 1.5 to 2.3, so it can't be
// folded into one untimed entry as 14 is.
constexpr SEntry kEvent17[] = {LV(14), U1(2, 22, 0, 0), L(146, 1.6f, 2.4f), V(146, 1.5f, 2.3f), U2(2, 24, 0, 0)};
// The same entry stands four times, the last three delayed in steps of 0.33. The delays are totals
// and not gaps from the entry before, which is why they read 0.33, 0.66 and 0.99.
constexpr SEntry kEvent18[] = {LV(15),
                               LV(147),
                               U2(2, 26, 0, 0),
                               LV(16),
                               LV(148),
                               A(11, 10),
                               After(0.33f, A(11, 10)),
                               After(0.66f, A(11, 10)),
                               After(0.99f, A(11, 10))};
constexpr SEntry kEvent19[] = {S(3, 0, 0, 0)};
constexpr SEntry kEvent20[] = {S(5, 3, 0, 0), S(4, 2, 0, 0)};
constexpr SEntry kEvent21[] = {S(5, 3, 0, 0)};
constexpr SEntry kEvent22[] = {S(1, 0, 0, 0)};
constexpr SEntry kEvent23[] = {If(When::SceneEnded, S(17, 2, 3, -1))};
constexpr SEntry kEvent25[] = {Run(brakeSound1)};
constexpr SEntry kEvent27[] = {S(0, 1, 0, 0)};
constexpr SEntry kEvent28[] = {S(2, 1, 0, 0)};
constexpr SEntry kEvent29[] = {S(1, 2, 0, 0)};
// Both language files of the first note are listed side by side; the language condition picks
// between them when the event runs, not when the table is built.
constexpr SEntry kEvent30[] = {
    LV(151),         LV(18), If(When::JP, F(kNote1)), If(When::EN, F(kNote1En)), S(17, 1, 1, 206),
    S(7, 1, 1, 139), LV(19), U1(2, 24, 0, 0)};
constexpr SEntry kEvent31[] = {S(7, 1, 1, 107), S(7, 1, 1, 124), S(7, 1, 1, 19)};
constexpr SEntry kEvent32[] = {S(19, 3, 150, -1), S(7, 1, 1, 15),  Run(brakeSound2), LV(20),
                               U1(8, 28, 18, 0),  U2(8, 36, 19, 0)};
constexpr SEntry kEvent33[] = {L(153), L(23), A(11, 75), S(7, 0, 1, 75), S(4, 0, 0, 0), S(7, 1, 1, 20)};
// setPieceAreaEffect is not one of the immediate functions above; the set pieces come in through
// the included headers and are entered in the row in the same way.
constexpr SEntry kEvent34[] = {S(17, 2, 3, -1),           Run(kariAppears), LV(27),
                               U1(2, 24, 0, 0),           LV(159),          If(When::JP, F(kNote2)),
                               If(When::EN, F(kNote2En)), U2(2, 20, 0, 0),  Run(setPieceAreaEffect)};
// Every R case has two entries, which must carry the same condition. Case n uses 160 + n in the
// first and 28 + 2n in the second, so R2 gives 162 and 32. Changing the condition on one entry
// alone would mix two cases.
constexpr SEntry kEvent35[] = {LV(29),
                               U1(2, 26, 0, 0),
                               If(When::R0, LV(160)),
                               If(When::R0, U2(2, 28, 0, 0)),
                               If(When::R1, LV(161)),
                               If(When::R1, U2(2, 30, 0, 0)),
                               If(When::R2, LV(162)),
                               If(When::R2, U2(2, 32, 0, 0)),
                               If(When::R3, LV(163)),
                               If(When::R3, U2(2, 34, 0, 0))};
constexpr SEntry kEvent36[] = {S(17, 1, 2, -1)};
constexpr SEntry kEvent37[] = {S(17, 1, 2, 0)};
constexpr SEntry kEvent38[] = {S(17, 2, 3, -1)};
constexpr SEntry kEvent40[] = {LV(31)};
// Opens a stretch that event 42 closes. The game status goes to 1 and the base seat swing is
// stopped; event 42 calls PlayerReturnHarrok and sets the swing again. Changing one of the two
// events means checking the other.
constexpr SEntry kEvent41[] = {Call(PlayerToHarrok), LV(165), Run(seatSwingStop)};
// Closing half of event 41. The status becomes 0, or 2 if a story scene is still running, and the
// seat swing gets its base values back.
constexpr SEntry kEvent42[] = {U1(8, 28, 18, 0), U2(8, 36, 19, 0),         LV(32),
                               Act(2),           Call(PlayerReturnHarrok), Run(seatSwing)};
constexpr SEntry kEvent43[] = {L(166),        L(34),          S(17, 2, 3, 0), S(7, 2, 1, 110),
                               S(1, 0, 0, 0), S(7, 2, 1, 60), S(7, 2, 1, 60)};
constexpr SEntry kEvent44[] = {L(36), S(7, 2, 1, 16)};
constexpr SEntry kEvent45[] = {L(170), S(7, 2, 1, 16)};
constexpr SEntry kEvent47[] = {L(172), L(37), L(38)};
// Here both status callbacks sit in one event. PlayerToHarrok has to run first: in the reverse
// order the status would be left at 1 after the event.
constexpr SEntry kEvent49[] = {LV(44),
                               LV(179),
                               Call(PlayerToHarrok),
                               Call(PlayerReturnHarrok),
                               U2(11, 26, 24, 24),
                               If(When::P2State3, Q(68553496))};
constexpr SEntry kEvent51[] = {T(60.0f, 0.0f, -50.0f, 1, 3), L(46), U1(2, 26, 0, 0), V(46), LV(181)};
constexpr SEntry kEvent54[] = {V(45)};
constexpr SEntry kEvent55[] = {L(431), L(183), L(49), L(184), L(50), S(8, 1, 2, 1), A(4, 60), S(17, 1, 3, -1)};
constexpr SEntry kEvent56[] = {SoundEnv(TDirectionSoundEnv::TYPE_SPEED, dir_sound_data_stage2_boat, 1, 0)};
constexpr SEntry kEvent57[] = {LV(185), If(When::JP, F(kNote1)), If(When::EN, F(kNote1En))};
constexpr SEntry kEvent58[] = {LV(52)};
// Variants by R case again, numbered 186 plus the case, so R3 gives 189. Entry 53 comes without a
// condition and belongs to all of them.
constexpr SEntry kEvent59[] = {LV(53), If(When::R0, LV(186)), If(When::R1, LV(187)), If(When::R2, LV(188)),
                               If(When::R3, LV(189))};
// The whole event is one set piece function; its timing and content are not visible in this table.
constexpr SEntry kEvent60[] = {Run(setPieceCrashSounds)};
constexpr SEntry kEvent61[] = {L(297), S(7, 0, 1, 90)};
constexpr SEntry kEvent62[] = {V(54, 0.0f, 2.0f), S(0, 0, 0, 0, 0.5f), S(17, 2, 3, -1, 0.5f)};
constexpr SEntry kEvent63[] = {LV(191), S(19, 3, -1, 0), S(17, 1, 3, -1), S(0, 3, 0, 0), S(1, 3, 0, 0)};
// Sets g_bChangeSeat to 1, and event 69 sets it back to 0. The seat change entries of events 66 to
// 68 lie between the two, so the on and off entries have to be kept as a pair.
constexpr SEntry kEvent65[] = {S(4, 0, 0, 0), Run(seatChangeOn)};
// Events 66 to 68 have the same form and differ only in the first argument, 3, 4 and 5. Without
// the seat change condition they would also take effect in a run where no change is under way.
constexpr SEntry kEvent66[] = {If(When::SeatChange, S(3, 3, 0, 0))};
constexpr SEntry kEvent67[] = {If(When::SeatChange, S(4, 3, 0, 0))};
constexpr SEntry kEvent68[] = {If(When::SeatChange, S(5, 3, 0, 0))};
// Ends the stretch begun by event 65 by clearing g_bChangeSeat.
constexpr SEntry kEvent69[] = {LV(166), S(1, 0, 0, 0), Run(seatChangeOff)};
constexpr SEntry kEvent70[] = {Act(3), Run(stopBoatStream), S(17, 2, 2, 0)};
constexpr SEntry kEvent71[] = {L(55), L(192)};
// Takes the weapon mode from both players along with the two text entries; a later event has to
// ask for a mode again.
constexpr SEntry kEvent73[] = {L(432), L(415), Run(bothEmptyHands)};
// Entrance of the frog boss.
constexpr SEntry kEvent76[] = {
    Call(PlayerToHarrok, 0.0f),
    Call(PlayerReturnHarrok, 6.7f),
    U1(6, 30, 0, 0, 0.9f),
    L(63, 0.7f, 2.7f),
    V(63, 0.7f, 2.7f),
    AudioEnv(68428552, 1, 120, 100.0f, 0.0f),
    L(198, 3.0f, 4.0f),
    V(198, 3.0f, 4.0f),
    Run(bossMode),
    Call(PlayerGunset, 6.5f),
    S(2, 0, 0, 0, 3.0f),
    S(1, 0, 0, 0, 3.5f),
};
// The second note is entered in both languages here, as in event 34.
constexpr SEntry kEvent77[] = {U1(9, 31, 26, 25),       U2(9, 32, 28, 27),        LV(64), LV(199), S(17, 1, 3, -1),
                               If(When::JP, F(kNote2)), If(When::EN, F(kNote2En))};
// The low 16 bits hold the request and bit 16 holds the wait: 0x1000C is 0x10000 + 0xC, that is
// 65536 + 12. Another request that should wait needs the same high bit.
constexpr s32 kArmWaitStatus0 = 0x1000C;  // arm request 12, held until game status 0
// The order of the callbacks matters: PlayerPachinkoSet before PlayerGunset, so the players end
// with the gun, and PlayerToHarrok before PlayerReturnHarrok. The last two entries wait for status
// 0. If a story scene is running, PlayerReturnHarrok sets 2 instead, and they go on waiting until
// the status does reach 0.
constexpr SEntry kEvent78[] = {Run(setPieceFrogBoss),
                               If(When::StageObject, Run(setPieceFrogProps)),
                               L(65, 0.0f, 1.3f),
                               V(65, 0.0f, 1.5f),
                               T(-30.0f, -0.4f, -10.0f, 1, 5),
                               T(30.0f, -0.4f, -10.0f, 1, 5),
                               T(0.0f, 0.0f, -10.0f, 1, 5),
                               T(0.0f, -8.0f, -10.0f, 1, 5),
                               U2(9, 33, 29, 28),
                               L(200, 2.9f, 3.9f),
                               V(200, 2.8f, 4.6f),
                               LV(66),
                               L(297),
                               Call(PlayerPachinkoSet),
                               U1(9, 32, 27, 26),
                               U2(9, 34, 30, 29),
                               V(538),
                               V(540),
                               Call(PlayerToHarrok),
                               Call(PlayerReturnHarrok),
                               Call(PlayerGunset),
                               U1(kArmWaitStatus0, 0, 0, 0),
                               U2(kArmWaitStatus0, 0, 0, 0)};
// Case n uses 201 + n, so R1 gives 202; entry 67 is common to all four cases.
constexpr SEntry kEvent79[] = {LV(67), If(When::R0, LV(201)), If(When::R1, LV(202)), If(When::R2, LV(203)),
                               If(When::R3, LV(204))};
constexpr SEntry kEvent80[] = {Run(stageRatio95), U2(2, 30, 0, 0), LV(159)};
// The scene is started before the status callback. Once the scene has left its idle state,
// PlayerReturnHarrok sets the status to 2; called before the start, it could find the player idle
// and set 0.
constexpr SEntry kEvent81[] = {Run(sceneOfTheFrogBoss), Call(PlayerReturnHarrok)};
constexpr SEntry kEvent83[] = {S(17, 1, 3, 0), L(205), S(1, 2, 0, 0), L(465), L(466), L(467)};

// Links an event id to its entries. An event needs both its array and a row here, since an array
// without a row is never handed out. The id is written out and is not the position: id 9 stands in
// the eighth row, because 7 and 8 have none. Id 53 does have a row, but with an empty list, so it
// is known and starts nothing. Rows are kept in rising order of id.
constexpr SEvent kEvents[] = {
    {0, kEvent0},   {1, kEvent1},   {2, kEvent2},   {3, kEvent3},   {4, kEvent4},   {5, kEvent5},   {6, kEvent6},
    {9, kEvent9},   {10, kEvent10}, {11, kEvent11}, {12, kEvent12}, {13, kEvent13}, {14, kEvent14}, {15, kEvent15},
    {16, kEvent16}, {17, kEvent17}, {18, kEvent18}, {19, kEvent19}, {20, kEvent20}, {21, kEvent21}, {22, kEvent22},
    {23, kEvent23}, {25, kEvent25}, {27, kEvent27}, {28, kEvent28}, {29, kEvent29}, {30, kEvent30}, {31, kEvent31},
    {32, kEvent32}, {33, kEvent33}, {34, kEvent34}, {35, kEvent35}, {36, kEvent36}, {37, kEvent37}, {38, kEvent38},
    {40, kEvent40}, {41, kEvent41}, {42, kEvent42}, {43, kEvent43}, {44, kEvent44}, {45, kEvent45}, {47, kEvent47},
    {49, kEvent49}, {51, kEvent51}, {53, {}},       {54, kEvent54}, {55, kEvent55}, {56, kEvent56}, {57, kEvent57},
    {58, kEvent58}, {59, kEvent59}, {60, kEvent60}, {61, kEvent61}, {62, kEvent62}, {63, kEvent63}, {65, kEvent65},
    {66, kEvent66}, {67, kEvent67}, {68, kEvent68}, {69, kEvent69}, {70, kEvent70}, {71, kEvent71}, {73, kEvent73},
    {76, kEvent76}, {77, kEvent77}, {78, kEvent78}, {79, kEvent79}, {80, kEvent80}, {81, kEvent81}, {83, kEvent83},
};

}  // namespace

// Returns a view and no copy. The table and the entry arrays have static storage, so the view
// stays valid for the whole run and the caller has nothing to free.
std::span<const SEvent> eventsOfStages1And2() { return kEvents; }

}  // namespace dirscript
