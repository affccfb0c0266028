#pragma once

class QWidget;

// OfferCloseBoxOnly() on X11: under Openbox the window is typed as a toolbar too. Nothing on
// another window manager or without Qt's X connection.
void offerCloseBoxOnlyX11(QWidget* window);
