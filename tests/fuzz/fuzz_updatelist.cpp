// Any bytes as the update list the server sends: saved and read as the updater does, each
// section's name checked as a path in the program folder, each "datetime" compared with an
// installed file's date under one of several locales.
#include "FileText.h"
#include "FuzzSupport.h"
#include "IniFile.h"
#include "LocaleDate.h"
#include "PinletError.h"
#include "UpdateLogic.h"

#include <QDateTime>
#include <QLocale>

#include <ctime>

namespace {

void checkName(const QString& section) {
    const auto name = safeUpdateName(section);
    if (!name)
        return;
    // The name stays inside the program folder and names a file there.
    const QString base = QStringLiteral("/program/folder");
    const QString joined = QDir::cleanPath(base + u'/' + *name);
    FUZZ_CHECK(joined.startsWith(base + u'/') && joined.size() > base.size() + 1 && joined == base + u'/' + *name,
               "accepted " + name->toUtf8() + " for section " + section.toUtf8());
    FUZZ_CHECK(!name->contains(u'\\') && !name->contains(QChar(0)), name->toUtf8());
}

void checkDate(const QString& text, const QDateTime& installed) {
    QDateTime parsed;
    bool valid = true;
    try {
        parsed = parseLocaleDateTime(text);
    } catch (const PinletError&) {
        valid = false;
    }
    bool later = false;
    bool compared = true;
    try {
        later = listDateIsLater(text, installed);
    } catch (const PinletError&) {
        compared = false;
    }
    FUZZ_CHECK(valid == compared, text.toUtf8());
    if (!valid)
        return;
    FUZZ_CHECK(parsed.isValid(), text.toUtf8());
    FUZZ_CHECK(later == (parsed > installed), text.toUtf8());
    // The year-first form of the README reads the same in every locale.
    const QDateTime plain = QDateTime::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (plain.isValid() && text.trimmed().size() == 19)
        FUZZ_CHECK(parsed == plain, text.toUtf8() + " read as " + parsed.toString(Qt::ISODate).toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Local time with summer time, from a rule rather than a zone file: some dates fall in a gap.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    qputenv("PINLET_LEGACY_CODEPAGE", legacyCodePageFor(choices));
    filetext::resetForTesting();
    static const QLocale locales[] = {
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::English, QLocale::UnitedKingdom),
        QLocale(QLocale::German, QLocale::Germany),       QLocale(QLocale::Chinese, QLocale::China),
        QLocale(QLocale::Japanese, QLocale::Japan),       QLocale(QLocale::Hungarian, QLocale::Hungary),
        QLocale(QLocale::Dutch, QLocale::Netherlands),    QLocale(QLocale::Russian, QLocale::Russia),
        QLocale(QLocale::Korean, QLocale::SouthKorea),    QLocale(QLocale::Arabic, QLocale::Egypt),
    };
    QLocale::setDefault(locales[choices.below(sizeof locales / sizeof *locales)]);

    // As the updater keeps it: the answer's body and a line break, in update.ini.
    const QString path = scratchFolder() + QStringLiteral("update.ini");
    writeBytes(path, input + '\n');
    const IniDocument list = IniDocument::load(path);
    const QDateTime installed(QDate(2020, 6, 15), QTime(12, 0));
    for (const QString& section : list.sections()) {
        checkName(section);
        checkDate(list.readString(section, QStringLiteral("datetime"), QString()), installed);
    }
    return 0;
}
