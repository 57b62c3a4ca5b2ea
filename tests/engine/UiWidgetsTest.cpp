// The front end's widgets: toggles and their groups, the paged grid, the yes-or-no pop-up and
// playing a screen's buttons from the keys or a pad, on a small board of their own.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ConfirmDialog.h"
#include "engine/ui/Image.h"
#include "engine/ui/PagedGrid.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiNavigator.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "support/EngineFixture.h"
#include "support/GameRun.h"
#include "support/Recorder.h"

using namespace tg;

namespace {

struct Board : tgtest::EngineFixture {
    Board() { tgtest::registerAll(); }
    UiSystem& ui = engine.add<UiSystem>();
    InputSystem& input = engine.add<InputSystem>(tgtest::contentBindings());
    GameObject& canvas = [this]() -> GameObject& {
        GameObject& c = engine.createObject("Canvas");
        c.addComponent<Canvas>();
        return c;
    }();
    // Something buttons can call, counting what it was asked.
    tgtest::Recorder& sink = recorded("Sink");

    UiRect& place(GameObject& o, Vec2 size, Vec2 position) {
        UiRect& r = o.addComponent<UiRect>();
        r.size = size;
        r.anchoredPosition = position;
        return r;
    }
    Button& button(const std::string& name, Vec2 position, GameObject* parent = nullptr, Vec2 size = {160, 60}) {
        GameObject& o = engine.createObject(name, parent ? parent : &canvas);
        place(o, size, position);
        o.addComponent<Image>();
        Button& b = o.addComponent<Button>();
        b.onClick.push_back({sink.gameObject().ref(), "Recorder", "Named", {OpArgKind::String, 0, name, {}}});
        return b;
    }
    // How often the sink was handed `what`.
    static std::size_t told(const std::string& what) {
        const auto& j = tgtest::journal();
        return static_cast<std::size_t>(std::count(j.begin(), j.end(), "Sink.Named " + what));
    }
    int presses(const std::string& name) const { return static_cast<int>(told(name)); }
    void key(KeyCode k) {
        input.queueKey(k, true);
        frames(1);
        input.queueKey(k, false);
        frames(1);
    }
    void pad(PadButton b) {
        input.queue(PadButtonEvent{0, b, true});
        frames(1);
        input.queue(PadButtonEvent{0, b, false});
        frames(1);
    }
};

// ---- toggles -----------------------------------------------------------------------------

TEST_F(Board, AToggleGroupKeepsOneOnAndRunsTheBindingsOfEachChange) {
    GameObject& row = engine.createObject("Quality", &canvas);
    ToggleGroup& group = row.addComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        const std::string name = "Level" + std::to_string(i);
        Button& b = button(name, {-200.0f + 200.0f * i, 0}, &row);
        b.onClick = {{b.gameObject().ref(), "Toggle", "Flip", {}}};
        Toggle& t = b.gameObject().addComponent<Toggle>();
        t.group = group;
        GameObject& check = engine.createObject("Check", &b.gameObject());
        t.checkmark = check;
        t.onTurnOn = {{sink.gameObject().ref(), "Recorder", "Named", {OpArgKind::String, 0, "on " + name, {}}}};
        t.onTurnOff = {{sink.gameObject().ref(), "Recorder", "Named", {OpArgKind::String, 0, "off " + name, {}}}};
        toggles.push_back(&t);
    }
    toggles[0]->setIsOn(true, false);  // as a screen shows what is in force, quietly
    frames(1);
    EXPECT_EQ(group.active(), toggles[0]);
    EXPECT_TRUE(toggles[0]->checkmark->activeSelf());
    EXPECT_FALSE(toggles[1]->checkmark->activeSelf());
    EXPECT_EQ(told("on Level0"), 0u);

