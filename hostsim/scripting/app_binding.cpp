// app, app.project, alert and the global constructors scripts test objects against.
#include <cmath>

#include "hostsim/host.h"
#include "hostsim/scripting/binding.h"
#include "hostsim/scripting/script_engine.h"

namespace hostsim::scripting {
namespace {

// Every binding here resolves the project through Host::Current() at call time, so the objects it
// returns belong to whichever host is current when the script runs.
Project& TheProject() { return Host::Current().project(); }

// alert(text, title): both arguments are coerced to strings, and an omitted title becomes the
// empty string. Nothing is returned to the script.
duk_ret_t Alert(duk_context* ctx) {
  const char* text = duk_safe_to_string(ctx, 0);
  const char* title = duk_is_undefined(ctx, 1) ? "" : duk_safe_to_string(ctx, 1);
  Host::Current().ShowAlert(text, title);
  return 0;
}

// app.scheduleTask(code, delay, repeat) passes the coerced arguments to the scripting engine and
// returns the integer id it gives back. That id is what cancelTask takes.
duk_ret_t ScheduleTask(duk_context* ctx) {
  const char* code = duk_safe_to_string(ctx, 0);
  const double delay = duk_to_number(ctx, 1);
  const bool repeat = duk_to_boolean(ctx, 2);
  duk_push_int(ctx, Host::Current().scripting().Schedule(code, delay, repeat));
  return 1;
}

duk_ret_t CancelTask(duk_context* ctx) {
  Host::Current().scripting().Cancel(duk_to_int(ctx, 0));
  return 0;
}

duk_ret_t BeginUndoGroup(duk_context* ctx) {
  Host::Current().undo().StartGroup(duk_safe_to_string(ctx, 0));
  return 0;
}

duk_ret_t EndUndoGroup(duk_context*) {
  Host::Current().undo().EndGroup();
  return 0;
}

// Getter for app.project.activeItem. It returns null when no composition is active, and otherwise
// a wrapper built by PushItem that holds only the item id.
duk_ret_t ActiveItem(duk_context* ctx) {
  Composition* comp = TheProject().activeItem;
  if (comp)
    PushItem(ctx, *comp);
  else
    duk_push_null(ctx);
  return 1;
}

duk_ret_t NumItems(duk_context* ctx) {
  duk_push_int(ctx, static_cast<duk_int_t>(TheProject().items.size()));
  return 1;
}

// project.item(i) is 1-based, so item(1) returns items[0]. Zero, a negative index or one past the
// count raises a script error.
duk_ret_t ProjectItem(duk_context* ctx) {
  const int i = duk_to_int(ctx, 0);
  Project& project = TheProject();
  if (i < 1 || i > static_cast<int>(project.items.size())) Fail(ctx, "Item index out of range");
  PushItem(ctx, *project.items[static_cast<size_t>(i - 1)]);
  return 1;
}

duk_ret_t AddComp(duk_context* ctx) {
  // name, width, height, pixel aspect, duration, frame rate
  const char* name = duk_safe_to_string(ctx, 0);
  const double width = duk_to_number(ctx, 1), height = duk_to_number(ctx, 2);
  const double duration = duk_to_number(ctx, 4), rate = duk_to_number(ctx, 5);
  // Sizes and timing are checked before anything is created, so a failed call leaves the project
  // and the undo history untouched. NaN fails every comparison and is rejected too. Accepted sizes
  // are truncated, so 1920.9 becomes 1920.
  if (!(width >= 4 && width <= 30000 && height >= 4 && height <= 30000)) Fail(ctx, "Composition size out of range");
  if (!(rate > 0) || !(duration > 0)) Fail(ctx, "Composition duration or frame rate out of range");
  Composition& comp = TheProject().AddComposition(name, static_cast<A_long>(width), static_cast<A_long>(height),
                                                  rate, duration);
  // The undo entry is recorded only once the composition exists, and the new item is then returned
  // to the script.
  RecordChange("New Composition");
  PushItem(ctx, comp);
  return 1;
}

// Installed as every global constructor, so calling or newing Item, CompItem, AVLayer or
// CameraLayer always raises an error.
duk_ret_t NotConstructible(duk_context* ctx) {
  Fail(ctx, "Objects of this kind are made by the host");
}

// Defines a global constructor whose prototype is the stashed one, so `x instanceof Name` works.
void DefineConstructor(duk_context* ctx, const char* name, const char* proto) {
  // The stack becomes global, function, stash, stashed prototype. Removing the stash leaves the
  // prototype right above the function, so it becomes the function's prototype property. The
  // function is then stored on the global object, and the global is popped.
  duk_push_global_object(ctx);
  duk_push_c_function(ctx, &NotConstructible, 0);
  duk_push_global_stash(ctx);
  duk_get_prop_string(ctx, -1, proto);
  duk_remove(ctx, -2);
  duk_put_prop_string(ctx, -2, "prototype");
  duk_put_prop_string(ctx, -2, name);
  duk_pop(ctx);
}

}  // namespace

// The constructors read their prototypes from the global stash, so InitItems and InitLayers must
// have stored them before this runs for instanceof to work.
void InitApp(duk_context* ctx) {
  duk_push_global_object(ctx);

  duk_push_c_function(ctx, &Alert, 2);
  duk_put_prop_string(ctx, -2, "alert");

  // app
  duk_push_object(ctx);
  const duk_function_list_entry appMethods[] = {{"scheduleTask", &ScheduleTask, 3},
                                                {"cancelTask", &CancelTask, 1},
                                                {"beginUndoGroup", &BeginUndoGroup, 1},
                                                {"endUndoGroup", &EndUndoGroup, 0},
                                                {nullptr, nullptr, 0}};
  duk_put_function_list(ctx, -1, appMethods);
  // app.project
  duk_push_object(ctx);
  DefineAccessor(ctx, -1, "activeItem", &ActiveItem, nullptr);
  DefineAccessor(ctx, -1, "numItems", &NumItems, nullptr);
  duk_push_c_function(ctx, &ProjectItem, 1);
  duk_put_prop_string(ctx, -2, "item");
  // project.items is a plain object whose only member is addComp, so scripts create compositions
  // with app.project.items.addComp(...).
  duk_push_object(ctx);
  duk_push_c_function(ctx, &AddComp, 6);
  duk_put_prop_string(ctx, -2, "addComp");
  // Each put pops the top value into the object below it: items goes into project, project into
  // app, and app into the global object, which is then popped.
  duk_put_prop_string(ctx, -2, "items");
  duk_put_prop_string(ctx, -2, "project");
  duk_put_prop_string(ctx, -2, "app");

  duk_pop(ctx);

  DefineConstructor(ctx, "Item", kItemProto);
  DefineConstructor(ctx, "CompItem", kCompProto);
  DefineConstructor(ctx, "AVLayer", kLayerProto);
  DefineConstructor(ctx, "CameraLayer", kCameraProto);
}

}  // namespace hostsim::scripting
