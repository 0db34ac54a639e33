// The enemy group registry in a running game on a ride board: keys, member
// numbers, counts, the centre candidates and the water striders' manager
// group with its rows, pauses, seat and camera turns and the final area.
#include "game/enemy/tests/CabinetFixture.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/task/IdManager.h"
#include "game/enemy/EnemySetup.h"
#include "game/enemy/boss/EnemyBossMantis.h"
#include "game/enemy/group/EnemyGroup.h"
#include "game/enemy/tests/GameCameraRig.h"
#include "game/player/AutoCamera.h"
#include "game/player/Vehicle.h"
#include "game/presentation/CameraManager.h"
#include "game/shell/Main.h"
#include "game/stage/StageArea.h"
#include "game/stage/StageManager.h"

namespace enemy_group_test {

namespace {

using ov::_sSerial::_sVector3d;

// Kinds 7 and 9 are "gerris" and "lethocerus" in the enemy name table. 255 is the group ID the
// manager is stored under; it sits among the ordinary groups and takes up one of the same slots.
constexpr int kGerris = 7, kBug = 9, kManager = 255;
// The action table gives its camera yaw in degrees while m_fHomeYaw holds radians, so a row's yaw
// is multiplied by this before comparing: 90 becomes about 1.571.
constexpr float kDegree = 3.14159265358979f / 180.0f;

// Tests call the registry directly and step it with frames(), because freeing slots, publishing
// centres and counting the manager's timers happen in its update and not in the calls themselves.
class EnemyGroups : public enemytest::EnemyCabinet {
 protected:
  void SetUp() override {
    EnemyCabinet::SetUp();
    ASSERT_NE(group_root, nullptr) << "made by the enemy set-up";
    // Taken once per test. A test that deletes the registry has to go back to group_root
    // afterwards, as this copy is not refreshed.
    root = group_root;
    // The game camera at the origin looking down -z: a point's distance
    // from the centre line is its |x|.
    rig = std::make_unique<enemytest::GameCameraRig>(enemytest::GameCameraRig::kKeepWindow);
    rig->pose({0, 0, 0}, {0, 0, -50});
  }
  void TearDown() override {
    // The cabinet is taken down while the rig still exists, the reverse of the order in SetUp.
    EnemyCabinet::TearDown();
    rig.reset();
  }
  // Whether the seat's last request was (position, speed): asking again
  // changes nothing.
  static bool seatAt(int position, int speed) {
    // The old target and ramp step are saved before the request is repeated, then compared. When
    // the answer is false the seat has already taken the new request, so a second call with the
    // same arguments would answer true.
    const int target = g_pSeatManager->m_iTarget, step = g_pSeatManager->m_iRampStep;
    g_pSeatManager->set(position, speed, 2);
    return g_pSeatManager->m_iTarget == target && g_pSeatManager->m_iRampStep == step;
  }
  // The key must be in the registry: a missing one gives index -1, outside the array. The
  // reference points into m_group itself, so it shows later updates for as long as the slot keeps
  // its key.
  TEnemyGroup& slot(int group, int kind) { return root->m_group[root->get_group_exist(group, kind)]; }

