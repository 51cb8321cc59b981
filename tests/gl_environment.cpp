// Keeps the system GL loaded for the whole test process. The GL dispatcher unloads its vendor
// library, and Mesa its driver, when their last X connection goes; leak reports at exit would
// then lose the names of their frames and with them the suppressions of their own leaks.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "render/platform/gl_context.h"

namespace {

GLContextRecord* keptContext = nullptr;  // deliberately never destroyed: the process ends next

class KeepGLDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override {
    dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_GLOBAL | RTLD_NODELETE);
    keptContext = CreateGLContext(nullptr, nullptr);
    MakeGLContextCurrent(nullptr);
  }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KeepGLDriverLoaded);

}  // namespace
