/*
 * Main window that puts the view in a frameless scroll area, builds the file menu from a table of
 * command ids, texts and view handlers, and keeps each action's enabled state in step with the
 * view. The frame must be built first and OnInitialUpdate called after it. That call creates the
 * view's dialog, hooks the dialog's list changes to the enable refresh, and sizes and centres the
 * window within the screen's free area. After the first fit, a move refits only when the window's
 * frame margins change.
 */
#include "zentrova/CMainFrame.h"

#include "platform/ui/QtText.h"
#include "platform/ui/ScreenFit.h"
#include "zentrova/CZentrovaView.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QWindow>

#include <algorithm>

CMainFrame::CMainFrame(CanvasSources sources, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    // The view exists before the scroll area takes it, since the menu handlers below connect to
    // this pointer.
    m_view = new CZentrovaView(std::move(sources), this);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes through the view's controls; the scroll area shows no focus of its own.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setWidget(m_view);
    setCentralWidget(m_scroll);
    // Only a start size; FitToArea replaces it once the view has taken the dialog's fixed size.
    resize(640, 420);

    QMenu *menu = menuBar()->addMenu(ToQString("ファイル(&F)"));
    struct Command {
        int id; // 0: a separator
        const char *text;
        void (CZentrovaView::*handler)();
    };
    // Array order is menu order; a null handler closes the frame instead of calling the view, as
    // the exit entry does.
    const Command commands[] = {
        {CZentrovaView::ID_FILE_IMPORT, "座標取込(&I)", &CZentrovaView::OnFileImport},
        {CZentrovaView::ID_CONVERT, "座標変換(&E)", &CZentrovaView::OnConvert},
        {0, nullptr, nullptr},
        {CZentrovaView::ID_FILE_PRINT_PREVIEW, "比較表の出力(印刷プレビュー)(&P)",
         &CZentrovaView::OnFilePrintPreview},
        {CZentrovaView::ID_FILE_PRINT, "比較表の出力(&V)", &CZentrovaView::OnFilePrint},
        {0, nullptr, nullptr},
        {CZentrovaView::ID_CSV_OUTPUT, "変換後の座標値をCSV出力(&C)", &CZentrovaView::OnCsvOutput},
        {0, nullptr, nullptr},
        {CZentrovaView::ID_FILE_PRINT_SETUP, "プリンタの設定(&R)",
         &CZentrovaView::OnFilePrintSetup},
        {0, nullptr, nullptr},
        {CZentrovaView::ID_APP_EXIT, "終了(&X)", nullptr},
    };
    for (const Command &command : commands) {
        if (command.id == 0) {
            menu->addSeparator();
            continue;
        }
        QAction *action = menu->addAction(ToQString(command.text));
        // Kept by id so GetCommand and UpdateCommandUI can reach the actions; separators get no
        // entry.
        m_commands[command.id] = action;
        if (command.handler != nullptr)
            connect(action, &QAction::triggered, m_view, command.handler);
        else
            connect(action, &QAction::triggered, this, &QWidget::close);
    }
    // Enabled states are recomputed each time the menu opens, so they match the lists at that
    // moment.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
}

// Null for an id the menu table does not hold, such as the separator's 0.
QAction *CMainFrame::GetCommand(int id) const {
    const auto found = m_commands.find(id);
    return found != m_commands.end() ? found->second : nullptr;
}

void CMainFrame::OnInitialUpdate() {
    m_view->OnInitialUpdate();
    // GetDialog is null until the view's OnInitialUpdate has run, so this connect must come after
    // it.
    connect(m_view->GetDialog(), &CDlgCanvas::listsChanged, this, &CMainFrame::UpdateCommandUI);
    UpdateCommandUI();
    // The view's size is only known after OnInitialUpdate fixed it to the dialog's.
    fitToScreen();
    setWindowTitle(ToQString("座標変換プログラム"));
}

void CMainFrame::fitToScreen() {
    // With no screen yet, the window keeps its size and place.
    if (const QScreen *screen = this->screen())
        FitToArea(screen->availableGeometry());
}

void CMainFrame::FitToArea(const QRect &area) {
    const QSize room = RoomWithin(this, area);
    const QSize view = m_view->size();
    const int menu = menuBar()->sizeHint().height();
    // Example: room 800x600, view 700x580, menu 30, bar 16: height 610 > 600 is cut, width 716
    // still fits, so the size is 716x600.
    bool cutWidth = view.width() > room.width();
    bool cutHeight = view.height() + menu > room.height();
    // A scroll bar takes room from the other direction.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_scroll);
    if (cutHeight && !cutWidth)
        cutWidth = view.width() + bar > room.width();
    if (cutWidth && !cutHeight)
        cutHeight = view.height() + menu + bar > room.height();
    const QSize size(std::min(view.width() + (cutHeight ? bar : 0), room.width()),
                     std::min(view.height() + menu + (cutWidth ? bar : 0), room.height()));
    setFixedSize(size);
    // The margins are empty before the native window exists; they are kept for moveEvent to
    // compare against.
    const QMargins frame = windowHandle() != nullptr ? windowHandle()->frameMargins() : QMargins();
    // Centring uses the outer size, so the title bar and borders are included.
    QRect centred(QPoint(), size.grownBy(frame));
    centred.moveCenter(area.center());
    move(PlaceWithin(this, size, centred.topLeft(), area));
    m_fittedMargins = frame;
    m_fitted = true;
}

void CMainFrame::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    // Only the decorations, once known, make it fit again: a window the user moves stays where
    // it is put.
    if (m_fitted && windowHandle() != nullptr && windowHandle()->frameMargins() != m_fittedMargins)
        fitToScreen();
}

void CMainFrame::UpdateCommandUI() {
    // Ids outside IsCommandEnabled's switch, such as printer set-up and exit, stay enabled.
    for (const auto &[id, action] : m_commands)
        action->setEnabled(m_view->IsCommandEnabled(id));
}
