// The program under a window manager with a desktop's panel, on a laptop's screen and on a large
// one, the desktop scaled by Qt's factor or by Xft.dpi (a virtual X server), driven by a real
// pointer through the XTest extension: the window and every dialog it opens lie within the
// screen's free area, in the server's own pixels, dialogs open over the main window, their
// buttons can be reached and clicked, and the keyboard reaches every control.
#include "tests/support/WaitDlgProbe.h"
#include "tests/support/WaitForEvent.h"
#include "tests/support/WhenShown.h"
#include "tests/support/XPanel.h"
#include "tests/support/XPointer.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/CMainFrame.h"
#include "zentrova/CZentrovaApp.h"
#include "zentrova/CZentrovaView.h"
#include "zentrova/tests/ProgramFixture.h"

#include "pallomir/ui/JGDProgress.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/MessageBox.h"
#include "zentrova/CPreviewViewEx.h"
#include "zentrova/PointListCtrl.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace testsupport::xpointer;
using testsupport::XPanel;

// The run: the screen in the server's pixels and the desktop's scale, set by Qt's factor or by
// the desktop's Xft.dpi.
struct Desktop {
    QSize screen;
    qreal scale;
    bool byDpi;
};

Desktop ThisRun() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    return {ScreenSize(), ratio, std::getenv("ZENTROVA_XFT_DPI") != nullptr};
}

QRect OnScreen(const QWidget *widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

std::string Text(const QRect &r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" +
           std::to_string(r.x()) + "+" + std::to_string(r.y());
}

// Whether the server shows the window at the size the program gave it, with the frame the
// window manager put around it (frame, in the server's pixels).
bool Decorated(const QWidget *window, const QRect &frame) {
    const QSize shown = ShownSize(static_cast<unsigned long>(window->winId()));
    const QSize size = window->size() * window->devicePixelRatioF();
    return std::abs(shown.width() - size.width()) <= 1 &&
           std::abs(shown.height() - size.height()) <= 1 && frame.height() > shown.height();
}

// Whether the window and the frame the window manager put around it lie within the free area
// of the screen, once the window manager has decorated it and the program has fitted it; in the
// server's pixels and in the program's.
bool InFreeArea(const QWidget *window) {
    const QRect area = WorkArea();
    EXPECT_FALSE(area.isEmpty()) << "no window manager";
    const auto id = static_cast<unsigned long>(window->winId());
    const auto inside = [&] {
        const QRect frame = WithFrame(id);
        return Decorated(window, frame) && area.contains(frame) &&
               window->screen()->availableGeometry().contains(window->frameGeometry());
    };
    if (!QTest::qWaitFor(inside, 3000))
        ADD_FAILURE() << window->metaObject()->className() << " " << Text(WithFrame(id))
                      << " outside the free area " << Text(area);
    return inside();
}

// Where the window manager shows the window, with its frame, in the server's pixels, once it
// has decorated it, at the size the program gave it, and it stays put; empty if it does not
// settle.
QRect Placed(const QWidget *window) {
    const auto id = static_cast<unsigned long>(window->winId());
    QRect last;
    int still = 0;
    const bool settled = QTest::qWaitFor(
        [&] {
            const QRect frame = WithFrame(id);
            still = Decorated(window, frame) && frame == last ? still + 1 : 0;
            last = frame;
            QTest::qWait(50);
            return still >= 4;
        },
        5000);
    return settled ? last : QRect();
}

// Whether over's centre lies within a tenth of the free area of frame's.
bool CentredOver(const QRect &frame, const QRect &over, const QRect &area) {
    return std::abs(frame.center().x() - over.center().x()) <= area.width() / 10 &&
           std::abs(frame.center().y() - over.center().y()) <= area.height() / 10;
}

// The program's main window, shown and active.
CMainFrame *Started(CZentrovaApp &app) {
    if (!app.InitInstance())
        return nullptr;
    CMainFrame *frame = app.GetMainFrame();
    frame->activateWindow();
    testsupport::WaitUntil(
        [frame] { return frame->windowHandle()->isExposed() && frame->isActiveWindow(); });
    return frame;
}

// The stops of the Tab key in window from its focus widget round to it again: the widgets it
// gives the focus to.
std::vector<QWidget *> TabRing(QWidget *window) {
    std::vector<QWidget *> stops;
    QWidget *first = QApplication::focusWidget();
    if (first == nullptr || first->window() != window)
        return stops;
    stops.push_back(first);
    for (int i = 0; i < 100; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (now == first || now == nullptr)
            break;
        stops.push_back(now);
    }
    return stops;
}

std::string Named(const QWidget *widget) {
    return std::string(widget->metaObject()->className()) + " '" +
           widget->objectName().toStdString() + "'";
}

// The program on an X server under a window manager; each test puts up the panels it needs.
class LayoutTest : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        ASSERT_TRUE(Available());
        // A desktop scaled by its Xft.dpi scales the program as Qt's factor does.
        if (const char *dpi = std::getenv("ZENTROVA_XFT_DPI")) {
            ASSERT_DOUBLE_EQ(ThisRun().scale, std::atof(dpi) / 96);
        }
    }
};

