// TBulletMarkManager: the game task that keeps the bullet holes that gun
// shots and slingshot pellets leave where they stop.
//
// A mark (CData) is made right after a segment query that stopped on a
// surface: at the hit position, standing on the hit normal, turned by the
// shooter's reference direction, and kept relative to the matrix of the
// body hit (the ex-result's matrix; the identity for a body without one),
// so a mark on a moving body moves with it. The list is newest first; at
// most 32 marks are kept (the 33rd flags the oldest at once), each lives
// 1024 calc frames, and calc frees a mark that is flagged, too old, behind
// the game camera (view z > 0) or farther than 200 units from it. draw
// adds the mark models of the marks not flagged to the 3D world scene.
//
// Model by material (the low 8 bits of the hit's type word): GRASS
// without THROUGH, SOIL, IRON and SAND "bullet_metal.efo"; TREE
// "bullet_wood.efo"; BLOCK and BLOCK2 "bullet_rock.efo"; every other word
// none. A mark without a model, or whose model the bank manager could not
// set up, still counts toward the 32 but is never drawn.
//
// Marks hold their body's matrix by pointer: while the manager exists it
// is the collision modules' marks notice, so a module whose entries go
// flags the marks left on its matrices (delBulletMark), and calc frees
// them before their matrix is read again.
//
// There is one manager at a time, g_pBulletMarkManager; every list
// operation, the CData ones included, works on the list of the manager the
// global points to. Main thread only.
#pragma once

#include "engine/math/Matrix.h"
#include "engine/math/Vector.h"
#include "engine/runtime/scene/Model.h"
#include "game/shell/TaskSystem.h"

class TBulletMarkManager : public _acpTask<TBulletMarkManager> {
 public:
  using V3 = ov::_sSerial::_sVector3d;
  using M34 = ov::_sSerial::_sMatrix34;

  static int s_iDataNumberMax;  // 32: a count above it flags the oldest mark
  static int s_iLifeCount;      // 1024 frames
  static float s_fSqLength;     // 40000: squared view distance beyond which a mark goes
  static float s_fScale;        // 1.0: the mark model's scale
  static float s_fFloat;        // 0.1: the model's lift along the surface normal

  // One mark.
  class CData {
   public:
    // A mark at the current collision result (position, normal, the
    // ex-result's matrix) turned by `direction` (a unit vector in the
    // surface), with the model of the type word's material. Not linked.
    CData(const V3& direction, int type);
    CData(const CData&) = delete;
    CData& operator=(const CData&) = delete;

    void setDelete(bool on) { m_bDelete = on; }
    // Ages the mark by one frame.
    void calc() { ++m_iAge; }
    // Draws every mark of the list: draw's mark step.
    void drawAll();
    // Flags the list's marks made on the matrix.
    void dellMatchMat(const M34* matrix);
    // Flags the list's oldest mark.
    void dellFirst();
    // Frees every mark of the list.
    void dellAll();

    const M34* m_pOwner;  // the body's world matrix; not owned
    M34 m_mtxLocal;       // the mark relative to m_pOwner
    int m_iAge = 0;
    bool m_bModelValid = false;
    ov::_sStandardModel m_Model;
    M34 m_mtxWorld = M34::unit;  // what the model draws with
    CData* m_pNext = nullptr;    // older
    CData* m_pPrev = nullptr;    // newer
    bool m_bDelete = false;
  };

  // Joins the current game task manager at the head of group 0 and runs init.
  TBulletMarkManager();
  // Frees every mark; clears g_pBulletMarkManager when it names this
  // manager, and the marks notice when it is the manager's.
  ~TBulletMarkManager() override;

  // g_pBulletMarkManager := this, the marks notice, calc and draw attached,
  // an empty list, visible, last draw frame 0.
  void init();
  // Frees every mark, then clears the global.
  void exit();

  // A mark at the current collision result; then, past 32 marks, the
  // oldest is flagged. Nothing without a manager.
  static void addBulletMark(const V3& direction, int type);
  // Flags every mark made on the matrix; nothing without a manager or for
  // a null matrix.
  static void delBulletMark(const M34* matrix);
  // The member forms: add without the test for a manager, del.
  void add(const V3& direction, int type);
  void del(const M34* matrix);

  // Frees flagged, aged-out, distant and behind-the-camera marks, ages the
  // others, then flags the oldest while more than 32 remain.
  void calc();
  // Adds the models of the marks not flagged to the 3D world scene while
  // visible; records the frame counter.
  void draw();

  // The mark model of a type word, or null for none.
  static const char* getModelName(int type);

  CData* m_pFirst = nullptr;  // newest
  int m_iDataNum = 0;
  bool m_bVisible = true;
  u32 m_ulLastDrawFrame = 0;

 private:
  // Unlinks and frees one mark.
  void freeMark(CData* mark);
};

extern TBulletMarkManager* g_pBulletMarkManager;

// Creates the task (g_pBulletMarkManager) when none exists.
void new_BulletMarkManager();
// Terminates it and clears the global; safe when none exists.
void delete_BulletMarkManager();
