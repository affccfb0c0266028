#pragma once

#include "BookmarkNode.h"

#include <QString>

// Readers of the three kinds of bookmark store. Each returns the root folder of what it read,
// or throws PinletError whose text names the file and says what is wrong with it. Nothing they
// read is changed or locked.
namespace bookmarkreaders {

// Firefox's places.sqlite. The browser may be running: the file and its -wal are copied into a
// private folder first and the copy is read, so the browser's lock and files stay untouched.
BookmarkNode readFirefoxPlaces(const QString& placesPath);
// The Bookmarks JSON file of a Chromium-family browser profile.
BookmarkNode readChromiumBookmarks(const QString& bookmarksPath);
BookmarkNode parseChromiumBookmarks(const QByteArray& json, const QString& source);
// A Netscape bookmark file (bookmarks.html), as every browser exports it.
BookmarkNode readNetscapeFile(const QString& path);
BookmarkNode parseNetscapeHtml(const QByteArray& html, const QString& source);

} // namespace bookmarkreaders
