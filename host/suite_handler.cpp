/*
 * Acquires host suites on demand through the basic suite and hands them back in reverse order.
 * Acquire returns the cached table when the same name and version were acquired before; otherwise
 * it asks the host and records the result. ReleaseAll, which the destructor also runs, releases
 * every recorded suite and empties the record, so a later Acquire starts over.
 */
#include "host/suite_handler.h"

#include <cstdio>
#include <cstring>

SuiteHandler::SuiteHandler(const SPBasicSuite* basic) : basic_(basic) {
  // Every later call goes through basic_, so a handler is never built without one.
  if (!basic_) throw static_cast<A_Err>(PF_Err_BAD_CALLBACK_PARAM);
}

SuiteHandler::SuiteHandler(const PF_InData* in_data) : SuiteHandler(in_data ? in_data->pica_basicP : nullptr) {}

SuiteHandler::~SuiteHandler() { ReleaseAll(); }

A_Err SuiteHandler::ReleaseAll() {
  A_Err first = A_Err_NONE;
  for (auto it = acquired_.rbegin(); it != acquired_.rend(); ++it) {
    const SPErr err = basic_->ReleaseSuite(it->name, it->version);
    // This keeps the first nonzero error and still releases the rest.
    if (first == A_Err_NONE) first = err;
  }
  acquired_.clear();
  return first;
}

const void* SuiteHandler::Acquire(const char* name, A_long version) {
  for (const Acquired& a : acquired_)
    if (a.version == version && std::strcmp(a.name, name) == 0) return a.table;
  // Room for the record first: an acquired suite must never go unrecorded and so unreleased.
  if (acquired_.size() == acquired_.capacity()) acquired_.reserve(acquired_.empty() ? 8 : 2 * acquired_.size());
  const void* table = nullptr;
  if (basic_->AcquireSuite(name, version, &table) != kSPNoError || !table) return nullptr;
  acquired_.push_back({name, version, table});
  return table;
}

void ThrowMissingAEFXSuite(const PF_InData* in_data, PF_OutData* out_data) {
  if (out_data) {
    out_data->out_flags |= PF_OutFlag_DISPLAY_ERROR_MESSAGE;
    static constexpr char kMessage[] = "Not able to acquire AEFX Suite.";
    if (in_data && in_data->utils && in_data->utils->ansi.sprintf)
      in_data->utils->ansi.sprintf(out_data->return_msg, "%s", kMessage);
    else
      std::snprintf(out_data->return_msg, sizeof out_data->return_msg, "%s", kMessage);
  }
  throw static_cast<A_Err>(A_Err_MISSING_SUITE);
}
