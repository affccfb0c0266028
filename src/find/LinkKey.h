#pragma once

#include <QString>

// A link as duplicates compare it: two links are the same when their keys are equal, that is
// when they differ only in the letter case of the scheme and the host, in a default port
// (written or left out), or in a "/" that ends the path. Everything else counts, the letter
// case of the path included.
QString linkKey(const QString& link);
