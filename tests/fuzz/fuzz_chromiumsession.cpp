// Any bytes as a Chromium-family browser's session file: the page of its active window, and
// whether that page may be taken for a browser window. Also the same bytes behind a valid
// header, so that the commands are reached whatever the input's first bytes.
#include "ChromiumSession.h"
#include "FuzzSupport.h"

#include <QtEndian>

namespace {

void check(const QByteArray& file, InputChoices& choices) {
    const std::optional<SessionPage> page = ActiveSessionPage(file);
    if (!page)
        return;
    FUZZ_CHECK(file.startsWith("SNSS") && qFromLittleEndian<qint32>(file.constData() + 4) == 3, hexOf(file.left(8)));
    FUZZ_CHECK(!page->url.isEmpty() && page->url == page->url.trimmed(), page->url.toUtf8());
    FUZZ_CHECK(page->windows >= 1, QByteArray::number(page->windows));
    // A command of a kind the reader does not follow changes nothing.
    QByteArray more = file;
    more.append("\x05\x00\xc8xyzw", 7);
    const std::optional<SessionPage> again = ActiveSessionPage(more);
    FUZZ_CHECK(again && again->url == page->url && again->title == page->title, page->url.toUtf8());
    // Without a title, the page fits only a browser whose every window the file knows.
    const int windows = int(choices.below(4));
    const bool fits = SessionPageFits(*page, QStringLiteral("Some page - Chromium"), windows);
    if (page->title.isEmpty())
        FUZZ_CHECK(fits == (windows > 0 && windows == page->windows), QByteArray::number(windows));
    // Cutting the last byte leaves a command unfinished: nothing then.
    if (file.size() > 8)
        FUZZ_CHECK(!ActiveSessionPage(file.left(file.size() - 1)), hexOf(file.right(16)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    check(input, choices);
    if (!input.startsWith("SNSS"))
        check(QByteArray("SNSS\x03\x00\x00\x00", 8) + input, choices);
    return 0;
}
