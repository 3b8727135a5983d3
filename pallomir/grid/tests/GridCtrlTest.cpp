/*
 * Drives a CGridCtrl placed on a Host widget with real Qt input (key clicks, mouse clicks, wheel,
 * input-method, drag and drop events) and checks its text, focus cell, selection, scroll position,
 * clipboard, painting, printing and saved files. Before every test SetUp fills a 12 by 6 grid: row
 * 0 holds "Col 1".."Col 5", column 0 holds "1".."11", and each body cell holds "row.col".
 * Expectations such as "1.1" or "11.5" come from that fill. Host records notification codes and
 * can refuse one of them, and DraggingGrid turns its own drag into enter and drop events sent to a
 * second grid. Screenshots go to the artefact folder, while PDFs go to the test's temporary folder
 * and are read back through pdftotext.
 */
#include "pallomir/grid/CGridCtrl.h"
#include "pallomir/grid/CInPlaceEdit.h"
#include "pallomir/grid/CQtDC.h"
#include "platform/ui/QtText.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// QString::fromUtf8 takes const char *, but a u8 literal is const char8_t * since C++20, so the
// pointer is reinterpreted; the bytes are the same UTF-8.
QString U(const char8_t *utf8) { return QString::fromUtf8(reinterpret_cast<const char *>(utf8)); }

// A dialog-like parent that hears its grid and can refuse edits.
class Host : public QWidget, public IGridNotifyTarget {
  public:
    // Keeps every code in arrival order and answers -1 only for the code held in refuse;
    // TheHostCanRefuseAnEdit relies on -1 for GVN_ENDLABELEDIT keeping the cell's old text.
    LRESULT OnGridNotify(NMHDR *record) override {
        codes.push_back(record->code);
        return record->code == refuse ? -1 : 0;
    }
    // Only counted; the sort test expects heading clicks to raise this above zero.
    void OnGridCommand(CGridCore *, UINT) override { ++commands; }

    std::vector<int> codes;
    // Notification code that gets -1 back from OnGridNotify.
    int refuse = 0;
    int commands = 0;
};

// A grid whose drags go to a target grid as synthetic drag and drop events.
class DraggingGrid : public CGridCtrl {
  public:
    using CGridCtrl::CGridCtrl;

    CGridCtrl *target = nullptr;
    QPoint dropAt;
    // A default-constructed QFlags holds no modifier, so drags made before this is set arrive
    // without Ctrl and end as moves.
    Qt::KeyboardModifiers modifiers;

  protected:
    // Replaces a real drag loop with one synchronous enter-then-drop pair on target's viewport at
    // dropAt, always offering both copy and move. An unaccepted drop gives DROPEFFECT_NONE,
    // MoveAction gives DROPEFFECT_MOVE and anything else DROPEFFECT_COPY. target is dereferenced
    // without a check, so it must be set before OnBeginDrag.
    DROPEFFECT DoDragDrop(const CString &text) override {
        // Lives on the stack; sendEvent handles each event before returning, so the events never
        // outlive the data they point at.
        QMimeData data;
        data.setText(ToQString(text));
        QDragEnterEvent enter(dropAt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              modifiers);
        QApplication::sendEvent(target->viewport(), &enter);
        QDropEvent drop(dropAt, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, modifiers);
        QApplication::sendEvent(target->viewport(), &drop);
        if (!drop.isAccepted())
            return DROPEFFECT_NONE;
        return drop.dropAction() == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    }
};

