// vrbFenwirth (g_pFenwirth): the game-wide table of running layouts. Game
// code starts a layout by its data number (the bank manager's index of a
// loaded ".fnd"/".fnr" pair), gets back a slot, steers the slot's fields
// (visibility, scale, pause behaviour) and frees it; once per frame the main
// object calls exec, which steps every running trunk, and draw.
//
//   const int data = g_pFenwirth->getDataNo("/ok_sp_game.fnr", 0);
//   const int slot = g_pFenwirth->set(data);        // a negative data number comes back unchanged
//   g_pFenwirth->m_slot[slot].bVisible = false;     // while slot is 0..254
//   g_pFenwirth->del(slot);                         // -1 ignored
//
// Slots 0 to 244 are handed out; 245 to 254 are a reserve getNo never hands
// out. With none free, getNo says "too much Fenwirth" and reuses the first
// running game effect placed by value (move type 1, draw group 0); without
// one it releases what it reserved and answers -1, no slot, and set starts
// nothing. del and every accessor ignore numbers outside 0 to 254.
//
// The table creates the story-scene player g_pFNScene in init and destroys
// it in finish; init also allocates every slot's trunk storage once, and
// trunks are built and destroyed in place.
//
// A slot may follow vectors or a matrix (the set overloads keep the
// pointers or copies the move type asks for) and may be bound to an owner:
// with bOwnerCheck set and ulOwnerId an _sIdManager handle, a slot that
// follows something (move types 2, 3, 4 and 7) is freed by the first exec
// after the owner's handle went stale. An ended slot is freed by the next
// exec unless bKeep is set (false on a free slot; set(data, matrix, keep)
// and the owners set it). Delayed requests (addRequest) wait their delay in
// exec frames; type 0 then frees its slot.
//
//   vrbFenwirth::SRequest request(0, slot, 330);   // free the slot in 330 frames
//   g_pFenwirth->addRequest(request);
//
// Each frame exec places every running trunk by its slot's move type:
// 1 to 4 look along the direction (value or followed) from the position,
// 5 turns by Euler angles (T * Ry * Rx * Rz, radians), both scaled by fScale
// (rotation only) and coloured by the slot's colour, and replaced by the
// followed matrix when pMatrix is set; 7 copies the followed matrix; 0, 6
// and 8 are left alone (6 is not stepped either: its owner steps it). A
// game effect (draw group 0) that follows a position is freed when that
// position becomes exactly (0, 0, 0) or NaN, or its followed direction NaN
// (move type 4); the NaN cases print which component it was.
//
// The frame around the slots: exec first steps the layout runtime and
// points the layout layer's render environment at the camera attached to
// that layer; draw opens the runtime's packet lists before the slots and
// lets it draw its texts and run its deferred deletion after them. init
// hands the shader frame the 2D projection of render layer 1's camera.
//
// The game's effects by kind (FenwirthEffect.cpp, FenwirthMoveEffect.cpp)
// are constant tables of layout files keyed by surface material, enemy kind
// or set-piece number; each start is a game effect (draw group 0) placed by
// value (move type 1) unless its row says otherwise, and a file the banks
// lack, or a full table, starts nothing. An effect closer to the layout
// layer's camera than g_fEffectCD uses its near variant. The boss life
// meter and the target sights (FenwirthSight.cpp) are slots their owners
// place and step themselves (move type 6).
//
// Virtual resources (FenwirthVirtualResource.cpp): before a stage's story
// scenes play, the models its scene layouts name by virtual resource id are
// put into those layouts' resource slots, each with its shadow role, and the
// stage's opening scenes are queued on the scene player.
//
// Main thread only; the main object owns the table.
#pragma once

#include <list>

#include "base/platform/Types.h"
#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/text/FontDef.h"
#include "layout/Vud/TesmirTextTable.h"
#include "game/shell/Loop.h"

class FnkDataInst;
class FnkTrunk;
class vrbFNScene;
namespace ixo {
class SceneObject;
}  // namespace ixo
namespace ov::_sSerial {
class _sBone;
}  // namespace ov::_sSerial
struct VRBSightEntry;
class VRBEnemyBase;
class VRBEnemyLifeMeterModule;
class acpVehicle;

class vrbFenwirth : public mtrLoop {
 public:
  static constexpr int kSlotNum = 255;
  static constexpr int kReserveFirst = 245;  // slots 245..254: never handed out by getNo
  static constexpr int kNoSlot = -1;

