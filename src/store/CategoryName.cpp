/*
 * Checks a proposed category name against the 10-byte record field and the characters the settings
 * file cannot hold in a key. It also gives the case-folded key under which names are compared.
 */
#include "CategoryName.h"

#include "FavoriteRecord.h"
#include "FileText.h"

QString CategoryNameProblem(const QString& name) {
    const int max = FavoriteRecord::maxLength(FavoriteRecord::Field::Category);
    // Encoded bytes are counted, not characters, because the record stores bytes.
    if (filetext::encode(name).size() > max)
        return QStringLiteral("The category name \"%1\" is too long: a category name can have at most %2 bytes "
                              "(%2 letters without accents).")
            .arg(name)
            .arg(max);
    // trimmed() differs from the name exactly when it begins or ends with whitespace.
    if (name.contains(u'=') || name.contains(u'[') || name.contains(u']') || name.contains(u'\n') ||
        name.contains(u'\r') || name.startsWith(u';') || name.trimmed() != name)
        return QStringLiteral("The category name \"%1\" cannot be used: a category name cannot contain \"=\", "
                              "\"[\", \"]\" or a line break, begin with \";\", or begin or end with a blank.")
            .arg(name);
    return {};
}

QString CategoryNameKey(const QString& name) { return name.toCaseFolded(); }
