/*
 * Shared helpers that turn project objects into script objects and back. A script object is a
 * plain object whose prototype comes from the global stash and whose hidden keys hold only ids: an
 * item id for items and layer collections, and a comp id plus a layer id for layers. The *At and
 * This* helpers read those ids back and look the object up in the current project on every call,
 * raising a script error when it is gone. StashProto stores the prototypes during initialization,
 * and PushWithProto relies on them being there.
 */
#include "hostsim/scripting/binding.h"

#include <algorithm>

#include "hostsim/host.h"

namespace hostsim::scripting {

void Fail(duk_context* ctx, const char* message) {
  (void)duk_error(ctx, DUK_ERR_ERROR, "%s", message);
  __builtin_unreachable();  // duk_error does not return
}

void DefineAccessor(duk_context* ctx, duk_idx_t obj, const char* name, duk_c_function get, duk_c_function set) {
  // The index is made absolute before anything is pushed; a relative index such as -1 would
  // otherwise point at the pushed getter.
  obj = duk_normalize_index(ctx, obj);
  duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE;
  duk_push_string(ctx, name);
  duk_push_c_function(ctx, get, 0);
  if (set) {
    duk_push_c_function(ctx, set, 1);
    flags |= DUK_DEFPROP_HAVE_SETTER;
  }
  duk_def_prop(ctx, obj, flags);
}

void PushWithProto(duk_context* ctx, const char* proto) {
  duk_push_object(ctx);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, proto);
  // The stack is object, stash, prototype. set_prototype pops the prototype into the object at -3,
  // and popping the stash leaves only the new object.
  duk_set_prototype(ctx, -3);
  duk_pop(ctx);
}

void StashProto(duk_context* ctx, const char* proto) {
  duk_push_global_stash(ctx);
  // The object is copied above the stash so the put stores the copy. Popping both stash and
  // original then gives a net pop of one.
  duk_dup(ctx, -2);
  duk_put_prop_string(ctx, -2, proto);
  duk_pop_2(ctx);
}

void PushItem(duk_context* ctx, Item& item) {
  PushWithProto(ctx, item.kind == ItemKind::COMPOSITION ? kCompProto : kItemProto);
  duk_push_int(ctx, item.id);
  duk_put_prop_string(ctx, -2, NBR_KEY("item"));
}

void PushLayer(duk_context* ctx, Layer& layer) {
  PushWithProto(ctx, layer.kind == LayerKind::CAMERA ? kCameraProto : kLayerProto);
  duk_push_int(ctx, layer.parentComp->id);
  duk_put_prop_string(ctx, -2, NBR_KEY("comp"));
  duk_push_int(ctx, layer.id);
  duk_put_prop_string(ctx, -2, NBR_KEY("layer"));
}

void PushLayerCollection(duk_context* ctx, Composition& comp) {
  PushWithProto(ctx, kLayersProto);
  duk_push_int(ctx, comp.id);
  duk_put_prop_string(ctx, -2, NBR_KEY("item"));
}

namespace {

Item* FindItemAt(duk_context* ctx, duk_idx_t idx) {
  idx = duk_normalize_index(ctx, idx);
  // A value without the hidden item key, such as a layer or property wrapper, gives null rather
  // than an item.
  if (!duk_is_object(ctx, idx) || !duk_get_prop_string(ctx, idx, NBR_KEY("item"))) {
    duk_pop(ctx);
    return nullptr;
  }
  const A_long id = duk_get_int(ctx, -1);
  duk_pop(ctx);
  return Host::Current().project().FindItem(id);
}

}  // namespace

Item& ItemAt(duk_context* ctx, duk_idx_t idx) {
  Item* item = FindItemAt(ctx, idx);
  if (!item) Fail(ctx, "Object is invalid");
  return *item;
}

Composition& CompAt(duk_context* ctx, duk_idx_t idx) {
  Item& item = ItemAt(ctx, idx);
  if (item.kind != ItemKind::COMPOSITION) Fail(ctx, "Object is not a composition");
  return static_cast<Composition&>(item);
}

Layer* TryLayerAt(duk_context* ctx, duk_idx_t idx) {
  if (!duk_is_object(ctx, idx)) return nullptr;
  idx = duk_normalize_index(ctx, idx);
  duk_get_prop_string(ctx, idx, NBR_KEY("comp"));
  duk_get_prop_string(ctx, idx, NBR_KEY("layer"));
  // After the two gets, comp sits at -2 and layer at -1. A missing key pushes undefined, which
  // fails the number check.
  const bool isLayer = duk_is_number(ctx, -1) && duk_is_number(ctx, -2);
  const A_long compId = duk_get_int(ctx, -2);
  const A_long layerId = duk_get_int(ctx, -1);
  duk_pop_2(ctx);
  if (!isLayer) return nullptr;
  Item* item = Host::Current().project().FindItem(compId);
  // The layer is found through its composition. A layer whose comp was removed, or whose comp id
  // now names a non-composition, yields null.
  if (!item || item->kind != ItemKind::COMPOSITION) return nullptr;
  return static_cast<Composition*>(item)->FindLayer(layerId);
}

Layer& LayerAt(duk_context* ctx, duk_idx_t idx) {
  Layer* layer = TryLayerAt(ctx, idx);
  if (!layer) Fail(ctx, "Object is invalid");
  return *layer;
}

Item& ThisItem(duk_context* ctx) {
  // The returned reference points into the project, so it stays usable after the this binding is
  // popped.
  duk_push_this(ctx);
  Item& item = ItemAt(ctx, -1);
  duk_pop(ctx);
  return item;
}

Composition& ThisComp(duk_context* ctx) {
  duk_push_this(ctx);
  Composition& comp = CompAt(ctx, -1);
  duk_pop(ctx);
  return comp;
}

Layer& ThisLayer(duk_context* ctx) {
  duk_push_this(ctx);
  Layer& layer = LayerAt(ctx, -1);
  duk_pop(ctx);
  return layer;
}

int ReadNumbers(duk_context* ctx, duk_idx_t idx, double* out, int max) {
  // A bare number fills out[0]; for example, 5 gives {5} and returns 1. An array gives at most max
  // elements, so [1,2,3,4] with max 3 reads 1, 2, 3. Anything else returns 0 and leaves out
  // untouched, which is why callers prefill defaults.
  if (duk_is_number(ctx, idx)) {
    if (max > 0) out[0] = duk_get_number(ctx, idx);
    return max > 0 ? 1 : 0;
  }
  if (!duk_is_array(ctx, idx)) return 0;
  const int n = std::min(static_cast<int>(duk_get_length(ctx, idx)), max);
  for (int i = 0; i < n; ++i) {
    duk_get_prop_index(ctx, idx, static_cast<duk_uarridx_t>(i));
    // Elements are coerced, so a non-numeric element becomes NaN rather than ending the read.
    out[i] = duk_to_number(ctx, -1);
    duk_pop(ctx);
  }
  return n;
}

void PushNumbers(duk_context* ctx, const double* values, int count) {
  duk_push_array(ctx);
  for (int i = 0; i < count; ++i) {
    duk_push_number(ctx, values[i]);
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
}

void RecordChange(const std::string& what) { Host::Current().undo().Record(what); }

}  // namespace hostsim::scripting