class GridCtrlTest : public testsupport::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        // The PDF tests expect this title in the printed page header.
        host.setWindowTitle(U(u8"座標一覧"));
        host.resize(520, 360);
        // The host is the Qt parent and owns the grid, so the fixture never deletes it; host is
        // declared before grid and outlives every use of it.
        grid = new CGridCtrl(12, 6, 1, 1, &host);
        grid->SetDlgCtrlID(1200);
        grid->setGeometry(10, 10, 500, 340);
        for (int col = 1; col < 6; ++col)
            grid->SetItemTextFmt(0, col, "Col %d", col);
        for (int row = 1; row < 12; ++row) {
            grid->SetItemTextFmt(row, 0, "%d", row);
            for (int col = 1; col < 6; ++col)
                grid->SetItemTextFmt(row, col, "%d.%d", row, col);
        }
        host.show();
        host.activateWindow();
        // An ASSERT failing in SetUp stops SetUp, and gtest then skips the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Focus and a pass of the event loop are needed so key clicks sent to the grid reach a
        // focused, laid-out widget.
        grid->setFocus();
        QApplication::processEvents();
    }

    // The centre of a cell in the grid's drawing area.
    QPoint CentreOf(int row, int col) {
        // EXPECT rather than ASSERT because this returns a value; a cell outside the grid records
        // a failure. Example: left 60, right 120, top 20, bottom 40 gives (90, 30).
        CRect rect;
        EXPECT_TRUE(grid->GetCellRect(row, col, &rect));
        return QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    // Only a visible editor counts, so nullptr means no edit is in progress even if a hidden
    // editor object is still a child of the viewport.
    CInPlaceEdit *Editor() const {
        for (QObject *child : grid->viewport()->children()) {
            auto *editor = dynamic_cast<CInPlaceEdit *>(child);
            if (editor != nullptr && editor->isVisible())
                return editor;
        }
        return nullptr;
    }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // keyClick takes the Qt::Key enum, hence the cast from int.
        QTest::keyClick(grid, static_cast<Qt::Key>(key), modifiers);
    }

    void SaveShot(const char *name) {
        // The artefact folder is created on each call because QImage::save does not create
        // directories.
        QDir().mkpath(QStringLiteral(ZENTROVA_ARTEFACT_DIR));
        const QString file = QStringLiteral(ZENTROVA_ARTEFACT_DIR "/") + QLatin1String(name);
        EXPECT_TRUE(host.grab().save(file)) << file.toStdString();
    }

    // The text pdftotext reads from the pages of a PDF (all of them, or one).
    static QString PdfText(const QString &file, int page = 0) {
        // -layout keeps cells of one row on one line, -f/-l limit output to a single page when
        // page > 0, and "-" sends the text to standard output; page 0 reads all pages.
        QStringList arguments{QStringLiteral("-layout")};
        if (page > 0)
            arguments << QStringLiteral("-f") << QString::number(page) << QStringLiteral("-l")
                      << QString::number(page);
        arguments << file << QStringLiteral("-");
        QProcess process;
        process.start(QStringLiteral("pdftotext"), arguments);
        // Waits at most 20 seconds; on timeout the failure is recorded and whatever output exists
        // is still returned.
        EXPECT_TRUE(process.waitForFinished(20000));
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QString PrintToPdf(const char *name) {
        // Written into the fixture's temporary folder, which TempFolderTest manages.
        const QString file = QString::fromStdString((m_dir / name).string());
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        grid->Print(&printer);
        return file;
    }

    Host host;
    CGridCtrl *grid = nullptr;
};

} // namespace

TEST_F(GridCtrlTest, ScreenshotsOfAFilledGridASelectionAndAnEditor) {
    grid->AutoSizeColumns();
    grid->SetItemText(3, 2, "東京都");
    grid->SetItemBkColour(4, 4, RGB(255, 240, 200));
    grid->SetSelectedRange(2, 2, 4, 3);
    grid->SetFocusCell(2, 2);
    QApplication::processEvents();
    SaveShot("grid-selection.png");

    // The selection is painted in the highlight colour.
    const QImage picture = grid->viewport()->grab().toImage();
    // Pixels are sampled two units inside a cell's top-left corner to stay clear of grid lines.
    // (3,3) lies inside the selection 2..4 by 2..3 but is not the focus cell (2,2), and (6,3) lies
    // outside it.
    CRect cell;
    ASSERT_TRUE(grid->GetCellRect(3, 3, &cell));
    EXPECT_EQ(QColor(picture.pixel(cell.left + 2, cell.top + 2)),
              ToQColor(GetSysColor(COLOR_HIGHLIGHT)));
    ASSERT_TRUE(grid->GetCellRect(6, 3, &cell));
    EXPECT_EQ(QColor(picture.pixel(cell.left + 2, cell.top + 2)), QColor(Qt::white));

    // F2 opens the editor on the focus cell; the test only waits for it to paint before the shot.
    Key(Qt::Key_F2);
    ASSERT_NE(Editor(), nullptr);
    QApplication::processEvents();
    SaveShot("grid-editor.png");
}

