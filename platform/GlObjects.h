// Owning wrappers for OpenGL object names: each deletes its object when it
// goes out of scope, so a failed start or an early return leaks nothing.
#pragma once

#include <epoxy/gl.h>

#include <utility>

namespace velmora::gl {

// Holds one OpenGL name, with 0 for none. The delete function is part of the type, so a texture
// cannot be passed where a buffer is wanted. A wrapper holding a name must be reset or destroyed
// while its context is current.
template <void (*Delete)(GLuint)> class Object {
public:
    Object() = default;
    explicit Object(GLuint name) : name_(name) {}
    ~Object() { Reset(); }
    // Zeroing the source keeps its destructor from deleting the name that moved here.
    Object(Object&& other) noexcept : name_(std::exchange(other.name_, 0)) {}
    Object& operator=(Object&& other) noexcept {
        // Without this test, moving a wrapper onto itself would delete its own object.
        if (this != &other) {
            Reset();
            name_ = std::exchange(other.name_, 0);
        }
        return *this;
    }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    GLuint Get() const { return name_; }
    explicit operator bool() const { return name_ != 0; }
    void Reset() {
        if (name_ != 0)
            Delete(name_);
        // A second Reset, or the destructor after one, then finds nothing to delete.
        name_ = 0;
    }

private:
    GLuint name_ = 0;
};

// Plain functions of one signature, as the template needs; the GL calls that take a count and an
// array are given a single name.
inline void DeleteTexture(GLuint n) { glDeleteTextures(1, &n); }
inline void DeleteBuffer(GLuint n) { glDeleteBuffers(1, &n); }
inline void DeleteVertexArray(GLuint n) { glDeleteVertexArrays(1, &n); }
inline void DeleteFramebuffer(GLuint n) { glDeleteFramebuffers(1, &n); }
inline void DeleteRenderbuffer(GLuint n) { glDeleteRenderbuffers(1, &n); }
inline void DeleteProgram(GLuint n) { glDeleteProgram(n); }
inline void DeleteShader(GLuint n) { glDeleteShader(n); }

using Texture = Object<DeleteTexture>;
using Buffer = Object<DeleteBuffer>;
using VertexArray = Object<DeleteVertexArray>;
using Framebuffer = Object<DeleteFramebuffer>;
using Renderbuffer = Object<DeleteRenderbuffer>;
using Program = Object<DeleteProgram>;
using Shader = Object<DeleteShader>;

// If glGenTextures fails, n stays 0 and the wrapper is empty.
inline Texture MakeTexture() {
    GLuint n = 0;
    glGenTextures(1, &n);
    return Texture(n);
}
inline Buffer MakeBuffer() {
    GLuint n = 0;
    glGenBuffers(1, &n);
    return Buffer(n);
}
inline VertexArray MakeVertexArray() {
    GLuint n = 0;
    glGenVertexArrays(1, &n);
    return VertexArray(n);
}
inline Framebuffer MakeFramebuffer() {
    GLuint n = 0;
    glGenFramebuffers(1, &n);
    return Framebuffer(n);
}
inline Renderbuffer MakeRenderbuffer() {
    GLuint n = 0;
    glGenRenderbuffers(1, &n);
    return Renderbuffer(n);
}

} // namespace velmora::gl
