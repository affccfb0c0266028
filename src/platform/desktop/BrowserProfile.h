#pragma once

#include <QString>

// Where a running Chromium-family browser keeps its session: none of this asks the browser.

// The folder under the user's configuration folder where the browser of that window class or
// program name keeps its profiles by default ("chromium", "google-chrome", ...); empty for a
// browser that is not of the Chromium family.
QString ChromiumConfigFolder(const QString& wmClassOrProgram);

// The newest session file ("Sessions/Session_*") of the profile that the browser process pid
// runs: its --user-data-dir, else its default folder under $XDG_CONFIG_HOME (as the process
// sees it), and its --profile-directory, else the profile it used last, else "Default". Empty
// when the process is not such a browser or the profile has no session file.
QString ChromiumSessionFile(qint64 pid, const QString& wmClass);
