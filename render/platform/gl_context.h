// The effect's own OpenGL contexts, each on a hidden window of its own: creation, destruction,
// capture of the caller's context, the validity test and make-current. One interface, one
// implementation per system (render/platform/linux/, render/platform/windows/).
#pragma once

#include <memory>

// A context with the hidden window it is made current on, or a caller's context captured. Each
// system defines it in its own folder (render/platform/<system>/gl_context_record.h), so that only
// that system's code reads its fields.
struct GLContextRecord;

// attributes: a 0-terminated list of (name, value) pairs replacing the 4.1 list for the first try.
// Returns a new record whose context is current on the calling thread, or null after printing why.
GLContextRecord* CreateGLContext(const GLContextRecord* share, const int* attributes);

// As CreateGLContext, for a context that a thread other than its creator may destroy (the global
// context: a host may send set-down from another thread than set-up). On Windows its window is made,
// kept and destroyed by a thread of the library's own; on X any thread may destroy a window.
GLContextRecord* CreateGLContextForAnyThread(const GLContextRecord* share, const int* attributes);

// Releases the context, device context and window; the record stays allocated, emptied.
void DestroyGLContext(GLContextRecord* record);

// Frees the record: one that DestroyGLContext has emptied, or a captured one, whose context is the
// caller's and stays. Null does nothing.
void DeleteGLContextRecord(GLContextRecord* record);

struct GLContextRecordDeleter {
  void operator()(GLContextRecord* record) const { DeleteGLContextRecord(record); }
};
// A record whose memory alone is owned: a captured one, or one destroyed before it goes.
using GLContextRecordPtr = std::unique_ptr<GLContextRecord, GLContextRecordDeleter>;

// Whether the calling thread may destroy the record: any thread on X; on Windows only the thread
// that made its window, as the system refuses to destroy another thread's window.
bool GLContextDestroyableHere(const GLContextRecord* record);

// A new record holding whatever context is current on the calling thread (possibly none).
GLContextRecord* CaptureCurrentGLContext();

bool IsGLContextValid(const GLContextRecord* record);

// Makes the record's context current; null or an empty record makes no context current. False,
// after printing why, when the system refused.
bool MakeGLContextCurrent(const GLContextRecord* record);
