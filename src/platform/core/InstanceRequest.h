#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

// What a later copy asks of the running one, and the one line that carries it over the
// single-instance channel: "restore", "add-front-page", "import<TAB>SOURCE" or "export<TAB>FILE".
struct InstanceRequest {
    enum class Kind { Restore, AddFrontPage, Import, Export };

    Kind kind = Kind::Restore;
    // Import: "firefox", "chromium" or an absolute file name; Export: an absolute file name.
    QString argument;

    // The line without its end. The argument is a file name, which may hold any byte but NUL:
    // '%' and control characters go as %XX, so that a line break or tab cannot end or split it.
    QByteArray toLine() const;
    // A line that is not one of the requests, or an import or export without its argument,
    // asks for a restore.
    static InstanceRequest fromLine(const QByteArray& line);

    bool operator==(const InstanceRequest&) const = default;
};

Q_DECLARE_METATYPE(InstanceRequest)
