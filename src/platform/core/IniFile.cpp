/*
 * Keeps a settings file as its raw lines and edits them in place, so lines nobody touched are
 * written back byte for byte. IniDocument splits bytes into m_lines, remembering a leading BOM and
 * whether the first line ended in CR. Look-ups scan header and key lines, decoding through
 * filetext only when a name is not ASCII. Edits encode through filetext, so recorded texts get
 * their original bytes back. IniFile wraps one path: each read loads the whole file, and each
 * write loads, edits and saves it.
 */
#include "IniFile.h"

#include "FileText.h"
#include "PinletError.h"
#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QString decode(const QByteArray& bytes) { return filetext::decode(bytes); }

// Qt's case-insensitive comparison folds case beyond ASCII, so non-ASCII names also match
// regardless of case.
bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// The section name of a header line, or nothing for other lines.
std::optional<QString> headerName(const QByteArray& line) {
    // Text after the first "]" is ignored and the name is trimmed, so "  [ Main ] ; note" names
    // "Main".
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return std::nullopt;
    const int close = t.indexOf(']');
    if (close < 0)
        return std::nullopt;
    return decode(t.mid(1, close - 1).trimmed());
}

struct KeyBytes {
    QByteArrayView key;
    QByteArrayView value;
};

// A key ends at the first "=" of its line; comment lines and lines without "=" hold no key.
// Names and values lose their ASCII blanks before they are decoded, never after: a text that
// was decoded with its blanks would be written back in other bytes than it was read from.
std::optional<KeyBytes> keyBytes(const QByteArray& line) {
    // For example, "  Name = a=b " gives key "Name" and value "a=b", since only the first "="
    // splits.
    const QByteArrayView t = QByteArrayView(line).trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('['))
        return std::nullopt;
    const qsizetype eq = t.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return KeyBytes{t.first(eq).trimmed(), t.sliced(eq + 1).trimmed()};
}

struct KeyLine {
    QString key;
    QString value;
};

std::optional<KeyLine> keyLine(const QByteArray& line) {
    const auto kb = keyBytes(line);
    if (!kb)
        return std::nullopt;
    // Key and value are decoded separately, so each gets its own registry entry for writing back.
    return KeyLine{decode(kb->key.toByteArray()), decode(kb->value.toByteArray())};
}

QByteArray makeLine(const QString& key, const QString& value) {
    // Writes no blanks around "=", whatever spacing the neighbouring lines use.
    return filetext::encode(key) + '=' + filetext::encode(value);
}

} // namespace

// Strips one matching pair of double or single quotes; a single quote character alone, or quotes
// that differ at the two ends, leave the value as it is.
QString unquotedIniValue(const QString& v) {
    if (v.size() >= 2 && ((v.startsWith(u'"') && v.endsWith(u'"')) || (v.startsWith(u'\'') && v.endsWith(u'\''))))
        return v.mid(1, v.size() - 2);
    return v;
}


// Examples: "-$FF" gives -255; "0xFFFFFFFF" wraps to -1; "4294967296" fails past 32 bits. In
// decimal, "2147483648" fails the int range check while "-2147483648" passes.
std::optional<int> parseIniInteger(const QString& text) {
    const QString s = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == u'$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, or a sign or prefix with nothing after it, is no number.
    if (i >= s.size())
        return std::nullopt;
    qint64 v = 0;
    for (; i < s.size(); ++i) {
        // Only ASCII 0-9 count as decimal digits, since isDigit alone also accepts digits from
        // other scripts.
        const int d = QChar(s[i]).isDigit() && s[i].unicode() < 128 ? s[i].unicode() - '0'
                      : base == 16 && s[i].toLower() >= u'a' && s[i].toLower() <= u'f'
                          ? s[i].toLower().unicode() - 'a' + 10
                          : -1;
        if (d < 0 || d >= base)
            return std::nullopt;
        v = v * base + d;
        // Checked at each digit, so the 64-bit v cannot overflow however many digits follow.
        if (v > 0xFFFFFFFFLL)
            return std::nullopt;
    }
    if (base == 16) {
        // Negated in unsigned arithmetic: "-$80000000" wraps as a 32-bit integer would.
        const quint32 bits = static_cast<quint32>(v);
        return static_cast<qint32>(negative ? 0u - bits : bits);
    }
    if (negative)
        v = -v;
    if (v < INT32_MIN || v > INT32_MAX)
        return std::nullopt;
    return static_cast<int>(v);
}

IniDocument IniDocument::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {}; // a missing or unreadable file reads as empty
    return parse(f.readAll());
}