    toggles[2]->gameObject().getComponent<Button>()->press();
    EXPECT_EQ(group.active(), toggles[2]);
    EXPECT_FALSE(toggles[0]->isOn);
    EXPECT_FALSE(toggles[0]->checkmark->activeSelf());
    EXPECT_EQ(told("on Level2"), 1u);
    EXPECT_EQ(told("off Level0"), 1u);
    // The one that is on cannot be clicked off in a group that does not allow it ...
    toggles[2]->gameObject().getComponent<Button>()->press();
    EXPECT_TRUE(toggles[2]->isOn);
    EXPECT_EQ(told("off Level2"), 0u);
    // ... and can where it does.
    group.allowSwitchOff = true;
    toggles[2]->Flip();
    EXPECT_EQ(group.active(), nullptr);
    EXPECT_EQ(told("off Level2"), 1u);
}

// ---- the paged grid ----------------------------------------------------------------------

TEST_F(Board, APagedGridLaysOutRowsOfCellsAndShowsOnePageAtATime) {
    GameObject& holder = engine.createObject("Grid", &canvas);
    UiRect& area = place(holder, {3 * 100 + 2 * 10, 2 * 50 + 10}, {0, 0});
    PagedGrid& grid = holder.addComponent<PagedGrid>();
    grid.columns = 3;
    grid.rows = 2;
    grid.cellSize = {100, 50};
    grid.spacing = {10, 10};
    std::vector<Button*> items;
    for (int i = 0; i < 8; ++i) items.push_back(&button("Item" + std::to_string(i), {0, 0}, &holder));
    Button& prev = button("Prev", {-300, -200});
    Button& next = button("Next", {300, -200});
    grid.previousButton = prev;
    grid.nextButton = next;
    GameObject& label = engine.createObject("Page", &canvas);
    place(label, {100, 40}, {0, -200});
    grid.pageLabel = label.addComponent<Text>();
    grid.layout();
    frames(1);
    EXPECT_EQ(grid.pageCount(), 2);
    // Row by row from the top left of the grid's rect.
    const Rect r0 = items[0]->gameObject().getComponent<UiRect>()->rectInCanvas();
    const Rect r1 = items[1]->gameObject().getComponent<UiRect>()->rectInCanvas();
    const Rect r3 = items[3]->gameObject().getComponent<UiRect>()->rectInCanvas();
    const Rect whole = area.rectInCanvas();
    EXPECT_EQ(r0.min.x, whole.min.x);
    EXPECT_EQ(r0.max.y, whole.max.y);
    EXPECT_EQ(r1.min.x, r0.max.x + 10);
    EXPECT_EQ(r3.max.y, r0.min.y - 10);
    EXPECT_EQ(r3.min.x, r0.min.x);
    auto shown = [&] {
        std::string s;
        for (Button* b : items) s += b->gameObject().activeSelf() ? '1' : '0';
        return s;
    };
    EXPECT_EQ(shown(), "11111100");
    EXPECT_FALSE(prev.interactable);
    EXPECT_TRUE(next.interactable);
    EXPECT_EQ(grid.pageLabel->text, "1 / 2");
    grid.NextPage();
    EXPECT_EQ(shown(), "00000011");
    EXPECT_TRUE(prev.interactable);
    EXPECT_FALSE(next.interactable);
    EXPECT_EQ(grid.pageLabel->text, "2 / 2");
    grid.NextPage();  // no page past the last
    EXPECT_EQ(grid.page, 1);
    grid.ShowItem(2);
    EXPECT_EQ(shown(), "11111100");
}

// ---- the pop-up and the navigator ----------------------------------------------------------

