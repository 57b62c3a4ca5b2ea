// Animator: plays the clips of the model on its object's MeshRenderer as its controller
// (content/animators/<controller>.json) says: states, cross-faded transitions driven by bool and
// float parameters and triggers. Game code sets the parameters; the animation system moves the
// states on once a frame, in the animation step, and the pose is sampled from where they stood
// then when something first reads it (the drawing, a held gun's muzzle).
//
// BoneAttachment (on a child object): keeps the child on a node ("bone") of its parent's
// animated model, e.g. a gun in "hand_r", following the pose every frame.
#pragma once

#include <array>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/Pose.h"
#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Transform.h"
#include "engine/data/Schema.h"

namespace tg {

class AnimationClip;
class Engine;
class MeshRenderer;
class Model;

class Animator : public Component, private PoseSource {
    TG_COMPONENT(Animator)
public:
    std::string controller;
    float speed = 1.0f;  // of every state

    void setBool(const std::string& name, bool value);
    void setFloat(const std::string& name, float value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    bool getBool(const std::string& name) const;
    float getFloat(const std::string& name) const;
    // For code that sets the same parameters every frame: a parameter's place in the controller in
    // use (-1 when it has none, which is logged once), good while controllerInUse() stays the same.
    // The setters by place write to the controller in use as controllerInUse() last found it (a
    // controller named since is taken up by the next controllerInUse(), parameterId() or step).
    int parameterId(const std::string& name);
    const AnimatorController* controllerInUse() {
        ready();
        return controller_.get();
    }
    void setBoolAt(int id, bool value) { setAt(id, value ? 1.0f : 0.0f); }
    void setFloatAt(int id, float value) { setAt(id, value); }

    // The state playing (the one faded into during a cross-fade); empty without a controller.
    std::string currentState() const;
    bool inTransition() const { return fade_ < fadeDuration_; }

    // One step of `dt` seconds: transitions, then the pose on the MeshRenderer, sampled when first
    // read (the system calls it).
    void step(float dt);

    void onEnable() override;
    void onDestroy() override;
    ~Animator() override;

private:
    bool ready();
    // The step's pose, played into the renderer's pose when something first reads it: a figure
    // nobody draws or holds a gun for costs only its states' bookkeeping.
    void fillPose(Pose& pose) override;
    void letGoOfPose();
    void setAt(int id, float value) {
        if (id >= 0 && static_cast<std::size_t>(id) < values_.size()) values_[static_cast<std::size_t>(id)] = value;
    }
    int parameter(const std::string& name, bool forSetting) const;
    float stateLength(int state, const Model* model);
    // `blend`: the state's blend parameter as it stood at the step.
    void sampleState(int state, float phase, float weight, float blend, const Model& model, Pose& pose);
    float blendValue(int state) const;
    const AnimationClip* clipOf(const std::string& name, const Model& model) const;
    // Finds every state's clips in `model` by name, once for each model and controller played.
    void indexClips(MeshRenderer& r, const Model& model);
    // The k-th clip of a state (its one clip, or its blend's k-th), as indexClips found it.
    const AnimationClip* stateClip(int state, std::size_t k) const {
        return clips_[clipStart_[static_cast<std::size_t>(state)] + k];
    }

    std::shared_ptr<const AnimatorController> controller_;
    std::string loaded_;
    std::vector<float> values_;  // one a parameter
    int current_ = -1, previous_ = -1;
    float phase_ = 0.0f, previousPhase_ = 0.0f;  // normalised time in each state (loops add whole ones)
    float fade_ = 0.0f, fadeDuration_ = 0.0f;
    // Held, so that a model or controller let go elsewhere cannot be followed by another at its address.
    std::shared_ptr<const Model> clipsModel_;
    std::shared_ptr<const AnimatorController> clipsController_;
    std::vector<const AnimationClip*> clips_;  // every state's clips, state after state
    std::vector<std::size_t> clipStart_;       // where each state's clips start in clips_
    // What the last step would have sampled, for fillPose: the states, their phases, the fade's
    // weight and blend parameters then, into whose pose, of which model (held by the pose).
    struct Sampled {
        int current = -1, previous = -1;
        float phase = 0.0f, previousPhase = 0.0f, weight = 1.0f, blend = 0.0f, previousBlend = 0.0f;
        const Model* model = nullptr;
    } sampled_;
    Pose* deferredTo_ = nullptr;  // the renderer's pose that will ask, while it may
    Ref<MeshRenderer> deferredOwner_;
    mutable std::vector<std::string> reportedNames_;
    std::vector<std::string> reportedClips_;
};

// For code that sets the same parameters of an animator every frame: their places in the
// controller it uses (parameterId), in the order of the names, looked up again only when the
// animator or its controller changes. The names must live as long as this.
template <std::size_t N>
class ParameterPlaces {
public:
    explicit ParameterPlaces(const std::array<const char*, N>& names) : names_(names) { places_.fill(-1); }
    const std::array<int, N>& in(Animator& a) {
        if (const AnimatorController* c = a.controllerInUse(); c != controller_ || a.handle() != animator_) {
            controller_ = c;
            animator_ = a.handle();
            for (std::size_t i = 0; i < N; ++i) places_[i] = a.parameterId(names_[i]);
        }
        return places_;
    }

private:
    std::array<const char*, N> names_;
    std::array<int, N> places_;
    const AnimatorController* controller_ = nullptr;  // only compared: what the places were found in
    Handle animator_;
};

class BoneAttachment : public Component {
    TG_COMPONENT(BoneAttachment)
public:
    std::string bone;
    Vec3 offset{0.0f};      // in the bone's space
    Vec3 rotation{0.0f};    // Euler degrees, in the bone's space

    // Puts the object on the bone (the system calls it after the animators).
    void follow();
    // Brings `object` and what it hangs from onto their bones where the animation step left that
    // to the first reader (see AnimationSystem::setFollowWhenRead): whoever reads where a held
    // thing is without drawing it (a gun's muzzle) calls this first.
    static void bringUp(const GameObject& object);

    void onDisable() override;

private:
    friend class AnimationSystem;
    bool reported_ = false;
    bool due_ = false;  // left by the last animation step for its first reader to put on the bone
    // The bone's chain of nodes, root first, for the model and bone name it was found for.
    const Model* chainModel_ = nullptr;
    std::string chainBone_;
    std::vector<int> chain_;
    // `rotation` as a quaternion, for the value it was made from.
    Vec3 turnFor_{std::numeric_limits<float>::quiet_NaN()};
    Quat turn_{1.0f, 0.0f, 0.0f, 0.0f};
};

// Moves every Animator on by the frame's game time and samples its pose, then puts each
// BoneAttachment on its bone: the frame's animation step.
//
// Where it may (setFollowWhenRead) and nothing draws the frames (Engine::drawsFrames: a headless
// run), what hangs on bones is put there only when something asks (BoneAttachment::bringUp): a
// figure's gun costs nothing until it fires. The place it is then put is the one the step would
// have put it, from the same pose.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine_(engine) {}
    PhaseSet phases() const override { return Phase::Animation; }
    void run(Phase phase) override;

    // Off by default, so that code reading a held object's place straight after a step finds it there.
    void setFollowWhenRead(bool on) { followWhenRead_ = on; }

private:
    Engine& engine_;
    bool followWhenRead_ = false;
};

void registerAnimComponents();

}  // namespace tg
