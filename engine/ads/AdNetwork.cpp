// The installed ad network and the built-in one that serves when none is.
#include "engine/ads/AdNetwork.h"

#include "engine/ads/LocalAdNetwork.h"

namespace tg {
namespace {
AdNetwork* g_network = nullptr;
}

AdNetwork::~AdNetwork() {
    if (g_network == this) g_network = nullptr;
}

AdNetwork& AdNetwork::current() {
    if (g_network) return *g_network;
    static LocalAdNetwork builtIn;
    return builtIn;
}

void AdNetwork::setCurrent(AdNetwork* network) { g_network = network; }

}  // namespace tg
