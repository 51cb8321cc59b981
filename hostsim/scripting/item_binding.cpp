// Project items: Item (solids and footage) and CompItem.
#include <cmath>

#include "hostsim/host.h"
#include "hostsim/scripting/binding.h"

namespace hostsim::scripting {
namespace {

duk_ret_t GetName(duk_context* ctx) {
  duk_push_string(ctx, ThisItem(ctx).name.c_str());
  return 1;
}

// ThisItem runs first, so an invalid this fails before the argument is read. Any value is accepted
// and coerced to a string.
duk_ret_t SetName(duk_context* ctx) {
  Item& item = ThisItem(ctx);
  item.name = duk_safe_to_string(ctx, 0);
  RecordChange("Rename Item");
  return 0;
}

duk_ret_t GetWidth(duk_context* ctx) {
  duk_push_int(ctx, ThisItem(ctx).width);
  return 1;
}

duk_ret_t GetHeight(duk_context* ctx) {
  duk_push_int(ctx, ThisItem(ctx).height);
  return 1;
}

// The host keeps composition sizes whole and within 4 .. 30000 pixels.
A_long CompSize(duk_context* ctx) {
  // NaN and out-of-range values fail the check. Accepted values are truncated, so 720.5 becomes
  // 720.
  const double v = duk_to_number(ctx, 0);
  if (!(v >= 4 && v <= 30000)) Fail(ctx, "Value out of range: composition sizes are 4 to 30000 pixels");
  return static_cast<A_long>(v);
}

duk_ret_t SetWidth(duk_context* ctx) {
  // ThisComp rejects non-compositions; only the CompItem prototype installs this setter.
  Composition& comp = ThisComp(ctx);
  comp.width = CompSize(ctx);
  RecordChange("Composition Width");
  return 0;
}

duk_ret_t SetHeight(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  comp.height = CompSize(ctx);
  RecordChange("Composition Height");
  return 0;
}

duk_ret_t RemoveItem(duk_context* ctx) {
  // The id is taken before removal, so nothing reads the item after the project drops it.
  const A_long id = ThisItem(ctx).id;
  Host::Current().project().RemoveItem(id);
  RecordChange("Delete Item");
  return 0;
}

duk_ret_t GetDuration(duk_context* ctx) {
  duk_push_number(ctx, ThisComp(ctx).duration);
  return 1;
}

duk_ret_t GetFrameRate(duk_context* ctx) {
  duk_push_number(ctx, ThisComp(ctx).frameRate);
  return 1;
}

duk_ret_t GetFrameDuration(duk_context* ctx) {
  // Seconds per frame; for example, 25 fps gives 0.04. addComp only creates compositions with a
  // positive rate.
  duk_push_number(ctx, 1.0 / ThisComp(ctx).frameRate);
  return 1;
}

duk_ret_t GetTime(duk_context* ctx) {
  duk_push_number(ctx, ThisComp(ctx).time);
  return 1;
}

duk_ret_t GetPixelAspect(duk_context* ctx) {
  // Called only to reject an invalid this; every composition reports a pixel aspect of 1.
  ThisComp(ctx);
  duk_push_number(ctx, 1.0);
  return 1;
}

duk_ret_t GetLayers(duk_context* ctx) {
  PushLayerCollection(ctx, ThisComp(ctx));
  return 1;
}

duk_ret_t GetNumLayers(duk_context* ctx) {
  duk_push_int(ctx, static_cast<duk_int_t>(ThisComp(ctx).layers.size()));
  return 1;
}

duk_ret_t CompLayer(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  const int i = duk_to_int(ctx, 0);
  // 1-based like the project's items, so layer(1) is layers[0].
  if (i < 1 || i > static_cast<int>(comp.layers.size())) Fail(ctx, "Layer index out of range");
  PushLayer(ctx, *comp.layers[static_cast<size_t>(i - 1)]);
  return 1;
}

duk_ret_t SelectedLayers(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  // Selected layers are collected in stack order into a dense array. For example, selected 2nd and
  // 5th layers land at indices 0 and 1.
  duk_push_array(ctx);
  duk_uarridx_t n = 0;
  for (const auto& layer : comp.layers)
    if (layer->selected) {
      PushLayer(ctx, *layer);
      duk_put_prop_index(ctx, -2, n++);
    }
  return 1;
}

duk_ret_t OpenInViewer(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  // Makes this composition what app.project.activeItem returns.
  Host::Current().project().activeItem = &comp;
  return 0;
}

}  // namespace

void InitItems(duk_context* ctx) {
  duk_push_object(ctx);  // Item prototype
  DefineAccessor(ctx, -1, "name", &GetName, &SetName);
  DefineAccessor(ctx, -1, "width", &GetWidth, nullptr);
  DefineAccessor(ctx, -1, "height", &GetHeight, nullptr);
  duk_push_c_function(ctx, &RemoveItem, 0);
  duk_put_prop_string(ctx, -2, "remove");

  // The CompItem prototype's own width and height accessors shadow Item's read-only ones with
  // validating setters.
  duk_push_object(ctx);  // CompItem prototype, inheriting Item's
  duk_dup(ctx, -2);
  duk_set_prototype(ctx, -2);
  DefineAccessor(ctx, -1, "width", &GetWidth, &SetWidth);
  DefineAccessor(ctx, -1, "height", &GetHeight, &SetHeight);
  DefineAccessor(ctx, -1, "duration", &GetDuration, nullptr);
  DefineAccessor(ctx, -1, "frameRate", &GetFrameRate, nullptr);
  DefineAccessor(ctx, -1, "frameDuration", &GetFrameDuration, nullptr);
  DefineAccessor(ctx, -1, "time", &GetTime, nullptr);
  DefineAccessor(ctx, -1, "pixelAspect", &GetPixelAspect, nullptr);
  DefineAccessor(ctx, -1, "layers", &GetLayers, nullptr);
  DefineAccessor(ctx, -1, "numLayers", &GetNumLayers, nullptr);
  DefineAccessor(ctx, -1, "selectedLayers", &SelectedLayers, nullptr);
  const duk_function_list_entry methods[] = {
      {"layer", &CompLayer, 1}, {"openInViewer", &OpenInViewer, 0}, {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, methods);
  // Order matters because each StashProto takes the top of the stack. The CompItem prototype is
  // stored and popped before the Item prototype beneath it.
  StashProto(ctx, kCompProto);
  StashProto(ctx, kItemProto);
}

}  // namespace hostsim::scripting