  enum MOVE_TYPE : s32 {
    MOVE_NONE = 0,       // the trunk keeps its matrix (HUD pieces)
    MOVE_POS_DIR = 1,    // position and direction by value
    MOVE_POS_PDIR = 2,   // position by value, followed direction
    MOVE_PPOS_DIR = 3,   // followed position, direction by value
    MOVE_PPOS_PDIR = 4,  // both followed
    MOVE_EULER = 5,      // position and Euler angles by value
    MOVE_OWNER = 6,      // placed and stepped by its owner
    MOVE_MATRIX = 7,     // a followed matrix
    MOVE_SCENE = 8,      // story-scene layouts, placed by the scene player
  };

  enum STATE : s32 { STATE_FREE = 0, STATE_RESERVED = 1, STATE_RUNNING = 2, STATE_ENDED = 3 };

  struct SSlot {
    FnkTrunk* pTrunk;  // storage for one trunk, kept from init to finish
    s32 iState;
    MOVE_TYPE eMoveType;
    s32 iDataNo;
    s32 iTrunkNo;                       // the trunk of the layout data handed to FnkTrunk::Start
    s32 iDrawGroup;                     // 1 HUD and screen pieces, 0 game effects
    bool bOwnerCheck;                   // freed once ulOwnerId no longer resolves
    u32 ulOwnerId;                      // the owner's _sIdManager handle
    ov::_sSerial::_sVector3d* pPos;     // followed position (caller-owned)
    ov::_sSerial::_sVector3d* pDir;     // followed direction (caller-owned)
    ov::_sSerial::_sVector3d vPos;      // position by value
    ov::_sSerial::_sVector3d vDir;      // direction by value (Euler angles for move type 5)
    ov::_sSerial::_sMatrix34* pMatrix;  // followed matrix (caller-owned)
    f32 fScale;
    u8 color[4];     // blue, green, red, alpha
    f32 fSpeed;      // the step handed to the trunk each frame
    bool bPausable;  // stops during the continue and stage-score pauses
    bool bVisible;
    bool bKeep;  // an ended slot waits for its owner's del
  };

  // Runs init().
  vrbFenwirth();
  // Runs finish().
  ~vrbFenwirth() override;

  // Creates the story-scene player, allocates the trunk storage, frees
  // every slot and looks up the preloaded hit-effect data numbers.
  void init() override;
  // The frame's step: the scene player's step, ended slots freed (unless
  // kept or story-scene), bound slots of a stale owner freed, running trunks
  // stepped by their speed unless paused; then the delayed requests.
  void exec() override;
  // Carries out the queued requests, destroys the story-scene player, frees
  // every slot and releases the trunk storage; init must run again before
  // the table is used.
  void finish() override;
  // Draws the running slots (HUD group first, then effects), marks the
  // ended ones, then the scene player's after-step and models.
  void draw();

  // A delayed request: once iDelay exec frames have passed (a delay of 1 or
  // less: at the next exec) type 0 frees iSlot and type 1 shows the running
  // and ended slots of the dialogue layout "serihu.fnr"; other types do
  // nothing.
  struct SRequest {
    SRequest(int type, int slot, int delay) { set(type, slot, delay); }
    void set(int type, int slot, int delay) {
      iDelay = delay;
      iType = type;
      iSlot = slot;
    }
    s32 iDelay;
    s32 iType;
    s32 iSlot;
  };
  static constexpr int kRequestFree = 0;
  static constexpr int kRequestShowDialogue = 1;

  // Columns and entries of the preloaded hit-effect data numbers.
  static constexpr int kHitColumns = 2;  // ground, water
  static constexpr int kHitEntries = 64;
  static constexpr int kHitMachineGun = 0;  // "ny_machinegun01.fnr"
  static constexpr int kHitMetal = 9;       // "ny_hit_metal01.fnr"

