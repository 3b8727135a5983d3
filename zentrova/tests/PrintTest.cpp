// The comparison table, printed to PDF and read back, and its preview.
#include "pallomir/ui/JGDProgress.h"
#include "pallomir/ui/JGDWaitDlg.h"
#include "platform/core/Prompt.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/FolderSnapshot.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WaitDlgProbe.h"
#include "tests/support/WhenShown.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/CPreviewViewEx.h"
#include "zentrova/CZentrovaView.h"
#include "zentrova/PointListCtrl.h"
#include "zentrova/tests/ProgramFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>

#include <gtest/gtest.h>

namespace {

// Fixture whose helpers build a view with converted targets and print its comparison table to a
// PDF in the test folder. The file is read back as text, so each test checks what lands on paper
// rather than drawing calls.
class PrintTest : public ProgramTest {
  protected:
    // The view with that many converted targets.
    std::unique_ptr<CZentrovaView> converted(int targets) {
        // The view is initialised before its dialog imports, so the import and the conversion run
        // against a set-up view.
        auto view = std::make_unique<CZentrovaView>(sources());
        view->OnInitialUpdate();
        testsupport::RecordingProgress progress;
        // The import's result is not checked here. A short import shows up as a wrong row or page
        // count, or as a failed ConvertTargets, in the test itself.
        view->GetDialog()->ImportFile(putTargetCsv("targets.csv", targets), progress);
        // A failed conversion is recorded but the view is still returned, so the calling test goes
        // on and reports its own mismatches too.
        EXPECT_TRUE(view->GetDialog()->ConvertTargets(progress));
        return view;
    }
    // The pages' text as pdftotext lays it out, one string per page.
    QStringList printed(CZentrovaView &view, QPageLayout::Orientation orientation) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        // Every call writes the same table.pdf, so a later call overwrites the earlier file.
        printer.setOutputFileName(ToQString(path("table.pdf")));
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(orientation);
        testsupport::RecordingProgress progress;
        EXPECT_TRUE(view.PrintComparisonTable(printer, progress));
        // Printing must leave the print mode at 0. The preview test sees 2 while the preview is
        // shown.
        EXPECT_EQ(view.GetPrintMode(), 0);
        QProcess pdftotext;
        // With -layout, pdftotext keeps each table row on one text line with its cells apart,
        // which cellsOf relies on. The "-" argument sends the text to standard output.
        pdftotext.start(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), ToQString(path("table.pdf")), QStringLiteral("-")});
        // If pdftotext is missing or runs past 30 seconds, this fails and the output is empty, so
        // the page checks fail after it.
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        // pdftotext ends every page with a form feed. Splitting on it leaves an empty piece after
        // the last page, which the next step drops, so the list holds exactly one string per page.
        QStringList pages = QString::fromUtf8(pdftotext.readAllStandardOutput()).split(QChar('\f'));
        if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
    // Fixed-point with three decimals, e.g. 26.6176 becomes "26.618", matching the printed cells.
    static QString number(double value) { return QString::number(value, 'f', 3); }
};

// The printed line of a target holds its name twice, both coordinate sets and the differences.
QStringList expectedCells(const Point &p) {
    // The differences are JGD2000 minus Tokyo and are rounded after subtracting. For example,
    // Tokyo X 10.0 and JGD X 10.25 give "0.250".
    const Coordinate t = p.GetTokyoDatum();
    const Coordinate j = p.GetJGD2000(0);
    auto n = [](double v) { return QString::number(v, 'f', 3); };
    return {ToQString(p.GetName()),
            n(t.GetX()),
            n(t.GetY()),
            n(t.GetH()),
            ToQString(p.GetName()),
            n(j.GetX()),
            n(j.GetY()),
            n(j.GetH()),
            n(j.GetX() - t.GetX()),
            n(j.GetY() - t.GetY()),
            n(j.GetH() - t.GetH())};
}

