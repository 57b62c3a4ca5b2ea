// AudioClip: a sound named by value, as a component field holds it. It is only a name; the clip's
// length (and file) come from AudioClips when it is played, so a scene file writes a clip as its
// name, `"clip": "Explosion"`, or null for none.
#pragma once

#include <string>
#include <utility>

#include "engine/audio/AudioClips.h"
#include "engine/data/Schema.h"

namespace tg {

class AudioClip {
public:
    AudioClip() = default;
    AudioClip(std::string name) : name_(std::move(name)) {}
    AudioClip(const char* name) : name_(name) {}

    const std::string& name() const { return name_; }
    bool empty() const { return name_.empty(); }
    // The registered clip of this name, or nullptr when there is none (or the name is empty).
    const AudioClipInfo* info() const { return empty() ? nullptr : AudioClips::find(name_); }
    // Seconds; 0 for an empty or unknown clip.
    double length() const {
        const AudioClipInfo* i = info();
        return i ? i->length : 0.0;
    }

    bool operator==(const AudioClip&) const = default;

private:
    std::string name_;
};

template <>
struct FieldTraits<AudioClip> {
    static bool read(AudioClip& out, const Value& v, ReadContext& ctx) {
        if (v.isNull()) {
            out = AudioClip();
            return true;
        }
        if (!v.isString())
            return ctx.fail(std::string("expected a clip name or null, found ") + v.kindName()), false;
        if (AudioClips::listed() && !AudioClips::find(v.asString()))
            return ctx.fail("no clip named \"" + v.asString() + "\" in the build's clip list"), false;
        out = AudioClip(v.asString());
        return true;
    }
};

}  // namespace tg
