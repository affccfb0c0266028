// Any bytes as a bookmark tree, whatever a reader would make of it: each line is one entry,
// "+title" opens a folder, "-" closes it, "title\turl\tdescription" is a link. Titles, links
// and descriptions are the input's own bytes, valid or not, with every scheme and prefix.
// The tree is planned for an import and the plan's new categories added through the store.
#include "ImportChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setProgramFolderForTesting(scratchFolder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    InputChoices choices(data, size);
    BookmarkNode root = BookmarkNode::makeFolder(QStringLiteral("Bookmarks"));
    std::vector<BookmarkNode*> open{&root};
    QStringList existing;
    for (const QByteArray& line : input.split('\n')) {
        if (line.startsWith('+')) {
            // Deeper than any reader goes, the tree is cut: the checks count what the plan sees.
            if (open.size() > size_t(bookmarklimits::kMaxDepth) + 4)
                continue;
            open.back()->children.push_back(BookmarkNode::makeFolder(QString::fromUtf8(line.mid(1))));
            open.push_back(&open.back()->children.back());
        } else if (line == "-") {
            if (open.size() > 1)
                open.pop_back();
        } else {
            const QList<QByteArray> fields = line.split('\t');
            const QString url = QString::fromUtf8(fields.value(1));
            open.back()->children.push_back(BookmarkNode::makeLink(
                QString::fromUtf8(fields.value(0)), url, QString::fromUtf8(fields.value(2))));
            if (choices.below(8) == 0)
                existing << url;
        }
    }
    checkPlan(root, categoriesFor(choices), existing);
    return 0;
}