TEST_F(LayoutTest, OnALaptopScreenAddIsReachedAndClicked) {
    const Desktop run = ThisRun();
    if (run.screen != QSize(1366, 768) || run.scale < 1.5)
        GTEST_SKIP() << "a laptop's screen scaled to 150 % or more";
    const XPanel panel(XPanel::Side::Bottom, 48);
    const QScreen *screen = QGuiApplication::primaryScreen();

    CZentrovaApp app(sources());
    CMainFrame *frame = Started(app);
    ASSERT_NE(frame, nullptr);
    // The window is inside the screen's free area, which is smaller than the frame the dialog
    // asks for.
    EXPECT_TRUE(InFreeArea(frame));
    const QWidget *view = frame->GetView();
    EXPECT_GT(view->height(), screen->availableGeometry().height());

    // Add lies below what the window shows; the wheel over the scroll bar brings it up.
    auto *scroll = frame->findChild<QScrollArea *>();
    ASSERT_NE(scroll, nullptr);
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible()) << view->height() << " in " << scroll->viewport()->height();
    QWidget *add = GetDlgItem(view->findChild<CDlgCanvas *>(), CDlgCanvas::IDC_BTN_ADD);
    auto reachable = [&] {
        return OnScreen(scroll->viewport()).contains(OnScreen(add)) &&
               screen->geometry().contains(OnScreen(add));
    };
    EXPECT_FALSE(reachable());
    MoveTo(OnScreen(bar).center());
    for (int notch = 0; notch < 40 && !reachable(); ++notch) {
        const int before = bar->value();
        WheelNotch(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() != before; },
                                    testsupport::DialogAnswer::kLimitMs))
            << "the wheel does not scroll the window";
    }
    ASSERT_TRUE(reachable());

    // A click on it opens the point dialog, inside the screen too.
    bool inside = false;
    const auto reply = testsupport::WhenShown<CDlgPointInput>([&](CDlgPointInput *dialog) {
        inside = InFreeArea(dialog);
        dialog->reject();
    });
    MoveTo(OnScreen(add).center());
    Click();
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return reply->Answers() > 0 && Shown<CDlgPointInput>() == nullptr; },
                        testsupport::DialogAnswer::kLimitMs));
    EXPECT_TRUE(inside);
}

// The button of the dialog's button box in that role, or null.
QAbstractButton *BoxButton(const QWidget *dialog, QDialogButtonBox::ButtonRole role) {
    for (const QDialogButtonBox *box : dialog->findChildren<QDialogButtonBox *>()) {
        for (QAbstractButton *button : box->buttons()) {
            if (box->buttonRole(button) == role && button->isVisible())
                return button;
        }
    }
    return nullptr;
}

// Clicks the button with the real pointer, once it lies on the screen.
void ClickOn(const QAbstractButton *button) {
    ASSERT_NE(button, nullptr);
    const QRect shown = OnScreen(button);
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(shown))
        << button->text().toStdString();
    MoveTo(shown.center());
    Click();
}

