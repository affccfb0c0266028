#pragma once

#include <QByteArray>
#include <QString>

// Text held in files that other systems may have written. Bytes that are UTF-8 read as UTF-8;
// other bytes (the Windows program wrote its files in the ANSI code page) read through the
// legacy code page of the user's locale. A text read that way is written back as the very
// bytes it was read from, so a name nobody changed keeps its bytes and still matches records
// that hold those bytes.
namespace filetext {

QString decode(const QByteArray& bytes);
QByteArray encode(const QString& text);
// encode(text) cut to at most maxBytes, never splitting a character.
QByteArray cut(const QString& text, int maxBytes);
QString cutText(const QString& text, int maxBytes);

// The code page for bytes that are not UTF-8: PINLET_LEGACY_CODEPAGE when set, else the one
// Windows uses for the locale of LC_ALL, LC_CTYPE or LANG (GBK for zh_CN, Windows-1252 for
// English and most of Western Europe, ...).
QByteArray legacyCodePage();
// The Windows ANSI code page of a locale name such as "zh_CN.UTF-8".
QByteArray codePageForLocale(const QString& localeName);
// Forgets the code page and every text read so far (tests switch locales).
void resetForTesting();

} // namespace filetext
