#include "formparts.h"

#include "ColorSwatch.h"
#include "Font.h"
#include "commondialogs.h"

void ChooseFontAndColor(QWidget* owner, Font& font, ColorSwatch* foreColor)
{
    OleColor color = foreColor->BackColor();
    if (const std::optional<Font> chosen = ShowFontDialog(owner, font, color))
        font = *chosen;
    foreColor->setBackColor(color);
}
