// Move-only owners of GL object names: the name is deleted when its owner goes, so an early
// return cannot leak one. Each needs the context the name belongs to to be current.
#pragma once

#include <GL/glew.h>

#include <utility>

// Owns at most one name, 0 meaning none. Traits supplies the Delete call and, where Generate is
// used, the creation call. A moved-from owner holds 0 and deletes nothing.
template <class Traits>
class GLObject {
 public:
  GLObject() = default;
  explicit GLObject(GLuint name) : name_(name) {}
  ~GLObject() { reset(); }
  GLObject(GLObject&& other) noexcept : name_(other.release()) {}
  GLObject& operator=(GLObject&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  GLObject(const GLObject&) = delete;
  GLObject& operator=(const GLObject&) = delete;

  static GLObject Generate() { return GLObject(Traits::Generate()); }

  GLuint get() const { return name_; }
  explicit operator bool() const { return name_ != 0; }
  // Gives up ownership without deleting, so the caller becomes responsible for the returned name.
  GLuint release() { return std::exchange(name_, 0u); }
  // Deletes any held name before taking the new one, so reset() with no argument frees the object.
  void reset(GLuint name = 0) {
    if (name_) Traits::Delete(name_);
    name_ = name;
  }

 private:
  GLuint name_ = 0;
};

struct GLBufferTraits {
  static GLuint Generate() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteBuffers(1, &n); }
};
struct GLVertexArrayTraits {
  static GLuint Generate() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteVertexArrays(1, &n); }
};
struct GLTextureTraits {
  static GLuint Generate() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteTextures(1, &n); }
};
struct GLFramebufferTraits {
  static GLuint Generate() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return n;
  }
  static void Delete(GLuint n) { glDeleteFramebuffers(1, &n); }
};
// Has no Generate, so GLShader builds only as long as its Generate is never called; a shader name
// can enter only through the constructor or reset.
struct GLShaderTraits {
  static void Delete(GLuint n) { glDeleteShader(n); }
};
struct GLProgramTraits {
  // glCreateProgram returns the name directly rather than filling an array like the other kinds.
  static GLuint Generate() { return glCreateProgram(); }
  static void Delete(GLuint n) { glDeleteProgram(n); }
};

using GLBuffer = GLObject<GLBufferTraits>;
using GLVertexArray = GLObject<GLVertexArrayTraits>;
using GLTexture = GLObject<GLTextureTraits>;
using GLFramebuffer = GLObject<GLFramebufferTraits>;
using GLShader = GLObject<GLShaderTraits>;
using GLProgram = GLObject<GLProgramTraits>;
