// The interface toolkit's tween components: each plays one tween of its own object whenever it is
// enabled, as a scene sets it up, and stops it when disabled.
//   TweenScale     the local scale from `from` to `to`
//   TweenPosition  the local position from `from` to `to`
// With `style` PingPong or Loop they run until disabled; Once ends at `to`.
#pragma once

#include "engine/core/Engine.h"
#include "engine/tween/Tween.h"

namespace tg {

enum class TweenStyle { Once, Loop, PingPong };

class TweenerBase : public Component {
public:
    Vec3 from{1.0f};
    Vec3 to{1.0f};
    float duration = 1.0f;
    float delay = 0.0f;
    TweenStyle style = TweenStyle::Once;
    Ease ease = Ease::Linear;
    bool ignoreTimeScale = true;

    void onEnable() override;
    void onDisable() override;
    bool playing() const;

protected:
    virtual void place(const Vec3& v) = 0;
    virtual Tween make(TweenSystem& tweens) = 0;
    template <class T>
    static void describeTweener(Schema<T>& s);

private:
    TweenId id_;
};

class TweenScale : public TweenerBase {
    TG_COMPONENT(TweenScale)
protected:
    void place(const Vec3& v) override { transform().setLocalScale(v); }
    Tween make(TweenSystem& t) override { return t.scale(gameObject(), to, duration); }
};

class TweenPosition : public TweenerBase {
    TG_COMPONENT(TweenPosition)
protected:
    void place(const Vec3& v) override { transform().setLocalPosition(v); }
    Tween make(TweenSystem& t) override { return t.moveLocal(gameObject(), to, duration); }
};

void registerTweenComponents();

}  // namespace tg

TG_ENUM_NAMES(tg::TweenStyle, "Once", "Loop", "PingPong");
