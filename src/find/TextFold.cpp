#include "TextFold.h"

#include <QHash>

namespace {

// What one character becomes: its canonical decomposition without the non-spacing marks, case
// folded. Spacing marks stay: in many scripts they are vowels, not accents. Kept once worked
// out, so that a long list folds at the speed of a table.
const QString& foldedCharacter(char32_t cp) {
    thread_local QHash<char32_t, QString> known;
    const auto it = known.constFind(cp);
    if (it != known.constEnd())
        return *it;
    const QString decomposed = QString::fromUcs4(&cp, 1).normalized(QString::NormalizationForm_D);
    QString kept;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        char32_t c = decomposed.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < decomposed.size() && decomposed.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(decomposed.at(i), decomposed.at(i + 1));
            width = 2;
        }
        if (QChar::category(c) != QChar::Mark_NonSpacing)
            kept.append(decomposed.mid(i, width));
        i += width - 1;
    }
    return *known.insert(cp, kept.toCaseFolded());
}

} // namespace

QString foldForSearch(QStringView text) {
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text.at(i).unicode();
        if (u < 0x80) {
            folded.append(QChar(u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u));
            continue;
        }
        char32_t cp = u;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        folded.append(foldedCharacter(cp));
    }
    return folded;
}
