// The program on a laptop's screen of 1366 x 768 under a window manager with a panel, the
// desktop scaled to 150 % or 200 % (a virtual X server, QT_SCALE_FACTOR), driven by a real
// pointer through the XTest extension: the window and every dialog it opens lie within the
// screen's free area, in the server's own pixels, and their buttons can be reached and clicked.
#include "tests/support/WaitDlgProbe.h"
#include "tests/support/WaitForEvent.h"
#include "tests/support/WhenShown.h"
#include "tests/support/XPointer.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/CMainFrame.h"
#include "zentrova/CZentrovaApp.h"
#include "zentrova/CZentrovaView.h"
#include "zentrova/tests/ProgramFixture.h"

#include "pallomir/ui/JGDProgress.h"
#include "zentrova/CPreviewViewEx.h"
#include "zentrova/PointListCtrl.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using namespace testsupport::xpointer;

QRect OnScreen(const QWidget *widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// Whether the window and the frame the window manager put around it lie within the free area
// of the screen, once the window manager has decorated it and the program has fitted it; in the
// server's pixels and in the program's.
bool InFreeArea(const QWidget *window) {
    const QRect area = WorkArea();
    EXPECT_FALSE(area.isEmpty()) << "no window manager";
    const auto id = static_cast<unsigned long>(window->winId());
    const auto inside = [&] {
        // Settled: the server shows the window at the size the program gave it, decorated.
        const QSize shown = ShownSize(id);
        const QSize size = window->size() * window->devicePixelRatioF();
        const QRect frame = WithFrame(id);
        return std::abs(shown.width() - size.width()) <= 1 &&
               std::abs(shown.height() - size.height()) <= 1 && frame.height() > shown.height() &&
               area.contains(frame) &&
               window->screen()->availableGeometry().contains(window->frameGeometry());
    };
    if (!QTest::qWaitFor(inside, 3000))
        ADD_FAILURE() << window->metaObject()->className() << " " << WithFrame(id).x() << ","
                      << WithFrame(id).y() << " " << WithFrame(id).width() << "x"
                      << WithFrame(id).height() << " outside the free area " << area.width() << "x"
                      << area.height();
    return inside();
}

class LayoutTest : public ProgramTest {};

TEST_F(LayoutTest, OnALaptopScreenAddIsReachedAndClicked) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(Available());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal ratio = screen->devicePixelRatio();
    ASSERT_GE(ratio, 1.5) << "the test runs with QT_SCALE_FACTOR at 1.5, 1.75 or 2";
    ASSERT_EQ(qRound(screen->geometry().height() * ratio), 768);

    CZentrovaApp app(sources());
    ASSERT_TRUE(app.InitInstance());
    CMainFrame *frame = app.GetMainFrame();
    frame->activateWindow();
    testsupport::WaitUntil(
        [frame] { return frame->windowHandle()->isExposed() && frame->isActiveWindow(); });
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
    ASSERT_TRUE(Available());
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

} // namespace
