// Cursor: the system's mouse cursor, shown or hidden, free or locked to the window (the mouse
// then only turns the view: its motion still arrives, its place stays put, and it points at no
// button). It takes effect in the window at the next frame's input step; a headless run only
// keeps the state. Each change is traced as "cursor visible 0|1" or "cursor locked 0|1".
#pragma once

namespace tg {

class Cursor {
public:
    static void setVisible(bool visible);
    static void setLocked(bool locked);
    static bool visible();
    static bool locked();
};

}  // namespace tg
