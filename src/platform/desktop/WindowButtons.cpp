/*
 * Passes the close-box-only request to each backend from DesktopBackend::all().
 */
#include "WindowButtons.h"

#include "DesktopBackend.h"

void OfferCloseBoxOnly(QWidget* window) {
    if (!window)
        return;
    for (const auto& backend : DesktopBackend::all())
        backend->offerCloseBoxOnly(window);
}
