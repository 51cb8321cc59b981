// What the tests read of the effect's context records, and the stand-in they make for a record
// whose connection has gone. The fields are each system's own (render/platform/<system>/
// gl_context_record.h): one implementation per platform (tests/platform/<system>/).
#pragma once

struct GLContextRecord;

// The GL context the record holds, or null: comparable with CurrentGLContext() (tests/platform/probe.h).
const void* GLContextOf(const GLContextRecord* record);

// Whether the record holds a window, and something to make its context current on (a device
// context on Windows, a connection on X).
bool HoldsAWindow(const GLContextRecord* record);
bool HoldsADeviceContext(const GLContextRecord* record);

// A new record naming the record's context and nothing else, as a record whose connection has gone:
// making it current fails. Freed with DeleteGLContextRecord; the context stays the other record's.
GLContextRecord* NewRecordWithoutConnection(const GLContextRecord* record);
