// Any bytes as a dropped shortcut file: ".url" read as an Internet shortcut, ".lnk" through
// liblnk, both through the link sources the editor uses. Bytes that start like a Windows
// shortcut go in as ".lnk", others as ".url"; some inputs go in under the other ending.
#include "FuzzSupport.h"
#include "LinkSources.h"
#include "ShortcutFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    bool lnk = input.startsWith(QByteArray("L\0\0\0", 4));
    if (choices.below(4) == 0)
        lnk = !lnk;
    const QString path = scratchFolder() + (lnk ? QStringLiteral("dropped.lnk") : QStringLiteral("dropped.url"));
    writeBytes(path, input);

    const QString link = LinkFromFile(path);
    if (lnk) {
        ShortcutSizesAgree(input);
        // A target is cut to the length Windows allows a path.
        FUZZ_CHECK(link == kUnresolvedLink || (!link.isEmpty() && link.size() <= 260), link.toUtf8());
    } else {
        // The URL is one value of one line of the file, or, when there is none, the path.
        FUZZ_CHECK(link == path || (link.size() <= input.size() && !link.contains(u'\n')), link.toUtf8());
    }
    const EditorFields fields = FieldsFromDrop(path);
    FUZZ_CHECK(fields.url == link && fields.name == path.mid(path.lastIndexOf(u'/') + 1), fields.url.toUtf8());
    QFile::remove(path);
    return 0;
}
