// Transform: an object's local position, rotation and scale under its parent, and the world
// placement derived from them. Y is up, +Z is forward, +X is right; angles are in degrees.
//
// The world placement is cached: a change of the local values marks this transform and every
// descendant stale, and the next read brings it up to date, so reading an unmoved transform costs
// no matrix product. version() changes whenever the world placement has changed (this transform
// or an ancestor moved, or it was put under another parent); systems that mirror transforms
// (physics, drawing) keep the version they last saw and sync only what moved.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace tg {

class GameObject;

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

enum class Space { Self, World };

// Rotations from Euler angles in degrees, applied about Z, then X, then Y.
Quat eulerToQuat(const Vec3& degrees);
Vec3 quatToEuler(const Quat& q);  // each angle in [0, 360)
// quatToEuler(q).y to the bit, without working out the other two.
float quatToYaw(const Quat& q);
// The rotation that turns +Z towards `forward` with its up as close to `up` as it can be.
Quat lookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));
Quat angleAxis(float degrees, const Vec3& axis);
// angleAxis(degrees, up), to the bit, without normalising the axis every time.
inline Quat yawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), Vec3(0.0f, 1.0f, 0.0f)); }

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}

    GameObject& gameObject() const { return *owner_; }
    Transform* parent() const { return parent_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(const Vec3& p);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(const Quat& q);
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }

    Vec3 position() const { return Vec3(world()[3]); }
    void setPosition(const Vec3& p);
    Quat rotation() const {
        refresh();
        if (rotationStale_) recomputeRotation();
        return worldRotation_;
    }
    void setRotation(const Quat& q);
    Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    float yaw() const { return quatToYaw(rotation()); }  // eulerAngles().y
    void setEulerAngles(const Vec3& e) { setRotation(eulerToQuat(e)); }
    Vec3 lossyScale() const {
        refresh();
        if (rotationStale_) recomputeRotation();
        return worldScale_;
    }

    // Changes whenever the world placement has changed since it was last read; never 0.
    std::uint32_t version() const {
        refresh();
        return version_;
    }

    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }

    void translate(const Vec3& delta, Space space = Space::Self);
    void rotate(const Vec3& eulerDegrees, Space space = Space::Self);
    // Turns the object about `axis` through `point`, moving it and rotating it alike.
    void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
    void lookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

    const glm::mat4& localToWorld() const { return world(); }
    glm::mat4 worldToLocal() const { return glm::inverse(world()); }
    Vec3 transformPoint(const Vec3& p) const;
    Vec3 inverseTransformPoint(const Vec3& p) const;
    Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
    Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

    // The object was put under another parent (GameObject calls this).
    void parentChanged() { markStale(); }

private:
    const glm::mat4& world() const {
        refresh();
        return world_;
    }
    void refresh() const {
        if (stale_) recompute();
    }
    void recompute() const;
    // The rotation and scale columns of local_, after either changed.
    void composeLocal();
    // The world rotation and scale, which drawing never needs, follow only when asked for.
    void recomputeRotation() const;
    // This transform and its whole subtree must be recomputed before their next read. A stale
    // transform's descendants are all stale already, so the walk stops at one.
    void markStale();

    friend class GameObject;  // keeps parent_ with its own

    // What a recompute reads comes first, so that a transform that only follows its parent
    // touches as few cache lines as it can.
    GameObject* owner_;
    Transform* parent_ = nullptr;  // the parent object's transform
    mutable std::uint32_t version_ = 0;
    mutable bool stale_ = true;
    mutable bool rotationStale_ = true;
    mutable glm::mat4 world_{1.0f};
    glm::mat4 local_{1.0f};  // translation * rotation * scale of the three below
    Vec3 localPosition_{0.0f};
    Quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale_{1.0f};
    mutable Quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale_{1.0f};
};

}  // namespace tg
