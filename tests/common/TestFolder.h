/*
 * Makes an empty temporary folder the program folder for one test case and clears it again on
 * destruction, with helpers that write and read files in it by name; windows that use the folder
 * are made while a TestFolder lives.
 */
#pragma once

#include "ProgramFolder.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

inline void writeTestFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // On failure QVERIFY2 fails the test but returns only from this helper, so the caller goes on
    // with the file unwritten.
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path + QStringLiteral(": ") + f.errorString()));
    f.write(bytes);
}

inline QByteArray readTestFile(const QString& path) {
    QFile f(path);
    // A missing or unreadable file reads as empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// A fresh program folder for one test case.
struct TestFolder {
    QTemporaryDir dir;
    TestFolder() { setProgramFolderForTesting(dir.path()); }
    ~TestFolder() { setProgramFolderForTesting(QString()); }
    QString path(const QString& name) const { return dir.path() + u'/' + name; }
    void write(const QString& name, const QByteArray& bytes) const { writeTestFile(path(name), bytes); }
    QByteArray read(const QString& name) const { return readTestFile(path(name)); }
};
