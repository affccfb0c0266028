#pragma once

#include <QString>
#include <QUrl>

// True for links that a web browser opens (http, https, ftp, and "www." without a scheme).
bool IsWebLink(const QString& link);
// The link as a URL: a local path becomes a file URL.
QUrl LinkToUrl(const QString& link);
