#pragma once

#include "PendingButtons.h"

#include <QScrollArea>

#include <functional>

// The scrolling box of one category page. Favorite buttons stand on its content widget at
// fixed places; the content grows so that every button can be scrolled to.
class ButtonBox : public QScrollArea {
    Q_OBJECT
public:
    ButtonBox(int position, QWidget* parent);
    QWidget* content() const { return widget(); }
    // Makes room for a button at rect, with the given right and bottom margins. While the extent
    // is held (a load), the room is only noted and made once at release: each growth of the
    // content would post a relayout.
    void fitButton(const QRect& rect, int rightMargin, int bottomMargin);
    void holdExtent() { m_holding = true; }
    // Hands over the waiting buttons of a load made elsewhere (the page has none yet).
    void setPending(PendingButtons pending) {
        m_pending = std::move(pending);
        m_next = 0;
    }
    void releaseExtent();
    void resetExtent();

    void addPending(qint32 id, int captionBytes, const QRect& rect, QByteArrayView name, QByteArrayView link,
                    QByteArrayView comment) {
        m_pending.append(id, captionBytes, rect, name, link, comment);
    }
    bool hasPending() const { return m_next < m_pending.buttons.size(); }
    template <typename F> void forEachPendingId(F visit) const {
        for (qsizetype k = m_next; k < m_pending.buttons.size(); ++k)
            visit(m_pending.buttons[k].id);
    }
    // Hands the waiting buttons to make, in their order: at most count of them, stopping at the
    // first that starts below bottom (in content coordinates).
    void takePending(int bottom, int count, const std::function<void(const PendingButton&, const PendingButtons&)>& make);
    // The lowest content line in sight, with a window's height of margin below.
    int bottomInSight() const;

signals:
    void mouseMoved(QWidget* sender);
    void doubleClicked(QWidget* sender);
    // Shown, scrolled or resized while buttons still wait.
    void sightWithPending(ButtonBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    PendingButtons m_pending;
    qsizetype m_next = 0; // the first of m_pending.buttons not yet made
    bool m_holding = false;
    QSize m_held;
};
