// The direction events of stages 3 to 7 and of the endings (ids 85 to
// 176), in the notation of DirectionScriptLocal.h. Rows keep the script's
// order; entries without times take them from the event's clock.
#include <cstdio>
#include <initializer_list>

#include "audio/frontend/vrb_sound.h"
#include "audio/frontend/vrb_sound_data.h"
#include "game/layout/FNScene.h"
#include "game/player/Player.h"
#include "game/shell/BankManager.h"
#include "game/shell/GameLoop.h"
#include "game/stage/DirectionScriptLocal.h"
#include "game/stage/StageRatio.h"

namespace dirscript {
namespace {

// Immediate entries.
void stopMusic() { test_stop_bgm(); }
// Used by events 102 and 118. The entries under When::SeatChange in events 103 to 105 come after
// the first of them.
void seatChangeOnDirectionEventsStages3To7() { g_bChangeSeat = 1; }
// Turns each sound number into its stream name, as stopping works by name. Numbers 147 and 148 are
// also the two that event 90 fades, so a change of these streams touches both events.
void stopSideStreams() {
  for (int sound : {61, 62, 147, 148}) test_stop_se(get_osq_filename(sound), 0);
}
// The path serves twice: as the file to load and as the text given to present when the bank
// manager is missing. In that case nothing is loaded.
void load(const char* path) {
  if (present(g_pBankManager, path)) g_pBankManager->load(path, false);
}
// Event 97 calls this for the 4:3 screen, and event 176 later names the same .fnr file. The two
// names have to stay equal, or event 176 asks for a layout that was not loaded here.
void loadFade43() {
  load("ok_43_auth_fadeout.fnd");
  load("ok_43_auth_fadeout.fnr");
}
// The wide screen's pair, with the same tie between events 97 and 176 as the 4:3 files.
void loadFadeWide() {
  load("ok_auth_fadeout.fnd");
  load("ok_auth_fadeout.fnr");
}
// An action instruction layout's data and layout files.
void loadInstruction(const char* name) {
  // The longest name used, ok_43_ENGLISH_action_inst_PAC, has 29 characters. With the 33 of the
  // folder, the dot and the extension that makes 66, plus the terminator. A name of more than 90
  // characters would be cut by snprintf and the wrong path loaded.
  char path[128];
  // Data file first and layout file second, the same order as in the fade loaders.
  for (const char* ext : {"fnd", "fnr"}) {
    std::snprintf(path, sizeof path, "extra:extra/other/fenwirth/extra/%s.%s", name, ext);
    load(path);
  }
}
// Shared by stageRatio70 and the lambda in event 101. Without a stage ratio object the call
// changes nothing.
void stageRatio(float ratio) {
  if (present(g_pStageRatio, "the stage ratio")) g_pStageRatio->setStageRatio(ratio);
}
// An entry runs a function without arguments, so the value has to be bound in a wrapper; event 101
// does the same with a lambda for 62.
void stageRatio70() { stageRatio(70.0f); }
// Starts the first scene and then queues the others in the order of the list. The start has to
// come before the adds. An empty list, as for scene 46, leaves just the first scene, and without a
// scene player nothing is started or queued.
void scene(int first, std::initializer_list<int> queued) {
  if (!present(g_pFNScene, "a story scene")) return;
  g_pFNScene->start(first, 1);
  for (int n : queued) g_pFNScene->add(n);
}
void sceneOfTheMantis() { scene(46, {}); }
void sceneOfTheRiver() { scene(54, {55}); }
// Starts 65 and queues 72, 68, 69 and 71. The order of the list is the order of queueing, so the
// numbers must not be sorted.
void scenesOfNoResult() { scene(65, {72, 68, 69, 71}); }
// The other branch of event 171: 64 is started, then 66, 67 and 70 are queued.
void scenesOfAResult() { scene(64, {66, 67, 70}); }
void lastStageContinueStop() { LastStageContinueStop(); }
// Works in two passes, so that both mode requests are made before either player starts the last
// shot. Merged into one loop, player 1 would start while player 2 still had his earlier mode
// request. Unlike PlayerPachinkoSet, the mode request passes true as its second argument.
void lastShot() {
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->changeGmodeReq(acpPlayer::GMODE_PACHINKO, true);
  }
  for (acpPlayer* p : {g_pPlayer1, g_pPlayer2}) {
    if (p != nullptr) p->setStartLastShoot();
  }
}

// The same four note files as for stages 1 and 2, held here as separate constants; a renamed file
// has to be changed in both places.
constexpr const char* kNote1DirectionEventsStages3To7 = "ok_sp_sen_hosoku1.fnr";
constexpr const char* kNote1EnDirectionEventsStages3To7 = "ok_sp_English_sen_hosoku1.fnr";
constexpr const char* kNote2DirectionEventsStages3To7 = "ok_sp_sen_hosoku2.fnr";
constexpr const char* kNote2EnDirectionEventsStages3To7 = "ok_sp_English_sen_hosoku2.fnr";

constexpr SEntry kEvent85[] = {LV(212)};
constexpr SEntry kEvent87[] = {LV(213)};
constexpr SEntry kEvent88[] = {SoundEnv(TDirectionSoundEnv::TYPE_PAIR, dir_sound_data_stage3_waterfall, 2, 0)};
// Both streams fade with the same values. Event 106 also stops them outright through
// stopSideStreams.
constexpr SEntry kEvent90[] = {SoundFade(147, 60, 0), SoundFade(148, 60, 0)};
constexpr SEntry kEvent91[] = {Run(setPieceCavernCues)};
// The status is raised and released within this one event, so PlayerToHarrok must stay ahead of
// PlayerReturnHarrok; the other way round the status would remain 1.
constexpr SEntry kEvent94[] = {Call(PlayerToHarrok), Call(PlayerReturnHarrok), LV(311), LV(312)};
constexpr SEntry kEvent95[] = {LV(82), Call(PlayerToHarrok), Call(PlayerReturnHarrok), U1(8, 25, 23, 0)};
constexpr SEntry kEvent96[] = {LV(217), U2(9, 25, 23, 5)};
// Besides its own status pair, this event loads the fade-out files that event 176 uses, choosing
// them by screen shape. Dropping the load here would be noticed only there, much later in the
// script.
constexpr SEntry kEvent97[] = {LV(336),
                               LV(337),
                               Call(PlayerToHarrok),
                               Call(PlayerReturnHarrok),
                               T(-8.0f, -5.0f, -35.0f, 1, 5),
                               If(When::Screen43, Run(loadFade43)),
                               If(When::Wide, Run(loadFadeWide))};
constexpr SEntry kEvent98[] = {L(208), L(433)};
// The R variants are numbered 218 plus the case, so R3 gives 221. Entry 83 and the sounds are
// common to all cases, while the note at the end depends on the language.
constexpr SEntry kEvent99[] = {LV(83),
                               If(When::R0, LV(218)),
                               If(When::R1, LV(219)),
                               If(When::R2, LV(220)),
                               If(When::R3, LV(221)),
                               SoundEnv(TDirectionSoundEnv::TYPE_ROLL, dir_sound_data_stage3_side, 2, 0),
                               SoundEnv(TDirectionSoundEnv::TYPE_PAIR, dir_sound_data_stage3_water, 2, 0),
                               A(4, 90),
                               S(9, 3, 90, 0),
                               If(When::JP, F(kNote1DirectionEventsStages3To7)),
                               If(When::EN, F(kNote1EnDirectionEventsStages3To7))};
// The lambda captures nothing and only supplies the ratio 62 to stageRatio.
constexpr SEntry kEvent101[] = {Run(setPieceStalactites), V(45, 2.0f, 4.0f), A(4, 48, 2.0f),
                                Run([] { stageRatio(62.0f); })};
// Switches the seat change on for the conditional entries of events 103 to 105.
constexpr SEntry kEvent102[] = {L(296), V(54), S(7, 1, 2, 70), A(1, 45), Run(seatChangeOnDirectionEventsStages3To7)};
constexpr SEntry kEvent103[] = {If(When::SeatChange, S(5, 2, 0, 0))};
constexpr SEntry kEvent104[] = {If(When::SeatChange, S(3, 0, 0, 0))};
constexpr SEntry kEvent105[] = {If(When::SeatChange, S(4, 0, 0, 0))};
constexpr SEntry kEvent106[] = {Run(stopSideStreams)};
// Four variants, by screen shape and language, and both conditions have to hold. Each variant
// loads its two files before the entry that names its .fnr, so the load has to stay in front. The
// file name stands in both entries of a variant and must be changed in both.
constexpr SEntry kEvent109[] = {
    If(When::Screen43, When::JP, Run([] { loadInstruction("ok_43_action_inst_PAC"); })),
    If(When::Screen43, When::JP, F("ok_43_action_inst_PAC.fnr")),
    If(When::Screen43, When::EN, Run([] { loadInstruction("ok_43_ENGLISH_action_inst_PAC"); })),
    If(When::Screen43, When::EN, F("ok_43_ENGLISH_action_inst_PAC.fnr")),
    If(When::Wide, When::JP, Run([] { loadInstruction("ok_action_inst_PAC"); })),
    If(When::Wide, When::JP, F("ok_action_inst_PAC.fnr")),
    If(When::Wide, When::EN, Run([] { loadInstruction("ok_ENGLISH_action_inst_PAC"); })),
    If(When::Wide, When::EN, F("ok_ENGLISH_action_inst_PAC.fnr")),
    Call(PlayerHPGaugeOFF),
    Call(PlayerHPGaugeON)};
constexpr SEntry kEvent110[] = {LV(89), U2(9, 25, 23, 23), LV(225), Call(PlayerToHarrok), Call(PlayerReturnHarrok)};
constexpr SEntry kEvent111[] = {L(297)};
constexpr SEntry kEvent112[] = {LV(90), Call(PlayerToHarrok), Call(PlayerReturnHarrok)};
// Sets the seat change flag again, after event 102, and shows the second note in the current
// language.
constexpr SEntry kEvent118[] = {S(2, 0, 0, 0),
                                S(1, 0, 0, 0),
                                S(17, 1, 2, 139),
                                S(17, 2, 2, -1),
                                If(When::JP, F(kNote2DirectionEventsStages3To7)),
                                If(When::EN, F(kNote2EnDirectionEventsStages3To7)),
                                Run(seatChangeOnDirectionEventsStages3To7)};
constexpr SEntry kEvent119[] = {S(17, 1, 2, -1)};
constexpr SEntry kEvent120[] = {S(17, 2, 2, -1)};
constexpr SEntry kEvent121[] = {S(17, 1, 2, -1)};
constexpr SEntry kEvent122[] = {LV(233)};
constexpr SEntry kEvent123[] = {LV(234)};
constexpr SEntry kEvent125[] = {L(498), V("GDE_SP_053_A.osq", kForce)};
// Sets the status to 1 and does not release it; that is left to event 127. Between the two events
// the game stays in that status unless other code changes it.
constexpr SEntry kEvent126[] = {
    Call(PlayerToHarrok),         S(17, 1, 2, 0), S(17, 2, 2, -1), L(500), V("GDE_SP_055_A.osq", kForce), L(464),
    V("GDE_SP_019_G.osq", kForce)};
// Releases the status raised by event 126. If a story scene is running at that moment the result
// is 2 and not 0.
constexpr SEntry kEvent127[] = {Call(PlayerReturnHarrok), LV(224), T(0.0f, 0.0f, 35.0f, 1, 0), S(4, 0, 0, 0),
                                S(17, 1, 2, 0)};
// The scene function queues nothing, so scene 46 runs by itself.
constexpr SEntry kEvent128[] = {Run(sceneOfTheMantis)};
constexpr SEntry kEvent129[] = {L(239), L(470), L(471), S(17, 1, 1, 113), S(9, 3, 192, 0)};
constexpr SEntry kEvent130[] = {L(416), If(When::JP, F(kNote1DirectionEventsStages3To7)),
                                If(When::EN, F(kNote1EnDirectionEventsStages3To7))};
constexpr SEntry kEvent131[] = {LV(243)};
constexpr SEntry kEvent132[] = {Call(PlayerToHarrok), Call(PlayerReturnHarrok)};
constexpr SEntry kEvent134[] = {S(7, 1, 1, 60)};
// Opening half of a pair: the status raised here is released by event 138.
constexpr SEntry kEvent137[] = {Call(PlayerToHarrok), LV(340), LV(103)};
constexpr SEntry kEvent138[] = {Call(PlayerReturnHarrok), L(247), L(342), L(343), S(2, 2, 0, 0), S(1, 1, 0, 0)};
// The left and right cues are two separate sound requests with their own ids, so both callbacks
// are needed for the full effect.
constexpr SEntry kEvent139[] = {Call(SetElephantSE_L), Call(SetElephantSE_R)};
constexpr SEntry kEvent140[] = {L(344), L(417), L(345), L(346), L(347), S(9, 3, 79, 0)};
constexpr SEntry kEvent141[] = {Run(setPieceSignboard), Uv(1, 1), Uv(2, 3), S(7, 0, 1, 150), S(17, 1, 3, -1)};
constexpr SEntry kEvent142[] = {Uv(5, 8), S(7, 0, 1, 60)};
// Raises and releases the status inside the event, in the order that leaves it released.
constexpr SEntry kEvent143[] = {
    Call(PlayerToHarrok), Call(PlayerReturnHarrok), L(366), V(537), LV(351), LV(352), LV(353)};
constexpr SEntry kEvent144[] = {LV(251), U2(2, 21, 0, 0)};
constexpr SEntry kEvent145[] = {If(When::JP, F(kNote2DirectionEventsStages3To7)),
                                If(When::EN, F(kNote2EnDirectionEventsStages3To7))};
constexpr SEntry kEvent146[] = {Run(setPieceRiver)};
constexpr SEntry kEvent147[] = {L(498), V("GDE_SP_053_A.osq", kForce)};
constexpr SEntry kEvent150[] = {SoundFade(160, 60, 0), SoundFade(161, 60, 0)};
// Scene 54 is started and 55 queued behind it.
constexpr SEntry kEvent152[] = {Run(sceneOfTheRiver)};
// Raises the status that event 155 releases; the text and sound entries of both events fall into
// that stretch or at its end.
constexpr SEntry kEvent154[] = {Call(PlayerToHarrok), L(366), V(537), LV(367)};
constexpr SEntry kEvent155[] = {LV(110), LV(368),          Call(PlayerReturnHarrok), V(539),
                                V(541),  U1(8, 21, 18, 0), U2(8, 20, 18, 0)};
// CreatPlant reads the vehicle's matrix and position when it is called, so moving this entry in
// time also moves the place where the plant boss appears. If there is no vehicle at that moment no
// boss is created.
constexpr SEntry kEvent156[] = {L(475),
                                L(434),
                                L(476),
                                L(477),
                                L(478),
                                L(479),
                                L(480),
                                L(111),
                                L(435),
                                S(7, 2, 1, 30),
                                S(19, 1, -1, 0),
                                S(19, 1, 0, 0),
                                S(8, 1, 1, 0),
                                A(1, 150),
                                S(19, 2, -1, 0),
                                S(19, 2, 0, 0),
                                A(1, 200),
                                S(8, 1, 1, 1),
                                If(When::JP, F(kNote2DirectionEventsStages3To7)),
                                If(When::EN, F(kNote2EnDirectionEventsStages3To7)),
                                Call2(CreatPlant)};
constexpr SEntry kEvent157[] = {L(481), V("GDE_SP_036_A.osq"), P("si_cam_sp_rolling_drum_a.ixo", 530.0f, kAttach),
                                S(3, 0, 0, 0), S(1, 0, 0, 0)};
constexpr SEntry kEvent158[] = {LV(436), LV(482), LV(483), LV(112), LV(256), U1(6, 20, 0, 0)};
constexpr SEntry kEvent159[] = {L(498), V("GDE_SP_053_B.osq", kForce)};
constexpr SEntry kEvent160[] = {LV(484), P("si_cam_sp_rolling_drum_b.ixo", 170.0f, kAttach), S(3, 0, 0, 0),
                                S(1, 0, 0, 0)};
// Stops the last stage's continue first and sets the stage ratio to 70 at the end. Event 167 makes
// the same stop call again.
constexpr SEntry kEvent161[] = {Run(lastStageContinueStop),
                                A(1, 360),
                                S(7, 0, 1, 310),
                                Act(10),
                                L(125),
                                L(485),
                                L(486),
                                L(487),
                                L(488),
                                L(136),
                                L(489),
                                L(490),
                                Run(stageRatio70)};
constexpr SEntry kEvent162[] = {S(17, 2, 2, 0), L(472), L(473), L(474), L(429)};
constexpr SEntry kEvent164[] = {L(260), L(397), L(261), L(262), L(399), L(263), L(400), L(117)};
// Only raises the status. Event 166 has to follow to release it.
constexpr SEntry kEvent165[] = {Call(PlayerToHarrok)};
// Closing half of event 165, with two entries added to the release.
constexpr SEntry kEvent166[] = {Call(PlayerReturnHarrok), LV(401), LV(402)};
constexpr SEntry kEvent167[] = {Run(lastStageContinueStop),          U1(8, 22, 20, 0), U2(8, 22, 20, 0), V(539), V(541),
                                P("si_cam_st6_b.ixo", 200.0f, kEnd0)};
constexpr SEntry kEvent168[] = {L(123), L(269), L(125), L(271), L(126), L(127), L(272), L(129), L(273)};
// Runs lastShot, which puts both players into the pachinko mode and starts their last shot, so no
// separate mode callback is needed in this event.
constexpr SEntry kEvent169[] = {Run(lastShot)};
// Two alternative lists in one event, told apart by the condition on every entry. Entries 133, 277
// and 278 occur in both lists and have to be kept in both. An entry added without a condition
// would run in either case. The scene function stands first in each list.
constexpr SEntry kEvent171[] = {If(When::NoResult, Run(scenesOfNoResult)),
                                If(When::NoResult, L(132)),
                                If(When::NoResult, L(133)),
                                If(When::NoResult, L(277)),
                                If(When::NoResult, L(278)),
                                If(When::NoResult, L(280)),
                                If(When::NoResult, L(403)),
                                If(When::NoResult, L(404)),
                                If(When::Result, Run(scenesOfAResult)),
                                If(When::Result, L(133)),
                                If(When::Result, L(277)),
                                If(When::Result, L(278)),
                                If(When::Result, L(279)),
                                If(When::Result, L(134))};
// Good ending.
constexpr SEntry kEvent174[] = {
    Run(stopMusic),
    L(491, 1.18f, 4.38f),
    L(492, 6.43f, 8.23f),
    L(395, 13.42f, 19.28f),
    L(396, 19.29f, 22.01f),
    L(259, 22.02f, 23.2f),
    S(7, 0, 1, 30, 1.26667f),
    S(7, 2, 1, 60, 4.53333f),
    A(4, 60, 4.53333f),
    S(9, 2, 19, 0, 8.66667f),
    A(1, 127, 18.9f),
    L(440, 26.0f, 29.0f),
    V("MIR_SP_110_A.osq", 26.0f, 29.0f, kForce),
    Call2(SetSpecialGoodEnding, 24.483f),
};
// Bad ending.
constexpr SEntry kEvent175[] = {
    Run(stopMusic),
    L(493, 1.1f, 1.46f),
    L(494, 2.32f, 4.19f),
    L(495, 5.35f, 7.43f),
    L(395, 13.38f, 19.28f),
    L(396, 19.29f, 21.19f),
    L(437, 21.17f, 24.29f),
    S(7, 2, 1, 60, 1.23333f),
    S(7, 0, 1, 60, 13.81667f),
    A(1, 128, 18.9f),
    L(502, 26.0f, 30.0f),
    V("GDE_SP_057_A.osq", 26.0f, 30.0f, kForce),
    Call2(SetSpecialBadEnding, 24.483f),
};
// Relies on the files event 97 loaded for the same screen shape. The conditions must match those
// of that event, since just one of the two pairs is loaded there.
constexpr SEntry kEvent176[] = {If(When::Screen43, F("ok_43_auth_fadeout.fnr")),
                                If(When::Wide, F("ok_auth_fadeout.fnr"))};

// Holds the rows for ids 85 to 176 and follows the same rule as the table of the earlier stages:
// an array counts only once it has a row, and the id is written out because there are gaps, for
// instance 86, 89 and 100. An id must not be given in both tables, as the ranges are meant to meet
// at 84 and 85.
constexpr SEvent kEventsDirectionEventsStages3To7[] = {
    {85, kEvent85},   {87, kEvent87},   {88, kEvent88},   {90, kEvent90},   {91, kEvent91},   {94, kEvent94},
    {95, kEvent95},   {96, kEvent96},   {97, kEvent97},   {98, kEvent98},   {99, kEvent99},   {101, kEvent101},
    {102, kEvent102}, {103, kEvent103}, {104, kEvent104}, {105, kEvent105}, {106, kEvent106}, {109, kEvent109},
    {110, kEvent110}, {111, kEvent111}, {112, kEvent112}, {118, kEvent118}, {119, kEvent119}, {120, kEvent120},
    {121, kEvent121}, {122, kEvent122}, {123, kEvent123}, {125, kEvent125}, {126, kEvent126}, {127, kEvent127},
    {128, kEvent128}, {129, kEvent129}, {130, kEvent130}, {131, kEvent131}, {132, kEvent132}, {134, kEvent134},
    {137, kEvent137}, {138, kEvent138}, {139, kEvent139}, {140, kEvent140}, {141, kEvent141}, {142, kEvent142},
    {143, kEvent143}, {144, kEvent144}, {145, kEvent145}, {146, kEvent146}, {147, kEvent147}, {150, kEvent150},
    {152, kEvent152}, {154, kEvent154}, {155, kEvent155}, {156, kEvent156}, {157, kEvent157}, {158, kEvent158},
    {159, kEvent159}, {160, kEvent160}, {161, kEvent161}, {162, kEvent162}, {164, kEvent164}, {165, kEvent165},
    {166, kEvent166}, {167, kEvent167}, {168, kEvent168}, {169, kEvent169}, {171, kEvent171}, {174, kEvent174},
    {175, kEvent175}, {176, kEvent176},
};

}  // namespace

// A view of static data like its counterpart for stages 1 and 2: valid for the whole run and not
// owned by the caller.
std::span<const SEvent> eventsOfStages3To7() { return kEventsDirectionEventsStages3To7; }

}  // namespace dirscript
