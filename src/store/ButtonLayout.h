#pragma once

#include <QRect>
#include <algorithm>

// The grid of favorite buttons. Slot n (from 1) stands in row (n-1) div Q and column
// (n-1) mod Q; rows are H+30 apart below a top margin of H, columns width+W apart after a
// left margin of W, and a button is (L+2)*7 wide and 25 high.
struct ButtonLayout {
    int quantityPerLine = 5; // Q
    int captionLength = 12;  // L
    int b2bHeight = 6;       // H
    int b2bWidth = 12;       // W

    // Values that would divide by zero, give negative widths or leave any widget size are laid
    // out as the nearest sane ones.
    static constexpr int maxQuantity = 1000;
    static constexpr int maxCaptionLength = 255;
    static constexpr int maxGap = 10000;
    // The slot counter of a category stays within what a box can place.
    static constexpr int maxSlot = 1 << 20;
    int effectiveQuantity() const { return std::clamp(quantityPerLine, 1, maxQuantity); }
    int effectiveCaptionLength() const { return std::clamp(captionLength, 0, maxCaptionLength); }
    int effectiveB2BHeight() const { return std::clamp(b2bHeight, 0, maxGap); }
    int effectiveB2BWidth() const { return std::clamp(b2bWidth, 0, maxGap); }
    static int effectiveSlot(int n) { return std::clamp(n, 1, maxSlot); }
    // The largest size a widget can take (QWIDGETSIZE_MAX), without the widgets library.
    static constexpr qint64 maxWidgetSize = (1 << 24) - 1;

    int buttonWidth() const { return (effectiveCaptionLength() + 2) * 7; }
    static constexpr int buttonHeight = 25;
    QRect slotRect(int n) const;

    bool operator==(const ButtonLayout&) const = default;
};
