/*
 * Carries Qt drag-and-drop on the grid's viewport over to the grid control's DROPEFFECT-based drag
 * handlers. Register enables drops on the viewport and installs this object as its event filter;
 * Revoke undoes both and also runs from the destructor. eventFilter turns each Qt drag event's
 * modifiers and position into a key state and a point, then calls the matching On* method. That
 * method checks the window and forwards to the grid. The DROPEFFECT that comes back becomes an
 * accept or ignore with a Qt drop action, and the grid is only ever offered text data.
 */
#include "pallomir/grid/CGridDropTarget.h"

#include "pallomir/grid/CGridCtrl.h"
#include "pallomir/grid/CQtDC.h"
#include "platform/ui/QtText.h"

#include <QDropEvent>
#include <QMimeData>

namespace {

// Only Control and Shift are carried into MK_ bits, so Alt and mouse buttons never reach the grid;
// Ctrl+Shift gives MK_CONTROL | MK_SHIFT.
DWORD KeyState(Qt::KeyboardModifiers modifiers) {
    DWORD state = 0;
    if (modifiers & Qt::ControlModifier)
        state |= MK_CONTROL;
    if (modifiers & Qt::ShiftModifier)
        state |= MK_SHIFT;
    return state;
}

// Any effect with the move bit becomes a move, anything else a copy; callers check for
// DROPEFFECT_NONE before calling.
Qt::DropAction ToDropAction(DROPEFFECT effect) {
    return (effect & DROPEFFECT_MOVE) ? Qt::MoveAction : Qt::CopyAction;
}

} // namespace

CGridDropTarget::CGridDropTarget() = default;

CGridDropTarget::~CGridDropTarget() { Revoke(); }

BOOL CGridDropTarget::Register(CGridCtrl *pGridCtrl) {
    // A second registration or a null grid is refused with FALSE.
    if (m_bRegistered || pGridCtrl == nullptr)
        return FALSE;
    m_pGridCtrl = pGridCtrl;
    m_pGridCtrl->viewport()->setAcceptDrops(true);
    m_pGridCtrl->viewport()->installEventFilter(this);
    m_bRegistered = true;
    return TRUE;
}

void CGridDropTarget::Revoke() {
    // Does nothing unless registered, so the destructor may run after an explicit Revoke.
    if (!m_bRegistered)
        return;
    m_bRegistered = false;
    if (m_pGridCtrl != nullptr) {
        m_pGridCtrl->viewport()->removeEventFilter(this);
        m_pGridCtrl->viewport()->setAcceptDrops(false);
    }
}

bool CGridDropTarget::isGridWindow(QWidget *pWnd) const {
    // Events may name the grid or its viewport; any other widget, or any call after Revoke, makes
    // the handlers return NONE or FALSE.
    return m_bRegistered && m_pGridCtrl != nullptr &&
           (pWnd == m_pGridCtrl || pWnd == m_pGridCtrl->viewport());
}

DROPEFFECT CGridDropTarget::OnDragEnter(QWidget *pWnd, const QMimeData *pDataObject,
                                        DWORD dwKeyState, CPoint point) {
    if (!isGridWindow(pWnd))
        return DROPEFFECT_NONE;
    // The grid learns only whether the data holds text, and a null data object counts as no text.
    return m_pGridCtrl->OnDragEnter(pDataObject != nullptr && pDataObject->hasText(), dwKeyState,
                                    point);
}

DROPEFFECT CGridDropTarget::OnDragOver(QWidget *pWnd, const QMimeData *pDataObject,
                                       DWORD dwKeyState, CPoint point) {
    if (!isGridWindow(pWnd))
        return DROPEFFECT_NONE;
    return m_pGridCtrl->OnDragOver(pDataObject != nullptr && pDataObject->hasText(), dwKeyState,
                                   point);
}

void CGridDropTarget::OnDragLeave(QWidget *pWnd) {
    if (isGridWindow(pWnd))
        m_pGridCtrl->OnDragLeave();
}

BOOL CGridDropTarget::OnDrop(QWidget *pWnd, const QMimeData *pDataObject, DROPEFFECT dropEffect,
                             CPoint point) {
    // Without text data the drop fails before the grid is asked.
    if (!isGridWindow(pWnd) || pDataObject == nullptr || !pDataObject->hasText())
        return FALSE;
    const CString text = MimeText(pDataObject);
    return m_pGridCtrl->OnDrop(&text, dropEffect, point);
}

DROPEFFECT CGridDropTarget::OnDragScroll(QWidget *pWnd, DWORD dwKeyState, CPoint) {
    if (!isGridWindow(pWnd))
        return DROPEFFECT_NONE;
    return CGridCore::DragEffect(dwKeyState);
}

bool CGridDropTarget::eventFilter(QObject *watched, QEvent *event) {
    auto *window = qobject_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        const DWORD keys = KeyState(drag->modifiers());
        const CPoint point = ToCPoint(drag->position());
        // Enter and Move share one path; only the handler called differs.
        const DROPEFFECT effect = event->type() == QEvent::DragEnter
                                      ? OnDragEnter(window, drag->mimeData(), keys, point)
                                      : OnDragOver(window, drag->mimeData(), keys, point);
        if (effect == DROPEFFECT_NONE) {
            drag->ignore();
        } else {
            drag->setDropAction(ToDropAction(effect));
            drag->accept();
        }
        // Every drag event is consumed so the viewport itself never handles it.
        return true;
    }
    case QEvent::DragLeave:
        OnDragLeave(window);
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        // The effect is worked out again from the modifiers held at drop time, not taken from the
        // last drag-over result.
        const DROPEFFECT effect = CGridCore::DragEffect(KeyState(drop->modifiers()));
        if (effect != DROPEFFECT_NONE &&
            OnDrop(window, drop->mimeData(), effect, ToCPoint(drop->position()))) {
            drop->setDropAction(ToDropAction(effect));
            drop->accept();
        } else {
            drop->ignore();
        }
        return true;
    }
    default:
        // Other events go to the base filter.
        return QObject::eventFilter(watched, event);
    }
}