TEST_F(GridCtrlTest, TypingReplacesTheTextAndF2KeepsIt) {
    grid->SetFocusCell(2, 2);
    // A printable key typed on the grid opens the editor seeded with that character, replacing the
    // old text "2.2".
    QTest::keyClicks(grid, QStringLiteral("7"));
    CInPlaceEdit *editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("7"));
    // Once open, the editor takes the keys, so "7" then "5" gives "75", and Return commits it.
    QTest::keyClicks(editor, QStringLiteral("5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), CString("75"));
    EXPECT_EQ(Editor(), nullptr);
    EXPECT_TRUE(grid->GetModified(2, 2));

    // F2 keeps the text and puts the cursor after it, at position 2 for "75", with nothing
    // selected.
    Key(Qt::Key_F2);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), QStringLiteral("75"));
    EXPECT_EQ(editor->cursorPosition(), 2);
    EXPECT_FALSE(editor->hasSelectedText());
    QTest::keyClicks(editor, QStringLiteral("0"));
    // Escape throws away the typed "750", leaving the committed "75".
    QTest::keyClick(editor, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), CString("75"));

    // Japanese from the input method, a double-byte character in cp932.
    QInputMethodEvent compose;
    compose.setCommitString(U(u8"測"));
    // A commit sent to the grid itself opens the editor the same way a typed key does.
    QApplication::sendEvent(grid, &compose);
    editor = Editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), U(u8"測"));
    // Tab commits, moves the focus one column right to (2,3) and opens its editor with the whole
    // text selected.
    QTest::keyClick(editor, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(2, 2), CString("測"));
    // Tab moved on and opened the next cell.
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 3));
    ASSERT_NE(Editor(), nullptr);
    EXPECT_TRUE(Editor()->hasSelectedText());
    // Closes the last editor so no edit is left open when the test ends.
    QTest::keyClick(Editor(), Qt::Key_Escape);
}

TEST_F(GridCtrlTest, TheHostCanRefuseAnEdit) {
    // The grid still sends the notification, but -1 makes it drop the typed "x" and keep "1.1".
    host.refuse = GVN_ENDLABELEDIT;
    grid->SetFocusCell(1, 1);
    QTest::keyClicks(grid, QStringLiteral("x"));
    ASSERT_NE(Editor(), nullptr);
    QTest::keyClick(Editor(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(grid->GetItemText(1, 1), CString("1.1"));
    EXPECT_NE(std::find(host.codes.begin(), host.codes.end(), GVN_ENDLABELEDIT), host.codes.end());
}

TEST_F(GridCtrlTest, KeysMoveTheFocusPastHiddenColumnsAndTabWraps) {
    // Width 0 makes column 3 hidden, so Right from (1,2) skips it and lands on (1,4).
    grid->SetColumnWidth(3, 0);
    grid->SetFocusCell(1, 2);
    Key(Qt::Key_Right);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 4));
    // First Tab reaches the last column (1,5), the second wraps to the first non-heading column of
    // the next row, (2,1); Shift+Tab goes back across the row boundary.
    Key(Qt::Key_Tab);
    Key(Qt::Key_Tab);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(2, 1));
    Key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(1, 5));
    Key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid->GetFocusCell(), CCellID(11, 5));
    // Tab is kept inside the grid rather than moving focus to another widget.
    EXPECT_TRUE(grid->hasFocus());
}