  // Starts a layout at the origin with move type 0 and trunk 0, or with the
  // move type and trunk given. A negative data number comes back unchanged
  // and starts nothing; -1 when no slot could be had.
  int set(int dataNo);
  int set(int dataNo, MOVE_TYPE moveType, int trunkNo = 0);
  // Move type 1 following pos as both position and direction, trunk 0.
  int set(int dataNo, ov::_sSerial::_sVector3d* pos);
  // The same, following position and direction vectors (pointers) or placed
  // at copies of them, as the parameter types say; scale 1. The pointed-to
  // vectors must outlive the slot.
  int set(int dataNo, ov::_sSerial::_sVector3d* pos, ov::_sSerial::_sVector3d* dir, MOVE_TYPE moveType, int trunkNo);
  // The scale pointer of this form is not read: its scale stays 1.
  int set(int dataNo, ov::_sSerial::_sVector3d* pos, ov::_sSerial::_sVector3d* dir, float* scale, MOVE_TYPE moveType,
          int trunkNo);
  int set(int dataNo, ov::_sSerial::_sVector3d* pos, const ov::_sSerial::_sVector3d& dir, MOVE_TYPE moveType,
          int trunkNo);
  int set(int dataNo, const ov::_sSerial::_sVector3d& pos, ov::_sSerial::_sVector3d* dir, MOVE_TYPE moveType,
          int trunkNo);
  int set(int dataNo, const ov::_sSerial::_sVector3d& pos, const ov::_sSerial::_sVector3d& dir, MOVE_TYPE moveType,
          int trunkNo);
  // By value with the scale the pointer gives (1 for a null pointer).
  int set(int dataNo, const ov::_sSerial::_sVector3d& pos, const ov::_sSerial::_sVector3d& dir, const float* scale,
          MOVE_TYPE moveType, int trunkNo);
  // Following a matrix (move type 7, trunk 0), kept after its end when keep
  // is set. The matrix must outlive the slot.
  int set(int dataNo, ov::_sSerial::_sMatrix34* matrix, bool keep);
  // Binds a running slot to an owner task's handle (see above); ignored for
  // a slot number out of range.
  void setOwner(int slot, u32 ownerId);

  // Queues a copy of the request; exec walks the queue after the slots.
  void addRequest(const SRequest& request);
  // Carries a request out now.
  void doRequest(const SRequest& request);
  // Carries out every queued request now, whatever its delay, and empties
  // the queue (finish does this).
  void finishRequest();
  int getRequestNum() const { return static_cast<int>(m_requests.size()); }