  TEnemyGroupRoot* root = nullptr;
  std::unique_ptr<enemytest::GameCameraRig> rig;
};

TEST_F(EnemyGroups, KeysNumberMembersAndFreeEmptySlotsAtTheNextUpdate) {
  // One group ID, two kinds: two slots that never mix.
  EXPECT_EQ(root->add_member(3, kGerris), 1);
  EXPECT_EQ(root->add_member(3, kBug), 1);
  // The other kind's member in between does not disturb the count: gerris goes 1, 2, 3 while group
  // 3 of the bug stays at 1.
  EXPECT_EQ(root->add_member(3, kGerris), 2);
  EXPECT_EQ(root->add_member(3, kGerris), 3);
  EXPECT_EQ(root->get_group_exist(3, kGerris), 0);
  EXPECT_EQ(root->check_group_exist(3, kBug), 1);
  EXPECT_EQ(root->get_group_member_num(3, kGerris), 3);
  EXPECT_EQ(root->get_group_member_num(3, kBug), 1);
  // Members leave: the count drops, numbers are never reused while the
  // slot lives, the slot goes at the next update.
  EXPECT_EQ(root->sub_member(3, kGerris), -1);
  // Three joined and one left, so two remain, yet the newcomer gets 4 and not 3. Three members are
  // now present, which is why three departures empty the slot.
  EXPECT_EQ(root->add_member(3, kGerris), 4);
  for (int i = 0; i < 3; ++i) root->sub_member(3, kGerris);
  EXPECT_EQ(root->get_group_exist(3, kGerris), 0) << "until the update";
  frames(1);
  EXPECT_EQ(root->get_group_exist(3, kGerris), -1);
  // Freeing slot 0 does not move the others, so an index stays good while its own slot lives.
  EXPECT_EQ(root->get_group_exist(3, kBug), 1);
  EXPECT_EQ(root->add_member(3, kGerris), 1) << "a new slot numbers from 1";
  EXPECT_EQ(root->get_group_exist(3, kGerris), 0);
  // Fill all 16: a 17th key changes nothing.
  for (int g = 10; root->create_group_exist(g, kGerris) >= 0; ++g) {
  }
  // Two slots were in use, so the loop filled the other 14 with groups 10 to 23 and stopped when
  // 24 was refused. This copy is what the refused calls are measured against.
  TEnemyGroup before[TEnemyGroupRoot::kSlots];
  std::copy(std::begin(root->m_group), std::end(root->m_group), before);
  EXPECT_EQ(root->add_member(99, kGerris), -1);
  EXPECT_EQ(root->create_group_exist(99, kGerris), -1);
  // A full registry answers -1 here, which is distinct from the -2 given when the manager already
  // exists.
  EXPECT_EQ(root->manager_create_group(kManager, kGerris, 4, 0), -1);
  for (int i = 0; i < TEnemyGroupRoot::kSlots; ++i) {
    EXPECT_EQ(root->m_group[i].m_iGroupID, before[i].m_iGroupID);
    EXPECT_EQ(root->m_group[i].m_iMemberNo, before[i].m_iMemberNo);
  }
  // Keys not found.
  struct NotFound {
    const char* what;
    int got, want;
  };
  // Lookups that yield a slot or a member number answer -1 for an unknown key, while counts, flags
  // and the air ID answer 0. sub_member also gives -1 for a key that exists, so its result does
  // not tell the two apart.
  for (const NotFound& n :
       {NotFound{"exist", root->get_group_exist(99, 1), -1}, NotFound{"members", root->get_group_member_num(99, 1), 0},
        NotFound{"set success", root->set_attack_success_count(99, 1, 5), 0},
        NotFound{"success", root->get_attack_success_count(99, 1), 0},
        NotFound{"add success", root->add_attack_success_count(99, 1), 0},
        NotFound{"set air", root->set_air_id(99, 1, 5), 0}, NotFound{"air", root->get_air_id(99, 1), 0},
        NotFound{"centre", root->get_center(99, 1, 1), -1}, NotFound{"sub", root->sub_member(99, 1), -1},
        NotFound{"attack check", root->manager_attack_check(99, 1), 0},
        NotFound{"enemy count", root->manager_check_enemy_count(99, 1), 0}}) {
    EXPECT_EQ(n.got, n.want) << n.what;
  }
}

TEST_F(EnemyGroups, SuccessesStopAtAHundredAndTheAirIdIsHandedOnce) {
  root->add_member(2, kBug);
  EXPECT_EQ(root->set_attack_success_count(2, kBug, 98), 1);
  // From 98 the five calls give 99, 100 and then 100 three more times. The returned 1 therefore
  // means that the group was found, not that the count rose.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(root->add_attack_success_count(2, kBug), 1);
  EXPECT_EQ(root->get_attack_success_count(2, kBug), 100);
  EXPECT_EQ(root->set_air_id(2, kBug, 17), 1);
  EXPECT_EQ(root->get_air_id(2, kBug), 17);
  // Reading the air ID clears it, so the first member to ask gets 17 and the next gets 0, the same
  // answer as for an unknown group.
  EXPECT_EQ(root->get_air_id(2, kBug), 0);
}

TEST_F(EnemyGroups, TheCentreCandidateNearestTheLineIsPublishedOnTheNextUpdate) {
  // The members are numbered 1, 2 and 3. Offers made with entry_center are gathered until the
  // update, which publishes one winner; get_center reads that published number and not the offers
  // still coming in.
  const int a = root->add_member(1, kGerris), b = root->add_member(1, kGerris), c = root->add_member(1, kGerris);
  // Without a manager group nothing is taken.
  root->entry_center(1, kGerris, a, {5, 0, -50}, 2);
  frames(1);
  EXPECT_EQ(root->get_center(1, kGerris, a), -1);
  ASSERT_EQ(root->manager_create_group(kManager, kGerris, 4, 0), 0);  // row 0: attack type 2
  // A new slot takes a candidate only after its first publication.
  const int d = root->add_member(5, kGerris);
  // The offer is close to the line and of the right type, so the -1 below can come only from the
  // slot being new.
  root->entry_center(5, kGerris, d, {1, 0, -50}, 2);
  frames(1);
  EXPECT_EQ(root->get_center(5, kGerris, d), -1);
  // The nearest to the line wins; on a tie the first offered; another
  // attack type is not taken.
  root->entry_center(1, kGerris, a, {-8, 0, -50}, 2);
  // Distances from the line are 8 for a, 3 for b and 3 for c. Height and depth do not count, so b
  // wins over c by being first. The last offer lies on the line itself but has type 1, while the
  // manager's row asks for 2.
  root->entry_center(1, kGerris, b, {3, 5, -90}, 2);
  root->entry_center(1, kGerris, c, {-3, 0, -20}, 2);
  root->entry_center(1, kGerris, a, {0, 0, -20}, 1);
  frames(1);
  // Member a asks and is told b: the answer is the group's winner, whoever asks.
  EXPECT_EQ(root->get_center(1, kGerris, a), b);
  // Nobody offered: -1 is published.
  frames(1);
  EXPECT_EQ(root->get_center(1, kGerris, a), -1);
}

TEST_F(EnemyGroups, TheManagerStepsItsRowsTurningSeatAndCameraBetweenThem) {
  VRBAutoCamera* camera = new VRBAutoCamera;
  root->add_member(1, kGerris);
  root->add_member(2, kGerris);
  // Groups 1 and 2 hold slots 0 and 1, so the manager lands in slot 2. It starts on row 0 with no
  // pause, and attacks are open at once.
  ASSERT_EQ(root->manager_create_group(kManager, kGerris, 1, 0), 0) << "made whatever the mode";
  TEnemyGroup& m = slot(kManager, kGerris);
  EXPECT_EQ(root->get_group_exist(kManager, kGerris), 2);
  EXPECT_EQ(m.m_iActionNo, 0);
  EXPECT_EQ(m.m_iActionTimer, 0);
  EXPECT_TRUE(root->manager_check_enemy_count(kManager, kGerris));
  std::vector<int> rows = {m.m_iActionNo};
  // Four changes go through the rows 1, 2, 3 and back to 0, so the wrap from the last row to the
  // first is covered.
  for (int change = 0; change < 4; ++change) {
    const int row = m.m_iActionNo;
    // Counting exactly the row's need makes the next update change the row. The number is read
    // from the table, so the test holds for other values there.
    for (int i = 0; i < GerrisGroupActionTable[row].need; ++i) root->manager_attack_count(kManager, kGerris);
    frames(1);
    // At once: the next row and a pause of 90 counted frames.
    const int next = (row + 1) % 4;
    ASSERT_EQ(m.m_iActionNo, next);
    rows.push_back(next);
    EXPECT_EQ(m.m_iActionTimer, 90);
    EXPECT_FALSE(root->manager_check_enemy_count(kManager, kGerris));
    // Frames with an enemy attacking are not counted.
    VRBEnemyAttackModule::s_iInAttackNum = 1;
    // The counter is set by hand, with no real attacker. Ten frames pass and the timer must still
    // be at 90, or the frame counts below would not fit.
    frames(10);
    VRBEnemyAttackModule::s_iInAttackNum = 0;
    EXPECT_EQ(m.m_iActionTimer, 90);
    // Seat and camera get known values inside the pause, so that a turn sent too early would be
    // seen.
    g_pSeatManager->set(0, 4, 2);
    camera->setHomeAngle(0, 90);
    // The timer goes from 90 to 61 here and to 60 in the frame after, when the new row's seat and
    // camera are sent. The next 59 frames leave 1, and the last one opens the attacks.
    frames(29);
    EXPECT_TRUE(seatAt(0, 4)) << "not turned before 30 counted frames";
    frames(1);
    const SGerrisGroupAction& r = GerrisGroupActionTable[next];
    EXPECT_TRUE(seatAt(r.seatPos, r.seatSpeed)) << "row " << next;
    EXPECT_NEAR(camera->m_fHomeYaw, r.cameraYaw * kDegree, 1e-6f);
    frames(59);
    EXPECT_FALSE(root->manager_check_enemy_count(kManager, kGerris));
    frames(1);
    EXPECT_TRUE(root->manager_check_enemy_count(kManager, kGerris)) << "attacks open after 90";
  }
  EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 3, 0}));
  camera->terminate();
}

