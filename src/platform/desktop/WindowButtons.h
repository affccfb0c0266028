#pragma once

class QWidget;

// Asks the window manager for a title bar whose only button is the close box, where Qt's
// window flags are not enough (Openbox offers minimise all the same). Call it each time before
// the window is shown: a window manager reads the window's type when it takes the window on.
void OfferCloseBoxOnly(QWidget* window);