TEST_F(Board, ArrowsMoveTheFocusReturnPressesAndAnOpenDialogTakesOverTheScreen) {
    // Two columns of two, and a dialog over them with its own two answers.
    button("TopLeft", {-200, 100});
    button("TopRight", {200, 100});
    button("BottomLeft", {-200, -100});
    button("BottomRight", {200, -100});
    GameObject& dialogObject = engine.createObject("Dialog", &canvas);
    UiRect& cover = place(dialogObject, {1280, 720}, {0, 0});
    (void)cover;
    dialogObject.addComponent<Image>().raycastTarget = true;  // keeps clicks off what lies beneath
    ConfirmDialog& dialog = dialogObject.addComponent<ConfirmDialog>();
    dialog.onYes = {{sink.gameObject().ref(), "Recorder", "Named", {OpArgKind::String, 0, "yes", {}}}};
    dialog.onNo = {{sink.gameObject().ref(), "Recorder", "Named", {OpArgKind::String, 0, "no", {}}}};
    Button& yes = button("Yes", {-100, 0}, &dialogObject);
    yes.onClick = {{dialogObject.ref(), "ConfirmDialog", "Yes", {}}};
    button("No", {100, 0}, &dialogObject).onClick = {{dialogObject.ref(), "ConfirmDialog", "No", {}}};
    dialogObject.setActive(false);

    GameObject& frame = engine.createObject("Focus", &canvas);
    UiRect& highlight = place(frame, {10, 10}, {0, 0});
    UiNavigator& nav = canvas.addComponent<UiNavigator>();
    nav.highlight = highlight;
    nav.backButtons = {engine.find("Canvas/BottomRight")->getComponent<Button>()};
    frames(1);

    auto focusName = [&] { return nav.focused() ? nav.focused()->gameObject().name : std::string("none"); };
    key(KeyCode::Down);  // the first move finds a start: the button nearest the top left
    EXPECT_EQ(focusName(), "TopLeft");
    EXPECT_TRUE(frame.activeSelf());
    const Rect target = engine.find("Canvas/TopLeft")->getComponent<UiRect>()->rectInCanvas();
    EXPECT_EQ(highlight.rectInCanvas().min, target.min - Vec2(nav.highlightMargin));
    key(KeyCode::Right);
    EXPECT_EQ(focusName(), "TopRight");
    key(KeyCode::Down);
    EXPECT_EQ(focusName(), "BottomRight");
    key(KeyCode::Down);  // nothing further down: the focus stays
    EXPECT_EQ(focusName(), "BottomRight");
    key(KeyCode::Return);
    EXPECT_EQ(presses("BottomRight"), 1);

    // The pad plays the same: the d-pad moves, the stick moves once a push, A presses.
    pad(PadButton::DPadLeft);
    EXPECT_EQ(focusName(), "BottomLeft");
    input.queue(PadAxisEvent{0, PadAxis::LeftY, -0.9f});  // up, as SDL reports it
    frames(3);
    input.queue(PadAxisEvent{0, PadAxis::LeftY, 0.0f});
    frames(1);
    EXPECT_EQ(focusName(), "TopLeft");
    pad(PadButton::A);
    EXPECT_EQ(presses("TopLeft"), 1);

    // With the dialog open only its answers can be reached, and the back key answers no.
    dialog.Open();
    frames(1);
    EXPECT_TRUE(dialog.isOpen());
    key(KeyCode::Right);
    EXPECT_TRUE(focusName() == "Yes" || focusName() == "No") << focusName();
    key(KeyCode::Left);
    EXPECT_EQ(focusName(), "Yes");
    key(KeyCode::Escape);
    EXPECT_FALSE(dialog.isOpen());
    EXPECT_EQ(told("no"), 1u);
    EXPECT_EQ(presses("BottomRight"), 1) << "the back button waits while a dialog is open";
    // Closed, the back key presses the first back button that can be pressed; B does the same.
    key(KeyCode::Escape);
    EXPECT_EQ(presses("BottomRight"), 2);
    pad(PadButton::B);
    EXPECT_EQ(presses("BottomRight"), 3);
    dialog.Open();
    frames(1);
    yes.press();
    EXPECT_EQ(told("yes"), 1u);
    EXPECT_FALSE(dialog.isOpen());
}

}  // namespace
