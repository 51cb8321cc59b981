// The stand-in host's marker, keyframe and memory suites as a plug-in uses them to write and read
// back text keys and keyframes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "animation_fixture.h"
#include "host/suite_handler.h"

namespace {

// Keeps the in data, a SuiteHandler and the counter layer's marker stream open for the whole test.
class MarkerSuites : public AnimationFixture {
 protected:
  void SetUp() override {
    AnimationFixture::SetUp();
    in = InData(0);
    // The handler is given the address of in, so in stays a member that outlives it.
    suites = std::make_unique<SuiteHandler>(&in);
    ASSERT_EQ(Streams().AEGP_GetNewLayerStream(0, reinterpret_cast<AEGP_LayerH>(layer), AEGP_LayerStream_MARKER,
                                               &markers),
              0);
  }
  // Disposes the marker stream, then resets the handler so its suites are released before
  // ExpectNothingHeld counts what is outstanding.
  void TearDown() override {
    if (markers) {
      EXPECT_EQ(Streams().AEGP_DisposeStream(markers), 0);
    }
    suites.reset();
    ExpectNothingHeld();
  }

  const AEGP_StreamSuite9& Streams() { return suites->Get<AEGP_StreamSuite9>(); }
  const AEGP_KeyframeSuite4& Keys() { return suites->Get<AEGP_KeyframeSuite4>(); }
  const AEGP_MarkerSuite2& Marks() { return suites->Get<AEGP_MarkerSuite2>(); }
  const AEGP_MemorySuite1& Memory() { return suites->Get<AEGP_MemorySuite1>(); }

  // Reads one key's marker comment into a memory handle. The key value is disposed as soon as the
  // string is obtained; the handle is then locked, copied, unlocked and freed.
  std::u16string Comment(A_long index) {
    AEGP_StreamValue2 value{};
    AEGP_MemHandle text = nullptr;
    void* units = nullptr;
    AEGP_MemSize bytes = 0;
    EXPECT_EQ(Keys().AEGP_GetNewKeyframeValue(0, markers, index, &value), 0);
    EXPECT_EQ(Marks().AEGP_GetMarkerString(0, value.val.markerP, AEGP_MarkerString_COMMENT, &text), 0);
    EXPECT_EQ(Streams().AEGP_DisposeStreamValue(&value), 0);
    EXPECT_EQ(Memory().AEGP_LockMemHandle(text, &units), 0);
    EXPECT_EQ(Memory().AEGP_GetMemHandleSize(text, &bytes), 0);
    // The size is in bytes of UTF-16 units, so "later" gives 12 bytes, which is 6 units including
    // its terminator.
    std::u16string s(static_cast<const char16_t*>(units), bytes / 2);
    EXPECT_EQ(Memory().AEGP_UnlockMemHandle(text), 0);
    EXPECT_EQ(Memory().AEGP_FreeMemHandle(text), 0);
    // The host's copy ends in a terminator, which is checked and then dropped.
    EXPECT_EQ(s.back(), u'\0');
    s.pop_back();
    return s;
  }

