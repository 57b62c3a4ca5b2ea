// KeepAcrossScenes: placed on an object in a scene file, it keeps that object's whole tree (from
// its root) alive when the scene changes, as a music player or an ad facade may want to be.
#pragma once

#include "engine/core/Engine.h"

namespace tg {

class KeepAcrossScenes : public Component {
    TG_COMPONENT(KeepAcrossScenes)
public:
    void onCreate() override;
};

}  // namespace tg
