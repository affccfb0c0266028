#pragma once

#include <QString>

// The one rule by which two links are the same favorite: the editor's duplicate line, the
// import's "already in Pinlet" and the link check's one request per link all compare keys.
// Two links are the same when they differ only in the letter case of the scheme and the host,
// in a default port (written or left out), in a "/" that ends the path, or in how the text
// after the host is percent-encoded (a letter written as %XX, the case of the hex digits, a
// character outside ASCII written as its UTF-8 bytes). Everything else counts, the letter case
// of the path included. A local path is compared as it is, but for a "/" at its end.
QString linkKey(const QString& link);
