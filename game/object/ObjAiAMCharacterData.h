// The scripted characters' static data: one character table per kind
// (SAiAMCharacterData rows indexed by the sub-type), the sequence,
// animation and name tables they point to, and the tables' sizes. The
// rows' counts are 0 as written and filled from the size globals when the
// program starts; the sequence and action names are carried, not installed
// in the sequencer. Every sequence is one looping step of its animation at
// speed 1.0 with the module's default cross-fade, category and priority 0.
#pragma once

#include "game/object/ObjSceneObject.h"

struct SAiAMCharacterData {
  int type;     // TObjAiAM::eAiAMTYPE of the kind
  int subType;  // the row's own index
  const char* model;  // null: an empty row
  int sequenceCount;
  const VrbObjModuleSceneObject::SSequence* const* sequences;
  int animationCount;
  const VrbObjModuleSceneObject::SAnimationTable* animations;
  const char* const* sequenceNames;  // ending with "END"
  const char* const* actionNames;    // ending with "END"
};

inline constexpr int kAiAMCharacterRows = 8;

// Type 01 (crew and guides), type 02 (jeep passengers; rows 6 and 7 empty)
// and the insect (rows 6 and 7 empty).
extern SAiAMCharacterData dataHumanType01[kAiAMCharacterRows];
extern SAiAMCharacterData dataHumanType02[kAiAMCharacterRows];
extern SAiAMCharacterData dataInsectType01[kAiAMCharacterRows];

extern const int tblSequence_ANIMHUMAN0101_Size;
extern const int tblAnimation_ANIMHUMAN0101_Size;
extern const int tblSequence_ANIMHUMAN0201_Size;
extern const int tblAnimation_ANIMHUMAN0201_Size;
extern const int tblSequence_ANIMHUMAN0202_Size;
extern const int tblAnimation_ANIMHUMAN0202_Size;
extern const int tblSequence_ANIMHUMAN0203_Size;
extern const int tblAnimation_ANIMHUMAN0203_Size;
extern const int tblSequence_ANIMINSECT0101_Size;
extern const int tblAnimation_ANIMINSECT0101_Size;

extern const VrbObjModuleSceneObject::SAnimationTable tblAnimation_ANIMHUMAN0101[];
extern const VrbObjModuleSceneObject::SAnimationTable tblAnimation_ANIMHUMAN0201[];
extern const VrbObjModuleSceneObject::SAnimationTable tblAnimation_ANIMHUMAN0202[];
extern const VrbObjModuleSceneObject::SAnimationTable tblAnimation_ANIMHUMAN0203[];
extern const VrbObjModuleSceneObject::SAnimationTable tblAnimation_ANIMINSECT0101[];

// The kind's row for a sub-type; null for another kind or a row out of range.
const SAiAMCharacterData* getAiAMCharacterData(int type, int subType);