  // Set pieces 0 to 25 at a position and direction (a zero direction for
  // P, the origin as well for the plain form). 15 looks from pos at the
  // camera, 16 starts at the origin without placement, 24 and 25 have near
  // variants; 20 and other numbers start nothing.
  void beginSpecialEffectPV(int n, const ov::_sSerial::_sVector3d& pos, const ov::_sSerial::_sVector3d& dir);
  void beginSpecialEffectP(int n, const ov::_sSerial::_sVector3d& pos);
  void beginSpecialEffect(int n);
  // The ride vehicle's wakes, called by its boat, tube and helicopter steps
  // each frame (FenwirthMoveEffect.cpp). Nothing while a story scene is
  // requested or plays. The boat first zeroes the vehicle's vertical
  // velocity, then on every 7th engine frame while it moves horizontally
  // starts "ny_boatside01.fnr" and "ny_boatback01.fnr" at the position
  // plus the velocity, looking along the velocity; the tube on every 13th
  // while it moves "mn_slope01.fnr" at the position; the helicopter on
  // every 480th "mn_splashwave01.fnr" at the position's x and z on the
  // water height 0.
  void beginMoveEffect(acpVehicle* vehicle);
  // An enemy's movement effect on a ground material (dust, splashes) at a
  // position and direction; combinations without a row print "no move
  // effect". beginJampEffect starts nothing (a jump has no effect yet) and
  // says so for kinds whose jumps are not known to be silent.
  void beginMoveEffectPV(VRBEnemyBase* enemy, int ground, const ov::_sSerial::_sVector3d& pos,
                         const ov::_sSerial::_sVector3d& dir);
  void beginMoveEffectP(VRBEnemyBase* enemy, int ground, const ov::_sSerial::_sVector3d& pos);
  void beginJampEffect(VRBEnemyBase* enemy);
  // The impact of a weapon (1 machine gun, 3 slingshot) on a surface
  // material (the low byte of a collision type word) at a position, and for
  // those two weapons its positioned impact sound, also when the layout is
  // missing. BODY, undefined and unknown materials start and play nothing.
  void beginWeaponHitEffectPV(int weapon, int material, const ov::_sSerial::_sVector3d& pos,
                              const ov::_sSerial::_sVector3d& dir);
  void beginWeaponHitEffectP(int weapon, int material, const ov::_sSerial::_sVector3d& pos);
  // An enemy's hit effect at the last collision point: kind 0 normal, 1
  // without damage, 2 weak-point hit, 3 weak-point break; hitDir is the
  // shot's travel direction, from which some kinds take a deflection.
  void beginHitEffect(int type, VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& hitDir);
  void beginHitEffectNormal(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& hitDir);
  void beginHitEffectNoDamage(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& hitDir);
  void beginHitEffectSightHit(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& hitDir);
  void beginHitEffectSightBreak(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& hitDir);
  // An enemy's death effect by its kind, mostly following its centre until
  // its task ends; fish and horsefly deaths start at most ten a frame.
  void beginDeathEffect(VRBEnemyBase* enemy);
  // The reference species (kind 29) has no effect rows of its own: its hits
  // and deaths show the spider's and say on the console each time that the
  // kind has none ("no hit effect normal", "no death effect"). A program
  // whose course uses it in place of species not built yet says so once at
  // its start and turns these repeats off for that kind (true); kinds past
  // the list still say it. Off until set; main thread only.
  static void setReferenceSpeciesStandsIn(bool standsIn);
  // A swarm wiped out: the fly swarm's burst at pos.
  void beginAllDeathEffect(VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos);
  // The screen overlay of a hit on the players: a trunk of "ok_sp_game.fnr"
  // chosen by the attack type, the enemy's kind (enemy may be null) and a
  // draw of the random generator, at pos rolled by angle radians. It pauses
  // with the play only inside the attract mode's how-to-play sequence.
  enum ATTACK_TYPE : s32 {};
  void setPlayerDamageEffect(ATTACK_TYPE type, VRBEnemyBase* enemy, const ov::_sSerial::_sVector3d& pos,
                             float angle);
  // Reserves a slot (see above).
  int getNo();
  // Starts the layout on a reserved slot: the slot's trunk is built in place
  // and started on the data's instance, the slot runs.
  void makeTrunk(int slot, int dataNo, int moveType, int trunkNo);
  // Starts trunk 0 of a layout at the origin (move type 0) and its branch
  // of that id; a negative data number comes back unchanged.
  int startBranch(int dataNo, int branch);
  // Frees a slot; negative (and past the last) numbers are ignored.
  void del(int slot);
  // Writes the slot trunk's coordinate matrix (for move types that do not
  // place it themselves).
  void setMasterMatrix(int slot, const ov::_sSerial::_sMatrix44& matrix);
  // Frees every running or ended game effect (draw group 0).
  void effectDelete();
  // Shows / hides every running or ended game effect (draw group 0).
  void effectDispON();
  void effectDispOFF();
  // Arrangement hooks of the demo course: they do nothing.
  void HarrokCreateArrangeObject(ov::_sSerial::_sBone* /*bone*/, ov::_sSerial::_sMatrix34* /*matrix*/) {}
  void HarrokDeleteArrangeObject() {}
  // The bank manager's data number of a loaded layout resource, or -1.
  int getDataNo(const char* name, int mode);
  // The slot trunk's elapsed time, truncated; 0 for -1 or a slot without a
  // trunk.
  int getNowTime(int slot) const;
  // The end time of the slot trunk's data, truncated (negative: never
  // ends); 0 for -1 or a slot without a trunk.
  int getEndTime(int slot) const;
  // The HUD text tables whose values their users write each frame:
  // "credit" (nine texts of the coin and credit display; 6 "G", 7 "H" and
  // 8 "100" from the start), "comb" (P1, P2: the combo), "video" (two texts
  // of the story-scene clock), "comb_bonus" (P1, P2: the bonus text; P1,
  // P2: the combo that earned it) and "score" (P1, P2: the score text).
  // Every value starts as 0, an empty text for a text; string values point
  // at their users' own buffers. The tables themselves are the layout
  // runtime's, read from the layouts: "credit" from the system layout
  // ("ok_43_system.fnr" with the 4:3 screens, g_iScreenMode not 0, else
  // "ok_system.fnr"), the others from "ok_sp_game.fnr".
  enum TEXT_TABLE : s32 { TEXT_CREDIT, TEXT_COMB, TEXT_VIDEO, TEXT_COMB_BONUS, TEXT_SCORE, TEXT_TABLE_NUM };
  static constexpr int kTextValueMax = 9;
  static constexpr int kTextValueNum[TEXT_TABLE_NUM] = {9, 2, 2, 4, 2};
  // Attaches a table's values to the running layout of a slot; nothing for
  // no slot, a slot without a running trunk or a layout without the table.
  void bindText(int slot, TEXT_TABLE table);
  ov::_sFontDef::Variant* getTextValues(TEXT_TABLE table) { return m_textValue[table]; }
  // The runtime's table of that name in the layout now loaded, or null (no
  // such layout, or it has no such table). Looked up on each call, so that
  // a bank loaded after init or released and loaded again is seen and no
  // table of a released layout is kept.
  tesmir_text_table_palvoren::TesmirTextTable* getTextTable(TEXT_TABLE table) const;
  // The boss life meter (FenwirthSight.cpp): three slots of
  // "ok_sp_game.fnr" held in the meter record, the current-life bar (trunk
  // 9) and the trailing bar (21) placed and stepped by calcEnemyLifeMeter,
  // the frame (10) left to exec. The meter shows while its switch is on, no
  // instruction layout is up and no story scene plays. Slots that are
  // negative (the layout missing) are left alone.
  void initEnemyLifeMeter(VRBEnemyLifeMeterModule* meter);
  void calcEnemyLifeMeter(VRBEnemyLifeMeterModule* meter);
  void switchEnemyLifeMeter(VRBEnemyLifeMeterModule* meter);
  void delEnemyLifeMeter(VRBEnemyLifeMeterModule* meter);
  // Target sights (FenwirthSight.cpp). initSight makes a sight's reticle
  // (trunk 17) and time ring (trunk 16) of "ok_sp_game.fnr", move type 6,
  // hidden. calcSight, once a frame after the owner projected the sight,
  // shows both at its screen position (HUD coordinates centred on the
  // window, y up) scaled by size / 88.32 while the sight is on and in
  // front of the camera, picks the reticle's look (branches 1 to 5) by the
  // sight's type and life, colours it, and runs the ring forward to time
  // (percent, at most 100); it never runs backward. resetSight restarts the
  // ring at a time. delSight frees both slots and sets them to -1; a slot
  // the table already freed is reported and kept.
  void initSight(VRBSightEntry* sight);
  void calcSight(VRBSightEntry* sight, float size, float time);
  void resetSight(VRBSightEntry* sight, float time);
  void delSight(VRBSightEntry* sight);