// Each dialog the menu opens, on the laptop's scaled screen: it lies within the free area, its
// button that takes the choice is clicked with the real pointer, and the dialog takes it. The
// print dialog is checked again with its options opened, which makes it grow.
TEST_F(LayoutTest, EveryDialogLiesWithinTheFreeAreaAndTakesTheClickOnItsButton) {
    const Desktop run = ThisRun();
    if (run.screen != QSize(1366, 768) || run.scale < 1.5)
        GTEST_SKIP() << "a laptop's screen scaled to 150 % or more";
    const XPanel panel(XPanel::Side::Bottom, 48);
    CZentrovaApp app(sources());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.GetMainFrame();
    CZentrovaView *view = frame->GetView();
    CDlgCanvas *canvas = view->GetDialog();
    {
        JGDProgress progress;
        canvas->ImportFile(putTargetCsv("targets.csv", 100), progress);
        ASSERT_TRUE(canvas->ConvertTargets(progress));
    }
    QPrinter &printer = view->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((m_dir / "table.pdf").string()));
    const CString imported = putTargetCsv("more.csv", 7);

    struct Case {
        const char *name;
        void (CZentrovaView::*command)();
        std::function<std::unique_ptr<testsupport::DialogAnswer>(std::function<void(QDialog *)>)>
            when;
        // Makes the dialog ready for its button: opens options, types a file name.
        std::function<void(QDialog *)> prepare;
        std::function<QAbstractButton *(QDialog *)> button;
        std::function<bool()> taken;
    };
    const auto box = [](QDialogButtonBox::ButtonRole role) {
        return [role](QDialog *dialog) { return BoxButton(dialog, role); };
    };
    const auto typeName = [](const std::string &name) {
        return [name](QDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setText(QString::fromStdString(name));
        };
    };
    const std::string written = (m_dir / "converted.csv").string();
    const Case cases[] = {
        {"preview", &CZentrovaView::OnFilePrintPreview,
         [](auto answer) { return testsupport::WhenShown<CPreviewViewEx>(answer); }, nullptr,
         [](QDialog *dialog) {
             return static_cast<QAbstractButton *>(GetDlgItem(dialog, CPreviewViewEx::IDC_CLOSE));
         },
         [] { return Shown<CPreviewViewEx>() == nullptr; }},
        {"page set-up", &CZentrovaView::OnFilePrintSetup,
         [](auto answer) { return testsupport::WhenShown<QPageSetupDialog>(answer); }, nullptr,
         box(QDialogButtonBox::AcceptRole), [] { return Shown<QPageSetupDialog>() == nullptr; }},
        {"print with its options", &CZentrovaView::OnFilePrint,
         [](auto answer) { return testsupport::WhenShown<QPrintDialog>(answer); },
         [](QDialog *dialog) {
             QAbstractButton *options = BoxButton(dialog, QDialogButtonBox::ResetRole);
             ASSERT_NE(options, nullptr);
             const QString closed = options->text();
             ClickOn(options);
             ASSERT_TRUE(QTest::qWaitFor([&] { return options->text() != closed; }, 5000))
                 << "the options did not open";
             EXPECT_TRUE(InFreeArea(dialog));
         },
         box(QDialogButtonBox::AcceptRole),
         [this] { return std::filesystem::exists(m_dir / "table.pdf"); }},
        {"save chooser", &CZentrovaView::OnCsvOutput,
         [](auto answer) { return testsupport::WhenShown<QFileDialog>(answer); }, typeName(written),
         box(QDialogButtonBox::AcceptRole),
         [&written] { return std::filesystem::exists(written); }},
        {"open chooser", &CZentrovaView::OnFileImport,
         [](auto answer) { return testsupport::WhenShown<QFileDialog>(answer); },
         typeName(imported.GetString()), box(QDialogButtonBox::AcceptRole),
         [canvas] { return canvas->GetBeforeList()->GetItemCount() == 7; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        bool checked = false;
        const auto reply = c.when([&](QDialog *dialog) {
            if (!checked) {
                checked = true;
                EXPECT_TRUE(InFreeArea(dialog));
                if (c.prepare)
                    c.prepare(dialog);
            }
            ClickOn(c.button(dialog));
        });
        (view->*c.command)();
        EXPECT_GT(reply->Answers(), 0);
        EXPECT_TRUE(checked);
        EXPECT_TRUE(c.taken());
    }
}

// With a desktop's panel on any side, on a laptop's and a large screen at every scale: the main
// window and each dialog open within the free area, frame and all, each edge counted in the
// server's pixels, and a dialog opens centred over the main window. The panels keep their
// thickness in the server's pixels at every scale, so that the free area is a fraction of Qt's
// pixels at a fractional scale.
TEST_F(LayoutTest, EveryWindowOpensWithinTheFreeAreaAndDialogsOverTheMainWindow) {
    struct Panel {
        const char *name;
        XPanel::Side side;
        int thickness;
    };
    const Panel panels[] = {{"top bar", XPanel::Side::Top, 32},
                            {"task bar", XPanel::Side::Bottom, 48},
                            {"dock", XPanel::Side::Left, 64}};
    for (const Panel &p : panels) {
        SCOPED_TRACE(p.name);
        const XPanel panel(p.side, p.thickness);
        const QRect area = WorkArea();
        CZentrovaApp app(sources());
        CMainFrame *frame = Started(app);
        ASSERT_NE(frame, nullptr);
        const QRect main = Placed(frame);
        EXPECT_TRUE(area.contains(main)) << "main window " << Text(main) << " in " << Text(area);
        CZentrovaView *view = frame->GetView();
        view->GetPrinter().setOutputFormat(QPrinter::PdfFormat);
        view->GetPrinter().setOutputFileName(QString::fromStdString((m_dir / "t.pdf").string()));
        struct Dialog {
            const char *name;
            std::function<std::unique_ptr<testsupport::DialogAnswer>(
                std::function<void(QDialog *)>)>
                when;
            std::function<void()> open;
        };
        const Dialog dialogs[] = {
            {"point dialog",
             [](auto answer) { return testsupport::WhenShown<CDlgPointInput>(answer); },
             [view] {
                 static_cast<QAbstractButton *>(
                     GetDlgItem(view->GetDialog(), CDlgCanvas::IDC_BTN_ADD))
                     ->click();
             }},
            {"question", [](auto answer) { return testsupport::WhenShown<QMessageBox>(answer); },
             [] {
                 QtMessageBox(CString("座標を上書きしますか？"), MB_OKCANCEL | MB_ICONQUESTION);
             }},
            {"open chooser",
             [](auto answer) { return testsupport::WhenShown<QFileDialog>(answer); },
             [view] { view->OnFileImport(); }},
            {"page set-up",
             [](auto answer) { return testsupport::WhenShown<QPageSetupDialog>(answer); },
             [view] { view->OnFilePrintSetup(); }},
        };
        for (const Dialog &d : dialogs) {
            SCOPED_TRACE(d.name);
            QRect shown;
            const auto reply = d.when([&](QDialog *dialog) {
                if (shown.isEmpty())
                    shown = Placed(dialog);
                dialog->reject();
            });
            d.open();
            EXPECT_GT(reply->Answers(), 0);
            EXPECT_TRUE(area.contains(shown)) << Text(shown) << " outside " << Text(area);
            EXPECT_TRUE(CentredOver(shown, main, area))
                << Text(shown) << " not over the main window " << Text(main);
        }
    }
}

// The panel moved from the bottom to the top while the program runs: the main window follows
// the free area. A window the user moves stays where it is put, even partly off the free area.
TEST_F(LayoutTest, TheMainWindowFollowsTheFreeAreaButNotTheUsersMove) {
    const Desktop run = ThisRun();
    if (run.screen != QSize(1366, 768) || run.byDpi)
        GTEST_SKIP() << "a laptop's screen scaled by Qt's factor";
    XPanel panel(XPanel::Side::Bottom, qRound(48 * run.scale));
    CZentrovaApp app(sources());
    CMainFrame *frame = Started(app);
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WorkArea().contains(Placed(frame)));
    ASSERT_TRUE(panel.MoveTo(XPanel::Side::Top));
    const QRect area = WorkArea();
    const QRect moved = Placed(frame);
    EXPECT_TRUE(area.contains(moved)) << Text(moved) << " outside " << Text(area);

    // Dragged by its title bar until its lower part lies under the panel, then let go.
    const auto id = static_cast<unsigned long>(frame->winId());
    ASSERT_TRUE(panel.MoveTo(XPanel::Side::Bottom));
    const QRect before = Placed(frame);
    const QPoint client = frame->mapToGlobal(QPoint(0, 0)) * run.scale;
    const QPoint title(before.center().x(), (before.top() + client.y()) / 2);
    const int down = std::max(WorkArea().bottom() - before.bottom() + before.height() / 4, 40);
    const auto toProgram = [&](QPoint server) { return (QPointF(server) / run.scale).toPoint(); };
    MoveTo(toProgram(title));
    Button(true);
    for (int step = 1; step <= 10; ++step) {
        MoveTo(toProgram(title + QPoint(0, down * step / 10)));
        QTest::qWait(30);
    }
    Button(false);
    const QRect after = Placed(frame);
    EXPECT_NEAR(after.top() - before.top(), down, 2 * run.scale)
        << "the drag did not move the window " << Text(before) << " to " << Text(after);
    QTest::qWait(500);
    EXPECT_EQ(WithFrame(id), after) << "the window did not stay where it was put";
}

