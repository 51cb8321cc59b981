// X errors of the effect's own requests, kept from the process's error handler: a request the
// server refuses (a context it will not make, as when it allows no indirect rendering) is an X
// error, and Xlib's default handler ends the process, a host included.
#pragma once

struct _XDisplay;

// From construction to destruction every error on `display` is recorded here and goes no
// further. Errors on other connections (the host's) go to the handler the first open trap
// replaced, which is put back when the last one closes. Traps may be open on several threads at
// once, each on a connection of its own.
class XErrorTrap {
 public:
  explicit XErrorTrap(_XDisplay* display);
  // Waits for the answers to the requests made so far, so that their errors come under the trap.
  ~XErrorTrap();
  XErrorTrap(const XErrorTrap&) = delete;
  XErrorTrap& operator=(const XErrorTrap&) = delete;

  // Whether the server refused a request since construction or the last call, once it has answered
  // them all.
  bool Refused();

  // Closes the connection, whose last answers come under the trap.
  void CloseDisplay();

  // An open trap, as the process's handler sees it.
  struct Entry {
    _XDisplay* display = nullptr;
    bool refused = false;
    Entry* next = nullptr;
  };

 private:
  Entry entry_;
};
