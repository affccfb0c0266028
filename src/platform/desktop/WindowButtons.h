#pragma once

class QWidget;

// Asks the window manager for a title bar whose only button is the close box. Qt's window
// flags say so through the Motif hints, which Openbox does not heed for minimise: it offers
// minimise on every window but toolbars and menus, so under Openbox the window is typed as a
// toolbar as well. Call it each time before the window is shown: a window manager reads the
// type when it takes the window on.
void OfferCloseBoxOnly(QWidget* window);
