#pragma once

#include "BookmarkNode.h"

#include <QString>
#include <QStringList>

// Where the browsers keep their bookmarks, found without the user typing a path.
namespace bookmarksources {

// places.sqlite of every Firefox profile that a profiles.ini under home names (the new and the
// old location, Flatpak and Snap), each once.
QStringList firefoxPlaces(const QString& home);
// The Bookmarks file of every profile of Chromium, Google Chrome, Brave, Microsoft Edge and Vivaldi.
QStringList chromiumBookmarks(const QString& home);

// What was read from one source: its name for the user and every tree it gave.
struct SourceRead {
    QString label;
    BookmarkNode tree;
};
// "firefox", "chromium" or the path of a bookmark file. Profiles are read one after the other
// into one tree, each profile's entries under a folder named after it when there are several.
// Throws PinletError naming the source when nothing can be read.
SourceRead readSource(const QString& source, const QString& home);

} // namespace bookmarksources
