#include "platform/ui/ScreenFit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// The dynamic properties a fitted window carries: the decorations its last fit allowed for,
// and that its contents were put in a scroll area.
constexpr char kFittedMargins[] = "screenFitMargins";
constexpr char kScrolled[] = "screenFitScrolled";
// That the window changed before the window manager showed it, and is to be fitted once it does.
constexpr char kPending[] = "screenFitPending";
// The name of the scroll area the fitter made.
constexpr char kScrollName[] = "screenFitScroll";

QMargins Decorations(const QWidget *window) {
    const QWindow *handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}

// The decorations of window; before the window system has decorated it, those of the window it
// belongs to or of the active window, which the same window manager decorates.
QMargins ExpectedDecorations(const QWidget *window) {
    const QMargins own = Decorations(window);
    if (!own.isNull())
        return own;
    const QWidget *parent = window->parentWidget();
    const QWidget *candidates[] = {parent != nullptr ? parent->window() : nullptr,
                                   QApplication::activeWindow()};
    for (const QWidget *other : candidates) {
        if (other != nullptr && other != window && other->isVisible() &&
            !Decorations(other).isNull())
            return Decorations(other);
    }
    return own;
}

int Ceil(qreal value) { return static_cast<int>(std::ceil(value - 1e-9)); }

// One direction of a window on its screen, in Qt's pixels and in the screen's: Qt gives the
// screen a position v as (v - origin) * ratio + origin and a length as length * ratio, each
// rounded. The free area and the decorations are known only as Qt rounded them from the
// screen's pixels, so each is taken at the worst that rounding allows: the area as starting at
// the last screen pixel and ending at the first that round to its bounds, a decoration as the
// widest that rounds to it.
class Span {
  public:
    Span(qreal ratio, int origin, int start, int length, int before, int after)
        : m_ratio(ratio), m_origin(origin) {
        m_low = origin + std::max(Ceil((start - origin + 0.5) * ratio) - 1, 0);
        m_high = origin + std::max(Ceil((start - origin - 0.5) * ratio), 0) +
                 Ceil((length - 0.5) * ratio);
        m_before = widest(before);
        m_after = widest(after);
    }

    // Where contents of that length go near from: moved in only as far as they must; at the
    // area's start when they cannot lie within it.
    int Place(int length, int from) const {
        return std::max(std::min(from, last(length)), first());
    }

    // The longest contents whose frame lies within the area.
    int Room() const {
        const int start = native(first());
        int length = Ceil((m_high - m_after - start) / m_ratio) + 1;
        while (length > 0 && start + extent(length) + m_after > m_high)
            --length;
        return std::max(length, 0);
    }

  private:
    int extent(int length) const { return qRound(length * m_ratio); }
    int native(int position) const { return qRound((position - m_origin) * m_ratio) + m_origin; }
    int widest(int decoration) const { return std::max(Ceil((decoration + 0.5) * m_ratio) - 1, 0); }

    // The first position of contents whose frame starts within the area.
    int first() const {
        int position = m_origin + Ceil((m_low + m_before - m_origin) / m_ratio) - 2;
        while (native(position) - m_before < m_low)
            ++position;
        return position;
    }

    // The last position of contents of that length whose frame ends within the area.
    int last(int length) const {
        int position =
            m_origin + Ceil((m_high - m_after - extent(length) - m_origin) / m_ratio) + 1;
        while (native(position) + extent(length) + m_after > m_high)
            --position;
        return position;
    }

    qreal m_ratio;
    int m_origin;
    int m_low = 0;  // the area's first pixel on the screen
    int m_high = 0; // one past its last
    int m_before = 0;
    int m_after = 0;
};

struct Spans {
    Span across;
    Span down;
};

Spans SpansOf(const QWidget *window, const QRect &area) {
    const QScreen *screen = window->screen();
    const qreal ratio =
        screen != nullptr ? screen->devicePixelRatio() : window->devicePixelRatioF();
    const QPoint origin = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    const QMargins frame = ExpectedDecorations(window);
    return {Span(ratio, origin.x(), area.left(), area.width(), frame.left(), frame.right()),
            Span(ratio, origin.y(), area.top(), area.height(), frame.top(), frame.bottom())};
}

