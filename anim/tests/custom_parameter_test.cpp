// Custom parameters and the run-time sets that answer their values.
#include <gtest/gtest.h>

#include "anim/CustomParameter.h"
#include "anim/tests/AnimTestKit.h"

namespace custom_parameter_test {

using namespace ixo;

namespace {

using animtest::make;

// A non-null curve goes into slot 0, beside a constant -1 curve in slot 1, so code that sampled
// the wrong slot would return a value no row expects. With a null curve no slots are set up at
// all.
CustomParameter* makeParameter(const char* name, bool animated, float defaultValue, AnimCurve* curve) {
  auto* p = make<CustomParameter>();
  p->_name = name;
  p->_bHasAnim = animated;
  p->_defaultValue = defaultValue;
  if (curve != nullptr) {
    animtest::setSlotCount(p, 2);
    animtest::putCurve(p, 0, curve);
    animtest::putCurve(p, 1, animtest::floatPlot({-1.0f}));  // never read
  }
  return p;
}

// A set property holding the parameters; takes over the callers' references.
CustomParameterSetProperty* makeSet(std::initializer_list<CustomParameter*> parameters) {
  auto* set = make<CustomParameterSetProperty>();
  set->_name = "set";
  set->_customParameterVector.setSize(static_cast<s32>(parameters.size()));
  s32 i = 0;
  for (CustomParameter* p : parameters) {
    set->_customParameterVector.set(i++, p);
    // The vector has to hold the parameter before this reference is dropped, since the tests go on
    // using it through the set. Null entries stay in place, so the indices after them do not
    // shift.
    if (p != nullptr) p->unlink();
  }
  return set;
}

TEST(CustomParameter, DefaultUnlessAnimatedThenItsFirstCurve) {
  struct Row {
    const char* what;
    bool animated;
    AnimCurve* curve;
    float frame;
    float value;
  };
  // The default of 2.5 differs from both sampled results, which shows which source answered. Frame
  // 0.5 lies halfway between plotted 0 and 10, giving 5; the keyed curve runs from 0 to 10 with
  // flat slopes, so its midpoint is 5 too.
  const Row rows[] = {
      {"still, with curves", false, animtest::floatPlot({0.0f, 10.0f}), 0.5f, 2.5f},
      {"still, at another frame", false, animtest::floatPlot({0.0f, 10.0f}), 40.0f, 2.5f},
      {"animated, sampled", true, animtest::floatPlot({0.0f, 10.0f}), 0.5f, 5.0f},
      {"animated, keyed", true, animtest::floatKeys({{0, 0, 0, AnimSplineKey::kSPLINE}, {10, 10, 0, AnimSplineKey::kSPLINE}}),
       5.0f, 5.0f},
      {"animated without a curve", true, nullptr, 3.0f, 2.5f},
  };
  for (const Row& r : rows) {
    CustomParameter* p = makeParameter("p", r.animated, 2.5f, r.curve);
    EXPECT_FLOAT_EQ(p->calcValue(r.frame), r.value) << r.what;
    CustomParameterSetProperty* property = makeSet({p});
    const CustomParameterSet set(property);
    EXPECT_FLOAT_EQ(set.getValue(0, r.frame), r.value) << r.what;
    property->unlink();
  }
}

TEST(CustomParameterSet, FindsParametersByIndexOrFirstOfAName) {
  CustomParameterSetProperty* property = makeSet({
      makeParameter("speed", false, 1.0f, nullptr),
      makeParameter("size", true, 0.0f, animtest::floatPlot({0.0f, 10.0f, 20.0f})),
      makeParameter("speed", false, 7.0f, nullptr),
      nullptr,
  });
  CustomParameterSet set(property);
  // Four entries give two names: the second "speed" shares the first one's place and the null
  // entry adds none.
  EXPECT_EQ(set._pName2IndexMap.size(), 2u);

  EXPECT_EQ(set.getValue(1, 1.0f), 10.0f);
  EXPECT_EQ(set.getValue(1), 0.0f) << "right after construction: the value at frame 0.0";
  EXPECT_EQ(set.getValue("size"), set.getValue(1));
  EXPECT_EQ(set.getValue("speed", 3.0f), 1.0f) << "the first of two same-named parameters";
  // Frame 1.5 is halfway between the plotted 10 and 20.
  EXPECT_EQ(set.getValue(palvoren::String("size"), 1.5f), 15.0f);

  // The calls without a frame read this field, so each must now match the call given 12.5
  // outright, including index 3, the null entry.
  set._frame = 12.5f;
  for (int i = 0; i < 4; ++i) EXPECT_EQ(set.getValue(i), set.getValue(i, 12.5f)) << i;
  EXPECT_EQ(set.getValue("size"), set.getValue(1, 12.5f));

  // Nothing there: 0.0, and the map stays as it was.
  for (int index : {3, 4, -1, 70000}) EXPECT_EQ(set.getValue(index, 1.0f), 0.0f) << index;
  // The cast gives all three list entries one type; a bare nullptr would stop the list's type from
  // being deduced.
  for (const char* name : {"missing", "", static_cast<const char*>(nullptr)}) {
    EXPECT_EQ(set.getValue(name, 1.0f), 0.0f) << (name != nullptr ? name : "null");
  }
  EXPECT_EQ(set.getValue(palvoren::String()), 0.0f);
  EXPECT_EQ(set._pName2IndexMap.size(), 2u);

  CustomParameterSet copy(nullptr);
  EXPECT_EQ(copy.getValue(0), 0.0f);
  // The argument is the destination: the copy, built over no property, takes on this set's
  // property pointer, frame and name map.
  set.clone(copy);
  EXPECT_EQ(copy._pCustomParameterSetProperty, property);
  EXPECT_EQ(copy._frame, 12.5f);
  EXPECT_EQ(copy.getValue("size"), set.getValue("size"));
  // Emptying the source's map makes the next lookup by name depend on the copy's own entries.
  set._pName2IndexMap.clear();
  EXPECT_EQ(copy.getValue("speed"), 1.0f) << "the clone's map is its own";
  property->unlink();
}

}  // namespace

}  // namespace custom_parameter_test
