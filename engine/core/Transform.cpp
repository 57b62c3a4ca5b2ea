// Transform maths.
#include "engine/core/Transform.h"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"

namespace tg {

// The axis may have any length but zero, since it is normalised before use.
Quat angleAxis(float degrees, const Vec3& axis) {
    return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

Quat eulerToQuat(const Vec3& e) {
    return angleAxis(e.y, Vec3(0, 1, 0)) * angleAxis(e.x, Vec3(1, 0, 0)) * angleAxis(e.z, Vec3(0, 0, 1));
}

// Brings any finite angle into [0, 360): fmod keeps the sign, so -90 stays -90 and becomes 270.
// The last check is for tiny negatives: -0.000001 + 360 rounds to exactly 360 in a float and must
// come out as 0.
static float wrapDegrees(float a) {
    float w = std::fmod(a, 360.0f);
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

namespace {

// What both readings of a rotation's angles share: its matrix and the sine of its pitch.
struct Angles {
    glm::mat3 m;
    float sx;
    bool upright;  // false looking straight up or down, where the roll folds into the yaw
};

Angles anglesOf(const Quat& q) {
    // Inverse of Y * X * Z: read the angles off the rotation matrix.
    Angles a{glm::mat3_cast(glm::normalize(q)), 0.0f, true};
    // m[col][row]; the matrix of Ry*Rx*Rz has m(1,2) = -sin(x).
    a.sx = glm::clamp(-a.m[2][1], -1.0f, 1.0f);
    a.upright = std::fabs(a.sx) < 0.9999f;
    return a;
}

float yawOf(const Angles& a) {
    return a.upright ? std::atan2(a.m[2][0], a.m[2][2]) : std::atan2(-a.m[0][2], a.m[0][0]);
}

}  // namespace

Vec3 quatToEuler(const Quat& qIn) {
    const Angles a = anglesOf(qIn);
    const float x = std::asin(a.sx);
    const float y = yawOf(a);
    const float z = a.upright ? std::atan2(a.m[0][1], a.m[1][1]) : 0.0f;
    return Vec3(wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z)));
}

float quatToYaw(const Quat& q) { return wrapDegrees(glm::degrees(yawOf(anglesOf(q)))); }

Quat lookRotation(const Vec3& forwardIn, const Vec3& upIn) {
    // A direction this short has no heading, so lookAt on the object's own position gives the
    // identity rotation.
    if (glm::length(forwardIn) < 1e-6f) return Quat(1, 0, 0, 0);
    Vec3 f = glm::normalize(forwardIn);
    Vec3 r = glm::cross(upIn, f);
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);  // forward parallel to up
    // Reached when forward and up both lie along Z; X is then perpendicular to both.
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);  // columns: right, up, forward
    return glm::normalize(glm::quat_cast(m));
}

void Transform::setLocalPosition(const Vec3& p) {
    if (p == localPosition_) return;
    localPosition_ = p;
    local_[3] = Vec4(p, 1.0f);
    markStale();
}

void Transform::setLocalRotation(const Quat& q) {
    if (q == localRotation_) return;
    Quat n = glm::normalize(q);
    if (n == localRotation_) return;
    localRotation_ = n;
    composeLocal();
    markStale();
}

void Transform::setLocalScale(const Vec3& s) {
    if (s == localScale_) return;
    localScale_ = s;
    composeLocal();
    markStale();
}

void Transform::composeLocal() {
    // Translation * rotation * scale, written out: the rotation's columns scaled, the position last.
    const glm::mat3 r = glm::mat3_cast(localRotation_);
    local_[0] = Vec4(r[0] * localScale_.x, 0.0f);
    local_[1] = Vec4(r[1] * localScale_.y, 0.0f);
    local_[2] = Vec4(r[2] * localScale_.z, 0.0f);
}

void Transform::markStale() {
    // Stopping here relies on recompute() refreshing the parent first: an up-to-date transform
    // never sits under a stale one.
    if (stale_) return;
    stale_ = true;
    for (GameObject* c : owner_->children()) c->transform().markStale();
}

void Transform::recompute() const {
    // The local matrix is kept as the local values change, so a child that only follows its
    // parent costs one product here and nothing more.
    if (const Transform* p = parent()) {
        const glm::mat4& pw = p->world();  // brings the parent up to date first
        // Both are affine: the bottom row stays (0, 0, 0, 1).
        for (int c = 0; c < 3; ++c) world_[c] = pw[0] * local_[c].x + pw[1] * local_[c].y + pw[2] * local_[c].z;
        world_[3] = pw[0] * local_[3].x + pw[1] * local_[3].y + pw[2] * local_[3].z + pw[3];
    } else {
        world_ = local_;
    }
    stale_ = false;
    rotationStale_ = true;
    if (++version_ == 0) version_ = 1;
}

void Transform::recomputeRotation() const {
    if (const Transform* p = parent()) {
        worldRotation_ = glm::normalize(p->rotation() * localRotation_);
        // Scales multiply axis by axis, whatever the rotation between parent and child.
        worldScale_ = p->lossyScale() * localScale_;
    } else {
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    rotationStale_ = false;
}

void Transform::setPosition(const Vec3& pos) {
    if (Transform* p = parent())
        setLocalPosition(p->inverseTransformPoint(pos));
    else
        setLocalPosition(pos);
}

void Transform::setRotation(const Quat& q) {
    // World rotation is parent * local, so the parent's is undone from the left.
    if (Transform* p = parent())
        setLocalRotation(glm::inverse(p->rotation()) * q);
    else
        setLocalRotation(q);
}

void Transform::translate(const Vec3& d, Space space) {
    // Self turns the step by the object's rotation but never scales it, so its length is in world
    // units.
    setPosition(position() + (space == Space::Self ? transformDirection(d) : d));
}

void Transform::rotate(const Vec3& e, Space space) {
    Quat q = eulerToQuat(e);
    // Multiplying on the right turns about the object's own axes, on the left about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    // The offset from the point is turned, then added back: about the origin, 90 degrees around Y
    // takes (1, 0, 0) to (0, 0, -1).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(const Vec3& target, const Vec3& up) { setRotation(lookRotation(target - position(), up)); }

Vec3 Transform::transformPoint(const Vec3& p) const { return Vec3(world() * Vec4(p, 1.0f)); }

Vec3 Transform::inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1.0f)); }

}  // namespace tg
