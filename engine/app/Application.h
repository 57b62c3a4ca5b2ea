// Application: quitting, opening an address, the application's identifier, screen sleep. The
// switches belong to the running engine: a new run starts with none of the last one's.
#pragma once

#include <string>

namespace tg {

class Application {
public:
    // Asks the run to end after this frame (traced as "quit").
    static void quit();
    static bool quitRequested();
    static void resetQuit();

    // Hands an address to the desktop's opener in a window run (traced as "url ADDRESS").
    static void openUrl(const std::string& address);
    static void setOpensUrls(bool on);

    // The application's identifier, as store addresses use it.
    static const std::string& identifier();
    static void setIdentifier(std::string id);

    static void setScreenNeverSleeps(bool on);
    static bool screenNeverSleeps();
};

}  // namespace tg
