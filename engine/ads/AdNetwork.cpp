// The running engine's ad network, and the local one that serves an engine given none.
#include "engine/ads/AdNetwork.h"

#include "engine/ads/LocalAdNetwork.h"
#include "engine/core/Engine.h"

namespace tg {

AdNetwork& AdNetwork::current() {
    if (Engine* e = Engine::current()) {
        if (AdNetwork* n = e->get<AdNetwork>()) return *n;
        return e->add<AdNetwork, LocalAdNetwork>();
    }
    static LocalAdNetwork loose;
    return loose;
}

}  // namespace tg
