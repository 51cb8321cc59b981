// Keeps the system GL loaded for the whole test process. The GL dispatcher unloads its vendor
// library, and Mesa its driver, when their last X connection goes; leak reports at exit would
// then lose the names of their frames and with them the suppressions of their own leaks. The
// libraries stay, but no context, connection or driver thread outlives the tests: the leak
// checker stops and walks every thread at exit and can crash on driver threads still there.
#include <gtest/gtest.h>

#include "hostsim/platform/system_gl.h"

namespace {

class KeepGLDriverLoaded : public ::testing::Environment {
 public:
  void SetUp() override { hostsim::KeepSystemGLLoaded(); }
};

const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new KeepGLDriverLoaded);

}  // namespace
