// Any bytes as a settings file: every section and key read, one key written through IniFile as the
// program writes settings, the file read again. Lines the write did not touch keep their bytes,
// and names keep the bytes they were read from, whatever the code page.
#include "FileText.h"
#include "FuzzSupport.h"
#include "IniFile.h"

#include <QHash>

#include <algorithm>

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

// The file's lines up to their "\n" (a "\r" before it stays), split here independently of
// IniDocument: an untouched line must come back with the very same bytes, its end included.
QList<QByteArray> linesOf(QByteArray all) {
    if (all.startsWith(kBom))
        all.remove(0, kBom.size());
    if (all.endsWith('\n'))
        all.chop(1);
    if (all.isEmpty())
        return {};
    return all.split('\n');
}

// New lines end as the file's first line does.
QByteArray lineEndOf(QByteArray all) {
    if (all.startsWith(kBom))
        all.remove(0, kBom.size());
    const qsizetype lf = all.indexOf('\n');
    return lf > 0 && all[lf - 1] == '\r' ? "\r" : "";
}

bool isHeader(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    return t.startsWith('[') && t.contains(']');
}

QByteArray headerBytes(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    return t.mid(1, t.indexOf(']') - 1).trimmed();
}

// Name and value bytes of a key line, blanks around them left out.
bool keyBytes(const QByteArray& line, QByteArray& key, QByteArray& value) {
    const QByteArray t = line.trimmed();
    if (t.isEmpty() || t.startsWith(';') || t.startsWith('[') || !t.contains('='))
        return false;
    key = t.left(t.indexOf('=')).trimmed();
    value = t.mid(t.indexOf('=') + 1).trimmed();
    return true;
}

bool same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray describe(const QList<QByteArray>& before, const QList<QByteArray>& after) {
    QByteArray out = "before:\n";
    for (const QByteArray& l : before)
        out += "  " + hexOf(l) + '\n';
    out += "after:\n";
    for (const QByteArray& l : after)
        out += "  " + hexOf(l) + '\n';
    return out;
}

struct Name {
    QString section;
    QString key;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    qputenv("PINLET_LEGACY_CODEPAGE", legacyCodePageFor(choices));
    filetext::resetForTesting();

    const QList<QByteArray> before = linesOf(input);
    const IniDocument doc = IniDocument::parse(input);
    const QStringList sections = doc.sections();
    QList<Name> names;
    QHash<QString, QString> valuesBefore; // "section\nkey" folded -> value
    QStringList values;
    for (const QString& section : sections) {
        FUZZ_CHECK(doc.sectionExists(section), section.toUtf8());
        for (const auto& [key, value] : doc.pairs(section)) {
            FUZZ_CHECK(doc.valueExists(section, key), key.toUtf8());
            names.append({section, key});
            const QString id = (section + u'\n' + key).toCaseFolded();
            if (!valuesBefore.contains(id))
                valuesBefore.insert(id, *doc.value(section, key));
            values.append(value);
            doc.readString(section, key, QString());
            doc.readInteger(section, key, 0);
        }
    }

