#include "host/layer_queries.h"

#include <cstring>

#include "host/error_chain.h"

namespace {

// Reads parameter `index`'s stream value at time 0 (before expressions) and hands it to use()
// while the effect and stream references are held; then disposes value, stream and effect in that
// order on every path. use() runs only when the reads succeeded and returns its own error.
template <class Use>
A_Err WithParamValue(SuiteHandler& suites, PF_InData* in_data, A_long index, Use&& use) {
  // The suites that dispose of what is obtained are at hand before anything is obtained.
  const auto& effects = suites.Get<AEGP_EffectSuite2>();
  const auto& streams = suites.Get<AEGP_StreamSuite7>();
  AEGP_EffectRefH effect = nullptr;
  AEGP_StreamRefH stream = nullptr;
  AEGP_StreamValue2 value;
  std::memset(&value, 0, sizeof value);
  const A_Time zero{0, 1};
  const auto release = [&] {
    ErrorChain released;
    released.Always([&] { return streams.AEGP_DisposeStreamValue(&value); });
    if (stream) released.Always([&] { return streams.AEGP_DisposeStream(stream); });
    if (effect) released.Always([&] { return effects.AEGP_DisposeEffect(effect); });
    return released.err();
  };

  ErrorChain err;
  {
    // use() may meet a suite the host cannot supply.
    const ReleaseOnThrow releaseOnThrow(release);
    err.Then([&] {
         return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetNewEffectForEffect(0, in_data->effect_ref, &effect);
       })
        .Then([&] { return streams.AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream); })
        .Then([&] { return streams.AEGP_GetNewStreamValue(0, stream, AEGP_LTimeMode_LayerTime, &zero, true, &value); });
    use(err, value);
  }
  err.Always(release);
  return err.err();
}

}  // namespace

A_Err GetLayerFromParam(PF_InData* in_data, AEGP_LayerH& layer, A_long index) {
  SuiteHandler suites(in_data);
  return WithParamValue(suites, in_data, index, [&](ErrorChain& err, const AEGP_StreamValue2& value) {
    const AEGP_LayerIDVal id = value.val.layer_id;
    if (id == 0 || !err.ok()) return;
    AEGP_LayerH own = nullptr;
    AEGP_CompH comp = nullptr;
    err.Then([&] { return suites.Get<AEGP_PFInterfaceSuite1>().AEGP_GetEffectLayer(in_data->effect_ref, &own); })
        .Then([&] { return suites.Get<AEGP_LayerSuite11>().AEGP_GetLayerParentComp(own, &comp); })
        .Then([&] { return suites.Get<AEGP_LayerSuite13>().AEGP_GetLayerFromLayerID(comp, id, &layer); });
  });
}

A_Err GetParamLayerId(PF_InData* in_data, A_long index, A_long& id) {
  SuiteHandler suites(in_data);
  id = 0;
  return WithParamValue(suites, in_data, index,
                        [&](ErrorChain&, const AEGP_StreamValue2& value) { id = value.val.layer_id; });
}

A_Err CheckLayerCollapsed(PF_InData* in_data, AEGP_LayerH layer, bool& collapsed) {
  if (!layer) return A_Err_NONE;
  SuiteHandler suites(in_data);
  AEGP_LayerFlags flags = 0;
  const A_Err err = suites.Get<AEGP_LayerSuite13>().AEGP_GetLayerFlags(layer, &flags);
  if (!err && (flags & AEGP_LayerFlag_COLLAPSE)) collapsed = true;
  return err;
}

A_Err SetParamHidden(SuiteHandler& suites, A_long index, AEGP_EffectRefH effect, bool hide) {
  // Both suites are at hand before the stream is obtained, so a missing one cannot strand it.
  const auto& streams = suites.Get<AEGP_StreamSuite7>();
  const auto& dynamic = suites.Get<AEGP_DynamicStreamSuite2>();
  AEGP_StreamRefH stream = nullptr;
  ErrorChain err;
  err.Then([&] { return streams.AEGP_GetNewEffectStreamByIndex(0, effect, index, &stream); }).Then([&] {
    return dynamic.AEGP_SetDynamicStreamFlag(stream, AEGP_DynStreamFlag_HIDDEN, false, hide);
  });
  if (stream) err.Always([&] { return streams.AEGP_DisposeStream(stream); });
  return err.err();
}
