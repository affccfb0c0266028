/*
 * Implements a category page's scroll area, which grows its content widget's minimum size to cover
 * every placed button and hands out waiting buttons a batch at a time. During a load the caller
 * holds the extent, so fitButton only notes the largest size needed and releaseExtent applies it
 * once. takePending makes buttons in order until one starts below a given line. While any wait,
 * showing, resizing or scrolling emits sightWithPending so the receiver can make the next batch.
 */
#include "ButtonBox.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>

ButtonBox::ButtonBox(int position, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("SBOX") + QString::number(position));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Once set, the scroll area owns the content widget; mouse tracking lets it report moves with
    // no button pressed.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("SBOXContent"));
    content->setMouseTracking(true);
    content->installEventFilter(this);
    setWidget(content);
}

void ButtonBox::fitButton(const QRect& rect, int rightMargin, int bottomMargin) {
    // need covers the rect's last pixel plus the margins: an 80x20 rect at the origin with margins
    // 4 and 6 needs 84x26. Negative margins count as zero.
    const QSize need(rect.right() + 1 + qMax(0, rightMargin), rect.bottom() + 1 + qMax(0, bottomMargin));
    if (m_holding) {
        m_held = m_held.expandedTo(need);
        return;
    }
    QWidget* c = content();
    const QSize have = c->minimumSize();
    // The content only grows here; resetExtent is the one way to shrink it.
    if (need.width() > have.width() || need.height() > have.height())
        c->setMinimumSize(have.expandedTo(need));
}

void ButtonBox::releaseExtent() {
    m_holding = false;
    // The held size is replayed as a rect from the origin with no margins, since the margins were
    // already added when it was noted.
    if (m_held.isValid())
        fitButton(QRect(QPoint(0, 0), m_held), 0, 0);
    m_held = QSize();
}

void ButtonBox::resetExtent() {
    m_pending = {};
    m_next = 0;
    content()->setMinimumSize(0, 0);
}

void ButtonBox::takePending(int bottom, int count,
                            const std::function<void(const PendingButton&, const PendingButtons&)>& make) {
    // m_next advances before make is called, and a button starting below bottom stays waiting for
    // a later call.
    for (int made = 0; made < count && hasPending(); ++made) {
        const PendingButton& p = m_pending.buttons[m_next];
        if (p.rect.top() > bottom)
            break;
        ++m_next;
        make(p, m_pending);
    }
    // Once every button is made, the list is dropped so its memory is freed and hasPending turns
    // false.
    if (!hasPending()) {
        m_pending = {};
        m_next = 0;
    }
}

int ButtonBox::bottomInSight() const {
    // The margin is the window's height. Scrolled to 500 with a 300-high viewport in a 600-high
    // window, this gives 500 + 600 + 600 = 1700.
    const int margin = window() ? window()->height() : viewport()->height();
    return verticalScrollBar()->value() + std::max(viewport()->height(), margin) + margin;
}

void ButtonBox::showEvent(QShowEvent* event) {
    QScrollArea::showEvent(event);
    if (hasPending())
        emit sightWithPending(this);
}

void ButtonBox::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    // Resizes also reach hidden pages, which must not make buttons.
    if (hasPending() && isVisible())
        emit sightWithPending(this);
}

void ButtonBox::scrollContentsBy(int dx, int dy) {
    QScrollArea::scrollContentsBy(dx, dy);
    if (hasPending())
        emit sightWithPending(this);
}

bool ButtonBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget()) {
        if (event->type() == QEvent::MouseMove)
            emit mouseMoved(this);
        else if (event->type() == QEvent::MouseButtonDblClick &&
                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit doubleClicked(this);
            return true; // the box's own: not a double-click on the window
        }
    }
    return QScrollArea::eventFilter(watched, event);
}
