// The fields of a label.
#include "engine/ui/Text.h"

namespace tg {

void Text::describe(Schema<Text>& s) {
    describeGraphic(s);
    s.field("text", &Text::text);
    // Letters past a few hundred units tall are no label any screen can show, and drawing them
    // would take glyph bitmaps of any size.
    s.field("fontSize", &Text::fontSize).within(1, 300);
    s.field("alignment", &Text::alignment);
}

}  // namespace tg
