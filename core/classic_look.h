// The classic grey desktop look of the menus and boxes the backends draw
// themselves (X11, Wayland): the palette and the design's lengths at the
// base density; a screen of s times it multiplies every length.
#pragma once
#include "core/color.h"

namespace core::classic {

constexpr Color Face = rgb(0xD4, 0xD0, 0xC8);       // button face, menu background
constexpr Color Light = rgb(0xFF, 0xFF, 0xFF);      // lit edge
constexpr Color Shadow = rgb(0x80, 0x80, 0x80);     // inner shaded edge, grey text
constexpr Color DarkShadow = rgb(0x40, 0x40, 0x40); // outer shaded edge
constexpr Color Text = rgb(0, 0, 0);
constexpr Color Highlight = rgb(0x0A, 0x24, 0x6A);  // selected menu item
constexpr Color HighlightText = rgb(0xFF, 0xFF, 0xFF);

// The menus' and boxes' font.
constexpr const char* FontFamily = "MS Sans Serif";
constexpr int FontHeight = 12;

namespace menu {
constexpr int Edge = 3;        // 3D border plus one pixel of face around the items
constexpr int Gutter = 20;     // left column that holds the check mark
constexpr int ArrowSpace = 22; // right column that holds the submenu arrow
constexpr int SeparatorHeight = 9;
constexpr int RowPadding = 5;  // a row's height beyond the font's
constexpr int MarkSize = 7;    // the check mark's square, the arrow's height
}  // namespace menu

namespace box {
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int WrapWidth = 400;   // longer lines are wrapped
constexpr int MinWidth = 200;
constexpr int ButtonW = 75, ButtonH = 23;
constexpr int FocusInset = 4;  // the focus frame, inside the button's edge
constexpr Color ErrorRed = rgb(0xFF, 0x00, 0x00);
constexpr Color ErrorEdge = rgb(0x80, 0x00, 0x00);
constexpr Color InfoBlue = rgb(0x10, 0x40, 0xE0);
constexpr Color InfoEdge = rgb(0x00, 0x00, 0x80);
}  // namespace box

}  // namespace core::classic
