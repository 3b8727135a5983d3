#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The dynamic properties a fitted window carries: the decorations its last fit allowed for,
// and that its contents were put in a scroll area.
constexpr char kFittedMargins[] = "screenFitMargins";
constexpr char kScrolled[] = "screenFitScrolled";

QMargins Decorations(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

bool FractionalScale(const QWidget *window) {
    const qreal ratio = window->devicePixelRatioF();
    return ratio != std::floor(ratio);
}

// Moves the layout of window, but for its button boxes, into a scroll area that takes its
// place; the button boxes follow below the scroll area. A window without a layout has its
// controls moved onto a page in the scroll area.
void ScrollContents(QWidget *window) {
    if (window->property(kScrolled).toBool())
        return;
    window->setProperty(kScrolled, true);
    QLayout *layout = window->layout();
    // A main window scrolls its own central widget.
    if (qobject_cast<QMainWindow *>(window) != nullptr)
        return;
    if (layout == nullptr) {
        // Controls placed by hand keep their places on a page of the window's size.
        auto *page = new QWidget;
        page->setFixedSize(window->size());
        const QList<QWidget *> controls =
            window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *control : controls) {
            if (control->isWindow())
                continue;
            const bool shown = !control->isHidden();
            control->setParent(page);
            control->setVisible(shown);
        }
        auto *scroll = new QScrollArea(window);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidget(page);
        auto *outer = new QVBoxLayout(window);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->addWidget(scroll);
        outer->activate();
        return;
    }
    QList<QWidget *> boxes;
    for (int i = 0; i < layout->count(); ++i) {
        if (auto *box = qobject_cast<QDialogButtonBox *>(layout->itemAt(i)->widget()))
            boxes << box;
    }
    for (QWidget *box : boxes)
        layout->removeWidget(box);
    const QMargins margins = layout->contentsMargins();
    auto *contents = new QWidget;
    contents->setLayout(layout); // takes the layout, and its widgets, from the window
    auto *scroll = new QScrollArea(window);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(contents);
    auto *outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, margins.bottom());
    outer->addWidget(scroll, 1);
    for (QWidget *box : boxes) {
        auto *row = new QHBoxLayout;
        row->setContentsMargins(margins.left(), 0, margins.right(), 0);
        row->addWidget(box);
        outer->addLayout(row);
    }
    outer->activate();
}

bool Fitted(const QWidget *widget) {
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

class ScreenFitter : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Resize && type != QEvent::Move)
            return false;
        if (!watched->isWidgetType() || m_fitting)
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!Fitted(window) || !window->isVisible())
            return false;
        // A window the user moves stays where it is put: only new decorations move it.
        if (type == QEvent::Move &&
            window->property(kFittedMargins).value<QMargins>() == Decorations(window))
            return false;
        if (type == QEvent::Show) {
            fit(window);
            return false;
        }
        // After the window's own handling of its move or its new size, which may fit it itself.
        QMetaObject::invokeMethod(
            this,
            [this, later = QPointer<QWidget>(window)] {
                if (later != nullptr && later->isVisible())
                    fit(later);
            },
            Qt::QueuedConnection);
        return false;
    }

  private:
    void fit(QWidget *window) {
        m_fitting = true;
        FitToScreen(window);
        m_fitting = false;
    }

    bool m_fitting = false;
};

} // namespace

QSize RoomWithin(const QWidget *window, const QRect &area) {
    const int slack = FractionalScale(window) ? 1 : 0;
    return area.size().shrunkBy(Decorations(window)) - QSize(slack, slack);
}

QPoint PlaceWithin(const QWidget *window, const QSize &size, const QPoint &from,
                   const QRect &area) {
    const int slack = FractionalScale(window) ? 1 : 0;
    const QSize whole = size.grownBy(Decorations(window)) + QSize(slack, slack);
    QPoint at = from;
    at.setX(std::max(std::min(at.x(), area.right() + 1 - whole.width()), area.left()));
    at.setY(std::max(std::min(at.y(), area.bottom() + 1 - whole.height()), area.top()));
    return at;
}

void FitToScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    window->setProperty(kFittedMargins, QVariant::fromValue(Decorations(window)));
    const QSize room = RoomWithin(window, area);
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() > room.width() || least.height() > room.height()) {
        ScrollContents(window);
        // The window's least size now comes from the scroll area; one set by hand gives way.
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    }
    const QSize size = window->size().boundedTo(room);
    const QPoint at = PlaceWithin(window, size, window->pos(), area);
    // Size and place in one request, which the window manager takes whole.
    if (size != window->size() || at != window->pos()) {
        const QMargins frame = Decorations(window);
        window->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size));
    }
}

void FitEveryWindowToScreen() {
    static ScreenFitter *fitter = nullptr;
    if (fitter != nullptr || qApp == nullptr)
        return;
    fitter = new ScreenFitter(qApp);
    qApp->installEventFilter(fitter);
}
