#pragma once

#include <QString>
#include <vector>

// One entry of a browser's bookmark tree, whatever the browser: a folder with its children,
// or a link.
struct BookmarkNode {
    bool folder = false;
    QString title;
    QString url;
    QString description;
    std::vector<BookmarkNode> children;

    static BookmarkNode makeFolder(const QString& title) { return {true, title, {}, {}, {}}; }
    static BookmarkNode makeLink(const QString& title, const QString& url, const QString& description = {}) {
        return {false, title, url, description, {}};
    }
    // Links anywhere below this node.
    int linkCount() const {
        int n = folder ? 0 : 1;
        for (const BookmarkNode& c : children)
            n += c.linkCount();
        return n;
    }
};

// Limits every reader keeps: a hostile file can neither fill the memory nor the stack.
namespace bookmarklimits {
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;
constexpr int kMaxDepth = 64;
constexpr int kMaxLinks = 200000;
// What reading one source may take of the memory, besides its bytes.
constexpr qint64 kMaxMemoryBytes = 512LL * 1024 * 1024;
} // namespace bookmarklimits