  // Shows / hides every running or ended slot of the dialogue layout
  // "serihu.fnr"; nothing when that layout is not loaded.
  void serihuDispON();
  void serihuDispOFF();
  // Queues the stage's opening scenes on the scene player as its
  // startOpening does (stage 1: 4; 2: 24; 3: 40; 5: 47; 6: 56 and 57; 7: 73
  // to 78) and sets its start-wait flag; other stages, or no player, change
  // nothing.
  void preSetVirtualResource(int stage);
  // Binds the stage's rows of the virtual resource table into the stage's
  // scene layout (stage 4: "scene/affinity/affinity43.fnr" with the 4:3
  // layouts, else "scene/affinity/affinity.fnr"); stage 1 also binds id 14
  // into "mn_spiderrising.fnr", whatever became of its own layout. A layout
  // the bank has not loaded (data number 0 or below, or no data instance)
  // binds nothing; so does a stage without rows.
  void setVirtualResource(int stage);
  // Binds row `id` (0 to 98) of the virtual resource table: the row's model,
  // when the bank has it loaded, goes into every resource slot of that id
  // of the instance, and the model's database takes the row's shadow role.
  // A model not loaded is skipped silently; an instance without a slot of
  // that id prints "OverwriteResourceInstance Failed [path][id]" on the
  // error console and takes no role. A null instance or an id outside the
  // table binds nothing.
  void setVirtualResourceData(FnkDataInst* instance, int id);
  static constexpr int kVirtualResourceNum = 99;

  // Starts the blade blur "qv_mantis_blur01.fnr" (loading its pair first)
  // on the world matrices of nodes 14 and 17 of an animated model: for each
  // node, on the first tree that has it, following the matrix and kept
  // after its end. A node no tree has, or the layout missing, starts
  // nothing. The kind is not read. Returns 0.
  enum COORDINATE_OBJ : s32 {};
  int SetCoordinateObject(ixo::SceneObject* object, COORDINATE_OBJ kind);