TEST_F(EnemyGroups, TheAttackDelayBlocksAndModesActOnAnExistingManager) {
  ASSERT_EQ(root->manager_create_group(kManager, kGerris, 1, 600), 0);
  EXPECT_TRUE(root->manager_attack_check(kManager, kGerris)) << "a new manager has no delay";
  // The call answers -2 because the manager exists, but it still sets the delay of 600. That is
  // why the check fails after 599 frames and passes after 600.
  EXPECT_EQ(root->manager_create_group(kManager, kGerris, 1, 600), -2);
  frames(599);
  EXPECT_FALSE(root->manager_attack_check(kManager, kGerris));
  frames(1);
  EXPECT_TRUE(root->manager_attack_check(kManager, kGerris));
  EXPECT_EQ(root->manager_create_group(kManager, kGerris, 7, 5), -2) << "another mode: nothing";
  // Had the delay of 5 been taken from the mode 7 call, the check would fail here.
  EXPECT_TRUE(root->manager_attack_check(kManager, kGerris));
  EXPECT_EQ(root->manager_create_group(kManager, kGerris, 0, 0), -2);
  // Mode 0 frees the slot within the call, unlike a group that has lost its members, which stays
  // until the update.
  EXPECT_EQ(root->get_group_exist(kManager, kGerris), -1) << "mode 0 removes it";
  EXPECT_FALSE(root->manager_attack_check(kManager, kGerris));
  // Without a manager a centre candidate is not taken.
  const int a = root->add_member(1, kGerris);
  // This frame gives the new slot its first publication, so the refusal that follows is due to the
  // absent manager alone.
  frames(1);
  root->entry_center(1, kGerris, a, {0, 0, -10}, 2);
  frames(1);
  EXPECT_EQ(root->get_center(1, kGerris, a), -1);
}