  PF_InData in{};
  std::unique_ptr<SuiteHandler> suites;
  AEGP_StreamRefH markers = nullptr;
};

TEST_F(MarkerSuites, TextKeysAreWrittenAndReadBackInTimeOrder) {
  // A key already at frame 20, so the insert at frame 10 must land before it.
  AddKey(20, u"later");
  const A_Time at{Frame(10).value, Frame(10).scale};
  A_long index = -1;
  // Frame 10 comes before the existing key, so the new key takes index 0.
  ASSERT_EQ(Keys().AEGP_InsertKeyframe(markers, AEGP_LTimeMode_LayerTime, &at, &index), 0);
  EXPECT_EQ(index, 0);
  A_long again = -1;
  ASSERT_EQ(Keys().AEGP_InsertKeyframe(markers, AEGP_LTimeMode_LayerTime, &at, &again), 0);
  EXPECT_EQ(again, 0) << "a key at the same time is found, not added";

  AEGP_MarkerValP marker = nullptr, copy = nullptr;
  ASSERT_EQ(Marks().AEGP_NewMarker(&marker), 0);
  // Non-ASCII characters check the UTF-16 round trip; the length passed is in char16_t units.
  const std::u16string text = u"€1,5 ✓";
  ASSERT_EQ(Marks().AEGP_SetMarkerString(marker, AEGP_MarkerString_COMMENT, reinterpret_cast<const A_u_short*>(text.data()),
                                         static_cast<A_long>(text.size())),
            0);
  ASSERT_EQ(Marks().AEGP_SetMarkerFlag(marker, AEGP_MarkerFlag_NAVIGATION, true), 0);
  // The copy must carry the navigation flag. It is the copy that is written into the key.
  ASSERT_EQ(Marks().AEGP_DuplicateMarker(marker, &copy), 0);
  A_Boolean navigation = false;
  EXPECT_EQ(Marks().AEGP_GetMarkerFlag(copy, AEGP_MarkerFlag_NAVIGATION, &navigation), 0);
  EXPECT_TRUE(navigation);
  AEGP_StreamValue2 value{};
  value.streamH = markers;
  value.val.markerP = copy;
  ASSERT_EQ(Keys().AEGP_SetKeyframeValue(markers, index, &value), 0);
  EXPECT_EQ(Marks().AEGP_DisposeMarker(copy), 0);
  // Both markers are disposed after the write, yet the key keeps its comment and flag.
  EXPECT_EQ(Marks().AEGP_DisposeMarker(marker), 0);

  A_long count = 0;
  ASSERT_EQ(Keys().AEGP_GetStreamNumKFs(markers, &count), 0);
  // Two keys, because the repeated insert at frame 10 added nothing.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Comment(0), text);
  EXPECT_EQ(Comment(1), u"later");
  A_Time t{};
  ASSERT_EQ(Keys().AEGP_GetKeyframeTime(markers, 1, AEGP_LTimeMode_LayerTime, &t), 0);
  EXPECT_EQ(t.value, Frame(20).value);
  EXPECT_EQ(t.scale, Frame(20).scale);
  // The host's own record of the first marker holds the time and the navigation flag that were
  // written.
  EXPECT_EQ(layer->markers[0].time, Seconds(10));
  EXPECT_TRUE(layer->markers[0].navigation);
  // Index 2 is past the last of the two keys, so the call fails.
  EXPECT_NE(Keys().AEGP_GetKeyframeTime(markers, 2, AEGP_LTimeMode_LayerTime, &t), 0) << "past the last key";
}

TEST_F(MarkerSuites, EffectStreamKeyframesDecideTheCheckedOutValue) {
  AEGP_EffectRefH effect = nullptr;
  AEGP_StreamRefH number = nullptr;
  ASSERT_EQ(suites->Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in.effect_ref, &effect), 0);
  ASSERT_EQ(Streams().AEGP_GetNewEffectStreamByIndex(0, effect, PARAM_NUMBER, &number), 0);
  // Keys are inserted through the keyframe suite rather than by the fixture.
  for (double frame : {0.0, 30.0}) {
    const A_Time at{Frame(frame).value, Frame(frame).scale};
    A_long index = -1;
    ASSERT_EQ(Keys().AEGP_InsertKeyframe(number, AEGP_LTimeMode_LayerTime, &at, &index), 0);
    AEGP_StreamValue2 value{};
    // Values are frame times 10, so 0 at frame 0 and 300 at frame 30.
    value.val.one_d = frame * 10;
    ASSERT_EQ(Keys().AEGP_SetKeyframeValue(number, index, &value), 0);
  }
  PF_InData later = InData(15);
  PF_ParamDef def{};
  ASSERT_EQ(later.inter.checkout_param(later.effect_ref, PARAM_NUMBER, later.current_time, later.time_step,
                                       later.time_scale, &def),
            0);
  // Frame 15 lies halfway between the two keys, so the checked-out value is halfway between 0 and
  // 300.
  EXPECT_DOUBLE_EQ(def.u.fs_d.value, 150.0);
  AEGP_StreamValue2 second{};
  // Index 1 is the frame-30 key.
  ASSERT_EQ(Keys().AEGP_GetNewKeyframeValue(0, number, 1, &second), 0);
  EXPECT_EQ(second.val.one_d, 300.0);
  EXPECT_EQ(Streams().AEGP_DisposeStreamValue(&second), 0);
  // References are disposed in the reverse order they were obtained, so TearDown finds only the
  // marker stream left.
  EXPECT_EQ(Streams().AEGP_DisposeStream(number), 0);
  EXPECT_EQ(suites->Get<AEGP_EffectSuite3>().AEGP_DisposeEffect(effect), 0);
}

}  // namespace
