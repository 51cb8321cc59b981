// One pointer-sized slot per thread, and a call at the end of each thread that asks for one: a
// pthread key and a C++ runtime thread-exit call on Linux, a fiber-local slot on Windows. The
// library keeps no TLS variable of its own: static TLS in a library loaded at run time can make
// its loading fail in a host that has used the spare static TLS up.
#pragma once

struct ThreadKey {
  unsigned long id = 0;
  bool made = false;
};

ThreadKey CreateThreadKey();
// On Windows the slot's remaining values are handed to ThreadGLStateEnded at once, on the
// calling thread.
void DeleteThreadKey(ThreadKey& key);
void* ThreadKeyValue(const ThreadKey& key);
bool SetThreadKeyValue(const ThreadKey& key, void* value);

// Has ThreadGLStateEnded(value) called at the calling thread's end; false when that cannot be
// arranged. The library stays loaded until every such call has returned, so a thread that ends
// while the host unloads the library never runs code that is gone.
bool CallAtThreadEnd(const ThreadKey& key, void* value);

// Called at the end of a thread that asked for it, with the value it gave.
void ThreadGLStateEnded(void* value);