// Moves the layout of window, but for its button boxes, into a scroll area that takes its
// place; the button boxes follow below the scroll area. A window without a layout has its
// controls moved onto a page in the scroll area. The new widgets are the window's from the
// start, so its controls keep their places in the order Tab visits them; the scroll area takes
// no focus of its own.
void ScrollContents(QWidget *window) {
    if (window->property(kScrolled).toBool())
        return;
    window->setProperty(kScrolled, true);
    QLayout *layout = window->layout();
    // A main window scrolls its own central widget.
    if (qobject_cast<QMainWindow *>(window) != nullptr)
        return;
    auto *scroll = new QScrollArea(window);
    scroll->setObjectName(QLatin1String(kScrollName));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->viewport()->setFocusPolicy(Qt::NoFocus);
    if (layout == nullptr) {
        // Controls placed by hand keep their places on a page of the window's size.
        auto *page = new QWidget(window);
        page->setFixedSize(window->size());
        const QList<QWidget *> controls =
            window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
        for (QWidget *control : controls) {
            if (control->isWindow() || control == page || control == scroll)
                continue;
            const bool shown = !control->isHidden();
            control->setParent(page);
            control->setVisible(shown);
        }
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
    auto *contents = new QWidget(window);
    contents->setLayout(layout); // takes the layout, and its widgets, from the window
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

// The width a window whose contents the fitter put in a scroll area needs for them to scroll
// up and down only: theirs and the vertical scroll bar's.
int UnscrolledWidth(const QWidget *window, const QSize &size) {
    const auto *scroll =
        window->findChild<QScrollArea *>(QLatin1String(kScrollName), Qt::FindDirectChildrenOnly);
    if (scroll == nullptr || scroll->widget() == nullptr)
        return 0;
    const QWidget *contents = scroll->widget();
    const QSize least = contents->minimumSizeHint().expandedTo(contents->minimumSize());
    const int around = window->width() - scroll->width();
    const int bar = least.height() > size.height() - (window->height() - scroll->height())
                        ? scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll)
                        : 0;
    return least.width() + bar + around;
}

// The size window takes to fit area: no larger than the room there, its contents put in a
// scroll area when its layout cannot shrink that far, and then as wide as they need.
QSize FittedSize(QWidget *window, const QRect &area) {
    const QSize room = RoomWithin(window, area);
    const QSize least = window->minimumSize().expandedTo(window->minimumSizeHint());
    if (least.width() > room.width() || least.height() > room.height()) {
        ScrollContents(window);
        // The window's least size now comes from the scroll area; one set by hand gives way.
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    }
    QSize size = window->size().boundedTo(room);
    if (window->property(kScrolled).toBool())
        size.setWidth(
            std::min(std::max(size.width(), UnscrolledWidth(window, size)), room.width()));
    return size;
}

// Gives window that size and puts its frame at that place; a window the fitter moves is not
// taken as placed by hand, so that Qt places it afresh when it is shown again.
void Apply(QWidget *window, const QPoint &at, const QSize &size) {
    if (at == window->pos()) {
        if (size != window->size())
            window->resize(size);
        return;
    }
    const bool placed = window->testAttribute(Qt::WA_Moved);
    const QMargins frame = Decorations(window);
    if (frame.isNull()) {
        // Not decorated yet: the frame goes where it is asked, and the window moves, to be
        // fitted again, once the window manager has put the frame around it.
        window->resize(size);
        window->move(at);
    } else {
        // Size and place in one request, which the window manager takes whole.
        window->setGeometry(QRect(at + QPoint(frame.left(), frame.top()), size));
    }
    window->setAttribute(Qt::WA_Moved, placed);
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

// The top-level widget a window of the window system shows, or null.
QWidget *WidgetOf(const QObject *window) {
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->windowHandle() == window)
            return widget;
    }
    return nullptr;
}

class ScreenFitter : public QObject {
  public:
    using QObject::QObject;

