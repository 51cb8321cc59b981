// Host scripts and expressions, run in Duktape against the host's object model (app, project,
// compositions, layers, properties, text documents).
#pragma once

#include <mutex>
#include <string>
#include <vector>

struct duk_hthread;

namespace hostsim {

struct Layer;

class ScriptEngine {
 public:
  ScriptEngine();
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Runs a host script to its end; false with the error text when it fails. Undo groups the
  // script leaves open are closed when it ends, as the real host does.
  bool Run(const std::string& source, std::string* error = nullptr);

  // app.scheduleTask: code to run once the command that scheduled it has returned.
  int Schedule(const std::string& code, double delayMs, bool repeat);
  void Cancel(int id);
  // Runs every task scheduled so far, earliest due first; tasks they schedule wait for the next call.
  int RunScheduledTasks();
  size_t pendingTasks() const { return tasks_.size(); }

  // The value of an expression on a stream of an effect on `layer`; false with the error text.
  bool Evaluate(const std::string& expression, const Layer& layer, double time, double* value,
                std::string* error = nullptr);

 private:
  struct Task {
    int id;
    std::string code;
    double delayMs;
    bool repeat;
  };
  std::recursive_mutex mutex_;  // render threads read parameters with expressions
  duk_hthread* ctx_;
  std::vector<Task> tasks_;
  int nextTaskId_ = 1;
};

}  // namespace hostsim