TEST_F(GridCtrlTest, OneWheelNotchScrollsThreeLines) {
    // 200 rows make the view scrollable; ten line-downs put the position above zero so an upward
    // wheel notch has room.
    grid->SetRowCount(200);
    for (int i = 0; i < 10; ++i)
        grid->OnVScroll(SB_LINEDOWN, 0);
    const int before = grid->GetScrollPos32(SB_VERT);
    ASSERT_GT(before, 0);
    EXPECT_TRUE(grid->verticalScrollBar()->isVisible());
    EXPECT_EQ(grid->verticalScrollBar()->value(), before);
    const QPoint at = CentreOf(12, 2);
    // A positive y delta of one WHEEL_DELTA is one notch up. Rows share a height, so with height
    // 20 and before 200 the position becomes 200 - 3 * 20 = 140.
    QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), QPoint(), QPoint(0, WHEEL_DELTA),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid->viewport(), &wheel);
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), before - 3 * grid->GetRowHeight(5));
    EXPECT_EQ(grid->verticalScrollBar()->value(), grid->GetScrollPos32(SB_VERT));

    // The scroll bar's arrow is one line.
    grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), before - 2 * grid->GetRowHeight(5));
}

TEST_F(GridCtrlTest, ANewWheelSettingIsTakenAtOnce) {
    const int lines = QApplication::wheelScrollLines();
    // The grid reads the system setting when asked, so a changed value shows at once without
    // recreating the grid.
    QApplication::setWheelScrollLines(5);
    EXPECT_EQ(grid->GetWheelScrollLines(), 5);
    grid->SetRowCount(200);
    for (int i = 0; i < 10; ++i)
        grid->OnVScroll(SB_LINEDOWN, 0);
    const int before = grid->GetScrollPos32(SB_VERT);
    grid->OnMouseWheel(0, WHEEL_DELTA, CPoint());
    EXPECT_EQ(grid->GetScrollPos32(SB_VERT), before - 5 * grid->GetRowHeight(5));
    // All checks above are EXPECTs, so this restore always runs and later tests see the original
    // setting.
    QApplication::setWheelScrollLines(lines);
    EXPECT_EQ(grid->GetWheelScrollLines(), lines);
}

TEST_F(GridCtrlTest, HeadingClicksSortAndASecondClickReverses) {
    grid->SetHeaderSort(TRUE);
    // Numeric comparison puts "100" after "42"; a text comparison would not.
    grid->SetCompareFunction(CGridCore::pfnCellNumericCompare);
    const char *values[] = {"10", "9", "100", "-1", "20", "3", "42", "8", "0", "15", "7"};
    for (int row = 1; row < 12; ++row)
        grid->SetItemText(row, 2, values[row - 1]);
    const auto column = [this] {
        std::vector<std::string> texts;
        for (int row = 1; row < 12; ++row)
            texts.emplace_back(grid->GetItemText(row, 2).GetString());
        return texts;
    };
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(0, 2));
    EXPECT_EQ(column(), (std::vector<std::string>{"-1", "0", "3", "7", "8", "9", "10", "15", "20",
                                                  "42", "100"}));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(0, 2));
    EXPECT_EQ(column(), (std::vector<std::string>{"100", "42", "20", "15", "10", "9", "8", "7", "3",
                                                  "0", "-1"}));
    // Rows move whole.
    EXPECT_EQ(grid->GetItemText(1, 1), CString("3.1"));
    QApplication::processEvents();
    SaveShot("grid-sorted.png");
    EXPECT_GT(host.commands, 0);
}