TEST_F(EnemyGroups, TheSetUpMakesTheRegistryOnlyWhenThereIsNoneAndEndsItAtOnce) {
  // The handle is copied first because the registry is gone after the next call. No frame runs
  // before the lookup, which shows that the deletion is immediate.
  const u32 handle = root->ulHandle;
  delete_VRBEnemySetup();
  EXPECT_EQ(group_root, nullptr);
  EXPECT_EQ(ov::_sIdManager::get(handle), nullptr) << "not the running task: deleted at once";
  new_VRBEnemySetup();
  ASSERT_NE(group_root, nullptr);
  delete_VRBEnemySetup();
  auto* kept = new TEnemyGroupRoot;
  group_root = kept;
  // The member marks this registry: finding it after the set-up proves that the object was kept
  // with its contents.
  kept->add_member(4, kBug);
  new_VRBEnemySetup();
  EXPECT_EQ(group_root, kept);
  EXPECT_EQ(group_root->get_group_member_num(4, kBug), 1);
  frames(1);
  EXPECT_EQ(group_root, kept) << "one registry, running";
}

// The stage manager's areas around the current one, by name.
class FinalArea : public EnemyGroups {
 protected:
  void SetUp() override {
    EnemyGroups::SetUp();
    stage = std::make_unique<VRBStageManager>();
    ride = g_pVehicle;
    // The fixture's own vehicle stands in for the ride so that tests can set m_fDistance directly.
    g_pVehicle = &vehicle;
  }
  void TearDown() override {
    // The global pointer must leave the member vehicle before the fixture goes, or it would point
    // at a destroyed object.
    g_pVehicle = ride;
    stage.reset();
    EnemyGroups::TearDown();
  }
  // Offsets run from -3 to 3 and map to entries 0 to 6, so the current area is entry 3. The stage
  // manager keeps a pointer to the entry, which is why the array belongs to the fixture and is
  // declared before the manager.
  void name(int n, const char* part) {
    areas[n + 3] = {};
    areas[n + 3].partName = part;
    stage->getStageAreaDataPtr(n)->pArea = &areas[n + 3];
  }
  _sm_stage_data_tbl areas[7] = {};
  std::unique_ptr<VRBStageManager> stage;
  acpVehicle vehicle;
  acpVehicle* ride = nullptr;
};