  // Debug aids (FenwirthDebug.cpp). checkFNDatabase adds the running and
  // ended slots of each data number to g_fn_count; getNo does it once, at
  // the first crowded start after init, after clearing the counters.
  // TestEffect starts a layout the test spawner's way: mode 0 at the origin
  // (move type 0), 1 or 5 at g_testfn_p looking along (or turned by)
  // g_testfn_v with move type 1 or 5; trunk g_testfn_trunkNo; other modes
  // and negative data numbers start nothing. Returns the slot or -1.
  void checkFNDatabase();
  int TestEffect(int dataNo);

  SSlot m_slot[kSlotNum] = {};
  // The HUD's scale for the window: 768 / the window height (1 without a
  // window height), set by init.
  f32 m_fScreenScale = 1.0f;
  // Preloaded hit-effect data numbers by surface material + 1, -1 when the
  // file is not loaded (see above for what is looked up).
  s32 m_iHitEffectData[kHitColumns][kHitEntries] = {};

 private:
  void initText();
  // exec's runtime step and layout camera; init's 2D projection.
  void updateRuntime();
  void copyProjection();

  void freeSlot(SSlot& slot);
  // Places the trunk by the slot's move type before its step; false when
  // the slot was freed instead (a followed position gone to zero or NaN).
  bool placeTrunk(int slot);
  void setDialogueVisible(bool visible);
  bool hasTrunk(int slot) const;
  // The slot runs a sight's layout: the HUD layout's trunk given, owner-moved.
  bool sightSlot(int slot, int trunk);
  // A start of the set family: a reserved slot filled by `place`, then
  // made; negative data numbers and no slot as set says.
  template <typename Place>
  int start(int dataNo, MOVE_TYPE moveType, int trunkNo, Place place);
  void execRequest();
  void loadHitEffectData();
  // A game effect placed by value (move type 1, trunk 0, draw group 0); its
  // slot, or -1 when nothing started (no file, the file missing, no slot).
  int startEffect(const char* file, const ov::_sSerial::_sVector3d& pos, const ov::_sSerial::_sVector3d& dir);
  // The weak-point hit (or, broken, break) effect of an enemy's kind.
  void beginSightEffect(VRBEnemyBase* enemy, bool broken);
  // Sets bVisible of an owner's slot (meter, sight); negative and other
  // numbers outside the table are left alone.
  void showOwned(int slot, bool visible);

  std::list<SRequest> m_requests;
  ov::_sFontDef::Variant m_textValue[TEXT_TABLE_NUM][kTextValueMax] = {};

  vrbFNScene* m_pScene = nullptr;
  bool m_bStorage = false;
};

// The table; null until the main object creates it.
extern vrbFenwirth* g_pFenwirth;
// Debug prints of slot starts and frees (off unless a debug tool sets it).
extern bool g_bfn_debinfo;
// Fish and horsefly death effects requested in this frame; exec clears it.
extern s32 g_enemy_dead_num;
// The near distance of the effects (50 except inside the frog boss's sight
// effects), and the test against it: true when pos is not nearer to the
// layout layer's camera than that (or there is no main object or camera).
extern float g_fEffectCD;
bool gCheckDistEffect(ov::_sSerial::_sVector3d pos);

// The debug layout counters: slots per data number (the last count made),
// a display switch per data number (1 shown) and whether the counters were
// made since init.
constexpr int kFnDebugEntries = 1024;
extern s32 g_fn_count[kFnDebugEntries];
extern bool g_fn_disp[kFnDebugEntries];
extern bool g_fn_menu;
// The debug test spawner: data number, mode (0, 1 or 5), trunk, position
// and direction; init sets data 0 and mode 1.
extern s32 g_testfn_id;
extern s32 g_testfn_mode;
extern s32 g_testfn_trunkNo;
extern ov::_sSerial::_sVector3d g_testfn_p;
extern ov::_sSerial::_sVector3d g_testfn_v;
// Debug-menu entries (the argument is not read): the counters made / all
// cleared (display switches on), a test layout started from the spawner's
// settings, every running or ended slot freed, stage 1's virtual resources
// bound.
void makeFNDatabaseMenu(void* arg);
void delFNDatabaseMenu(void* arg);
void new_TestFN(void* arg);
void del_TestFN(void* arg);
void set_VirtualResourceFN(void* arg);