TEST_F(GridCtrlTest, ClipboardRoundTrip) {
    // An empty clipboard makes paste unavailable until something is copied.
    QGuiApplication::clipboard()->clear();
    // Copy needs a selection, which the grid does not have yet, while select-all is always offered
    // here.
    EXPECT_FALSE(grid->OnUpdateEditCopy());
    EXPECT_TRUE(grid->OnUpdateEditSelectAll());
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(1, 1));
    EXPECT_FALSE(grid->OnUpdateEditPaste());
    // Shift-click extends the selection from (1,1) to the rectangle ending at (2,2).
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(2, 2));
    EXPECT_TRUE(grid->OnUpdateEditCut());
    Key(Qt::Key_C, Qt::ControlModifier);
    // Columns are separated by tabs and rows by newlines, with no trailing newline.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("1.1\t1.2\n2.1\t2.2"));
    EXPECT_TRUE(grid->OnUpdateEditPaste());
    // A read-only grid offers neither cut nor paste, even with a selection and clipboard text.
    grid->SetEditable(FALSE);
    EXPECT_FALSE(grid->OnUpdateEditCut());
    EXPECT_FALSE(grid->OnUpdateEditPaste());
    grid->SetEditable(TRUE);

    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(5, 3));
    // The block is pasted with its top-left at the focus cell, so 2 by 2 text at (5,3) fills
    // (5,3)..(6,4), and that range becomes the selection.
    Key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(5, 3), CString("1.1"));
    EXPECT_EQ(grid->GetItemText(6, 4), CString("2.2"));
    EXPECT_EQ(grid->GetSelectedCellRange(), CCellRange(5, 3, 6, 4));

    // Text from another program, Japanese and tab-separated.
    QGuiApplication::clipboard()->setText(U(u8"東京\t1,000"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, CentreOf(8, 1));
    // Shift+Insert pastes as Ctrl+V does; only the tab splits cells, so the comma stays inside
    // "1,000".
    Key(Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetItemText(8, 1), CString("東京"));
    EXPECT_EQ(grid->GetItemText(8, 2), CString("1,000"));

    // The pasted range is still selected, so cut copies both cells back to the clipboard and
    // empties them.
    Key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(grid->GetItemText(8, 1), CString());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), U(u8"東京\t1,000"));
}

TEST_F(GridCtrlTest, NamesOfUserDefinedCharactersComeBackFromTheEditorAndTheClipboard) {
    // Runs of the reserved row F9, which spell "\\", a wave dash, an accented letter, "Ā".
    const std::string names[] = {"\xF9\xC1"
                                 "1",
                                 "\xF9\xA4\xF9\x40\xF9\x5C"
                                 "1",
                                 "\xF9\x84\xF9\x69"
                                 "1",
                                 "\xF9\x85\xF9\x40"};
    for (const std::string &name : names) {
        // Labels any failure with the name's bytes so the failing entry can be told apart.
        SCOPED_TRACE(HexBytes(name).Bytes());
        grid->SetItemText(3, 2, CString(name));
        grid->SetFocusCell(3, 2);
        Key(Qt::Key_F2);
        ASSERT_NE(Editor(), nullptr);
        EXPECT_EQ(Editor()->text(), ToQText(CString(name)));
        QTest::keyClick(Editor(), Qt::Key_Return);
        QApplication::processEvents();
        // Committing the editor unchanged must give back the exact bytes that were set.
        EXPECT_EQ(grid->GetItemText(3, 2).Bytes(), name);

        // A copy of the single cell and a paste into (9,4) must also keep those bytes through the
        // clipboard.
        grid->SetSelectedRange(3, 2, 3, 2);
        grid->OnEditCopy();
        grid->SetFocusCell(9, 4);
        grid->SetSelectedRange(9, 4, 9, 4);
        grid->OnEditPaste();
        EXPECT_EQ(grid->GetItemText(9, 4).Bytes(), name);
    }
    // A user-defined character shows as itself, not as what its byte would be in a path.
    EXPECT_EQ(ToQText(CString("\xF9\xC1"
                              "1")),
              QString::fromUtf8(u8"\uE71C1"));
}

