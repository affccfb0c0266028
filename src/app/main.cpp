#include "ErrorReport.h"
#include "InstanceGuard.h"
#include "ProductInfo.h"
#include "StartUp.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    InstanceGuard guard(product::InstanceId);
    guard.setRequest(RequestFromArguments(QApplication::arguments()));
    if (guard.alreadyRunning())
        return 0;
    return runPinlet(app, guard);
}
