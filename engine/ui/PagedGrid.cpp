// Laying out and paging a grid of interface elements.
#include "engine/ui/PagedGrid.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UiRect.h"

namespace tg {

// Turns a child's index into a page and a cell, places the children and switches on those of the
// current page. A page change goes through ShowPage, which ends in layout(), and that also
// refreshes the buttons and the label. Both itemCount() and layout() skip children that are no
// longer alive, so their counts agree.
void PagedGrid::describe(Schema<PagedGrid>& s) {
    s.field("columns", &PagedGrid::columns);
    s.field("rows", &PagedGrid::rows);
    s.field("cellSize", &PagedGrid::cellSize);
    s.field("spacing", &PagedGrid::spacing);
    s.field("page", &PagedGrid::page);
    s.field("previousButton", &PagedGrid::previousButton);
    s.field("nextButton", &PagedGrid::nextButton);
    s.field("pageLabel", &PagedGrid::pageLabel);
    s.operation("ShowPage", &PagedGrid::ShowPage);
    s.operation("NextPage", &PagedGrid::NextPage);
    s.operation("PreviousPage", &PagedGrid::PreviousPage);
    s.operation("ShowItem", &PagedGrid::ShowItem);
    s.validate(&PagedGrid::validate);
}

void PagedGrid::validate(std::vector<std::string>& faults) const {
    if (columns < 1 || rows < 1)
        faults.push_back("a grid of " + std::to_string(columns) + " x " + std::to_string(rows) + " cells holds nothing");
}

// At least 1, so the divisions by it hold even with zero columns or rows.
int PagedGrid::perPage() const { return std::max(columns, 1) * std::max(rows, 1); }

int PagedGrid::itemCount() const {
    int n = 0;
    for (GameObject* c : gameObject().children()) n += c->alive() ? 1 : 0;
    return n;
}

// Rounds up: 9 children at 4 a page give (9 + 3) / 4 = 3. An empty grid counts as one page, which
// keeps the clamp's range valid.
int PagedGrid::pageCount() const { return std::max(1, (itemCount() + perPage() - 1) / perPage()); }

void PagedGrid::ShowPage(int index) {
    page = std::clamp(index, 0, pageCount() - 1);
    layout();
}

void PagedGrid::ShowItem(int index) {
    if (index < 0 || index >= itemCount()) {
        Log::warn("ui: " + gameObject().path() + " has no item " + std::to_string(index));
        return;
    }
    ShowPage(index / perPage());
}

void PagedGrid::layout() {
    page = std::clamp(page, 0, pageCount() - 1);
    const int cols = std::max(columns, 1);
    int i = 0;
    for (GameObject* child : gameObject().children()) {
        if (!child->alive()) continue;
        const int onPage = i / perPage();
        const int slot = i % perPage();
        ++i;
        if (UiRect* r = child->getComponent<UiRect>()) {
            r->anchorMin = r->anchorMax = {0.0f, 1.0f};
            r->pivot = {0.0f, 1.0f};
            r->size = cellSize;
            // With 4 columns and 2 rows, child 13 is on page 1 in slot 5: column 1, row 1, at
            // (110, -110) with the default cell and spacing. Y is negative because canvas y grows
            // upwards.
            r->anchoredPosition = {static_cast<float>(slot % cols) * (cellSize.x + spacing.x),
                                   -static_cast<float>(slot / cols) * (cellSize.y + spacing.y)};
        }
        // A child without a UiRect still takes a slot and is switched with its page.
        child->setActive(onPage == page);
    }
    if (Button* b = previousButton.get()) b->interactable = page > 0;
    if (Button* b = nextButton.get()) b->interactable = page < pageCount() - 1;
    if (Text* t = pageLabel.get()) t->text = std::to_string(page + 1) + " / " + std::to_string(pageCount());
}

}  // namespace tg