TEST_F(GridCtrlTest, DropsCopyWithCtrlAndMoveWithout) {
    grid->EnableDragAndDrop();
    // A stack grid on the same host; it is destroyed at the end of the test, which removes it from
    // its parent.
    CGridCtrl other(4, 4, 1, 1, &host);
    other.setGeometry(10, 10, 300, 200);
    other.EnableDragAndDrop();
    other.show();
    QApplication::processEvents();
    // The viewport accepts drops only after EnableDragAndDrop on a shown grid.
    ASSERT_TRUE(other.GetDropTarget().IsRegistered());

    QMimeData data;
    data.setText(QStringLiteral("a\tb"));
    CRect cell;
    ASSERT_TRUE(other.GetCellRect(1, 1, &cell));
    const QPoint at((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    // Ctrl chooses copy among the offered actions.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::ControlModifier);
    QApplication::sendEvent(other.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    // While hovering, the cell under the drop point is highlighted; the flag is cleared again
    // after the drop.
    EXPECT_EQ(other.GetItemState(1, 1) & GVIS_DROPHILITED, GVIS_DROPHILITED);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::ControlModifier);
    QApplication::sendEvent(other.viewport(), &drop);
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
    // Tab-separated text is spread over cells starting at the drop cell.
    EXPECT_EQ(other.GetItemText(1, 1), CString("a"));
    EXPECT_EQ(other.GetItemText(1, 2), CString("b"));
    EXPECT_EQ(other.GetItemState(1, 1) & GVIS_DROPHILITED, 0u);

    // A whole drag from one grid to another: without Ctrl the source cells are emptied.
    DraggingGrid source(4, 4, 1, 1, &host);
    source.EnableDragAndDrop();
    source.SetItemText(2, 2, "moved");
    source.SetItemText(2, 3, "copied");
    source.target = &other;
    ASSERT_TRUE(other.GetCellRect(2, 1, &cell));
    source.dropAt = QPoint(cell.left + 3, cell.top + 3);
    source.SetSelectedRange(2, 2, 2, 2);
    // With no modifiers the drop is a move, so the source cell is emptied after its text lands at
    // (2,1).
    source.OnBeginDrag();
    EXPECT_EQ(other.GetItemText(2, 1), CString("moved"));
    EXPECT_EQ(source.GetItemText(2, 2), CString());
    // With Ctrl the drop is a copy: the target cell is overwritten and the source keeps its text.
    source.modifiers = Qt::ControlModifier;
    source.SetSelectedRange(2, 3, 2, 3);
    source.OnBeginDrag();
    EXPECT_EQ(other.GetItemText(2, 1), CString("copied"));
    EXPECT_EQ(source.GetItemText(2, 3), CString("copied"));
}

TEST_F(GridCtrlTest, TitleTipsOnlyForTextsThatDoNotFit) {
    // Column 1 is too narrow for this text, while (3,2) keeps its short "3.2", which fits.
    grid->SetItemText(3, 1, "a text much too long to fit into one narrow column");
    QTest::mouseMove(grid->viewport(), CentreOf(3, 2));
    EXPECT_FALSE(grid->GetTitleTip().isVisible());
    QTest::mouseMove(grid->viewport(), CentreOf(3, 1));
    EXPECT_TRUE(grid->GetTitleTip().isVisible());
    // Leaving the cell hides it; a key press hides it and still reaches the grid.
    QTest::mouseMove(grid->viewport(), CentreOf(5, 3));
    EXPECT_FALSE(grid->GetTitleTip().isVisible());
    QTest::mouseMove(grid->viewport(), CentreOf(3, 1));
    ASSERT_TRUE(grid->GetTitleTip().isVisible());
    grid->SetFocusCell(3, 1);
    // The key hides the tip and is still handled by the grid, moving focus to (4,1).
    Key(Qt::Key_Down);
    EXPECT_FALSE(grid->GetTitleTip().isVisible());
    EXPECT_EQ(grid->GetFocusCell(), CCellID(4, 1));
}

TEST_F(GridCtrlTest, DoubleBufferedAndDirectPaintingLookTheSame) {
    grid->SetSelectedRange(1, 1, 2, 2);
    grid->SetFocusCell(1, 1);
    // Sorting by column 3 adds a sort marker to the heading, so both paint paths must draw it
    // alike.
    grid->SetSortColumn(3);
    grid->SetDoubleBuffering(TRUE);
    const QImage buffered = grid->viewport()->grab().toImage();
    grid->SetDoubleBuffering(FALSE);
    const QImage direct = grid->viewport()->grab().toImage();
    ASSERT_EQ(buffered.size(), direct.size());
    // Both are converted to RGB32 so differences in image format or alpha do not count.
    EXPECT_EQ(buffered.convertToFormat(QImage::Format_RGB32),
              direct.convertToFormat(QImage::Format_RGB32));
}

TEST_F(GridCtrlTest, PrintsOnePageAcrossWithHeaderAndFooter) {
    const QString file = PrintToPdf("one-page.pdf");
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 1"))) << text.toStdString();
    // "11.5" is the text of the last body cell, and the window title is expected in the page
    // header.
    EXPECT_TRUE(text.contains(QStringLiteral("11.5"))) << text.toStdString();
    EXPECT_TRUE(text.contains(U(u8"座標一覧"))) << text.toStdString();

    // Thirty columns still print one page across; rows go on to further pages.
    grid->SetColumnCount(30);
    grid->SetItemText(0, 29, "LastColumn");
    grid->SetRowCount(400);
    grid->SetItemText(399, 29, "LastCell");
    const QString many = PrintToPdf("many-pages.pdf");
    const QString first = PdfText(many, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("LastColumn"))) << first.toStdString();
    // The total page count is read from page 1's footer and then used to open the last page.
    const QRegularExpression footer(QStringLiteral("Page 1 of (\\d+)"));
    const QRegularExpressionMatch match = footer.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    const int pages = match.captured(1).toInt();
    EXPECT_GT(pages, 1);
    const QString last = PdfText(many, pages);
    EXPECT_TRUE(last.contains(QStringLiteral("LastCell"))) << last.toStdString();
    EXPECT_TRUE(last.contains(QStringLiteral("Page %1 of %1").arg(pages)));
}

TEST_F(GridCtrlTest, SavesAndLoadsTextFilesWithJapaneseNames) {
    grid->SetItemText(1, 1, "東京,千代田");
    // path() builds a file name inside the fixture's temporary folder; the Japanese name checks
    // that non-ASCII file names work.
    const CString file = path("座標.csv");
    ASSERT_TRUE(grid->Save(file));
    // Starts with 0 rows and 0 columns; Load must set the size to the saved 12 by 6.
    CGridCtrl loaded(0, 0, 0, 0, &host);
    ASSERT_TRUE(loaded.Load(file));
    EXPECT_EQ(loaded.GetRowCount(), 12);
    EXPECT_EQ(loaded.GetColumnCount(), 6);
    // A comma inside a cell must survive the save and load round trip.
    EXPECT_EQ(loaded.GetItemText(1, 1), CString("東京,千代田"));
    EXPECT_EQ(loaded.GetItemText(11, 5), CString("11.5"));
}

TEST_F(GridCtrlTest, CreatePlacesTheGridAndEscapeIsLeftToTheWindow) {
    CGridCtrl created(3, 4);
    // The CRect runs from (5,6) to (305,206), which becomes a 300 by 200 QRect at (5,6).
    ASSERT_TRUE(created.Create(CRect(5, 6, 305, 206), &host, 1300, WS_VISIBLE));
    EXPECT_EQ(created.parentWidget(), &host);
    EXPECT_EQ(created.geometry(), QRect(5, 6, 300, 200));
    EXPECT_EQ(created.GetDlgCtrlID(), 1300u);
    EXPECT_TRUE(created.isVisible());
    EXPECT_EQ(created.GetRowHeight(2), created.GetDefCellHeight());
    EXPECT_EQ(created.GetColumnWidth(3), created.GetDefCellWidth());

    grid->SetFocusCell(1, 1);
    // With no editor open, Escape is left unaccepted so the parent window can handle it, and no
    // editor is opened.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QStringLiteral("\x1b"));
    QApplication::sendEvent(grid, &escape);
    EXPECT_FALSE(escape.isAccepted());
    EXPECT_EQ(Editor(), nullptr);
}