// Runs of whitespace split the cells and empty parts are dropped, so the leading spaces that
// -layout adds vanish. A name holding a space would split into two cells and never match.
QStringList cellsOf(const QString &line) {
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

TEST_F(PrintTest, ThirtyThreeTargetsFillOnePage) {
    // Thirty-three targets must still fit on one page, checked through GetMaxPage before anything
    // is printed.
    auto view = converted(33);
    EXPECT_EQ(view->GetMaxPage(), 1);
    const QStringList pages = printed(*view, QPageLayout::Landscape);
    // Kept under the build tree for a person to look at.
    QDir().mkpath(QStringLiteral(ZENTROVA_ARTEFACT_DIR));
    // QFile::copy does not overwrite an existing file, so the copy from an earlier run is removed
    // first.
    QFile::remove(QStringLiteral(ZENTROVA_ARTEFACT_DIR "/comparison-table.pdf"));
    QFile::copy(ToQString(path("table.pdf")),
                QStringLiteral(ZENTROVA_ARTEFACT_DIR "/comparison-table.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].split(QChar('\n'));
    // Titles, headings and the page number.
    EXPECT_TRUE(pages[0].contains(ToQString("変換前")));
    EXPECT_TRUE(pages[0].contains(ToQString("比較表")));
    EXPECT_TRUE(pages[0].contains(ToQString("X座標差")));
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Page 1")));
    // Counts the targets whose whole row appears as one line. Each target is searched over every
    // line, so row order on the page is not checked.
    int rows = 0;
    for (const Point *p : view->GetDialog()->GetTargets()) {
        const QStringList expected = expectedCells(*p);
        bool found = false;
        for (const QString &line : lines)
            found = found || cellsOf(line) == expected;
        EXPECT_TRUE(found) << ToUtf8(p->GetName()) << ": "
                           << expected.join(QChar(' ')).toStdString();
        rows += found;
    }
    EXPECT_EQ(rows, 33);
}

// A 34th target starts a second page, whatever the orientation, since the page count is taken
// before printing.
TEST_F(PrintTest, TheThirtyFourthTargetGoesOnASecondPage) {
    auto view = converted(34);
    // Check points are no targets: they count for no page.
    EXPECT_EQ(view->GetDialog()->GetDatabase().GetChkObsITRFPointSize(), 6u);
    EXPECT_EQ(view->GetMaxPage(), 2);
    const QStringList pages = printed(*view, QPageLayout::Portrait);
    ASSERT_EQ(pages.size(), 2);
    const Point *last = view->GetDialog()->GetTargets().back();
    int rowsOnSecond = 0;
    for (const QString &line : pages[1].split(QChar('\n')))
        rowsOnSecond += cellsOf(line).value(0) == ToQString(last->GetName());
    EXPECT_EQ(rowsOnSecond, 1);
    // Index 32 is the 33rd target, the last row of page one, which must not be repeated on page
    // two.
    EXPECT_FALSE(pages[1].contains(ToQString(view->GetDialog()->GetTargets()[32]->GetName())));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Page 2")));
}

// The application font is raised to 30 points while printing and restored after. The page number
// must then come out more than twice the height of the title, so it is drawn in the font the page
// began with, not the heading font.
TEST_F(PrintTest, ThePageNumberIsInTheFontThePageStartedWith) {
    auto view = converted(2);
    const QFont usual = QApplication::font();
    QFont large = usual;
    large.setPointSize(30); // the printer's own font, far above the 12-point headings
    QApplication::setFont(large);
    printed(*view, QPageLayout::Landscape);
    QApplication::setFont(usual);
    QProcess pdftotext;
    // -bbox writes each word with its yMin and yMax, so a word's printed height can be measured.
    pdftotext.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-bbox"), ToQString(path("table.pdf")), QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    const QString boxes = QString::fromUtf8(pdftotext.readAllStandardOutput());
    // Takes the first box for that word and returns yMax minus yMin. With no match, both captures
    // are empty and the height is 0.0, which the assertion on the title catches.
    auto height = [&boxes](const QString &word) {
        const QRegularExpressionMatch box =
            QRegularExpression("yMin=\"([0-9.]+)\"[^>]*yMax=\"([0-9.]+)\">" + word + "<")
                .match(boxes);
        return box.captured(2).toDouble() - box.captured(1).toDouble();
    };
    const double heading = height(ToQString("比較表"));
    ASSERT_GT(heading, 0.0);
    EXPECT_GT(height(QStringLiteral("Page")), 2 * heading);
}

TEST_F(PrintTest, APrinterThatCannotPrintIsReported) {
    auto view = converted(2);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so opening the PDF fails before any page is written.
    printer.setOutputFileName(ToQString(path("no/folder/table.pdf")));
    // Answers the single message box with OK and keeps what was asked, so the text and icon can be
    // checked.
    testsupport::ScriptedPrompts prompts({IDOK});
    testsupport::RecordingProgress progress;
    EXPECT_FALSE(view->PrintComparisonTable(printer, progress));
    // The file and the reason, as the CSV export tells them.
    EXPECT_EQ(prompts.asked.at(0).first, "比較表を書き込めませんでした。\n" +
                                             path("no/folder/table.pdf") +
                                             "のパスが正しくありません。");
    // Only the icon bits are compared, so the button flags may differ.
    EXPECT_EQ(prompts.asked[0].second & MB_ICONMASK, MB_ICONHAND);
    EXPECT_EQ(view->GetPrintMode(), 0);
}

TEST_F(PrintTest, APdfThatCannotBeWrittenWholeIsReportedAndLeavesTheOldFile) {
    auto view = converted(40);
    put("an older table", "table.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path("table.pdf")));
    testsupport::ScriptedPrompts prompts({IDOK});
    testsupport::RecordingProgress progress;
    {
        // Forty targets make a PDF larger than 4096 bytes, so the write is cut off partway.
        testsupport::FileSizeLimit limit(4096); // a disk that fills
        EXPECT_FALSE(view->PrintComparisonTable(printer, progress));
    }
    // The file's path must appear after some leading text of the message, not at its very start.
    EXPECT_TRUE(prompts.asked.at(0).first.Find(path("table.pdf")) > 0) << prompts.asked[0].first;
    const auto left = testsupport::FolderSnapshot(m_dir);
    EXPECT_EQ(left.at("table.pdf"), "an older table");
    for (const auto &[name, bytes] : left) // no temporary file stays behind
        EXPECT_TRUE(name == "table.pdf" || name == "targets.csv" || name.starts_with("config"))
            << name;
    // After the failed write, the printer still names table.pdf, so the second call below writes
    // to the same path.
    EXPECT_EQ(printer.outputFileName(), ToQString(path("table.pdf")));

    // Written whole, it replaces the old file.
    EXPECT_TRUE(view->PrintComparisonTable(printer, progress));
    // Every PDF file starts with the "%PDF-" header.
    EXPECT_EQ(get("table.pdf").substr(0, 5), "%PDF-");
}

// Presses Cancel in the wait dialog once its counter shows that text (the page about to be
// drawn), and keeps every line the dialog showed before.
class CancelAtCounter : public QObject {
  public:
    // A zero-interval timer fires on each pass of the event loop, which runs while the wait dialog
    // is up. Each time, it reads the dialog's two message fields and clicks Cancel when the
    // counter equals the given text. It keeps firing until the object is destroyed, so each test
    // holds it in a scope.
    explicit CancelAtCounter(const QString &counter) {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this, counter] {
            JGDWaitDlg *dialog = Shown<JGDWaitDlg>();
            if (dialog == nullptr)
                return;
            const QString line = TextOf(dialog, JGDWaitDlg::IDC_MESSAGE) + QChar(' ') +
                                 TextOf(dialog, JGDWaitDlg::IDC_MESSAGE2);
            // Repeats of the same text are dropped, so seen lists each distinct state once.
            // Cancelling at "(   2/   2)" gives the empty counter, then page one, then page two.
            if (seen.isEmpty() || seen.last() != line)
                seen << line;
            if (TextOf(dialog, JGDWaitDlg::IDC_MESSAGE2) == counter)
                static_cast<QPushButton *>(GetDlgItem(dialog, JGDWaitDlg::IDC_CANCEL))->click();
        });
        m_timer.start();
    }
    QStringList seen;

  private:
    QTimer m_timer;
};

// Cancel pressed while the first page is drawn, and while the last one is.
constexpr const char *kCancelCounters[] = {"(   1/   2)", "(   2/   2)"};

// TMPDIR points at a folder of this test while it runs, so leftover temporary files show up in the
// test folder. The scope guard puts the old value back, or unsets it, on every exit including
// failed assertions.
TEST_F(PrintTest, TheWaitDialogShowsThePageAndACancelLeavesTheOldFileAndNoTemporary) {
    auto view = converted(40); // two pages
    // The temporary folder of this test alone, to see what is left in it.
    std::filesystem::create_directories(m_dir / "tmp");
    const bool tmpSet = qEnvironmentVariableIsSet("TMPDIR");
    const QByteArray tmp = qgetenv("TMPDIR");
    qputenv("TMPDIR", path("tmp").Bytes().c_str());
    const auto restore = qScopeGuard([&] {
        if (tmpSet)
            qputenv("TMPDIR", tmp);
        else
            qunsetenv("TMPDIR");
    });
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path("table.pdf")));
    for (const char *counter : kCancelCounters) {
        SCOPED_TRACE(counter);
        put("an older table", "table.pdf");
        testsupport::ScriptedPrompts prompts({IDOK});
        // A JGDProgress is used, where other tests use RecordingProgress, because the canceller
        // looks for a shown JGDWaitDlg.
        JGDProgress progress;
        bool printed = true;
        QStringList seen;
        {
            CancelAtCounter cancel(QString::fromLatin1(counter));
            printed = view->PrintComparisonTable(printer, progress);
            // Copied before the canceller is destroyed at the end of the block.
            seen = cancel.seen;
        }
        EXPECT_FALSE(printed);
        // The first state is the message with an empty counter, which leaves the trailing space
        // from joining the two fields.
        EXPECT_EQ(seen.value(0), ToQString("比較表の出力中... "));
        EXPECT_EQ(seen.value(1), ToQString("比較表の出力中... (   1/   2)"));
        EXPECT_EQ(seen.last().toStdString(), ToUtf8("比較表の出力中... ") + counter);
        // The wait dialog must be closed once the print stops.
        EXPECT_EQ(Shown<JGDWaitDlg>(), nullptr);
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].first, CString("比較表の出力を中止しました。"));
        EXPECT_EQ(prompts.asked[0].second & MB_ICONMASK, MB_ICONINFORMATION);
        const auto left = testsupport::FolderSnapshot(m_dir);
        EXPECT_EQ(left.at("table.pdf"), "an older table");
        for (const auto &[name, bytes] : left) // no temporary file, here or in the temporary folder
            EXPECT_TRUE(name == "table.pdf" || name == "targets.csv" || name == "tmp" ||
                        name.starts_with("config"))
                << name;
    }
}