IniDocument IniDocument::parse(QByteArray all) {
    IniDocument doc;
    // The BOM is removed before splitting so the first line parses cleanly, and save puts it back.
    if (all.startsWith(kBom)) {
        doc.m_bom = true;
        all.remove(0, kBom.size());
    }
    const int firstLf = all.indexOf('\n');
    // Only the first line's ending decides the style for new lines; firstLf > 0 keeps a leading
    // "\n" from indexing before the start.
    doc.m_crlf = firstLf > 0 && all[firstLf - 1] == '\r';
    // One trailing "\n" is dropped so split gives no empty last line. save writes "\n" after every
    // line, so a file without a final newline gains one. A file holding only "\n" gives no lines.
    if (all.endsWith('\n'))
        all.chop(1);
    if (all.isEmpty())
        return doc;
    doc.m_lines = all.split('\n');
    return doc;
}

void IniDocument::save(const QString& path) const {
    const PinletError refused(QStringLiteral("Unable to write to %1").arg(path));
    // A read-only file stays read-only: replacing it by rename would slip past its mode.
    // The effective IDs decide, as they do for an open.
    const QByteArray name = QFile::encodeName(path);
    // A file that does not exist passes this check, so save can create it.
    if (::faccessat(AT_FDCWD, name.constData(), F_OK, AT_EACCESS) == 0 &&
        ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0)
        throw refused;
    QByteArray out;
    if (m_bom)
        out += kBom;
    for (const QByteArray& line : m_lines)
        out += line + '\n';
    // A failed replacement throws the same PinletError as a refused one.
    if (!saveFileAtomic(path, out))
        throw refused;
}

// The first matching header wins, even when the same section appears again later.
int IniDocument::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        const auto name = headerName(m_lines[i]);
        if (name && sameName(*name, section))
            return i;
    }
    return -1;
}

// Returns the index of the next header, or m_lines.size() for the last section; lines before the
// first header belong to no section.
int IniDocument::sectionEnd(int header) const {
    int i = header + 1;
    while (i < m_lines.size() && !headerName(m_lines[i]))
        ++i;
    return i;
}

int IniDocument::findKey(const QString& section, const QString& key) const {
    const int header = findSection(section);
    if (header < 0)
        return -1;
    const int end = sectionEnd(header);
    // ASCII bytes read as the same text in UTF-8 and in every legacy code page, so an ASCII key
    // is compared by its bytes; only other names are decoded (a settings file is read at every
    // use, and decoding each line per look-up made the start's reads quadratic).
    const bool asciiKey = std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.unicode() < 0x80; });
    const QByteArray keyAscii = asciiKey ? key.toLatin1() : QByteArray();
    for (int i = header + 1; i < end; ++i) {
        const auto kb = keyBytes(m_lines[i]);
        if (!kb)
            continue;
        const QByteArrayView name = kb->key;
        const bool asciiName = std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
        if (asciiKey && asciiName) {
            // Every byte counts: a C-string comparison would stop at a zero byte.
            if (name.compare(keyAscii, Qt::CaseInsensitive) == 0)
                return i;
        } else if (sameName(decode(name.toByteArray()), key)) {
            return i;
        }
    }
    return -1;
}

bool IniDocument::sectionExists(const QString& section) const { return findSection(section) >= 0; }

bool IniDocument::valueExists(const QString& section, const QString& key) const {
    return findKey(section, key) >= 0;
}

std::optional<QString> IniDocument::value(const QString& section, const QString& key) const {
    const int i = findKey(section, key);
    if (i < 0)
        return std::nullopt;
    // findKey found this line through keyBytes, so keyLine yields a value here.
    return keyLine(m_lines[i])->value;
}

QString IniDocument::readString(const QString& section, const QString& key, const QString& def) const {
    const auto v = value(section, key);
    return v ? unquotedIniValue(*v) : def;
}

int IniDocument::readInteger(const QString& section, const QString& key, int def) const {
    const auto v = value(section, key);
    if (!v)
        return def;
    // An unparsable value falls back to def, so "12abc" reads as def.
    return parseIniInteger(unquotedIniValue(*v)).value_or(def);
}

