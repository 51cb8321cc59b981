// The GL object names alive in the current context, found by asking GL about each name in turn:
// what a test needs to see that every object a step made is gone again.
#pragma once

#include <GL/glew.h>

#include <vector>

// Names from 1 to `upTo` for which `is` (glIsTexture, glIsProgram, ...) holds.
inline std::vector<GLuint> LiveNames(GLboolean (*is)(GLuint), GLuint upTo = 1u << 14) {
  std::vector<GLuint> names;
  for (GLuint n = 1; n <= upTo; ++n)
    if (is(n)) names.push_back(n);
  return names;
}
