// PagedGrid: lays its children out in a grid of cells, row by row from its rect's top left, a page
// of columns x rows at a time. Children of other pages are switched off; the grid owns its
// children's active flags. The previous and next buttons, when given, can be pressed only where
// there is a page to go to, and the page label reads "2 / 3".
#pragma once

#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace tg {

class PagedGrid : public Component {
    TG_COMPONENT(PagedGrid)
public:
    int columns = 4;
    int rows = 1;
    Vec2 cellSize{100.0f, 100.0f};
    Vec2 spacing{10.0f, 10.0f};
    int page = 0;
    Ref<Button> previousButton;
    Ref<Button> nextButton;
    Ref<Text> pageLabel;

    void onEnable() override { layout(); }

    int perPage() const;
    int itemCount() const;
    int pageCount() const;  // at least 1
    // Shows page `index`, taken into 0..pageCount()-1.
    void ShowPage(int index);
    void NextPage() { ShowPage(page + 1); }
    void PreviousPage() { ShowPage(page - 1); }
    // Shows the page that holds child `index`.
    void ShowItem(int index);
    // Places every child and switches on those of the current page.
    void layout();

    void validate(std::vector<std::string>& faults) const;
};

}  // namespace tg
