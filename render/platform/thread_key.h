// One pointer-sized slot per thread with a call at each thread's end for a thread whose slot is
// set: a pthread key on Linux, a fiber-local slot on Windows. The library keeps no TLS variable
// of its own: static TLS in a library loaded at run time can make its loading fail in a host
// that has used the spare static TLS up.
#pragma once

struct ThreadKey {
  unsigned long id = 0;
  bool made = false;
};

// Made with ThreadGLStateEnded (render/thread_gl_state.h) as the call at thread end.
ThreadKey CreateThreadKey();
// No later thread end calls ThreadGLStateEnded for this key. On Windows it is called at once, on
// the calling thread, for each thread whose slot is set.
void DeleteThreadKey(ThreadKey& key);
void* ThreadKeyValue(const ThreadKey& key);
bool SetThreadKeyValue(const ThreadKey& key, void* value);

// Called at the end of a thread whose slot holds `value`, with the slot already emptied.
void ThreadGLStateEnded(void* value);
