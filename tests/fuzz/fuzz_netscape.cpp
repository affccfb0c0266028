// Any bytes as a Netscape bookmark file (bookmarks.html): read, then planned for an import and
// the plan's new categories added through the store. A file the reader refuses is named in its
// message.
#include "BookmarkReaders.h"
#include "ImportChecks.h"
#include "PinletError.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setProgramFolderForTesting(scratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    BookmarkNode tree;
    try {
        tree = bookmarkreaders::parseNetscapeHtml(input, QStringLiteral("fuzz.html"));
    } catch (const PinletError& e) {
        FUZZ_CHECK(e.text().contains(QLatin1String("fuzz.html")), e.text().toUtf8());
        return 0;
    }
    FUZZ_CHECK(tree.linkCount() <= bookmarklimits::kMaxLinks, QByteArray::number(tree.linkCount()));
    checkPlan(tree, categoriesFor(choices), {QStringLiteral("http://a.example/")});
    return 0;
}
