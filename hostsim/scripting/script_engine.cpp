/*
 * Runs host scripts, queued tasks and per-layer expressions in a single Duktape heap. The
 * constructor creates the heap and installs every binding inside a protected call; if that fails
 * it destroys the heap and throws. Run and Evaluate each push a source and a file name, then
 * compile and call them inside duk_safe_call. Both turn a thrown value into text through
 * ErrorText, and both hold the recursive mutex. Scheduled tasks sit in tasks_ until
 * RunScheduledTasks runs each one through Run. Run also closes any undo groups the script left
 * open, back to the depth it found.
 */
#include "hostsim/scripting/script_engine.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "hostsim/host.h"
#include "hostsim/scripting/binding.h"

namespace hostsim {
namespace {

using namespace scripting;

// Called only from SafeInit, so an error raised by any Init* function is caught by the
// constructor's protected call instead of escaping.
void Init(duk_context* ctx) {
  InitTextDocument(ctx);
  InitProperties(ctx);
  InitLayers(ctx);
  InitItems(ctx);
  InitApp(ctx);
}

// Returns 0, so duk_safe_call pads its one requested result with undefined, which the constructor
// then pops.
duk_ret_t SafeInit(duk_context* ctx, void*) {
  Init(ctx);
  return 0;
}

// Compiles and runs the source at the top of the stack, with its file name below it.
duk_ret_t SafeRun(duk_context* ctx, void*) {
  // Flags 0 compile the source as a global program. The file name "script" below it is what
  // ErrorText later looks for in the stack trace.
  duk_compile(ctx, 0);
  duk_call(ctx, 0);
  // Returning 1 hands the program's completion value back as the single result of duk_safe_call.
  return 1;
}

// "Error: message (line N)" for the error at the top of the stack, which stays there. The line is
// the innermost one of the script's own (errors raised by the bindings carry a C line of their own).
std::string ErrorText(duk_context* ctx) {
  int line = 0;
  if (duk_is_error(ctx, -1)) {
    // Only Error objects carry a "stack" property. A thrown non-error, such as `throw 5`, keeps
    // line at 0 and gets no line suffix.
    duk_get_prop_string(ctx, -1, "stack");
    const std::string stack = duk_is_string(ctx, -1) ? duk_get_string(ctx, -1) : "";
    duk_pop(ctx);
    // The first name found wins, because line stops being 0 after a match. For a stack text
    // holding "(script:12)", atoi stops at ')' and gives 12.
    for (const char* name : {"(script:", "(expression:"})
      if (const size_t at = stack.find(name); at != std::string::npos && line == 0)
        line = std::atoi(stack.c_str() + at + std::char_traits<char>::length(name));
  }
  // duk_safe_to_string replaces the value in place, so a copy is coerced and the original stays
  // where it was.
  duk_dup(ctx, -1);
  std::string text = duk_safe_to_string(ctx, -1);
  duk_pop(ctx);
  // A message that already contains "(line " is left as it is, so the line number is never added
  // twice.
  if (line > 0 && text.find("(line ") == std::string::npos) text += " (line " + std::to_string(line) + ")";
  return text;
}

}  // namespace

ScriptEngine::ScriptEngine() : ctx_(duk_create_heap_default()) {
  if (!ctx_) throw std::runtime_error("cannot create the script heap");
  // Runs with 0 arguments and 1 result, so any error from a binding ends up at the top of the
  // stack instead of being fatal.
  if (duk_safe_call(ctx_, &SafeInit, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
    // The message is copied out before the heap that owns the string is destroyed.
    std::string error = duk_safe_to_string(ctx_, -1);
    // The destructor does not run when a constructor throws, so the heap must be freed here.
    duk_destroy_heap(ctx_);
    throw std::runtime_error("cannot set up scripting: " + error);
  }
  // Pops SafeInit's single result, leaving the value stack empty for Run and Evaluate.
  duk_pop(ctx_);
}

ScriptEngine::~ScriptEngine() { duk_destroy_heap(ctx_); }

bool ScriptEngine::Run(const std::string& source, std::string* error) {
  // The mutex is recursive, so a thread already inside Run or Evaluate can call into either one
  // again without deadlocking.
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  UndoHistory& undo = Host::Current().undo();
  // The undo group depth is recorded before the script runs, so only groups opened by this script
  // are closed afterwards.
  const int depth = undo.openGroups();
  duk_push_lstring(ctx_, source.data(), source.size());
  duk_push_string(ctx_, "script");
  // SafeRun consumes the two pushed values (source and file name) and leaves exactly one result:
  // either the completion value or the error.
  const bool ok = duk_safe_call(ctx_, &SafeRun, nullptr, 2, 1) == DUK_EXEC_SUCCESS;
  std::string text;
  // ErrorText must run before the pop, because it reads the error at the top of the stack.
  if (!ok) text = ErrorText(ctx_);
  // Pops the result or error, which returns the value stack to its depth from before the call.
  duk_pop(ctx_);
  while (undo.openGroups() > depth) undo.EndGroup();
  // The warning is always logged on failure, whether or not the caller asked for the text.
  if (!ok) {
    Host::Current().Warn("script error: " + text);
    if (error) *error = text;
  }
  return ok;
}

// delayMs is used only to order tasks within one RunScheduledTasks pass; no timer reads it. Ids
// start at 1 and are never reused.
int ScriptEngine::Schedule(const std::string& code, double delayMs, bool repeat) {
  tasks_.push_back({nextTaskId_, code, delayMs, repeat});
  return nextTaskId_++;
}

// Cancelling an unknown id does nothing. A task already taken into a running RunScheduledTasks
// pass still runs; only a repeating task's re-queued copy can be removed.
void ScriptEngine::Cancel(int id) {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == id; }),
               tasks_.end());
}

