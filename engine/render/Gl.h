// Small owners of OpenGL objects (buffers, vertex arrays, textures, framebuffers, programs):
// each deletes its object when it goes, moves but never copies, and holds 0 when it owns nothing.
// Every one of them needs the context it was made in current when it is made and destroyed.
#pragma once

#include <string>
#include <utility>

namespace tg::gl {

// One kind of GL name with its delete call; `Kind` picks glGen*/glDelete*.
enum class Kind { Buffer, VertexArray, Texture, Framebuffer };

template <Kind K>
class Name {
public:
    Name() = default;
    ~Name() { reset(); }
    Name(Name&& o) noexcept : id_(std::exchange(o.id_, 0u)) {}
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0u);
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    // Makes a fresh object (dropping the one held); returns its name.
    unsigned create();
    void reset();
    unsigned id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }

private:
    unsigned id_ = 0;
};

using Buffer = Name<Kind::Buffer>;
using VertexArray = Name<Kind::VertexArray>;
using Texture = Name<Kind::Texture>;
using Framebuffer = Name<Kind::Framebuffer>;

// A linked shader program.
class Program {
public:
    Program() = default;
    ~Program() { reset(); }
    Program(Program&& o) noexcept : id_(std::exchange(o.id_, 0u)) {}
    Program& operator=(Program&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = std::exchange(o.id_, 0u);
        }
        return *this;
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Compiles and links; false, with the compiler's words in `error` (`name` saying which
    // program), when either stage fails.
    bool build(const char* vertexSource, const char* fragmentSource, const std::string& name, std::string& error);
    void reset();
    unsigned id() const { return id_; }
    int uniform(const char* name) const;
    explicit operator bool() const { return id_ != 0; }

private:
    unsigned id_ = 0;
};

// The first GL error since the last call, as "GL error 0x0502", or empty when there is none.
std::string takeError();

}  // namespace tg::gl
