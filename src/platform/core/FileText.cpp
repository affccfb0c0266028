/*
 * Turns file bytes into text and back so that text read in a legacy code page returns to its exact
 * original bytes. decode tries strict UTF-8 first, then the locale's code page, then Windows-1252,
 * then Latin-1. Each non-UTF-8 result is recorded with its bytes and code page in a process-wide
 * registry guarded by one mutex. encode and cut look a text up there before falling back to UTF-8.
 * The code page is resolved once and kept until resetForTesting clears it along with every
 * recorded text.
 */
#include "FileText.h"

#include "Utf8.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <optional>

namespace filetext {

namespace {

// The exact bytes a text was read from and the code page that read them; cut takes empty bytes to
// mean no record.
struct Origin {
    QByteArray bytes;
    QByteArray codePage;
};

struct Registry {
    QMutex mutex;
    QByteArray codePage;
    // Texts read from bytes other than their UTF-8 form, with those bytes.
    QHash<QString, Origin> origins;
};

// A function-local static, so the registry is built on first use and shared by all threads through
// its mutex.
Registry& registry() {
    static Registry r;
    return r;
}

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    // Stateless: a character cut at the end is an error, not a pending state. The initial BOM
    // is kept as a character so that it is written back.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = dec(bytes);
    // Comparing the re-encoded text with the input rejects bytes the decoder accepted but would
    // not produce again.
    if (dec.hasError() || text.toUtf8() != bytes)
        return std::nullopt;
    return text;
}

// ICU decoders drop or replace bytes they cannot read without always saying so: only a text
// that encodes back to the same bytes counts.
std::optional<QString> roundTrip(const QByteArray& bytes, const QByteArray& codePage) {
    QStringDecoder dec(codePage.constData(), QStringDecoder::Flag::Stateless);
    QStringEncoder enc(codePage.constData(), QStringEncoder::Flag::Stateless);
    // An unknown code page name gives invalid codecs, so decode moves on to its next fallback.
    if (!dec.isValid() || !enc.isValid())
        return std::nullopt;
    QString text = dec(bytes);
    if (dec.hasError())
        return std::nullopt;
    const QByteArray back = enc(text);
    if (enc.hasError() || back != bytes)
        return std::nullopt;
    return text;
}

// The first non-empty of LC_ALL, LC_CTYPE and LANG, in that order of precedence; empty when none
// is set.
QString envLocale() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const QString v = qEnvironmentVariable(name);
        if (!v.isEmpty())
            return v;
    }
    return {};
}

} // namespace

// Drops any encoding after "." and any modifier after "@", then splits language from region. For
// example, "zh_TW.UTF-8" gives lang "zh" and region "TW", and so Big5; "pl_PL" finds "pl" in the
// table and gives windows-1250. Any language not listed gives windows-1252.
QByteArray codePageForLocale(const QString& localeName) {
    const QString base = localeName.section(u'.', 0, 0).section(u'@', 0, 0);
    const QString lang = base.section(u'_', 0, 0).toLower();
    const QString region = base.section(u'_', 1, 1).toUpper();
    if (lang == u"zh")
        return region == u"TW" || region == u"HK" || region == u"MO" ? "Big5" : "GBK";
    if (lang == u"ja")
        return "Shift_JIS";
    if (lang == u"ko")
        return "windows-949";
    if (lang == u"th")
        return "windows-874";
    if (lang == u"vi")
        return "windows-1258";
    static const QHash<QString, QByteArray> byLanguage = {
        {"cs", "windows-1250"}, {"hu", "windows-1250"}, {"pl", "windows-1250"}, {"ro", "windows-1250"},
        {"sk", "windows-1250"}, {"sl", "windows-1250"}, {"hr", "windows-1250"}, {"bs", "windows-1250"},
        {"sq", "windows-1250"}, {"ru", "windows-1251"}, {"uk", "windows-1251"}, {"be", "windows-1251"},
        {"bg", "windows-1251"}, {"mk", "windows-1251"}, {"sr", "windows-1251"}, {"kk", "windows-1251"},
        {"el", "windows-1253"}, {"tr", "windows-1254"}, {"az", "windows-1254"}, {"he", "windows-1255"},
        {"yi", "windows-1255"}, {"ar", "windows-1256"}, {"fa", "windows-1256"}, {"ur", "windows-1256"},
        {"et", "windows-1257"}, {"lt", "windows-1257"}, {"lv", "windows-1257"},
    };
    return byLanguage.value(lang, "windows-1252");
}