int ScriptEngine::RunScheduledTasks() {
  std::vector<Task> due;
  // The swap empties tasks_ before any task runs, so whatever the tasks schedule collects there
  // for the next call.
  due.swap(tasks_);
  // stable_sort keeps the scheduling order among equal delays. For example, ids 1, 2, 3 with
  // delays 50, 0, 0 run in the order 2, 3, 1.
  std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.delayMs < b.delayMs; });
  int ran = 0;
  for (const Task& task : due) {
    // A repeating task waits for the next idle time again.
    if (task.repeat) tasks_.push_back(task);
    // A failing task is only warned about by Run and still counts as run.
    Run(task.code);
    ++ran;
  }
  return ran;
}

namespace {

// UTF-16 code units one by one, as the script engine keeps strings (surrogates stay separate).
std::string ScriptString(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) {
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      // Two bytes for code units up to 0x7FF. For example, 0xE9 becomes 0xC3 0xA9.
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // Three bytes for everything else, including a lone surrogate. For example, 0xD83D becomes
      // 0xED 0xA0 0xBD.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// marker.key(i): the i-th marker (from 1) as { time, comment }.
duk_ret_t MarkerKey(duk_context* ctx) {
  // The index is truncated to an integer, so key(1.9) reads marker 1.
  const duk_int_t i = duk_to_int(ctx, 0);
  // `this` is the marker object that PushExpressionGlobals installs key on, and its "keys" array
  // is read from it.
  duk_push_this(ctx);
  duk_get_prop_string(ctx, -1, "keys");
  // With 2 markers, key(1) and key(2) are valid, while key(0) and key(3) fail.
  if (i < 1 || static_cast<duk_size_t>(i) > duk_get_length(ctx, -1)) Fail(ctx, "Marker index out of range");
  // Index i - 1 converts the 1-based index to the array's 0-based slot; the pushed element is the
  // value returned.
  duk_get_prop_index(ctx, -1, static_cast<duk_uarridx_t>(i - 1));
  return 1;
}

void PutNumber(duk_context* ctx, const char* name, double v) {
  duk_push_number(ctx, v);
  duk_put_prop_string(ctx, -2, name);
}

// The names an expression sees: thisLayer (with its markers), thisComp and time.
void PushExpressionGlobals(duk_context* ctx, const Layer& layer, double time) {
  // The global object sits at the bottom of everything pushed below, and the negative indices
  // count up to it.
  duk_push_global_object(ctx);

  duk_push_object(ctx);  // thisLayer
  duk_push_string(ctx, layer.name.c_str());
  duk_put_prop_string(ctx, -2, "name");
  PutNumber(ctx, "index", layer.Index());
  duk_push_object(ctx);  // thisLayer.marker
  PutNumber(ctx, "numKeys", static_cast<double>(layer.markers.size()));
  duk_push_array(ctx);
  for (size_t i = 0; i < layer.markers.size(); ++i) {
    duk_push_object(ctx);
    PutNumber(ctx, "time", layer.markers[i].time);
    const std::string comment = ScriptString(layer.markers[i].comment);
    duk_push_lstring(ctx, comment.data(), comment.size());
    duk_put_prop_string(ctx, -2, "comment");
    // Stores the marker record in the keys array at 0-based position i, popping it from the stack.
    duk_put_prop_index(ctx, -2, static_cast<duk_uarridx_t>(i));
  }
  duk_put_prop_string(ctx, -2, "keys");
  duk_push_c_function(ctx, &MarkerKey, 1);
  duk_put_prop_string(ctx, -2, "key");
  duk_dup(ctx, -1);
  // The stack here is [global, thisLayer, marker, marker copy], so -4 is the global object.
  duk_put_prop_string(ctx, -4, "marker");  // a bare `marker` is the layer's too
  duk_put_prop_string(ctx, -2, "marker");
  duk_put_prop_string(ctx, -2, "thisLayer");

  // Without a parent composition, thisComp is an empty object and all four of its values read as
  // undefined.
  duk_push_object(ctx);  // thisComp
  if (const Composition* comp = layer.parentComp) {
    // frameDuration is derived from the frame rate. At 25 fps it is 0.04.
    PutNumber(ctx, "frameDuration", 1.0 / comp->frameRate);
    PutNumber(ctx, "width", comp->width);
    PutNumber(ctx, "height", comp->height);
    PutNumber(ctx, "duration", comp->duration);
  }
  duk_put_prop_string(ctx, -2, "thisComp");
  PutNumber(ctx, "time", time);
  // Pops the global object. The names stay set on it until the next evaluation overwrites them.
  duk_pop(ctx);
}

duk_ret_t SafeEvaluate(duk_context* ctx, void* udata) {
  // value stack: [ source filename ]
  auto* args = static_cast<std::pair<const Layer*, double>*>(udata);
  PushExpressionGlobals(ctx, *args->first, args->second);
  // Eval compilation makes the last expression statement's value the result. For example, "time *
  // 2" at time 1.5 gives 3.
  duk_compile(ctx, DUK_COMPILE_EVAL);
  duk_call(ctx, 0);
  return 1;
}

}  // namespace

bool ScriptEngine::Evaluate(const std::string& expression, const Layer& layer, double time, double* value,
                            std::string* error) {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  // args lives on this stack frame, which outlasts the synchronous safe call that reads it through
  // udata.
  std::pair<const Layer*, double> args{&layer, time};
  duk_push_lstring(ctx_, expression.data(), expression.size());
  duk_push_string(ctx_, "expression");
  const bool ran = duk_safe_call(ctx_, &SafeEvaluate, &args, 2, 1) == DUK_EXEC_SUCCESS;
  // A result that is not a number fails, even one that would convert to a number, such as the
  // string "5".
  bool ok = ran && duk_is_number(ctx_, -1);
  std::string text;
  if (!ran)
    text = ErrorText(ctx_);
  else if (ok)
    *value = duk_get_number(ctx_, -1);
  else
    text = "the expression's result is not a number";
  // Pops the one result of the safe call, success or error, keeping the value stack balanced.
  duk_pop(ctx_);
  if (!ok && error) *error = text;
  return ok;
}

}  // namespace hostsim