TEST_F(FinalArea, AreaNamesAroundTheCurrentOne) {
  const char* names[] = {"parts01a", "parts01b", "parts01c", "parts02a", "parts02b", "parts02c", "parts03a"};
  for (int n = -3; n <= 3; ++n) name(n, names[n + 3]);
  for (int n = -3; n <= 3; ++n) EXPECT_STREQ(get_stage_part_name(n), names[n + 3]) << n;
  EXPECT_STREQ(get_stage_part_name(4), "");
  stage->getStageAreaDataPtr(2)->pArea = nullptr;
  EXPECT_STREQ(get_stage_part_name(2), "") << "no such area";
  stage.reset();
  EXPECT_STREQ(get_stage_part_name(0), "") << "no stage manager";
}

TEST_F(FinalArea, NearTheLastAreaTheFinalSettingIsSentOnceNoEnemyAttacks) {
  VRBAutoCamera* camera = new VRBAutoCamera;
  name(0, "parts02b");
  name(1, "parts02c");
  ASSERT_EQ(root->manager_create_group(kManager, kGerris, 4, 0), 0);
  TEnemyGroup& m = slot(kManager, kGerris);
  // The limit itself does not count as near: 25.0 leaves the flag down and 25.5 raises it.
  vehicle.m_fDistance = 25.0f;
  frames(3);
  EXPECT_FALSE(m.m_bFinalNear) << "not past frame 25";
  vehicle.m_fDistance = 25.5f;
  // An attack in progress separates the two steps. Nearness is noted at once, while the seat
  // request waits until the number of attackers is 0.
  VRBEnemyAttackModule::s_iInAttackNum = 1;
  frames(1);
  EXPECT_TRUE(m.m_bFinalNear);
  frames(5);
  EXPECT_FALSE(m.m_bFinalSeat) << "an enemy attacks";
  // A different request is placed first, so the final one, position 4 at speed 4, can be told from
  // what was there.
  g_pSeatManager->set(0, 1, 2);
  VRBEnemyAttackModule::s_iInAttackNum = 0;
  frames(1);
  EXPECT_TRUE(m.m_bFinalSeat);
  EXPECT_TRUE(seatAt(4, 4));
  EXPECT_NEAR(camera->m_fHomeYaw, 0.0f, 1e-6f);
  // The seat is changed again after the final setting. If the manager sent it every frame, this
  // request would be overwritten within the five frames.
  g_pSeatManager->set(0, 1, 2);
  frames(5);
  EXPECT_TRUE(seatAt(0, 1)) << "sent once";
  // Inside "parts02c" the rows stand still.
  name(0, "parts02c");
  const int row = m.m_iActionNo;
  for (int i = 0; i < 4; ++i) root->manager_attack_count(kManager, kGerris);
  frames(3);
  EXPECT_EQ(m.m_iActionNo, row);
  camera->terminate();
}

TEST_F(FinalArea, BeingInTheLastAreaIsNearWhateverTheFrame) {
  name(0, "parts02c");
  ASSERT_EQ(root->manager_create_group(kManager, kGerris, 4, 0), 0);
  frames(1);
  EXPECT_TRUE(slot(kManager, kGerris).m_bFinalNear);
}

}  // namespace

}  // namespace enemy_group_test
