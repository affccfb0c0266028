/*
 * Picks the window system before QApplication exists, passes the command line's request to a
 * running copy and exits, or else runs this copy.
 */
#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "ProductInfo.h"
#include "StartUp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    chooseWindowSystem(argc, argv);
    QApplication app(argc, argv);
    restoreWindowSystemChoice();
    InstanceGuard guard(product::InstanceId);
    if (guard.alreadyRunning(RequestFromArguments(QApplication::arguments())))
        return 0;
    return runPinlet(app, guard);
}
