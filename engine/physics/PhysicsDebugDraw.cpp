// The physics debug view's GL lines.
#include "engine/physics/PhysicsDebugDraw.h"

#include <epoxy/gl.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"

namespace tg {
namespace {

const char* VertexShader = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 color;
uniform mat4 mvp;
out vec3 lineColor;
void main() { gl_Position = mvp * vec4(position, 1.0); lineColor = color; }
)";

const char* FragmentShader = R"(#version 330 core
in vec3 lineColor;
out vec4 fragColor;
void main() { fragColor = vec4(lineColor, 1.0); }
)";

}  // namespace

PhysicsDebugDraw::PhysicsDebugDraw() = default;

PhysicsDebugDraw::~PhysicsDebugDraw() {
    if (vbo_) glDeleteBuffers(1, &vbo_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (program_) glDeleteProgram(program_);
}

bool PhysicsDebugDraw::ready() {
    if (program_ || failed_) return !failed_;
    auto compile = [&](GLenum kind, const char* source) -> GLuint {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = GL_FALSE;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, VertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, FragmentShader);
    if (vs && fs) {
        program_ = glCreateProgram();
        glAttachShader(program_, vs);
        glAttachShader(program_, fs);
        glLinkProgram(program_);
        GLint ok = GL_FALSE;
        glGetProgramiv(program_, GL_LINK_STATUS, &ok);
        if (!ok) {
            glDeleteProgram(program_);
            program_ = 0;
        }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    if (!program_) {
        failed_ = true;
        Log::error("physics: the debug view's shaders do not build; it stays off");
        return false;
    }
    mvp_ = glGetUniformLocation(program_, "mvp");
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

glm::mat4 PhysicsDebugDraw::viewProjection(Engine& engine, Vec2 size) {
    const float aspect = size.y > 0 ? size.x / size.y : 16.0f / 9.0f;
    glm::mat4 proj = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 1000.0f);
    glm::mat4 view;
    if (GameObject* cam = engine.findWithTag("MainCamera")) {
        const Transform& t = cam->transform();
        view = glm::lookAt(t.position(), t.position() + t.forward(), t.up());
    } else {
        view = glm::lookAt(Vec3(0, 20, -20), Vec3(0), Vec3(0, 1, 0));
    }
    // The game's space has +X to the right of +Z with Y up; GL's eye space has it the other way.
    const glm::mat4 mirror = glm::scale(glm::mat4(1.0f), Vec3(-1, 1, 1));
    return proj * mirror * view;
}

void PhysicsDebugDraw::draw(Engine& engine, Vec2 size) {
    PhysicsWorld* world = PhysicsWorld::of(&engine);
    if (!world) return;
    PhysicsSystem* system = engine.get<PhysicsSystem>();
    if (!system || !system->debugView() || !ready()) return;
    lines_.clear();
    world->debugLines(lines_);
    if (lines_.empty()) return;
    vertices_.clear();
    vertices_.reserve(lines_.size() * 12);
    for (const auto& l : lines_)
        vertices_.insert(vertices_.end(), {l.from.x, l.from.y, l.from.z, l.color.r, l.color.g, l.color.b, l.to.x,
                                           l.to.y, l.to.z, l.color.r, l.color.g, l.color.b});
    glm::mat4 mvp = viewProjection(engine, size);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size() * 2));
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace tg
