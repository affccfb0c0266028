#pragma once

#include <QString>
#include <QStringList>

// What a category operation found wrong; ok() when it was done.
struct CategoryProblem {
    enum Kind { None, BadName, Exists };
    Kind kind = None;
    // The message for the user: why the name is refused, or "Category Existed".
    QString text;
    bool ok() const { return kind == None; }
};

// Adds name as the last category: its [Categories] key with counter 1, then the end of list.
// A name the rules refuse or one that the file or list holds already (in any letter case)
// changes nothing.
CategoryProblem AddCategory(const QString& name, QStringList& list);
// Adds every name as a category, in order, in one write of Config.INI; when any name is
// refused or taken (also twice among names) nothing is added and the problem says which.
CategoryProblem AddCategories(const QStringList& names, QStringList& list);
// Renames oldName to newName in Config.INI, in every record and in list. A refused name or
// one that list holds already changes nothing. Throws PinletError when a write fails.
CategoryProblem RenameCategory(const QString& oldName, const QString& newName, QStringList& list);
// Removes the category at position from list, then its key from Config.INI; its records stay.
void RemoveCategory(int position, QStringList& list);
