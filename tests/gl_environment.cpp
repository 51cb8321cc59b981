// Keeps one GL context, never current, for the whole test process. Mesa unloads its driver with
// the last X connection; leak reports at exit would then lose the names of the driver's frames
// and with them the suppressions of the driver's own leaks.
#include <gtest/gtest.h>

#include "render/platform/gl_context.h"

namespace {

GLContextRecord* keptContext = nullptr;  // deliberately never destroyed: the process ends next

class KeepGLDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    keptContext = CreateGLContext(nullptr, nullptr);
    MakeGLContextCurrent(nullptr);
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KeepGLDriverLoaded);

}  // namespace
