// The physics debug view's GL lines.
#include "engine/physics/PhysicsDebugDraw.h"

#include <epoxy/gl.h>

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/render/RenderComponents.h"

namespace tg {
namespace {

// Draws the physics world's debug lines over the frame with one small GL program. Each draw asks
// the world for its lines, unpacks them into a flat float array, uploads that and draws it in a
// single call with the camera's matrix. GL objects are made by ready() the first time there is a
// view to draw, and the destructor frees them, so both need the context current. The line and
// vertex lists are members so that their memory is reused from frame to frame.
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
    // The outcome is settled once: a program means ready, and a failure stays a failure, so the
    // error is logged a single time and not every frame.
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
    // Once linked, the program no longer needs the shader objects; GL keeps attached ones until
    // the program itself is deleted.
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
    // A vertex is six floats, position then colour: the stride is 24 bytes and the colour starts
    // at byte 12. The vertex array remembers this layout together with the buffer bound now, so
    // the buffer must be bound before these calls.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    return true;
}

glm::mat4 PhysicsDebugDraw::viewProjection(Engine& engine, Vec2 size) {
    // A height of zero would divide by zero, so 16:9 stands in.
    const float aspect = size.y > 0 ? size.x / size.y : 16.0f / 9.0f;
    // The renderer's view, so that the outlines sit on what it draws: the main camera's, else an
    // object tagged "MainCamera", else a look at the origin from above and behind.
    float fov = 60.0f, nearClip = 0.3f, farClip = 1000.0f;
    Vec3 eye(0, 20, -20);
    Quat rotation = lookRotation(Vec3(0) - eye);
    if (Camera* cam = Camera::main(engine)) {
        // The limits keep the projection finite: the angle stays clear of 0 and 180 degrees, and
        // far always lies beyond near.
        fov = std::clamp(cam->fieldOfView, 1.0f, 179.0f);
        nearClip = std::max(cam->nearClip, 0.01f);
        farClip = std::max(cam->farClip, nearClip + 0.01f);
        eye = cam->transform().position();
        rotation = cam->transform().rotation();
    } else if (GameObject* tagged = engine.findWithTag("MainCamera")) {
        eye = tagged->transform().position();
        rotation = tagged->transform().rotation();
    }
    // The engine is left-handed (+Z forward); GL's view space looks down -Z.
    glm::mat4 world = glm::mat4_cast(rotation);
    // Built from rotation and position alone, so a scale on the camera's object does not distort
    // the view.
    world[3] = Vec4(eye, 1.0f);
    // The flip comes after the inverse, in view space: a point 5 units ahead of the camera is at z
    // +5 there and becomes -5, in front for GL.
    const glm::mat4 view = glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(world);
    return glm::perspective(glm::radians(fov), aspect, nearClip, farClip) * view;
}

void PhysicsDebugDraw::draw(Engine& engine, Vec2 size) {
    PhysicsWorld* world = PhysicsWorld::of(&engine);
    if (!world) return;
    PhysicsSystem* system = engine.get<PhysicsSystem>();
    // ready() is asked last, so no shaders are built until the view is first switched on.
    if (!system || !system->debugView() || !ready()) return;
    lines_.clear();
    world->debugLines(lines_);
    if (lines_.empty()) return;
    vertices_.clear();
    // Two ends of six floats each: 10 lines make 120 floats and 20 vertices.
    vertices_.reserve(lines_.size() * 12);
    for (const auto& l : lines_)
        vertices_.insert(vertices_.end(), {l.from.x, l.from.y, l.from.z, l.color.r, l.color.g, l.color.b, l.to.x,
                                           l.to.y, l.to.z, l.color.r, l.color.g, l.color.b});
    glm::mat4 mvp = viewProjection(engine, size);
    glViewport(0, 0, static_cast<GLsizei>(size.x), static_cast<GLsizei>(size.y));
    // Without the depth test the outlines show through whatever the frame has drawn. Neither this
    // nor the viewport is put back afterwards.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    glUniformMatrix4fv(mvp_, 1, GL_FALSE, glm::value_ptr(mvp));
    glBindVertexArray(vao_);
    // The array buffer binding is not part of the vertex array's state, so the upload needs it
    // bound again.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(float)), vertices_.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(lines_.size() * 2));
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace tg
