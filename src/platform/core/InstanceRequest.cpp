/*
 * Turns a request into its one line for the channel and back: toLine writes the command word and,
 * for import and export, a tab and the percent-escaped UTF-8 argument. fromLine splits at the
 * first tab and decodes the argument, and reads anything it does not match as a restore.
 */
#include "InstanceRequest.h"

namespace {

QByteArray escaped(const QByteArray& bytes) {
    QByteArray out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Example: a line break (0x0A) goes as "%0A" and "%" itself as "%25", so
        // fromPercentEncoding gives back exactly the bytes sent; bytes of 0x80 and above pass as
        // they are.
        if (b == '%' || b < 0x20 || b == 0x7f)
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray InstanceRequest::toLine() const {
    switch (kind) {
    case Kind::AddFrontPage:
        return QByteArrayLiteral("add-front-page");
    case Kind::Import:
        return "import\t" + escaped(argument.toUtf8());
    case Kind::Export:
        return "export\t" + escaped(argument.toUtf8());
    case Kind::Restore:
        break;
    }
    return QByteArrayLiteral("restore");
}

InstanceRequest InstanceRequest::fromLine(const QByteArray& line) {
    const qsizetype tab = line.indexOf('\t');
    const QByteArray command = (tab < 0 ? line : line.first(tab)).trimmed();
    if (tab < 0)
        return {command == "add-front-page" ? Kind::AddFrontPage : Kind::Restore, {}};
    // The argument as sent: a file name may begin or end with a space.
    const QString argument = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(tab + 1)));
    // "import" followed by a tab and nothing, or only escapes that decode to nothing, reads as a
    // restore rather than an import without a source.
    if (argument.isEmpty())
        return {};
    if (command == "import")
        return {Kind::Import, argument};
    if (command == "export")
        return {Kind::Export, argument};
    return {};
}
