#pragma once

#include "BookmarkNode.h"

#include <QString>
#include <QStringList>
#include <vector>

// One favorite to be added, its fields already cut to what a record holds.
struct PlannedLink {
    QString name;
    QString url;
    QString comment;
};

// A category that an import creates or fills, with the links it takes.
struct PlannedCategory {
    QString name;
    // A category of that name (by CategoryNameKey) is there already: it is filled, not created.
    bool exists = false;
    std::vector<PlannedLink> links;
    // Links that Pinlet holds already: added only when the user keeps them.
    std::vector<PlannedLink> duplicates;
};

// What an import of a bookmark tree would do to the favorites, decided before anything is
// written: folders holding links become categories (nested ones by their path), names made
// valid and distinct, only web links and local paths, links Pinlet has already set apart.
class ImportPlan {
public:
    // Links directly in the tree's root (outside any folder) go to this category.
    static constexpr const char* kLooseCategory = "Bookmarks";

    // categories: Pinlet's category names in page order; existingUrls: the links of its live favorites.
    static ImportPlan make(const BookmarkNode& root, const QStringList& categories, const QStringList& existingUrls);

    const std::vector<PlannedCategory>& categories() const { return m_categories; }
    int linkCount(bool keepDuplicates) const;
    int duplicateCount() const;
    // Bookmarks left out because their link is neither a web link nor a local path.
    int refusedCount() const { return m_refused; }

    // The link as a favorite keeps it (a local path for file: links), or empty unless it is a
    // web link (http, https) or a path that names something: no blank one, no control
    // characters, nothing else behind a file: prefix (javascript:, place:, chrome:, data:, ftp: ...).
    static QString acceptedLink(const QString& url);
    // name made acceptable as a category name, within the byte limit.
    static QString validCategoryName(const QString& name);

private:
    std::vector<PlannedCategory> m_categories;
    int m_refused = 0;
};