    // Fits the visible windows on screen to its free area, which has changed.
    void Follow(const QScreen *screen) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (Fitted(window) && window->isVisible() && window->screen() == screen)
                fit(window);
        }
    }

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        const QEvent::Type type = event->type();
        if (m_fitting || (type != QEvent::Show && type != QEvent::Expose &&
                          type != QEvent::Resize && type != QEvent::Move))
            return false;
        if (watched->isWindowType()) {
            if (type != QEvent::Show && type != QEvent::Expose)
                return false;
            QWidget *window = WidgetOf(watched);
            if (window == nullptr || !Fitted(window))
                return false;
            if (type == QEvent::Show && (qobject_cast<QDialog *>(window) != nullptr ||
                                         window->testAttribute(Qt::WA_Moved))) {
                // About to be shown where Qt placed it (a dialog centred over its parent):
                // moved in as far as it must. One the window manager places is fitted once
                // it shows it.
                fit(window);
            } else if (type == QEvent::Expose && window->property(kPending).toBool()) {
                fitLater(window);
            }
            return false;
        }
        if (!watched->isWidgetType())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (!Fitted(window) || !window->isVisible())
            return false;
        if (type == QEvent::Show) {
            // Before Qt places the window: only its size, so that it is placed at that size.
            if (const QScreen *screen = window->screen()) {
                m_fitting = true;
                const QSize size = FittedSize(window, screen->availableGeometry());
                if (size != window->size())
                    window->resize(size);
                m_fitting = false;
            }
            return false;
        }
        // A window the user moves stays where it is put: only new decorations move it.
        if (type == QEvent::Move &&
            window->property(kFittedMargins).value<QMargins>() == Decorations(window))
            return false;
        // Until the window manager shows the window, its frame passes through other places
        // (the screen's corner while it is decorated): it is fitted once it is shown.
        const QWindow *handle = window->windowHandle();
        if (handle == nullptr || !handle->isExposed()) {
            window->setProperty(kPending, true);
            return false;
        }
        fitLater(window);
        return false;
    }

  private:
    void fit(QWidget *window) {
        m_fitting = true;
        FitToScreen(window);
        m_fitting = false;
    }

    // Fits the window after its own handling of the event, which may fit it itself.
    void fitLater(QWidget *window) {
        window->setProperty(kPending, false);
        QMetaObject::invokeMethod(
            this,
            [this, later = QPointer<QWidget>(window)] {
                if (later != nullptr && later->isVisible())
                    fit(later);
            },
            Qt::QueuedConnection);
    }

    bool m_fitting = false;
};

} // namespace

QSize RoomWithin(const QWidget *window, const QRect &area) {
    const Spans spans = SpansOf(window, area);
    return {spans.across.Room(), spans.down.Room()};
}

QPoint PlaceWithin(const QWidget *window, const QSize &size, const QPoint &from,
                   const QRect &area) {
    const Spans spans = SpansOf(window, area);
    const QMargins frame = ExpectedDecorations(window);
    const QPoint contents = from + QPoint(frame.left(), frame.top());
    return QPoint(spans.across.Place(size.width(), contents.x()),
                  spans.down.Place(size.height(), contents.y())) -
           QPoint(frame.left(), frame.top());
}

void FitToScreen(QWidget *window) {
    const QScreen *screen = window->screen();
    if (screen == nullptr)
        return;
    const QRect area = screen->availableGeometry();
    window->setProperty(kFittedMargins, QVariant::fromValue(Decorations(window)));
    const QSize size = FittedSize(window, area);
    Apply(window, PlaceWithin(window, size, window->pos(), area), size);
}

void FitEveryWindowToScreen() {
    static ScreenFitter *fitter = nullptr;
    if (fitter != nullptr || qApp == nullptr)
        return;
    fitter = new ScreenFitter(qApp);
    qApp->installEventFilter(fitter);
    const auto follow = [](QScreen *screen) {
        QObject::connect(screen, &QScreen::availableGeometryChanged, fitter,
                         [screen] { fitter->Follow(screen); });
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    QObject::connect(qApp, &QGuiApplication::screenAdded, fitter, follow);
}
