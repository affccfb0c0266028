#pragma once

#include "InstanceRequest.h"

#include <QStringList>

class QApplication;
class InstanceGuard;

// Whether the first argument asks for a start hidden in the tray: it contains "min" in any
// letter case. Later arguments do not count.
bool StartHiddenRequested(const QStringList& arguments);

// The request on the command line, in the order given, the first one counting:
// "--add-front-page" (what Ctrl+D does), "--import firefox|chromium|FILE" or "--export FILE",
// file names made absolute. A restore when there is none. Goes with the first argument's "min".
InstanceRequest RequestFromArguments(const QStringList& arguments);

// Under a Wayland session with XWayland present, the program's windows go through X11, where the
// DropZone can stay on top and keep its place; an explicit platform choice of the user wins.
// Call before the application object exists; restoreWindowSystemChoice() after, so that the
// programs Pinlet starts choose for themselves.
void chooseWindowSystem(int argc, char* argv[]);
void restoreWindowSystemChoice();

// Creates the windows in their order and runs the message loop; returns the exit code.
int runPinlet(QApplication& app, InstanceGuard& guard);
