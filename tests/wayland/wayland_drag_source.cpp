// A native Wayland drag source, as a file manager is one: a plain magenta window (easy to find
// on a screenshot) that starts dragging the files named on its command line, as text/uri-list,
// when the left button goes down on it. Prints "shown" once drawn and, after each drag, the
// action the target took ("copy", "move", "link") or "ignored".
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <cstdio>

namespace {

void say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class DragSource : public QWidget {
public:
    explicit DragSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("Drag source"));
        setFixedSize(160, 160);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), QColor(0xff, 0x00, 0xff));
        if (!m_shown) {
            m_shown = true;
            QTimer::singleShot(0, this, [] { say("shown"); });
        }
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Out of the press handler, as widgets start drags; the press's serial is still the latest.
        QTimer::singleShot(0, this, [this] {
            auto* drag = new QDrag(this);
            auto* data = new QMimeData;
            data->setUrls(m_urls);
            drag->setMimeData(data);
            switch (drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction)) {
            case Qt::CopyAction:
                say("copy");
                break;
            case Qt::MoveAction:
                say("move");
                break;
            case Qt::LinkAction:
                say("link");
                break;
            default:
                say("ignored");
            }
        });
    }

private:
    QList<QUrl> m_urls;
    bool m_shown = false;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QList<QUrl> urls;
    for (const QString& path : QApplication::arguments().mid(1))
        urls.append(QUrl::fromLocalFile(path));
    DragSource source(urls);
    source.show();
    return app.exec();
}
