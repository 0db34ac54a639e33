/*
 * Registers three test records with the engine's library and joins them into one small graph. The
 * definitions name the fields and give their creation values, which lets tests create and walk the
 * records through their class objects. The constructor then wires the records together through
 * their members, and the destructor gives back the references that the test holds.
 */
#include "engine/database/tests/TestRecords.h"

namespace recordtest {

using ov::_sSerial::Lib_sSerial;

PALVOREN_DEFINE_CLASS(Leaf, "_sSerial::_sTestLeaf", Lib_sSerial, PALVOREN_VALUE(value, "s32", 0, 0))

PALVOREN_DEFINE_CLASS(Part, "_sSerial::_sTestPart", Lib_sSerial,
                      PALVOREN_VALUE(alphaRef, "palvoren::u8", 1, static_cast<u8>(0x80)),
                      PALVOREN_VALUE(label, "palvoren::String", 0, ""),
                      PALVOREN_ARRAY(index, "u16", 0),
                      PALVOREN_LINK(owned, palvoren::STRONG, 0),
                      PALVOREN_LINK(ref, palvoren::WEAK, 0),
                      PALVOREN_LINK(sibling, palvoren::WEAK, 0),
                      PALVOREN_LINKS(children, "_sTestLeaf", 0),
                      PALVOREN_LINKS(others, "_sTestLeaf", 0),
                      PALVOREN_VALUE(tint, "_sVariant", 0, _sVariant()),
                      PALVOREN_VALUE(param, "_sParameter", 0, _sParameter()),
                      PALVOREN_ARRAY(userParameter, "_sParameter", 0),
                      PALVOREN_VALUE(file, "_sFile", 0, _sFile()),
                      PALVOREN_ARRAY(userFile, "_sFile", 0))

PALVOREN_DEFINE_CLASS(Other, "_sSerial::_sTestOther", Lib_sSerial,
                      PALVOREN_VALUE(alphaRef, "palvoren::u8", 0, static_cast<u8>(0x22)),
                      PALVOREN_LINK(part, palvoren::STRONG, 0))

PartGraph::PartGraph() {
  owned->value = 1;
  first->value = 2;
  last->value = 3;
  owned->name = "owned";
  part->owned = owned;
  // The field is a bare pointer, so the store above counts nothing. This link supplies the
  // reference that the strong field stands for: owned is at 2, one for the part and one for the
  // test.
  owned->link();
  part->ref = ref;
  part->sibling = part;
  // Slot 1 is not set below and stays null, so the graph also has a hole inside an array of strong
  // links.
  part->children.setSize(3);
  part->children.set(0, first);
  part->children.set(2, last);
  part->others.setSize(1);
  part->others.set(0, first);
  part->index.setSize(2);
  part->index[0] = 7;
  part->index[1] = 9;
}

PartGraph::~PartGraph() {
  // The part goes first, while the graph still holds its own reference on the leaves. A member
  // that has been set to null is passed over.
  for (palvoren::Object* o : {static_cast<palvoren::Object*>(part), static_cast<palvoren::Object*>(owned),
                              static_cast<palvoren::Object*>(ref), static_cast<palvoren::Object*>(first),
                              static_cast<palvoren::Object*>(last)}) {
    if (o != nullptr) o->unlink();
  }
}

std::vector<int> PartGraph::counts() const {
  return {owned->getRefCount(), ref->getRefCount(), first->getRefCount(), last->getRefCount()};
}

}  // namespace recordtest
