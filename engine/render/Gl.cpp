// The GL object owners.
#include "engine/render/Gl.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

namespace tg::gl {

// Only the branch for K is compiled in, so each kind calls just its own glGen function. The reset
// comes first because glGen overwrites id_, and the name of an object still held would be lost
// without being deleted.
template <Kind K>
unsigned Name<K>::create() {
    reset();
    if constexpr (K == Kind::Buffer) glGenBuffers(1, &id_);
    if constexpr (K == Kind::VertexArray) glGenVertexArrays(1, &id_);
    if constexpr (K == Kind::Texture) glGenTextures(1, &id_);
    if constexpr (K == Kind::Framebuffer) glGenFramebuffers(1, &id_);
    return id_;
}

// With id_ at 0 this makes no GL call, so an owner that is empty or moved from can be destroyed
// without a context. Zeroing id_ afterwards makes a second reset harmless.
template <Kind K>
void Name<K>::reset() {
    if (!id_) return;
    if constexpr (K == Kind::Buffer) glDeleteBuffers(1, &id_);
    if constexpr (K == Kind::VertexArray) glDeleteVertexArrays(1, &id_);
    if constexpr (K == Kind::Texture) glDeleteTextures(1, &id_);
    if constexpr (K == Kind::Framebuffer) glDeleteFramebuffers(1, &id_);
    id_ = 0;
}

// The member bodies live here and not in the header, so each Kind needs its instantiation here or
// its users fail to link.
template class Name<Kind::Buffer>;
template class Name<Kind::VertexArray>;
template class Name<Kind::Texture>;
template class Name<Kind::Framebuffer>;

namespace {

std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL counts the closing null in the length and gives 0 when there is no log; one byte at least
    // keeps the buffer valid, and the loop below trims the nulls and newlines.
    std::string log(static_cast<std::size_t>(std::max(length, 1)), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, log.data());
    else
        glGetShaderInfoLog(object, length, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
    return log;
}

// Returns a shader the caller must delete, or 0 with `error` filled in.
GLuint compile(GLenum kind, const char* source, const std::string& name, std::string& error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        error = "the " + name + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

bool Program::build(const char* vertexSource, const char* fragmentSource, const std::string& name,
                    std::string& error) {
    reset();
    GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name, error);
    // The fragment stage is tried only after the vertex stage compiles, so `error` tells of the
    // first failure.
    GLuint fs = vs ? compile(GL_FRAGMENT_SHADER, fragmentSource, name, error) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        return false;
    }
    id_ = glCreateProgram();
    glAttachShader(id_, vs);
    glAttachShader(id_, fs);
    glLinkProgram(id_);
    // Shaders still attached are only marked for deletion; GL frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = GL_FALSE;
    glGetProgramiv(id_, GL_LINK_STATUS, &linked);
    if (!linked) {
        // The log has to be read before reset deletes the program it belongs to.
        error = "the " + name + " shaders do not link: " + infoLog(id_, true);
        reset();
        return false;
    }
    return true;
}

void Program::reset() {
    if (id_) glDeleteProgram(id_);
    id_ = 0;
}

int Program::uniform(const char* name) const { return glGetUniformLocation(id_, name); }

std::string takeError() {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return {};
    char text[32];
    std::snprintf(text, sizeof text, "GL error 0x%04X", e);
    return text;
}

}  // namespace tg::gl
