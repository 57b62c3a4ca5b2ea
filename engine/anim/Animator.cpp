// The animator's state machine, bone attachments and the animation step.
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Model.h"
#include "engine/render/Models.h"
#include "engine/render/RenderComponents.h"

namespace tg {

// Runs each animator's controller as a state machine and hangs objects on the bones of the pose
// that results. AnimationSystem::run steps the animators first and the attachments after, since
// follow() reads the poses. step() moves phases and fades on, takes at most one transition, then
// snapshots what to play in sampled_ and defers the sampling; fillPose() plays that snapshot when
// the pose asks for it. Parameter values live in values_, indexed as the controller's parameters
// are, and ready() must have loaded the controller before they are written.
void Animator::describe(Schema<Animator>& s) {
    s.field("controller", &Animator::controller);
    s.field("speed", &Animator::speed);
}

// Started here, so that getBool and getFloat, which do not call ready() themselves, find the
// default values before the first step.
void Animator::onEnable() { ready(); }

// deferredOwner_ tells whether the renderer that holds the pose still lives. Without it
// deferredTo_ may point into a renderer that is gone, so it is then only dropped.
void Animator::letGoOfPose() {
    // A pose that has not asked yet still names this animator: it is played in now, as the step
    // would have left it, before the animator goes or plays into another.
    if (deferredTo_ && deferredOwner_.get()) deferredTo_->playDeferred();
    deferredTo_ = nullptr;
}

void Animator::onDestroy() { letGoOfPose(); }
Animator::~Animator() { letGoOfPose(); }

// The controller named now, read (once per process) and started when the name changes.
bool Animator::ready() {
    // Without a controller this branch runs on every call, so a name that could not be read is
    // asked for again. AnimatorController::get remembers failures too, which keeps that to a map
    // lookup.
    if (!controller_ || loaded_ != controller) {
        // A pose not read yet is played from the controller it was stepped with.
        if (deferredTo_ && deferredOwner_.get()) deferredTo_->playDeferred();
        loaded_ = controller;
        controller_ = controller.empty() ? nullptr : AnimatorController::get(controller);
        // Everything that indexes into the old controller goes with it: values, states, phases.
        // The values are refilled in the order of the parameters, so one index serves both lists.
        values_.clear();
        current_ = previous_ = -1;
        if (controller_) {
            for (const AnimatorParameter& p : controller_->parameters) values_.push_back(p.defaultValue);
            current_ = controller_->start;
            phase_ = 0.0f;
            fade_ = fadeDuration_ = 0.0f;
        }
    }
    return controller_ != nullptr;
}

// Returns the place in values_, or -1. A missing name is logged once for each animator, as callers
// may ask every frame; the list of names reported is mutable because the const getters come here
// too.
int Animator::parameter(const std::string& name, bool) const {
    const int p = controller_ ? controller_->parameterIndex(name) : -1;
    if (p < 0 && std::find(reportedNames_.begin(), reportedNames_.end(), name) == reportedNames_.end()) {
        reportedNames_.push_back(name);
        Log::warn("anim: " + gameObject().path() + ": the animator" +
                  (controller_ ? " \"" + controller_->name + "\" has no parameter \"" + name + "\""
                               : " has no controller, so no parameter \"" + name + "\""));
    }
    return p;
}

int Animator::parameterId(const std::string& name) {
    ready();
    return parameter(name, true);
}

void Animator::setBool(const std::string& name, bool value) {
    // Before the lookup, so that a controller named just now is taken up first and the value lands
    // in its list, not in one about to be cleared.
    ready();
    if (int p = parameter(name, true); p >= 0) values_[static_cast<std::size_t>(p)] = value ? 1.0f : 0.0f;
}
void Animator::setFloat(const std::string& name, float value) {
    ready();
    // NaN or infinity becomes 0: the value may go on to scale a phase or weigh a blend, and a
    // phase that turned NaN would stay so.
    if (int p = parameter(name, true); p >= 0) values_[static_cast<std::size_t>(p)] = std::isfinite(value) ? value : 0.0f;
}
// A trigger is a value of 1 that step() sets back to 0 when a transition that tests it fires.
// Until then it stays set, over many frames if need be.
void Animator::setTrigger(const std::string& name) { setBool(name, true); }
void Animator::resetTrigger(const std::string& name) { setBool(name, false); }
bool Animator::getBool(const std::string& name) const {
    const int p = parameter(name, false);
    return p >= 0 && values_[static_cast<std::size_t>(p)] != 0.0f;
}
float Animator::getFloat(const std::string& name) const {
    const int p = parameter(name, false);
    return p >= 0 ? values_[static_cast<std::size_t>(p)] : 0.0f;
}

std::string Animator::currentState() const {
    return controller_ && current_ >= 0 ? controller_->states[static_cast<std::size_t>(current_)].name : std::string();
}

const AnimationClip* Animator::clipOf(const std::string& name, const Model& model) const { return model.clip(name); }

// Lays the clips of all states end to end in clips_, so stateClip() needs no search by name. With
// a one-clip state followed by a blend of three, clipStart_ is 0, 1 and the blend's clips are at 1
// to 3. A clip the model lacks may leave a null entry, which keeps the places of the others right.
void Animator::indexClips(MeshRenderer& r, const Model& model) {
    if (clipsModel_.get() == &model && clipsController_ == controller_) return;
    const ModelSet* set = r.models();
    clipsModel_ = set ? set->model : nullptr;
    clipsController_ = controller_;
    clips_.clear();
    clipStart_.clear();
    for (const AnimatorState& s : controller_->states) {
        clipStart_.push_back(clips_.size());
        if (s.blend.empty()) clips_.push_back(clipOf(s.clip, model));
        for (const auto& b : s.blend) clips_.push_back(clipOf(b.clip, model));
    }
}

// Seconds one pass of the state takes at speed 1: its clip's length, or the blend's weighted one.
float Animator::stateLength(int state, const Model* model) {
    // step() divides by this length, so a missing model, a missing clip or an empty one counts as
    // one second. States and exit times thus move on without a model.
    if (!model) return 1.0f;
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    if (s.blend.empty()) {
        const AnimationClip* c = stateClip(state, 0);
        return c && c->duration > 0.0f ? c->duration : 1.0f;
    }
    // The weights match those sampleState() plays with. For clips at 0, 2 and 6 and a value of 3,
    // the second weighs (6 - 3) / (6 - 2) = 0.75 and the third (3 - 2) / (6 - 2) = 0.25; if they
    // last 1.0 and 0.6 seconds, a pass takes 0.9.
    const float v = blendValue(state);
    float length = 0.0f, total = 0.0f;
    for (std::size_t i = 0; i < s.blend.size(); ++i) {
        float w;
        if (v <= s.blend.front().at) w = i == 0 ? 1.0f : 0.0f;
        else if (v >= s.blend.back().at) w = i + 1 == s.blend.size() ? 1.0f : 0.0f;
        else {
            const float lo = s.blend[i].at;
            const float below = i > 0 ? s.blend[i - 1].at : lo, above = i + 1 < s.blend.size() ? s.blend[i + 1].at : lo;
            w = v < lo ? (i > 0 ? std::max(0.0f, (v - below) / (lo - below)) : 0.0f)
                       : (i + 1 < s.blend.size() ? std::max(0.0f, (above - v) / (above - lo)) : 1.0f);
        }
        if (w <= 0.0f) continue;
        const AnimationClip* c = stateClip(state, i);
        length += w * (c && c->duration > 0.0f ? c->duration : 1.0f);
        total += w;
    }
    return total > 0.0f ? length / total : 1.0f;
}

float Animator::blendValue(int state) const {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    return s.blendParameter >= 0 ? values_[static_cast<std::size_t>(s.blendParameter)] : 0.0f;
}

void Animator::sampleState(int state, float phase, float weight, float v, const Model& model, Pose& pose) {
    const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
    // Phase 2.25 of a looping state is 0.25 of the way through its third pass; a state that does
    // not loop stays at 1. The clips of a blend share this fraction whatever their lengths, so
    // their cycles keep in step.
    const float inClip = s.loop ? phase - std::floor(phase) : std::min(phase, 1.0f);
    auto play = [&](std::size_t k, float w) {
        const AnimationClip* c = stateClip(state, k);
        if (!c) {
            const std::string& name = s.blend.empty() ? s.clip : s.blend[k].clip;
            if (std::find(reportedClips_.begin(), reportedClips_.end(), name) == reportedClips_.end()) {
                reportedClips_.push_back(name);
                Log::warn("anim: " + gameObject().path() + ": model \"" + model.name + "\" has no clip \"" + name + "\"");
            }
            return;
        }
        // Looping clips wrap at their end; a clip that ends holds its last pose.
        c->sample(inClip * c->duration, false, w, pose);
    };
    if (s.blend.empty()) return play(0, weight);
    // Outside the blend's range the end clip plays alone. This also leaves the loop below a value
    // that lies between two neighbours.
    if (v <= s.blend.front().at) return play(0, weight);
    if (v >= s.blend.back().at) return play(s.blend.size() - 1, weight);
    for (std::size_t i = 0; i + 1 < s.blend.size(); ++i)
        if (v < s.blend[i + 1].at) {
            const float f = (v - s.blend[i].at) / (s.blend[i + 1].at - s.blend[i].at);
            play(i, weight * (1.0f - f));
            play(i + 1, weight * f);
            return;
        }
}

void Animator::step(float dt) {
    if (!ready() || current_ < 0) return;
    MeshRenderer* r = gameObject().getComponent<MeshRenderer>();
    // Done before anything below changes sampled_ or the clips, which the old pose would still be
    // played from.
    if (deferredTo_ && deferredOwner_.get() != r) letGoOfPose();  // the renderer it played into went
    const ModelSet* set = r ? r->models() : nullptr;
    const Model* model = set ? set->model.get() : nullptr;
    if (model) indexClips(*r, *model);

    auto stateSpeed = [&](int state) {
        const AnimatorState& s = controller_->states[static_cast<std::size_t>(state)];
        float v = s.speed * speed;
        if (s.speedParameter >= 0) v *= values_[static_cast<std::size_t>(s.speedParameter)];
        return v;
    };
    // Phases count passes, not seconds: a step of 0.02 s at speed 1.5 through a clip of 0.6 s adds
    // 0.05.
    phase_ += dt * stateSpeed(current_) / stateLength(current_, model);
    if (previous_ >= 0) previousPhase_ += dt * stateSpeed(previous_) / stateLength(previous_, model);
    fade_ += dt;
    // Cleared before the transitions are tried, so that a fade that has run out is not carried
    // into a new one.
    if (fade_ >= fadeDuration_) previous_ = -1;

    // The first transition whose conditions all hold fires; at most one a frame.
    for (int i : controller_->leaving(current_)) {
        const AnimatorTransition& t = controller_->transitions[static_cast<std::size_t>(i)];
        // A negative exit time means none. As looping phases keep their whole passes, an exit time
        // of 2.5 waits for two and a half of them.
        if (t.exitTime >= 0.0f && phase_ < t.exitTime) continue;
        bool holds = true;
        for (const Condition& c : t.conditions) {
            const float v = values_[static_cast<std::size_t>(c.parameter)];
            switch (c.kind) {
                case ConditionKind::IsTrue:
                case ConditionKind::Trigger: holds = holds && v != 0.0f; break;
                case ConditionKind::IsFalse: holds = holds && v == 0.0f; break;
                case ConditionKind::Greater: holds = holds && v > c.value; break;
                case ConditionKind::Less: holds = holds && v < c.value; break;
            }
        }
        if (!holds) continue;
        // Triggers are used up only once the whole transition holds. Clearing them while testing
        // would lose one whose transition still waits on another condition.
        for (const Condition& c : t.conditions)
            if (c.kind == ConditionKind::Trigger) values_[static_cast<std::size_t>(c.parameter)] = 0.0f;
        // Only one state can fade out: a transition taken during a fade drops the older state at
        // once. A duration of 0 keeps no previous state and so cuts straight over.
        previous_ = t.duration > 0.0f ? current_ : -1;
        previousPhase_ = phase_;
        current_ = t.to;
        phase_ = 0.0f;
        fade_ = 0.0f;
        fadeDuration_ = t.duration;
        break;
    }

    // The states have moved on by here, so a figure with no animated model still answers
    // currentState() and fires its transitions.
    if (!model || !model->animated()) return;
    Pose& pose = r->pose();
    if (pose.nodeCount() != model->nodes.size()) pose.resize(model->nodes.size(), model->restMorph.size());
    pose.clear();
    // The clips' morph keys are read when the figure is drawn: the pose holds their model till then.
    pose.keep(set->model);
    // Sampled when the pose is first read, from what stands now.
    const float w = previous_ >= 0 && fadeDuration_ > 0.0f ? std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    // Values are copied, so parameters set between the step and the first read do not alter this
    // step's pose.
    sampled_ = {current_, previous_ >= 0 && w < 1.0f ? previous_ : -1, phase_, previousPhase_, w,
                blendValue(current_), previous_ >= 0 ? blendValue(previous_) : 0.0f, model};
    deferredTo_ = &pose;
    deferredOwner_ = r;
    pose.defer(*this);
    r->setPosed(true);
}

// Called back through PoseSource once the deferred pose is wanted. Both states add into the same
// pose by weight, and finish() must come after the last of them.
void Animator::fillPose(Pose& pose) {
    const Sampled& s = sampled_;
    if (s.model && controller_) {
        sampleState(s.current, s.phase, s.weight, s.blend, *s.model, pose);
        if (s.previous >= 0) sampleState(s.previous, s.previousPhase, 1.0f - s.weight, s.previousBlend, *s.model, pose);
        pose.finish(s.model->rest, s.model->restMorph);
    }
}

// ---- BoneAttachment ----

void BoneAttachment::describe(Schema<BoneAttachment>& s) {
    s.field("bone", &BoneAttachment::bone);
    s.field("offset", &BoneAttachment::offset);
    s.field("rotation", &BoneAttachment::rotation);
}

void BoneAttachment::bringUp(const GameObject& object) {
    // Root first: a follower's place is relative to the one it hangs from.
    if (const GameObject* parent = object.parent()) bringUp(*parent);
    BoneAttachment* b = object.getComponent<BoneAttachment>();
    // follow() clears due_, so asking again before the next step does no work. For a muzzle below
    // a gun, the call on the muzzle puts the gun on its bone.
    if (b && b->due_) b->follow();
}

void BoneAttachment::onDisable() {
    // Leaving the step's list while due: put it on this pass's pose now, as the step would have,
    // for whoever reads it before it is stepped again.
    if (due_) follow();
}

void BoneAttachment::follow() {
    due_ = false;
    GameObject* parent = gameObject().parent();
    MeshRenderer* r = parent ? parent->getComponent<MeshRenderer>() : nullptr;
    const Model* model = r ? r->model() : nullptr;
    // The chain is searched again only when the model or the bone's name changes; an empty result
    // is kept as well.
    if (model != chainModel_ || bone != chainBone_) {
        chainModel_ = model;
        chainBone_ = bone;
        chain_.clear();
        const int node = model ? model->nodeIndex(bone) : -1;
        // Parents come before their children, so a walk up that does not go down is sound.
        for (int n = node; n >= 0 && static_cast<std::size_t>(n) < model->nodes.size(); n = model->nodes[static_cast<std::size_t>(n)].parent) {
            // Each step up must reach a lower index. This also ends the walk if the parents form a
            // loop.
            if (!chain_.empty() && n >= chain_.back()) {
                Log::warn("anim: " + gameObject().path() + ": the bone \"" + bone + "\" of model \"" + model->name +
                          "\" has a parent listed after it");
                chain_.clear();
                break;
            }
            chain_.push_back(n);
        }
        std::reverse(chain_.begin(), chain_.end());
    }
    // The object stays where it was. Past this point the chain has nodes, so the renderer and the
    // model were both found.
    if (chain_.empty()) {
        if (!reported_)
            Log::warn("anim: " + gameObject().path() + ": no bone \"" + bone + "\" on " +
                      (model ? "model \"" + model->name + "\"" : std::string("a parent with a model")));
        reported_ = true;
        return;
    }
    // Only the bone's own chain, root first, as the whole model's matrices would have it.
    const bool posed = r->posed() && r->pose().nodeCount() == model->nodes.size();
    const Pose& pose = r->pose();
    // The step may only have deferred the pose, so the chain's nodes are settled before they are
    // read below.
    if (posed) pose.settle(chain_);
    glm::mat4 m(1.0f);
    for (std::size_t k = 0; k < chain_.size(); ++k) {
        const auto i = static_cast<std::size_t>(chain_[k]);
        const glm::mat4 local = posed ? Model::nodeLocal(pose.translation(i), pose.rotation(i), pose.scale(i))
                                      : Model::nodeLocal(model->rest[i].translation, model->rest[i].rotation, model->rest[i].scale);
        // For root, arm, hand this gives root * arm * hand: the bone in the model's space, which
        // is set below as the object's place relative to its parent.
        m = k == 0 ? local : m * local;
    }
    // The lengths of the columns are the bone's scale, and quat_cast needs them divided out. The
    // object's own scale is left alone, but its offset goes through m: 1 unit along a bone scaled
    // by 2 lands 2 units away.
    Vec3 scale(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
    const glm::mat3 rot(Vec3(m[0]) / scale.x, Vec3(m[1]) / scale.y, Vec3(m[2]) / scale.z);
    const Quat q = glm::quat_cast(rot);
    transform().setLocalPosition(Vec3(m * Vec4(offset, 1.0f)));
    // turnFor_ starts as NaN, which equals nothing, so the first call makes the quaternion even
    // for a rotation of zero.
    if (!(rotation == turnFor_)) {
        turnFor_ = rotation;
        turn_ = eulerToQuat(rotation);
    }
    transform().setLocalRotation(q * turn_);
}

// ---- the animation step ----

void AnimationSystem::run(Phase) {
    const float dt = Time::deltaTime();
    for (Animator* a : engine_.liveComponents<Animator>()) engine_.guarded(*a, "animation", [&] { a->step(dt); });
    const bool whenRead = followWhenRead_ && !engine_.drawsFrames();
    for (BoneAttachment* b : engine_.liveComponents<BoneAttachment>()) {
        // Only marked here; a mark left from an earlier step is not added to, and the reader gets
        // the place from the latest pose.
        if (whenRead) b->due_ = true;
        else b->follow();
    }
}

void registerAnimComponents() {
    auto& r = ComponentRegistry::instance();
    r.add<Animator>();
    r.add<BoneAttachment>();
}

}  // namespace tg
