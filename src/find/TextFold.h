#pragma once

#include <QString>
#include <QStringView>

// Text as typing-to-find compares it: accents dropped (the canonical decomposition without its
// non-spacing marks) and letter case folded, so that "cafe" finds "Café" and "CAFÉ".
QString foldForSearch(QStringView text);
