/*
 * Finds each browser's bookmark files under a home folder and reads one source into a single tree.
 * firefoxPlaces and chromiumBookmarks collect existing files, each once by canonical path through
 * addOnce. readSource picks the file list and reader for "firefox" or "chromium", reads any other
 * source as a Netscape bookmark file, and merges the top-level entries of several profiles into
 * one folder named after the browser.
 */
#include "BookmarkSources.h"

#include "BookmarkReaders.h"
#include "PinletError.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace bookmarksources {

namespace {

// Resolves symlinks so that two entries naming the same file count once; a path that cannot be
// resolved keeps its cleaned form.
QString canonical(const QString& path) {
    const QString c = QFileInfo(path).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(path) : c;
}

// Only existing regular files are kept, so a listed profile without its bookmark file adds
// nothing.
void addOnce(QStringList& list, const QString& path) {
    if (!QFileInfo(path).isFile())
        return;
    const QString c = canonical(path);
    if (!list.contains(c))
        list.append(c);
}

} // namespace

QStringList firefoxPlaces(const QString& home) {
    const QStringList roots = {
        home + QStringLiteral("/.config/mozilla/firefox"),
        home + QStringLiteral("/.mozilla/firefox"),
        home + QStringLiteral("/.var/app/org.mozilla.firefox/.mozilla/firefox"),
        home + QStringLiteral("/.var/app/org.mozilla.firefox/config/mozilla/firefox"),
        home + QStringLiteral("/snap/firefox/common/.mozilla/firefox"),
    };
    QStringList found;
    for (const QString& root : roots) {
        const QString ini = root + QStringLiteral("/profiles.ini");
        if (!QFileInfo(ini).isFile())
            continue;
        QSettings profiles(ini, QSettings::IniFormat);
        for (const QString& group : profiles.childGroups()) {
            // Only groups whose name begins with "Profile", in any letter case, describe profiles;
            // the other groups of profiles.ini are skipped.
            if (!group.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
                continue;
            const QString path = profiles.value(group + QStringLiteral("/Path")).toString();
            if (path.isEmpty())
                continue;
            // A profile without IsRelative counts as relative: root ~/.mozilla/firefox with Path
            // abc.default gives the folder ~/.mozilla/firefox/abc.default.
            const bool relative = profiles.value(group + QStringLiteral("/IsRelative"), 1).toInt() != 0;
            const QString folder = relative ? root + u'/' + path : path;
            addOnce(found, folder + QStringLiteral("/places.sqlite"));
        }
    }
    return found;
}

QStringList chromiumBookmarks(const QString& home) {
    const QStringList browsers = {QStringLiteral("chromium"), QStringLiteral("google-chrome"),
                                  QStringLiteral("BraveSoftware/Brave-Browser"), QStringLiteral("microsoft-edge"),
                                  QStringLiteral("vivaldi")};
    QStringList found;
    for (const QString& browser : browsers) {
        // Only folders directly under ~/.config are looked at for these browsers.
        const QDir dir(home + QStringLiteral("/.config/") + browser);
        if (!dir.exists())
            continue;
        // "Default", "Profile 1", ...: every folder that holds a Bookmarks file is a profile.
        for (const QString& profile : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            addOnce(found, dir.filePath(profile) + QStringLiteral("/Bookmarks"));
    }
    return found;
}

SourceRead readSource(const QString& source, const QString& home) {
    QStringList files;
    BookmarkNode (*reader)(const QString&) = nullptr;
    QString label;
    if (source.compare(QLatin1String("firefox"), Qt::CaseInsensitive) == 0) {
        files = firefoxPlaces(home);
        reader = bookmarkreaders::readFirefoxPlaces;
        label = QStringLiteral("Firefox");
    } else if (source.compare(QLatin1String("chromium"), Qt::CaseInsensitive) == 0) {
        files = chromiumBookmarks(home);
        reader = bookmarkreaders::readChromiumBookmarks;
        label = QStringLiteral("Chromium-family browsers");
    } else {
        // Any other text is taken as a bookmark file's path and labelled as given; the reader's
        // errors pass through unchanged.
        return {source, bookmarkreaders::readNetscapeFile(source)};
    }
    if (files.isEmpty())
        throw PinletError(QStringLiteral("No %1 profile with bookmarks was found in %2.").arg(label, home));
    // A single file gives its tree as it is, labelled with the browser and the file's path.
    if (files.size() == 1)
        return {label + QStringLiteral(" (") + files.first() + u')', reader(files.first())};
    // With several files, the top-level children of each file's tree are moved in turn under one
    // folder named after the label, and each file's own root node is dropped.
    SourceRead read{label, BookmarkNode::makeFolder(label)};
    for (const QString& file : files) {
        // One tree: folders of the same name in two profiles get distinct categories later.
        for (BookmarkNode& c : reader(file).children)
            read.tree.children.push_back(std::move(c));
    }
    // Two profiles, for example, give the label "Firefox (2 profiles)".
    read.label += QStringLiteral(" (%1 profiles)").arg(files.size());
    return read;
}

} // namespace bookmarksources
