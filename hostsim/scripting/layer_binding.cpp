// Layers and a composition's layer collection (comp.layers).
#include "hostsim/host.h"
#include "hostsim/render/layer_render.h"
#include "hostsim/scripting/binding.h"

namespace hostsim::scripting {
namespace {

// Raises a script error when the locked flag is set. It returns the layer so callers can wrap
// ThisLayer in it.
Layer& Unlocked(duk_context* ctx, Layer& layer) {
  if (layer.flags & AEGP_LayerFlag_LOCKED) Fail(ctx, "Can not change a locked layer");
  return layer;
}

// --- layer collection -------------------------------------------------------------------------

duk_ret_t Length(duk_context* ctx) {
  // comp.layers.length: this is a layer collection wrapper whose hidden item id names the
  // composition.
  duk_push_int(ctx, static_cast<duk_int_t>(ThisComp(ctx).layers.size()));
  return 1;
}

Layer& NewLayer(Composition& comp, const std::string& name, LayerKind kind, Item* source) {
  Layer& layer = comp.AddLayer(name, kind, source);
  // The anchor is the centre of the source item, or of the comp for sourceless layers, and the
  // position is the comp centre. For example, a 200x100 solid in a 1920x1080 comp gets anchor
  // (100, 50) and position (960, 540).
  const Item* size = source ? source : &comp;
  layer.transform.anchorX = size->width / 2.0;
  layer.transform.anchorY = size->height / 2.0;
  layer.transform.positionX = comp.width / 2.0;
  layer.transform.positionY = comp.height / 2.0;
  // Records the undo entry for every layer-adding method, before the caller adjusts the new layer
  // further.
  RecordChange("New Layer");
  return layer;
}

duk_ret_t Add(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  // The argument must be a live item wrapper. Its name becomes the layer name, and the item
  // becomes the layer's source.
  Item& item = ItemAt(ctx, 0);
  if (&item == &comp) Fail(ctx, "A composition can not contain itself");
  PushLayer(ctx, NewLayer(comp, item.name, LayerKind::AV, &item));
  return 1;
}

duk_ret_t AddText(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  // Accepts nothing, a string or an object; numbers and booleans are refused before any layer is
  // made.
  if (!duk_is_undefined(ctx, 0) && !duk_is_string(ctx, 0) && !duk_is_object(ctx, 0))
    Fail(ctx, "addText takes a text or a TextDocument");
  TextDocument doc;
  if (!duk_is_undefined(ctx, 0)) ReadTextDocument(ctx, 0, &doc);
  Layer& layer = NewLayer(comp, doc.text, LayerKind::TEXT, nullptr);
  layer.textDocument = doc;
  // Text layers are anchored at their origin, overriding the centre that NewLayer set from the
  // comp size.
  layer.transform.anchorX = layer.transform.anchorY = 0;
  PushLayer(ctx, layer);
  return 1;
}

duk_ret_t AddNull(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  // Each call adds a new 100x100 white solid to the project as the null's source. The method is
  // registered with DUK_VARARGS, and no argument is read.
  Item& solid = Host::Current().project().AddSolid("Null 1", 100, 100, {1, 1, 1});
  Layer& layer = NewLayer(comp, "Null 1", LayerKind::NUL, &solid);
  layer.flags |= AEGP_LayerFlag_NULL_LAYER;
  PushLayer(ctx, layer);
  return 1;
}

duk_ret_t AddSolid(duk_context* ctx) {
  // colour, name, width, height, pixel aspect, duration
  Composition& comp = ThisComp(ctx);
  // White is the default and is kept when argument 0 is neither a number nor an array. A shorter
  // array keeps the remaining defaults, so [0.5] gives {0.5, 1, 1}.
  double colour[3] = {1, 1, 1};
  ReadNumbers(ctx, 0, colour, 3);
  const char* name = duk_safe_to_string(ctx, 1);
  const double width = duk_to_number(ctx, 2), height = duk_to_number(ctx, 3);
  // Solids may be 1 pixel wide, while compositions need at least 4. Sizes are truncated to whole
  // pixels.
  if (!(width >= 1 && width <= 30000 && height >= 1 && height <= 30000)) Fail(ctx, "Solid size out of range");
  Item& solid = Host::Current().project().AddSolid(name, static_cast<A_long>(width), static_cast<A_long>(height),
                                                   {colour[0], colour[1], colour[2]});
  PushLayer(ctx, NewLayer(comp, name, LayerKind::SOLID, &solid));
  return 1;
}

duk_ret_t AddCamera(duk_context* ctx) {
  Composition& comp = ThisComp(ctx);
  Layer& layer = NewLayer(comp, duk_safe_to_string(ctx, 0), LayerKind::CAMERA, nullptr);
  layer.flags |= AEGP_LayerFlag_LAYER_IS_3D;
  // Zoom starts at 1.5 times the comp width; for example, a 1920-wide comp gives 2880.
  layer.zoom.value = {comp.width * 1.5};
  PushLayer(ctx, layer);
  return 1;
}

// --- layer ------------------------------------------------------------------------------------

duk_ret_t Index(duk_context* ctx) {
  duk_push_int(ctx, ThisLayer(ctx).Index());
  return 1;
}

duk_ret_t GetName(duk_context* ctx) {
  duk_push_string(ctx, ThisLayer(ctx).name.c_str());
  return 1;
}

duk_ret_t SetName(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  layer.name = duk_safe_to_string(ctx, 0);
  RecordChange("Rename Layer");
  return 0;
}

template <AEGP_LayerFlags Flag>
duk_ret_t GetFlag(duk_context* ctx) {
  duk_push_boolean(ctx, (ThisLayer(ctx).flags & Flag) != 0);
  return 1;
}

template <AEGP_LayerFlags Flag>
duk_ret_t SetFlag(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  // The lock switch itself is exempt from the lock check; otherwise a locked layer could never be
  // unlocked.
  if (Flag != AEGP_LayerFlag_LOCKED) Unlocked(ctx, layer);
  if (duk_to_boolean(ctx, 0))
    layer.flags |= Flag;
  else
    layer.flags &= ~Flag;
  RecordChange("Layer Switch");
  return 0;
}

duk_ret_t GetSelected(duk_context* ctx) {
  duk_push_boolean(ctx, ThisLayer(ctx).selected);
  return 1;
}

duk_ret_t SetSelected(duk_context* ctx) {
  // Selection is neither lock-checked nor recorded in the undo history.
  ThisLayer(ctx).selected = duk_to_boolean(ctx, 0);
  return 0;
}

duk_ret_t GetParent(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  if (layer.parent)
    PushLayer(ctx, *layer.parent);
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t SetParent(duk_context* ctx) {
  Layer& layer = Unlocked(ctx, ThisLayer(ctx));
  // null or undefined clears the parent; anything else must be a live layer wrapper.
  Layer* parent = duk_is_null_or_undefined(ctx, 0) ? nullptr : &LayerAt(ctx, 0);
  if (parent) {
    if (parent->parentComp != layer.parentComp) Fail(ctx, "The parent must be in the same composition");
    // Walks up from the new parent, and meeting this layer means a cycle. For example, if A
    // parents B, setting A.parent = B reaches A and fails, as does making a layer its own parent.
    for (Layer* p = parent; p; p = p->parent)
      if (p == &layer) Fail(ctx, "A layer can not be its own ancestor");
  }
  layer.parentComp->SetParent(layer, parent);
  RecordChange("Parent");
  return 0;
}

duk_ret_t MoveToEnd(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  // Reordering is allowed on locked layers, unlike removal.
  layer.parentComp->MoveToEnd(layer.id);
  RecordChange("Move Layer");
  return 0;
}

duk_ret_t Remove(duk_context* ctx) {
  Layer& layer = Unlocked(ctx, ThisLayer(ctx));
  // The layer is removed by id. The wrapper keeps its ids, and its next lookup no longer finds the
  // layer.
  layer.parentComp->RemoveLayer(layer.id);
  RecordChange("Delete Layer");
  return 0;
}

duk_ret_t Source(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  // Text and camera layers are created without a source, so they report null.
  if (layer.source)
    PushItem(ctx, *layer.source);
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t SourceRectAtTime(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  // The same measure the host draws text layers with.
  TextBox r;
  // Text layers are measured from their document and layers with a source report that item's size.
  // Other layers keep the TextBox defaults.
  if (layer.kind == LayerKind::TEXT) {
    r = MeasureText(layer.textDocument);
  } else if (layer.source) {
    r.width = layer.source->width;
    r.height = layer.source->height;
  }
  duk_push_object(ctx);
  duk_push_number(ctx, r.top);
  duk_put_prop_string(ctx, -2, "top");
  duk_push_number(ctx, r.left);
  duk_put_prop_string(ctx, -2, "left");
  duk_push_number(ctx, r.width);
  duk_put_prop_string(ctx, -2, "width");
  duk_push_number(ctx, r.height);
  duk_put_prop_string(ctx, -2, "height");
  return 1;
}

duk_ret_t Property(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  // Numeric indices are refused. PushLayerProperty pushes null for an unknown or ill-fitting name
  // rather than failing.
  if (duk_is_number(ctx, 0)) Fail(ctx, "Layer properties are looked up by name");
  PushLayerProperty(ctx, layer, duk_safe_to_string(ctx, 0));
  return 1;
}

duk_ret_t SelectedProperties(duk_context* ctx) {
  Layer& layer = ThisLayer(ctx);
  duk_push_array(ctx);
  duk_uarridx_t n = 0;
  for (size_t i = 0; i < layer.effects.size(); ++i)
    if (layer.effects[i]->selected) {
      // Effect positions are 1-based, matching the effect number a property wrapper stores.
      PushEffectProperty(ctx, layer, static_cast<int>(i) + 1);
      duk_put_prop_index(ctx, -2, n++);
    }
  return 1;
}

}  // namespace

void InitLayers(duk_context* ctx) {
  duk_push_object(ctx);
  // The collection prototype is stashed, and so popped, before the layer prototype is built.
  DefineAccessor(ctx, -1, "length", &Length, nullptr);
  const duk_function_list_entry collection[] = {{"add", &Add, 1},
                                                {"addText", &AddText, 1},
                                                {"addNull", &AddNull, DUK_VARARGS},
                                                {"addSolid", &AddSolid, 6},
                                                {"addCamera", &AddCamera, 2},
                                                {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, collection);
  StashProto(ctx, kLayersProto);

  duk_push_object(ctx);
  DefineAccessor(ctx, -1, "index", &Index, nullptr);
  DefineAccessor(ctx, -1, "name", &GetName, &SetName);
  // Each switch is a GetFlag/SetFlag pair instantiated for one layer flag. Every setter except the
  // locked one refuses locked layers.
  DefineAccessor(ctx, -1, "enabled", &GetFlag<AEGP_LayerFlag_VIDEO_ACTIVE>, &SetFlag<AEGP_LayerFlag_VIDEO_ACTIVE>);
  DefineAccessor(ctx, -1, "locked", &GetFlag<AEGP_LayerFlag_LOCKED>, &SetFlag<AEGP_LayerFlag_LOCKED>);
  DefineAccessor(ctx, -1, "threeDLayer", &GetFlag<AEGP_LayerFlag_LAYER_IS_3D>, &SetFlag<AEGP_LayerFlag_LAYER_IS_3D>);
  DefineAccessor(ctx, -1, "guideLayer", &GetFlag<AEGP_LayerFlag_GUIDE_LAYER>, &SetFlag<AEGP_LayerFlag_GUIDE_LAYER>);
  DefineAccessor(ctx, -1, "collapseTransformation", &GetFlag<AEGP_LayerFlag_COLLAPSE>,
                 &SetFlag<AEGP_LayerFlag_COLLAPSE>);
  DefineAccessor(ctx, -1, "selected", &GetSelected, &SetSelected);
  DefineAccessor(ctx, -1, "parent", &GetParent, &SetParent);
  DefineAccessor(ctx, -1, "source", &Source, nullptr);
  DefineAccessor(ctx, -1, "selectedProperties", &SelectedProperties, nullptr);
  const duk_function_list_entry methods[] = {{"moveToEnd", &MoveToEnd, 0},
                                             {"remove", &Remove, 0},
                                             {"sourceRectAtTime", &SourceRectAtTime, 2},
                                             {"property", &Property, 1},
                                             {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, methods);

  // The camera prototype inherits every layer accessor. It is stashed first, then the layer
  // prototype beneath it.
  duk_push_object(ctx);  // CameraLayer prototype, inheriting the layer's
  duk_dup(ctx, -2);
  duk_set_prototype(ctx, -2);
  StashProto(ctx, kCameraProto);
  StashProto(ctx, kLayerProto);
}

}  // namespace hostsim::scripting
