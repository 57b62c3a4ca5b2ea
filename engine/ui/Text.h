// Text: a label: its words, font size, colour and where the words sit in the element's rect.
#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace tg {

enum class TextAlignment { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class Text : public Graphic {
    TG_COMPONENT(Text)
public:
    Text() { color = Color::black(); }

    std::string text;
    float fontSize = 24.0f;  // canvas units
    TextAlignment alignment = TextAlignment::TopLeft;

    // The scenario `dump` records what a label shows.
    std::string dumpText() const override { return text; }
};

}  // namespace tg

TG_ENUM_NAMES(tg::TextAlignment, "TopLeft", "Top", "TopRight", "Left", "Center", "Right", "BottomLeft", "Bottom",
              "BottomRight");
