/*
 * Reads fields of the Windows GL context record, each reader answering null or false for a null
 * record.
 */
#include "tests/platform/gl_context_records.h"

#include "render/platform/windows/gl_context_record.h"

const void* GLContextOf(const GLContextRecord* record) { return record ? record->glContext : nullptr; }

bool HoldsAWindow(const GLContextRecord* record) { return record && record->window; }

bool HoldsADeviceContext(const GLContextRecord* record) { return record && record->deviceContext; }

// Copies the GL context alone, leaving window and device context uncopied; the record must not be
// null and the caller owns the copy.
GLContextRecord* NewRecordWithoutConnection(const GLContextRecord* record) {
  auto* copy = new GLContextRecord;
  copy->glContext = record->glContext;
  return copy;
}
