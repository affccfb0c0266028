#pragma once

#include "BookmarkNode.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace bookmarkexport {

// Pinlet's live favorites as a tree: one folder per category of categories, in that order,
// each with the favorites whose category is exactly its name, in file order. Local paths
// become file: links, so that a browser opens them.
BookmarkNode favoritesTree(const QStringList& categories);
// A Netscape bookmark file of the tree, UTF-8, every text escaped.
QByteArray netscapeHtml(const BookmarkNode& root);
// Writes the favorites to path as a whole; throws PinletError when the file cannot be written.
// Returns how many favorites it holds.
int exportFavorites(const QString& path, const QStringList& categories);

} // namespace bookmarkexport
