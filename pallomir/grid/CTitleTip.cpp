/*
 * A frameless tool-tip window that shows a cell's full text over the cell when it does not fit,
 * and hands the mouse on. Create only records the parent window, and Show measures, places and
 * shows the tip. Mouse input on the tip hides it and is passed to the widget underneath. That
 * covers moves leaving the hover rectangle, presses (turned into double clicks by the tip's own
 * timing) and wheel turns. After a press, the rest of the click still arrives at the hidden tip's
 * window; an event filter there forwards moves and the release to the press target until no button
 * is held.
 */
#include "pallomir/grid/CTitleTip.h"

#include "pallomir/grid/CQtDC.h"
#include "pallomir/grid/CQtTextMeasurer.h"
#include "platform/ui/QtText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>

CTitleTip::CTitleTip() : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint) {
    // The tip is shown without taking activation, and mouse tracking delivers moves with no button
    // held.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);
    setObjectName(QStringLiteral("ZTitleTip"));
}

CTitleTip::~CTitleTip() = default;

bool CTitleTip::Create(QWidget *pParentWnd) {
    // A second Create keeps the first parent.
    if (m_bCreated)
        return true;
    m_pParentWnd = pParentWnd;
    m_bCreated = true;
    return true;
}

void CTitleTip::Show(const CRect &rectTitle, const CString &text, int xOffset,
                     const CRect &hoverRect, const LOGFONT *font, COLORREF textClr,
                     COLORREF backClr) {
    // A visible tip is left where it is.
    if (!m_bCreated || m_pParentWnd == nullptr || rectTitle.IsRectEmpty() || isVisible())
        return;
    m_rectHover = hoverRect.IsRectEmpty() ? rectTitle : hoverRect;
    // One pixel wider and taller so the right and bottom edges count as inside for PtInRect.
    m_rectHover.right++;
    m_rectHover.bottom++;
    // With no focused widget the hover rectangle is stored but nothing is shown.
    if (QApplication::focusWidget() == nullptr)
        return;

    m_text = ToQText(" " + text + " ");
    m_font = font != nullptr ? ToQFont(*font) : m_pParentWnd->font();
    const QFontMetrics metrics(m_font);
    // Measured on the padded text; e.g. a 100-pixel text with xOffset 4 needs 108, so a cell 112
    // or wider shows no tip.
    const int width = metrics.horizontalAdvance(m_text);
    // Only a text that does not fit.
    if (width + 2 * xOffset <= rectTitle.Width() - xOffset)
        return;

    m_crText = textClr;
    m_crBack = backClr;
    // Cleared so leaveEvent may hide a new tip.
    m_pClickTarget = nullptr;
    const QPoint origin =
        m_pParentWnd->mapToGlobal(QPoint(rectTitle.left + xOffset, rectTitle.top));
    setGeometry(origin.x(), origin.y(), width + xOffset, rectTitle.Height());
    show();
    if (QWindow *window = windowHandle())
        window->installEventFilter(this);
    raise();
}

void CTitleTip::Hide() {
    if (isVisible())
        hide();
}

void CTitleTip::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(),
                     ToQColor(m_crBack != CLR_DEFAULT ? m_crBack : GetSysColor(COLOR_INFOBK)));
    painter.setPen(ToQColor(m_crText != CLR_DEFAULT ? m_crText : GetSysColor(COLOR_INFOTEXT)));
    painter.setFont(m_font);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_text);
}

QWidget *CTitleTip::windowAt(const QPointF &global) const {
    QWidget *window = QApplication::widgetAt(global.toPoint());
    // The tip itself, or no widget, counts as the parent.
    return window == nullptr || window == this ? m_pParentWnd : window;
}

void CTitleTip::passOn(QWidget *target, QEvent::Type type, const QMouseEvent *event) {
    if (target == nullptr)
        return;
    const QPointF global = event->globalPosition();
    // Buttons and modifiers pass unchanged; only the local position is remapped.
    QMouseEvent passed(type, target->mapFromGlobal(global), global, event->button(),
                       event->buttons(), event->modifiers());
    QApplication::sendEvent(target, &passed);
}

void CTitleTip::mouseMoveEvent(QMouseEvent *event) {
    // While the pointer stays in the hover rectangle, the tip stays and moves are not passed on.
    if (isVisible() && m_pParentWnd != nullptr &&
        m_rectHover.PtInRect(ToCPoint(m_pParentWnd->mapFromGlobal(event->globalPosition()))))
        return;
    Hide();
    passOn(windowAt(event->globalPosition()), QEvent::MouseMove, event);
}

void CTitleTip::mousePressEvent(QMouseEvent *event) {
    Hide();
    QEvent::Type type = QEvent::MouseButtonPress;
    if (event->button() == Qt::LeftButton) {
        // A second left press within the double-click interval is sent as a double click, and the
        // stamp resets to -1 so a third press starts a new pair.
        const auto now = static_cast<qint64>(event->timestamp());
        if (m_lastLeftClick >= 0 &&
            now - m_lastLeftClick < QGuiApplication::styleHints()->mouseDoubleClickInterval())
            type = QEvent::MouseButtonDblClick;
        // A third click in time starts a new pair.
        m_lastLeftClick = type == QEvent::MouseButtonDblClick ? -1 : now;
    }
    m_pClickTarget = windowAt(event->globalPosition());
    passOn(m_pClickTarget, type, event);
}

// Qt's own double click of two presses on the tip: passed on as a press is, unless its press
// has been already.
void CTitleTip::mouseDoubleClickEvent(QMouseEvent *event) {
    if (m_pClickTarget == nullptr)
        mousePressEvent(event);
}

// The wheel scrolls the window under the tip (the grid, which hides the tip as it scrolls).
void CTitleTip::wheelEvent(QWheelEvent *event) {
    QWidget *target = windowAt(event->globalPosition());
    if (target == nullptr) {
        event->ignore();
        return;
    }
    const QPointF global = event->globalPosition();
    QWheelEvent passed(target->mapFromGlobal(global), global, event->pixelDelta(),
                       event->angleDelta(), event->buttons(), event->modifiers(), event->phase(),
                       event->inverted(), event->source(), event->pointingDevice());
    QApplication::sendEvent(target, &passed);
    // The tip's event takes the target's acceptance.
    event->setAccepted(passed.isAccepted());
}

void CTitleTip::leaveEvent(QEvent *) {
    // A leave during a passed-on click does not hide the tip.
    if (m_pClickTarget == nullptr)
        Hide();
}

bool CTitleTip::eventFilter(QObject *watched, QEvent *event) {
    // The rest of a click passed on comes to the tip's window, hidden by now, which would drop
    // it: it follows the press.
    const QEvent::Type type = event->type();
    if (watched != windowHandle() || m_pClickTarget == nullptr ||
        (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease))
        return QWidget::eventFilter(watched, event);
    const auto *mouse = static_cast<const QMouseEvent *>(event);
    QPointer<QWidget> target = m_pClickTarget;
    // Once no button is held the click is over, and later events take the normal path.
    if (mouse->buttons() == Qt::NoButton)
        m_pClickTarget = nullptr;
    passOn(target, type, mouse);
    return true;
}
