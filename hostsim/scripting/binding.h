// What the scripting bindings share. Script objects hold ids, never pointers: a layer or
// item a script still refers to may be gone, and is then reported as a script error.
// Duktape reports errors with longjmp, so a binding raises them only where no C++ object with a
// destructor is alive (the Fail helpers take plain C strings).
#pragma once

#include <duktape.h>

#include <string>

#include "hostsim/project.h"

namespace hostsim {

class Host;
namespace scripting {

// Hidden property keys (the 0xFF prefix keeps them out of reach of scripts).
#define NBR_KEY(name) "\xFF" name

// Prototypes in the global stash.
constexpr const char kItemProto[] = "ItemProto";
constexpr const char kCompProto[] = "CompItemProto";
constexpr const char kLayerProto[] = "LayerProto";
constexpr const char kCameraProto[] = "CameraLayerProto";
constexpr const char kLayersProto[] = "LayerCollectionProto";
constexpr const char kPropertyProto[] = "PropertyProto";
constexpr const char kTextDocumentProto[] = "TextDocumentProto";

[[noreturn]] void Fail(duk_context* ctx, const char* message);

// Defines a getter and (when set is not null) a setter named `name` on the object at obj.
void DefineAccessor(duk_context* ctx, duk_idx_t obj, const char* name, duk_c_function get, duk_c_function set);
// Creates an object with the stashed prototype `proto` and leaves it on the stack.
void PushWithProto(duk_context* ctx, const char* proto);
// Stores the object on top of the stack as the stashed prototype `proto` and pops it.
void StashProto(duk_context* ctx, const char* proto);

void PushItem(duk_context* ctx, Item& item);
void PushLayer(duk_context* ctx, Layer& layer);
void PushLayerCollection(duk_context* ctx, Composition& comp);
void PushTextDocument(duk_context* ctx, const TextDocument& doc);
// Reads a TextDocument object (or a plain string, as text) at idx; false when it is neither.
bool ReadTextDocument(duk_context* ctx, duk_idx_t idx, TextDocument* doc);

// The project object a script object at idx refers to; raise a script error when it is gone.
Item& ItemAt(duk_context* ctx, duk_idx_t idx);
Composition& CompAt(duk_context* ctx, duk_idx_t idx);
Layer& LayerAt(duk_context* ctx, duk_idx_t idx);
Item& ThisItem(duk_context* ctx);
Composition& ThisComp(duk_context* ctx);
Layer& ThisLayer(duk_context* ctx);
// Null when the value at idx is not a layer object.
Layer* TryLayerAt(duk_context* ctx, duk_idx_t idx);

// Reads numbers from an array (or a single number) at idx into out; returns how many were read.
int ReadNumbers(duk_context* ctx, duk_idx_t idx, double* out, int max);
void PushNumbers(duk_context* ctx, const double* values, int count);

// Records a change in the host's undo history.
void RecordChange(const std::string& what);

void InitApp(duk_context* ctx);
void InitItems(duk_context* ctx);
void InitLayers(duk_context* ctx);
void InitProperties(duk_context* ctx);
void InitTextDocument(duk_context* ctx);
// layer.property(name) and layer.selectedProperties.
void PushLayerProperty(duk_context* ctx, Layer& layer, const char* name);
void PushEffectProperty(duk_context* ctx, Layer& layer, int effectIndex);

}  // namespace scripting
}  // namespace hostsim