    // Every name and value as read stands for the bytes it was read from: one header line per
    // section, and the key lines of each section's first header in file order. Texts are
    // encoded before this check decodes anything of its own.
    struct Spelling {
        QByteArray bytes;
        QByteArray encoded;
        QByteArray what;
    };
    QList<Spelling> spellings;
    qsizetype headerCount = 0;
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (!isHeader(before[i]))
            continue;
        FUZZ_CHECK(headerCount < sections.size(), "sections missing");
        const QString section = sections[headerCount++];
        spellings.append({headerBytes(before[i]), filetext::encode(section), "section"});
        if (std::find_if(sections.begin(), sections.begin() + headerCount - 1,
                         [&](const QString& s) { return same(s, section); }) != sections.begin() + headerCount - 1)
            continue; // a later header of the same name is never read
        const auto pairs = doc.pairs(section);
        qsizetype k = 0;
        for (qsizetype j = i + 1; j < before.size() && !isHeader(before[j]); ++j) {
            QByteArray key, value;
            if (!keyBytes(before[j], key, value) || key.isEmpty())
                continue;
            FUZZ_CHECK(k < pairs.size(), "key missing: " + hexOf(before[j]));
            const auto& [keyText, valueText] = pairs[k++];
            spellings.append({key, filetext::encode(keyText), "key"});
            spellings.append({value, filetext::encode(valueText), "value"});
        }
        FUZZ_CHECK(k == pairs.size(), "keys that are no lines in " + section.toUtf8());
    }
    FUZZ_CHECK(headerCount == sections.size(), "sections that are no lines");
    QStringList texts; // each spelling decoded, made only when some text lost its bytes
    for (const Spelling& s : spellings) {
        if (s.encoded == s.bytes)
            continue;
        if (texts.isEmpty())
            for (const Spelling& o : spellings)
                texts.append(filetext::decode(o.bytes));
        // Two code pages can spell one text; such a text has no single spelling to keep.
        const QString text = filetext::decode(s.bytes);
        bool ambiguous = false;
        for (qsizetype i = 0; i < spellings.size() && !ambiguous; ++i)
            ambiguous = spellings[i].bytes != s.bytes && texts[i] == text;
        FUZZ_CHECK(ambiguous, s.what + ' ' + hexOf(s.bytes) + " written back as " + hexOf(s.encoded));
    }

    // The one write: an existing key, a new key in an existing section, or a new section.
    enum Mode { ExistingKey, NewKey, NewSection };
    Mode mode = Mode(choices.below(3));
    if (mode == ExistingKey && names.isEmpty())
        mode = NewKey;
    if (mode == NewKey && sections.isEmpty())
        mode = NewSection;
    QString section, key;
    switch (mode) {
    case ExistingKey: {
        const Name& n = names[qsizetype(choices.below(quint64(names.size())))];
        section = n.section;
        key = n.key;
        break;
    }
    case NewKey:
        section = sections[qsizetype(choices.below(quint64(sections.size())))];
        key = QStringLiteral("FuzzNewKey");
        break;
    case NewSection:
        section = QStringLiteral("FuzzNewSection");
        key = QStringLiteral("FuzzNewKey");
        break;
    }
    if (doc.valueExists(section, key))
        mode = ExistingKey;
    else if (doc.sectionExists(section) && mode == NewSection)
        mode = NewKey;
    // A value read from the file (its bytes must come back) or one the program makes.
    QString value = QStringLiteral("42");
    if (!values.isEmpty() && choices.below(2))
        value = values[qsizetype(choices.below(quint64(values.size())))];
    if (value.contains(u'\n') || value.contains(u'\r'))
        value = QStringLiteral("42");

    const QString path = scratchFolder() + QStringLiteral("Config.INI");
    writeBytes(path, input);
    IniFile(path).writeString(section, key, value);
    const QByteArray written = readBytes(path);
    const QList<QByteArray> after = linesOf(written);
    FUZZ_CHECK(written.startsWith(kBom) == input.startsWith(kBom), describe(before, after));

    const QByteArray valueBytes = filetext::encode(value);
    if (mode == ExistingKey) {
        FUZZ_CHECK(after.size() == before.size(), describe(before, after));
        qsizetype changed = -1;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before[i] == after[i])
                continue;
            FUZZ_CHECK(changed < 0, "two lines changed\n" + describe(before, after));
            changed = i;
        }
        if (changed >= 0) {
            // The key keeps its bytes, blanks included; only what follows its "=" changes.
            const QByteArray& old = before[changed];
            const QByteArray keyPart = old.left(old.indexOf('=') + 1);
            const QByteArray end = old.endsWith('\r') ? "\r" : "";
            FUZZ_CHECK(old.contains('=') && after[changed] == keyPart + valueBytes + end, describe(before, after));
        }
    } else {
        FUZZ_CHECK(after.size() >= before.size() + 1 && after.size() <= before.size() + 3, describe(before, after));
        // The old lines in their order, the new ones in one run.
        qsizetype head = 0;
        while (head < before.size() && before[head] == after[head])
            ++head;
        const qsizetype added = after.size() - before.size();
        for (qsizetype i = head; i < before.size(); ++i)
            FUZZ_CHECK(before[i] == after[i + added], describe(before, after));
        const QByteArray end = lineEndOf(input);
        const QByteArray newLine = filetext::encode(key) + '=' + valueBytes + end;
        FUZZ_CHECK(after[head + added - 1] == newLine, describe(before, after));
        if (mode == NewKey) {
            FUZZ_CHECK(added == 1, describe(before, after));
            // Inside the first section of that name: its header above, no other header between.
            qsizetype header = head - 1;
            while (header >= 0 && !isHeader(before[header]))
                --header;
            FUZZ_CHECK(header >= 0 && same(filetext::decode(headerBytes(before[header])), section),
                       describe(before, after));
        } else {
            FUZZ_CHECK(head == before.size(), describe(before, after));
            FUZZ_CHECK(after[after.size() - 2] == "[FuzzNewSection]" + end, describe(before, after));
        }
    }

    // Read again: the written key holds the value, every other key what it held.
    const IniDocument again = IniDocument::load(path);
    FUZZ_CHECK(again.value(section, key) == value,
               "wrote " + value.toUtf8() + " read " +
                   again.value(section, key).value_or(QStringLiteral("<none>")).toUtf8());
    for (const Name& n : names) {
        const QString id = (n.section + u'\n' + n.key).toCaseFolded();
        if (same(n.section, section) && same(n.key, key))
            continue;
        FUZZ_CHECK(again.value(n.section, n.key) == valuesBefore.value(id),
                   n.section.toUtf8() + " / " + n.key.toUtf8() + '\n' + describe(before, after));
    }
    return 0;
}