// Page set-up at 200 %, wrapped in a scroll area to fit: it opens with the focus in its
// contents, Tab takes the same path through its controls as unwrapped, stops on nothing that
// shows no focus, and it needs no sideways scrolling. The main window's Tab ring holds its lists
// and buttons only.
TEST_F(LayoutTest, AtTwiceTheScaleTheKeyboardReachesEveryControlAndNothingScrollsSideways) {
    const Desktop run = ThisRun();
    if (run.scale != 2 || run.byDpi || run.screen.width() > 1366)
        GTEST_SKIP() << "a small screen at 200 %";
    const XPanel panel(XPanel::Side::Bottom, 96);
    CZentrovaApp app(sources());
    CMainFrame *frame = Started(app);
    ASSERT_NE(frame, nullptr);
    for (QWidget *stop : TabRing(frame)) {
        EXPECT_TRUE(qobject_cast<QAbstractItemView *>(stop) != nullptr ||
                    qobject_cast<QAbstractButton *>(stop) != nullptr)
            << "main window: Tab stops on " << Named(stop);
    }

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((m_dir / "t.pdf").string()));
    QPageSetupDialog dialog(&printer, frame);
    // The path of an unwrapped dialog: its controls in the order Tab visits them.
    std::vector<QPointer<QWidget>> unwrapped;
    for (QWidget *w = dialog.nextInFocusChain(); w != &dialog; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) != 0 && w->focusProxy() == nullptr)
            unwrapped.emplace_back(w);
    }
    bool checked = false;
    const auto reply = testsupport::WhenShown<QPageSetupDialog>([&](QPageSetupDialog *shown) {
        if (checked)
            return shown->reject();
        checked = true;
        EXPECT_FALSE(Placed(shown).isEmpty());
        auto *scroll = shown->findChild<QScrollArea *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(scroll, nullptr) << "page set-up was not wrapped";
        EXPECT_TRUE(scroll->widget()->isAncestorOf(QApplication::focusWidget()))
            << "first focus on " << Named(QApplication::focusWidget());
        std::size_t next = 0;
        for (QWidget *stop : TabRing(shown)) {
            const auto at = std::find(unwrapped.begin() + static_cast<std::ptrdiff_t>(next),
                                      unwrapped.end(), stop);
            EXPECT_NE(at, unwrapped.end()) << "Tab stops on " << Named(stop) << " out of order";
            if (at != unwrapped.end())
                next = static_cast<std::size_t>(at - unwrapped.begin()) + 1;
        }
        EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible())
            << "scrolls sideways: " << scroll->widget()->minimumSizeHint().width() << " in "
            << scroll->viewport()->width();
        shown->reject();
    });
    dialog.exec();
    EXPECT_TRUE(checked);
}

} // namespace
