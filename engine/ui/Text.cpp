// The fields of a label.
#include "engine/ui/Text.h"

namespace tg {

void Text::describe(Schema<Text>& s) {
    describeGraphic(s);
    s.field("text", &Text::text);
    s.field("fontSize", &Text::fontSize);
    s.field("alignment", &Text::alignment);
}

}  // namespace tg
