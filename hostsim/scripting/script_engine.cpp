#include "hostsim/scripting/script_engine.h"

#include <algorithm>
#include <stdexcept>

#include "hostsim/host.h"
#include "hostsim/scripting/binding.h"

namespace hostsim {
namespace {

using namespace scripting;

void Init(duk_context* ctx) {
  InitTextDocument(ctx);
  InitProperties(ctx);
  InitLayers(ctx);
  InitItems(ctx);
  InitApp(ctx);
}

duk_ret_t SafeInit(duk_context* ctx, void*) {
  Init(ctx);
  return 0;
}

// Compiles and runs the source at the top of the stack, with its file name below it.
duk_ret_t SafeRun(duk_context* ctx, void*) {
  duk_compile(ctx, 0);
  duk_call(ctx, 0);
  return 1;
}

std::string ErrorText(duk_context* ctx) {
  // value stack: [ ... err ]
  if (duk_is_error(ctx, -1) && duk_get_prop_string(ctx, -1, "stack")) {
    std::string text = duk_safe_to_string(ctx, -1);
    duk_pop(ctx);
    return text;
  }
  duk_pop(ctx);
  return duk_safe_to_string(ctx, -1);
}

}  // namespace

ScriptEngine::ScriptEngine() : ctx_(duk_create_heap_default()) {
  if (!ctx_) throw std::runtime_error("cannot create the script heap");
  if (duk_safe_call(ctx_, &SafeInit, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
    std::string error = duk_safe_to_string(ctx_, -1);
    duk_destroy_heap(ctx_);
    throw std::runtime_error("cannot set up scripting: " + error);
  }
  duk_pop(ctx_);
}

ScriptEngine::~ScriptEngine() { duk_destroy_heap(ctx_); }

bool ScriptEngine::Run(const std::string& source, std::string* error) {
  UndoHistory& undo = Host::Current().undo();
  const int depth = undo.openGroups();
  duk_push_lstring(ctx_, source.data(), source.size());
  duk_push_string(ctx_, "script");
  const bool ok = duk_safe_call(ctx_, &SafeRun, nullptr, 2, 1) == DUK_EXEC_SUCCESS;
  std::string text;
  if (!ok) text = ErrorText(ctx_);
  duk_pop(ctx_);
  while (undo.openGroups() > depth) undo.EndGroup();
  if (!ok) {
    Host::Current().Warn("script error: " + text);
    if (error) *error = text;
  }
  return ok;
}

int ScriptEngine::Schedule(const std::string& code, double delayMs, bool repeat) {
  tasks_.push_back({nextTaskId_, code, delayMs, repeat});
  return nextTaskId_++;
}

void ScriptEngine::Cancel(int id) {
  tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), [&](const Task& t) { return t.id == id; }),
               tasks_.end());
}

int ScriptEngine::RunScheduledTasks() {
  std::vector<Task> due;
  due.swap(tasks_);
  std::stable_sort(due.begin(), due.end(), [](const Task& a, const Task& b) { return a.delayMs < b.delayMs; });
  int ran = 0;
  for (const Task& task : due) {
    // A repeating task waits for the next idle time again.
    if (task.repeat) tasks_.push_back(task);
    Run(task.code);
    ++ran;
  }
  return ran;
}

bool ScriptEngine::Evaluate(const std::string& expression, const Layer& layer, double time, double* value,
                            std::string* error) {
  (void)expression;
  (void)layer;
  (void)time;
  (void)value;
  if (error) *error = "expressions are not supported";
  return false;
}

}  // namespace hostsim
