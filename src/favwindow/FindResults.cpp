/*
 * Serves the find box's rows as a flat list model: setRows swaps in all rows within one model
 * reset, and data() builds each role's text from a row's name, category and link.
 */
#include "FindResults.h"

#include "FavButton.h"

void FindResults::setRows(QList<Row> rows) {
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

int FindResults::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FindResults::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row& r = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        // QChar::LineSeparator breaks the item into two lines within one display string, with the
        // category and the link on the second.
        return r.name + QChar::LineSeparator + r.category + QStringLiteral("  \u2014  ") + r.link;
    case Qt::AccessibleTextRole:
        return r.name + QStringLiteral(", in ") + r.category + QStringLiteral(", ") + r.link;
    case Qt::ToolTipRole:
        // PlainToolTip makes a name that looks like markup show as written instead of as rich
        // text.
        return PlainToolTip(r.name + u'\n' + r.category + u'\n' + r.link);
    case LinkRole:
        return r.link;
    case CategoryRole:
        return r.category;
    default:
        return {};
    }
}