// Notes every preview window shown, and closes it at once.
class PreviewWatch : public QObject {
  public:
    // Watches every object in the application for Show events. The destructor removes the filter,
    // so each loop pass gets a fresh watch.
    PreviewWatch() { qApp->installEventFilter(this); }
    ~PreviewWatch() override { qApp->removeEventFilter(this); }
    bool shown = false;

  protected:
    bool eventFilter(QObject *target, QEvent *event) override {
        if (event->type() == QEvent::Show)
            if (auto *preview = qobject_cast<CPreviewViewEx *>(target)) {
                shown = true;
                // Queued, so the reject runs from the event loop after the Show event has been
                // delivered, not inside it. Returning false lets the event go on as usual.
                QMetaObject::invokeMethod(preview, &QDialog::reject, Qt::QueuedConnection);
            }
        return false;
    }
};

TEST_F(PrintTest, ACancelWhileThePreviewDrawsClosesIt) {
    auto view = converted(40);
    // Set to PDF output, as the printers in the other tests are.
    view->GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    for (const char *counter : kCancelCounters) {
        SCOPED_TRACE(counter);
        testsupport::ScriptedPrompts prompts({IDOK});
        PreviewWatch watch;
        {
            CancelAtCounter cancel(QString::fromLatin1(counter));
            view->OnFilePrintPreview();
            EXPECT_FALSE(cancel.seen.isEmpty());
        }
        // A cancelled draw must never open the preview.
        EXPECT_FALSE(watch.shown);
        EXPECT_EQ(view->GetPrintMode(), 0);
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].first, CString("比較表の出力を中止しました。"));
    }
}