QByteArray legacyCodePage() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (r.codePage.isEmpty()) {
        // An override counts only if Qt can build a decoder for it. codePageForLocale never
        // returns an empty name, so this branch runs once until resetForTesting.
        const QByteArray forced = qgetenv("PINLET_LEGACY_CODEPAGE");
        r.codePage = !forced.isEmpty() && QStringDecoder(forced.constData()).isValid() ? forced
                                                                                       : codePageForLocale(envLocale());
    }
    return r.codePage;
}

QString decode(const QByteArray& bytes) {
    if (auto text = strictUtf8(bytes))
        return *text;
    const QByteArray page = legacyCodePage();
    // origin starts with the locale's code page and is changed to whichever fallback finally reads
    // the bytes.
    Origin origin{bytes, page};
    auto text = roundTrip(bytes, page);
    if (!text) {
        // Not even the locale's code page: Windows-1252 reads any byte, Latin-1 as the last word.
        origin.codePage = "windows-1252";
        text = roundTrip(bytes, origin.codePage);
        if (!text) {
            // fromLatin1 maps each byte to one character, so this last step always yields a text.
            origin.codePage = "ISO-8859-1";
            text = QString::fromLatin1(bytes);
        }
    }
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    // Keyed by the decoded text: two byte strings that decode to the same text share one entry,
    // and the later decode replaces the earlier one.
    r.origins.insert(*text, origin);
    return *text;
}

// Returns the recorded bytes for a text that decode read from non-UTF-8 bytes, else its UTF-8
// form; the lock is released before toUtf8 runs.
QByteArray encode(const QString& text) {
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        const auto it = r.origins.constFind(text);
        if (it != r.origins.constEnd())
            return it->bytes;
    }
    return text.toUtf8();
}

QByteArray cut(const QString& text, int maxBytes) {
    if (maxBytes <= 0)
        return {};
    Origin origin;
    {
        Registry& r = registry();
        QMutexLocker lock(&r.mutex);
        origin = r.origins.value(text);
    }
    // No record means the text came from UTF-8 or from the program itself, so the UTF-8 cutter
    // applies.
    if (origin.bytes.isEmpty())
        return utf8::cut(text, maxBytes);
    // When the whole original fits, its exact bytes are returned rather than a re-encoding.
    if (origin.bytes.size() <= maxBytes)
        return origin.bytes;
    // The longest run of whole characters that fits, in the code page the text came in.
    QStringEncoder enc(origin.codePage.constData(), QStringEncoder::Flag::Stateless);
    QByteArray out;
    for (int i = 0; i < text.size();) {
        // A surrogate pair is encoded as one unit so that no half character is emitted. For
        // example, with maxBytes 3 and GBK text "ab中", "a" and "b" take 2 bytes; "中" would make 4,
        // so out is "ab".
        const int n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray piece = enc(QStringView(text).mid(i, n));
        if (out.size() + piece.size() > maxBytes)
            break;
        out += piece;
        i += n;
    }
    return out;
}

QString cutText(const QString& text, int maxBytes) {
    const QByteArray bytes = cut(text, maxBytes);
    // When the cut kept everything, the original text comes back. Otherwise the shorter bytes are
    // decoded, which records them so that a later encode returns those same bytes.
    return bytes == encode(text) ? text : decode(bytes);
}

void resetForTesting() {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    r.codePage.clear();
    r.origins.clear();
}

} // namespace filetext
