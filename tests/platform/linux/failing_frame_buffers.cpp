// The test binary's glXGetProcAddressARB, which GLEW binds to when it loads the GL entry points for
// a new context: a pass-through, but for glCheckFramebufferStatus, which it answers with a stand-in
// that a ScopedFailingFrameBuffer can make fail. Every context, the effect's included, gets it.
#include "tests/platform/linux/failing_frame_buffers.h"

#include <GL/glew.h>
#include <GL/glx.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

using CheckFramebufferStatus = GLenum(GLAPIENTRY*)(GLenum);
using GetProcAddress = __GLXextFuncPtr (*)(const GLubyte*);

std::atomic<CheckFramebufferStatus> gDriverCheck{nullptr};
std::atomic<int> gChecks{0};
std::atomic<int> gFailAt{0};

GLenum GLAPIENTRY CheckStandIn(GLenum target) {
  const GLenum status = gDriverCheck.load()(target);
  const int n = ++gChecks;
  return n == gFailAt.load() ? static_cast<GLenum>(GL_FRAMEBUFFER_UNSUPPORTED) : status;
}

}  // namespace

ScopedFailingFrameBuffer::ScopedFailingFrameBuffer(int n) {
  gChecks = 0;
  gFailAt = n;
}

ScopedFailingFrameBuffer::~ScopedFailingFrameBuffer() { gFailAt = 0; }

int ScopedFailingFrameBuffer::checks() const { return gChecks.load(); }

// Exported, so that GLEW's own look-up of the name finds it before the GL library's.
extern "C" __attribute__((visibility("default"))) __GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
  static const auto driver = reinterpret_cast<GetProcAddress>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
  __GLXextFuncPtr found = driver(name);
  if (!found || std::strcmp(reinterpret_cast<const char*>(name), "glCheckFramebufferStatus") != 0) return found;
  gDriverCheck = reinterpret_cast<CheckFramebufferStatus>(found);
  return reinterpret_cast<__GLXextFuncPtr>(&CheckStandIn);
}
