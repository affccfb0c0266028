#include "ButtonLayout.h"

QRect ButtonLayout::slotRect(int n) const {
    const qint64 q = effectiveQuantity();
    const qint64 h = effectiveB2BHeight();
    const qint64 w = effectiveB2BWidth();
    const qint64 s = effectiveSlot(n);
    const qint64 width = buttonWidth();
    const qint64 top = (s / q - (s % q == 0 ? 1 : 0)) * (h + 30) + h;
    const qint64 left = ((s - 1) % q) * (width + w) + w;
    // Far past any screen, but within what a widget can be given.
    const qint64 limit = maxWidgetSize - width;
    return QRect(int(std::min(left, limit)), int(std::min(top, limit)), int(width), buttonHeight);
}
