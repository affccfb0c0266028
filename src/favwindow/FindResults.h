#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>

// The favorites the find box lists: each row shows the name, and below it the category and
// the link; a screen reader hears all three.
class FindResults : public QAbstractListModel {
    Q_OBJECT
public:
    struct Row {
        QString name;
        QString category;
        QString link;
    };
    enum Role { LinkRole = Qt::UserRole, CategoryRole };

    using QAbstractListModel::QAbstractListModel;
    void setRows(QList<Row> rows);
    const Row& row(int i) const { return m_rows[i]; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<Row> m_rows;
};
