/*
 * Adds, renames and removes categories while keeping the caller's list and the [Categories] keys
 * of Config.INI in step. Each name is checked by CategoryNameProblem and compared by case-folded
 * key before anything is written. Adding writes the file before appending to the list, renaming
 * updates the store before the list, and removing takes the list entry before deleting the key.
 */
#include "CategoryStore.h"

#include "CategoryName.h"
#include "Settings.h"
#include "Store.h"

#include <QSet>

#include <algorithm>

namespace {

// A linear scan over the list; imports use a set instead.
bool listHolds(const QStringList& list, const QString& name) {
    const QString key = CategoryNameKey(name);
    return std::any_of(list.begin(), list.end(), [&](const QString& c) { return CategoryNameKey(c) == key; });
}

CategoryProblem refusal(const QString& name) {
    const QString problem = CategoryNameProblem(name);
    // Empty problem text means the name passes, and an ok CategoryProblem is returned.
    return problem.isEmpty() ? CategoryProblem{} : CategoryProblem{CategoryProblem::BadName, problem};
}

const CategoryProblem kExists{CategoryProblem::Exists, QStringLiteral("Category Existed")};

} // namespace

CategoryProblem AddCategory(const QString& name, QStringList& list) {
    if (CategoryProblem refused = refusal(name); !refused.ok())
        return refused;
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    // The list as well as the file: a hand-edited file cannot give two pages one name.
    if (doc.valueExists(settings::kCategories, name) || listHolds(list, name))
        return kExists;
    // A new category starts with slot counter 1.
    settings::setSlotCounter(doc, name, 1);
    ini.save(doc);
    list.append(name);
    return {};
}

CategoryProblem AddCategories(const QStringList& names, QStringList& list) {
    // Every name is checked before the file is read, so a bad last name leaves nothing written.
    for (const QString& name : names)
        if (CategoryProblem refused = refusal(name); !refused.ok())
            return refused;
    const IniFile ini = configFile();
    IniDocument doc = ini.load();
    // An import adds thousands at once: the names taken are looked up by their key.
    QSet<QString> taken;
    for (const QString& c : list)
        taken.insert(CategoryNameKey(c));
    for (const QString& c : doc.keys(settings::kCategories))
        taken.insert(CategoryNameKey(c));
    for (const QString& name : names) {
        const QString key = CategoryNameKey(name);
        // Each accepted key joins the set, so duplicates within names are caught too: for ["Work",
        // "WORK"] the second is reported as existing.
        if (taken.contains(key))
            return {CategoryProblem::Exists, QStringLiteral("Category Existed: %1").arg(name)};
        taken.insert(key);
    }
    // Reached only when every name passed; the file is saved once for all of them.
    for (const QString& name : names)
        settings::setSlotCounter(doc, name, 1);
    ini.save(doc);
    list.append(names);
    return {};
}

CategoryProblem RenameCategory(const QString& oldName, const QString& newName, QStringList& list) {
    if (CategoryProblem refused = refusal(newName); !refused.ok())
        return refused;
    // This lookup also finds oldName itself, so changing only the case, such as "work" to "Work",
    // is refused as Exists.
    if (listHolds(list, newName))
        return kExists;
    // The files first: a failed write leaves the list as it was.
    RenameCategoryInStore(oldName, newName);
    // Only the first entry matching oldName in any letter case is replaced.
    for (QString& c : list)
        if (c.compare(oldName, Qt::CaseInsensitive) == 0) {
            c = newName;
            break;
        }
    return {};
}

void RemoveCategory(int position, QStringList& list) {
    // An out-of-range position does nothing.
    if (position < 0 || position >= list.size())
        return;
    const QString name = list.takeAt(position);
    configFile().deleteKey(settings::kCategories, name);
}
