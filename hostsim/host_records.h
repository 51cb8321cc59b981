// What the host records for tests to read: its warnings about the effect, the scripts' message
// boxes, the web pages opened and the scripts run.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace hostsim {

// A message box a host script showed.
struct Alert {
  std::string text;
  std::string title;
};

class HostRecords {
 public:
  // What the host noticed about the effect (for example flags that differ from the property list).
  const std::vector<std::string>& warnings() const { return warnings_; }
  void Warn(const std::string& text);

  // Message boxes and opened web pages.
  void ShowAlert(const std::string& text, const std::string& title);
  const std::vector<Alert>& alerts() const { return alerts_; }
  void OpenPage(const std::string& address) { openedPages_.push_back(address); }
  const std::vector<std::string>& openedPages() const { return openedPages_; }
  // Scripts run through AEGP_ExecuteScript, in order.
  void RecordScript(const std::string& script) { executedScripts_.push_back(script); }
  const std::vector<std::string>& executedScripts() const { return executedScripts_; }

 private:
  std::vector<std::string> warnings_;
  std::mutex warningsMutex_;
  std::vector<Alert> alerts_;
  std::vector<std::string> openedPages_;
  std::vector<std::string> executedScripts_;
};

}  // namespace hostsim
