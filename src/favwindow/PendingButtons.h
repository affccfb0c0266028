#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>

// What a favorite button will be, kept until its page is first shown: widgets for thousands
// of favorites on pages nobody looks at would cost the start most of its time and memory.
struct PendingButton {
    qint32 id;
    qint32 captionBytes;
    QRect rect;
    qsizetype texts; // where its texts start in the page's PendingButtons::texts
};

// The waiting buttons of one page. Their texts wait as the record's bytes, all in one buffer:
// an allocation per favorite would cost the start as much as reading it.
struct PendingButtons {
    QList<PendingButton> buttons;
    QByteArray texts; // per button: name, link and comment, each as a length byte and its bytes

    void append(qint32 id, int captionBytes, const QRect& rect, QByteArrayView name, QByteArrayView link,
                QByteArrayView comment);
    // The n-th text of a button (0 name, 1 link, 2 comment).
    QByteArrayView text(const PendingButton& button, int n) const;
};