void IniDocument::setValue(const QString& section, const QString& key, const QString& value) {
    const int at = findKey(section, key);
    if (at >= 0) {
        // The key keeps its bytes, as spelt in the file, its place and its line end; only the
        // value changes.
        const QByteArray& line = m_lines[at];
        // Everything up to and including the first "=" is kept, blanks and all: "Key = old\r" set
        // to "new" becomes "Key =new\r".
        m_lines[at] = line.left(line.indexOf('=') + 1) + filetext::encode(value) + (line.endsWith('\r') ? "\r" : "");
        return;
    }
    const int header = findSection(section);
    if (header < 0) {
        // A blank line separates the new section from a non-blank last line; eraseSection later
        // removes that line with the section.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(newLine(QByteArray()));
        m_lines.append(newLine('[' + filetext::encode(section) + ']'));
        m_lines.append(newLine(makeLine(key, value)));
        return;
    }
    int insert = sectionEnd(header);
    // Steps back over trailing blank lines so the new key follows the last non-blank line. With
    // lines "[A]", "x=1", "", "[B]", the key goes in at index 2, before the blank.
    while (insert > header + 1 && m_lines[insert - 1].trimmed().isEmpty())
        --insert;
    m_lines.insert(insert, newLine(makeLine(key, value)));
}

void IniDocument::setInteger(const QString& section, const QString& key, int value) {
    setValue(section, key, QString::number(value));
}

void IniDocument::deleteKey(const QString& section, const QString& key) {
    const int at = findKey(section, key);
    if (at >= 0)
        m_lines.removeAt(at);
}

void IniDocument::eraseSection(const QString& section) {
    const int header = findSection(section);
    if (header < 0)
        return;
    const int end = sectionEnd(header);
    // Removes the header and its whole body, trailing blank lines included.
    m_lines.erase(m_lines.begin() + header, m_lines.begin() + end);
    // The blank line that a section added at the end brought with it goes with it.
    if (header > 0 && header == m_lines.size() && m_lines.last().trimmed().isEmpty())
        m_lines.removeLast();
}

void IniDocument::replaceSection(const QString& section, const QList<QPair<QString, QString>>& pairs) {
    int header = findSection(section);
    if (header < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(newLine(QByteArray()));
        m_lines.append(newLine('[' + filetext::encode(section) + ']'));
        header = m_lines.size() - 1;
    }
    int end = sectionEnd(header);
    // Blank lines that separate this section from the next one stay.
    while (end > header + 1 && m_lines[end - 1].trimmed().isEmpty())
        --end;
    // Every body line goes, comment lines and lines without "=" included, not only keys.
    m_lines.erase(m_lines.begin() + header + 1, m_lines.begin() + end);
    int at = header + 1;
    for (const auto& [key, value] : pairs)
        m_lines.insert(at++, newLine(makeLine(key, value)));
}

QStringList IniDocument::keys(const QString& section) const {
    QStringList out;
    for (const auto& [key, value] : pairs(section))
        out.append(key);
    return out;
}

QList<QPair<QString, QString>> IniDocument::pairs(const QString& section) const {
    QList<QPair<QString, QString>> out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        const auto kl = keyLine(m_lines[i]);
        // Lines such as "=x" have an empty key and are left out of the list.
        if (kl && !kl->key.isEmpty())
            out.append({kl->key, kl->value});
    }
    return out;
}

QStringList IniDocument::sections() const {
    QStringList out;
    for (const QByteArray& line : m_lines)
        if (const auto name = headerName(line))
            out.append(*name);
    return out;
}

// Each read loads and parses the whole file again, so it sees whatever the file holds at that
// moment.
int IniFile::readInteger(const QString& section, const QString& key, int def) const {
    return load().readInteger(section, key, def);
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const {
    return load().readString(section, key, def);
}

bool IniFile::valueExists(const QString& section, const QString& key) const {
    return load().valueExists(section, key);
}

bool IniFile::sectionExists(const QString& section) const { return load().sectionExists(section); }

QStringList IniFile::readSection(const QString& section) const { return load().keys(section); }

QList<QPair<QString, QString>> IniFile::readSectionValues(const QString& section) const {
    return load().pairs(section);
}

QStringList IniFile::readSections() const { return load().sections(); }

// Each write loads the current file, changes one entry and saves the whole file; save throws
// PinletError when the file cannot be written.
void IniFile::writeInteger(const QString& section, const QString& key, int value) const {
    IniDocument doc = load();
    doc.setInteger(section, key, value);
    save(doc);
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) const {
    IniDocument doc = load();
    doc.setValue(section, key, value);
    save(doc);
}

void IniFile::deleteKey(const QString& section, const QString& key) const {
    IniDocument doc = load();
    doc.deleteKey(section, key);
    save(doc);
}

void IniFile::eraseSection(const QString& section) const {
    IniDocument doc = load();
    doc.eraseSection(section);
    save(doc);
}