TEST(DrawFittedTextTest, ATextTooWideShrinksInItsCellOnly) {
    QImage image(3000, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont body = painter.font();
    body.setPixelSize(85);
    painter.setFont(body);
    const QRect cell(0, 0, 600, 120);
    // "T1" fits the cell, so the body font's 85 pixels is used as is.
    EXPECT_EQ(CZentrovaView::drawFittedText(painter, cell, "T1", Qt::AlignLeft), 85);

    const CString wide = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const int fitted = CZentrovaView::drawFittedText(painter, cell, wide, Qt::AlignLeft);
    EXPECT_LT(fitted, 85);
    EXPECT_GT(fitted, 13);
    QFont check = body;
    check.setPixelSize(fitted);
    // Measured against the image, so the device resolution matches the painter's.
    EXPECT_LT(QFontMetrics(check, &image).horizontalAdvance(ToQString(wide)), cell.width());
    EXPECT_EQ(painter.font().pixelSize(), 85); // the next cell starts with the body font

    // Nothing fits a cell one unit wide: the smallest positive height is the last tried.
    EXPECT_EQ(CZentrovaView::drawFittedText(painter, QRect(0, 0, 1, 120), wide, Qt::AlignLeft), 13);
}

TEST_F(PrintTest, ThePreviewStartsInLandscapeWithItsPagesAndBoxes) {
    auto view = converted(34);
    view->GetPrinter().setOutputFormat(QPrinter::PdfFormat);
    view->GetPrinter().setPageOrientation(QPageLayout::Portrait);
    // The callback runs once the preview is shown and ends by rejecting it, which lets
    // OnFilePrintPreview return. reply is kept alive for that call.
    const auto reply = testsupport::WhenShown<CPreviewViewEx>([&view](CPreviewViewEx *preview) {
        SaveScreenshot(preview, "preview.png");
        ExpectNothingClipped(preview);
        // The print mode is 2 while the preview is shown.
        EXPECT_EQ(view->GetPrintMode(), 2);
        // The printer was set to portrait, but the preview opens in landscape.
        EXPECT_EQ(view->GetPrinter().pageLayout().orientation(), QPageLayout::Landscape);
        EXPECT_EQ(preview->GetPreview()->pageCount(), 2);
        QComboBox *orientation = preview->GetOrientationBox();
        ASSERT_EQ(orientation->count(), 2);
        EXPECT_EQ(orientation->itemText(0), ToQString("縦方向"));
        EXPECT_EQ(orientation->itemText(1), ToQString("横方向"));
        EXPECT_EQ(orientation->currentIndex(), 1);
        EXPECT_GT(preview->GetPaperBox()->count(), 0);
        for (QComboBox *box : {orientation, preview->GetPaperBox()})
            EXPECT_FALSE(box->itemIcon(0).isNull());
        orientation->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, which Qt sends only for a user's choice, so the
        // signal is emitted by hand.
        emit orientation->activated(0);
        EXPECT_EQ(view->GetPrinter().pageLayout().orientation(), QPageLayout::Portrait);
        // Turning to portrait keeps the two pages, since 34 targets make two pages in either
        // orientation.
        EXPECT_EQ(preview->GetPreview()->pageCount(), 2);
        preview->reject();
    });
    view->OnFilePrintPreview();
    EXPECT_EQ(view->GetPrintMode(), 0);
}

TEST_F(PrintTest, ThePreviewShowsEveryPageAndItsButtonsFollowThePage) {
    auto view = converted(34);
    QPrinter &printer = view->GetPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(ToQString(path("page2.pdf")));
    // The page range 2 to 2 is used for this print. The preview opened afterwards must still show
    // both pages.
    printer.setPrintRange(QPrinter::PageRange); // as the print dialog leaves it for pages 2 to 2
    printer.setFromTo(2, 2);
    testsupport::RecordingProgress progress;
    ASSERT_TRUE(view->PrintComparisonTable(printer, progress));
    const auto reply = testsupport::WhenShown<CPreviewViewEx>([](CPreviewViewEx *preview) {
        QPrintPreviewWidget *pages = preview->GetPreview();
        auto *next = static_cast<QPushButton *>(GetDlgItem(preview, CPreviewViewEx::IDC_NEXT));
        auto *prev = static_cast<QPushButton *>(GetDlgItem(preview, CPreviewViewEx::IDC_PREV));
        auto expectOn = [&](int page) {
            EXPECT_EQ(pages->currentPage(), page);
            EXPECT_EQ(prev->isEnabled(), page > 1) << page;
            // Previous is enabled only past page one, and Next only before the last page, page
            // two.
            EXPECT_EQ(next->isEnabled(), page < 2) << page;
        };
        EXPECT_EQ(pages->pageCount(), 2);
        expectOn(1);
        next->click();
        expectOn(2);
        prev->click();
        expectOn(1);
        // Scrolling to the bottom must also move the current page to two and update the buttons,
        // not only clicks.
        QScrollBar *scroll = pages->findChild<QGraphicsView *>()->verticalScrollBar();
        scroll->setValue(scroll->maximum());
        expectOn(2);
        preview->reject();
    });
    view->OnFilePrintPreview();
}

} // namespace
