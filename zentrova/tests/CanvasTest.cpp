// The main dialog: loading, the point commands, import and conversion.
#include "pallomir/ui/JGDProgress.h"
#include "pallomir/ui/JGDSmpWaitDlg.h"
#include "pallomir/ui/JGDWaitDlg.h"
#include "platform/core/Prompt.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "tests/support/ProjectDump.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ScriptedPrompts.h"
#include "tests/support/WaitDlgProbe.h"
#include "tests/support/WaitForEvent.h"
#include "tests/support/WhenShown.h"
#include "veltrane/database/CrdRewriteAsker.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/PointListCtrl.h"
#include "zentrova/tests/ProgramFixture.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using testsupport::RecordingProgress;
using testsupport::ScriptedPrompts;

class CanvasTest : public ProgramTest {
  protected:
    // OnInitDialog is called directly, so loading the project, and any prompt it raises, happens
    // inside open().
    std::unique_ptr<CDlgCanvas> open(CanvasSources s) {
        auto canvas = std::make_unique<CDlgCanvas>(std::move(s));
        canvas->OnInitDialog();
        return canvas;
    }
    // The canvas with the survey project and its 40 targets imported.
    std::unique_ptr<CDlgCanvas> withTargets() {
        // EXPECT rather than ASSERT below, because a fatal gtest assertion cannot be used in a
        // function that returns a value.
        auto canvas = open(sources());
        RecordingProgress progress;
        // With the 40 targets added to the project's 30 other points, the database holds 70
        // points, the baseline that later size checks count from.
        canvas->ImportFile(putTargetCsv("targets.csv"), progress);
        EXPECT_EQ(canvas->GetBeforeList()->GetItemCount(), 40);
        return canvas;
    }
    // Collects one column's display text, row by row, so a whole list can be compared in one
    // expectation.
    static QStringList column(const PointListCtrl *list, int col) {
        QStringList texts;
        for (int row = 0; row < list->GetItemCount(); ++row)
            texts << list->Text(row, col);
        return texts;
    }
    static void select(PointListCtrl *list, std::initializer_list<int> rows) {
        // Clears the selection first, so exactly the given rows end up selected, each as a whole
        // row.
        list->clearSelection();
        for (int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // Every row shows the point it maps to.
    static void expectRowsMatchPoints(const PointListCtrl *list, const Veltrane &db) {
        // The ASSERT stops the check at the first row whose point is no longer in the database,
        // before that point's name is read.
        for (int row = 0; row < list->GetItemCount(); ++row) {
            const Point *p = list->GetPoint(row);
            ASSERT_GE(db.Find(p), 0) << row;
            EXPECT_EQ(list->Text(row, 0), ToQString(p->GetName())) << row;
        }
    }
};

TEST_F(CanvasTest, AProjectThatCannotBeReadDisablesThePointButtons) {
    // A copy of the working sources with the config folder pointed at a path that does not exist.
    CanvasSources none = sources();
    none.configFolder = path("missing");
    // Each case pairs a set of sources with the single message that loading it must show.
    const std::pair<CanvasSources, CString> cases[] = {
        {sources(1), "configフォルダのZUBファイル「A.zub」は壊れているため読み込めません。"},
        {none, "configフォルダにZUBファイルが存在しません。"}};
    for (const auto &[s, message] : cases) {
        // The scripted prompts answer each message box in turn from the given replies and record
        // every text and flag set asked.
        ScriptedPrompts prompts({IDOK});
        auto canvas = open(s);
        ASSERT_EQ(prompts.asked.size(), 1u);
        EXPECT_EQ(prompts.asked[0].first, message);
        // Neither failure leaves a loaded project, and all four point buttons stay disabled.
        EXPECT_FALSE(canvas->IsLoaded());
        for (int id : {CDlgCanvas::IDC_BTN_ADD, CDlgCanvas::IDC_BTN_EDIT,
                       CDlgCanvas::IDC_BTN_DELETE, CDlgCanvas::IDC_BTN_DELETE_ALL})
            EXPECT_FALSE(GetDlgItem(canvas.get(), id)->isEnabled()) << id;
        // Only the Exit button stays usable, so the user can still leave.
        EXPECT_TRUE(GetDlgItem(canvas.get(), CDlgCanvas::IDC_BTN_EXIT)->isEnabled());
    }
}

TEST_F(CanvasTest, AFileThatIsNoProjectIsReported) {
    ScriptedPrompts prompts({IDOK});
    // This variant's file can be opened but is reported as not being a data file of this program.
    auto canvas = open(sources(2));
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(
        prompts.asked[0].first,
        CString("configフォルダのZUBファイル「A.zub」は座標変換プログラムのデータファイルではあり"
                "ません。"));
    // Unlike the unreadable cases above, this file still leaves the Add button enabled.
    EXPECT_TRUE(GetDlgItem(canvas.get(), CDlgCanvas::IDC_BTN_ADD)->isEnabled());
}

TEST_F(CanvasTest, AddingAndEditingKeepRowsOnTheirPoints) {
    auto canvas = withTargets();
    PointListCtrl *before = canvas->GetBeforeList();
    RecordingProgress progress;
    // Converting first fills the after list, so the test can check that adding a point empties it
    // again.
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    ASSERT_EQ(canvas->GetAfterList()->GetItemCount(), 40);

    // The handler runs once the point-input dialog opened by Add is on screen; it fills the dialog
    // and clicks OK, which ends its modal loop.
    const auto reply = testsupport::WhenShown<CDlgPointInput>([](CDlgPointInput *shown) {
        static_cast<QLineEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_NAME))
            ->setText(QStringLiteral("NEW"));
        auto *y = static_cast<QLineEdit *>(GetDlgItem(shown, CDlgPointInput::IDC_EDIT_Y));
        // Selecting all first makes the typed "5" replace the field's text instead of being added
        // to it.
        y->selectAll();
        QTest::keyClicks(y, QStringLiteral("5"));
        static_cast<QPushButton *>(GetDlgItem(shown, IDOK))->click();
    });
    static_cast<QPushButton *>(GetDlgItem(canvas.get(), CDlgCanvas::IDC_BTN_ADD))->click();
    ASSERT_EQ(before->GetItemCount(), 41);
    EXPECT_EQ(column(before, 0).last(), QStringLiteral("NEW"));
    // Values are shown with three decimals, so the typed 5 shows as 5.000.
    EXPECT_EQ(column(before, 2).last(), QStringLiteral("5.000"));
    EXPECT_EQ(canvas->GetAfterList()->GetItemCount(), 0); // the results no longer apply
    // 70 + 1 new target = 71.
    EXPECT_EQ(canvas->GetDatabase().size(), 71u);

    Point *third = before->GetPoint(2);
    // Row 2 is edited through the canvas, not through the dialog.
    ASSERT_TRUE(canvas->EditTarget(2, PointValue{"RENAMED", 1.0, 2.0, 3.0}));
    // The edit changes the existing Point object: the row keeps the same pointer, and the database
    // finds it under its new name.
    EXPECT_EQ(before->GetPoint(2), third); // edited in place
    EXPECT_EQ(canvas->GetDatabase().Find(CString("RENAMED")), third);
    EXPECT_EQ(column(before, 1)[2], QStringLiteral("1.000"));
    expectRowsMatchPoints(before, canvas->GetDatabase());
}

TEST_F(CanvasTest, DeletingSelectedRowsDeletesTheirPointsOnly) {
    auto canvas = withTargets();
    PointListCtrl *before = canvas->GetBeforeList();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    const CString second = before->GetPoint(1)->GetName();
    const CString fourth = before->GetPoint(3)->GetName();
    // Rows 1 and 3 are selected, so a deletion must remove exactly the second and fourth targets.
    select(before, {1, 3});
    {
        // Answering No to the confirmation leaves all 40 rows.
        ScriptedPrompts prompts({IDNO});
        canvas->OnDelete();
        // at(0) makes the check fail cleanly if nothing was asked.
        EXPECT_EQ(prompts.asked.at(0).first, CString("選択された座標を削除してもよろしいですか？"));
        EXPECT_EQ(prompts.asked[0].second, MB_YESNO);
        EXPECT_EQ(before->GetItemCount(), 40);
    }
    ScriptedPrompts prompts({IDYES});
    canvas->OnDelete();
    // After Yes, 40 − 2 = 38 rows remain, and the after list is emptied because its results no
    // longer apply.
    EXPECT_EQ(before->GetItemCount(), 38);
    EXPECT_EQ(canvas->GetAfterList()->GetItemCount(), 0);
    Veltrane &db = canvas->GetDatabase();
    // 70 − 2 = 68.
    EXPECT_EQ(db.size(), 68u);
    EXPECT_EQ(db.Find(second), nullptr);
    EXPECT_EQ(db.Find(fourth), nullptr);
    // The basis-point count stays 24: only targets were removed.
    EXPECT_EQ(db.GetCnvBasisPointSize(), 24u);
    expectRowsMatchPoints(before, db);
}

TEST_F(CanvasTest, DeleteAllAsksOnlyWhenThereIsSomethingToDelete) {
    auto canvas = open(sources());
    {
        // A ScriptedPrompts with no replies, used here only to prove that no question is asked.
        ScriptedPrompts none; // an empty canvas asks nothing
        canvas->OnDeleteAll();
        EXPECT_TRUE(none.asked.empty());
    }
    ASSERT_TRUE(canvas->AddTarget(PointValue{"T", 1, 2, 3}));
    ScriptedPrompts prompts({IDYES});
    canvas->OnDeleteAll();
    EXPECT_EQ(prompts.asked.at(0).first, CString("全ての座標を削除してもよろしいですか？"));
    EXPECT_EQ(canvas->GetBeforeList()->GetItemCount(), 0);
    // Only the project's own 30 points remain once the single target is gone.
    EXPECT_EQ(canvas->GetDatabase().size(), 30u);
}

TEST_F(CanvasTest, ImportReplacesTargetsOnlyAfterTheFileWasReadWhole) {
    auto canvas = withTargets();
    PointListCtrl *before = canvas->GetBeforeList();
    // The target names are kept so that each failed import below can be checked against them.
    const QStringList names = column(before, 0);
    EXPECT_EQ(names.first(), QStringLiteral("T001"));
    RecordingProgress progress;

    // One reply for each of the three failing imports.
    ScriptedPrompts prompts({IDOK, IDOK, IDOK});
    canvas->ImportFile(put("A,1,2,3\r\nB,1,x,3\r\n", "bad.csv"), progress);
    canvas->ImportFile(path("missing.csv"), progress);
    // A file with a .txt extension is refused by its extension before anything is read.
    canvas->ImportFile(put("A,1,2,3\r\n", "points.txt"), progress);
    ASSERT_EQ(prompts.asked.size(), 3u);
    EXPECT_EQ(prompts.asked[0].first,
              CString("座標取込に失敗しました。\n2行目：Y座標が数値ではありません。"));
    EXPECT_EQ(prompts.asked[1].first, CString("座標取込に失敗しました。\nファイルを開けません。"));
    EXPECT_EQ(
        prompts.asked[2].first,
        CString("CSVファイル(*.csv)かSIM共通フォーマットファイル(*.sim)を選択してください。"));
    // None of the three failures touched the targets or the database.
    EXPECT_EQ(column(before, 0), names);
    EXPECT_EQ(canvas->GetDatabase().size(), 70u);
    expectRowsMatchPoints(before, canvas->GetDatabase());

    // A quoted name keeps its comma, and the extension check ignores case, so TWO.CSV is read.
    canvas->ImportFile(put("\"P,1\",1,2,3\r\nQ,4,5,6\r\n", "TWO.CSV"), progress);
    EXPECT_EQ(column(before, 0), (QStringList{QStringLiteral("P,1"), QStringLiteral("Q")}));
    EXPECT_EQ(column(before, 3), (QStringList{QStringLiteral("3.000"), QStringLiteral("6.000")}));
    // The 40 targets are replaced by the two new points: 30 + 2 = 32.
    EXPECT_EQ(canvas->GetDatabase().size(), 32u);
}

TEST_F(CanvasTest, AFileOfNoPointLeavesTheTargetsAndLinesPassedOverAreTold) {
    auto canvas = withTargets();
    const QStringList names = column(canvas->GetBeforeList(), 0);
    RecordingProgress progress;
    // Each of these texts gives no point: empty, too few fields, too many fields, tab separators,
    // and semicolon separators.
    for (const char *text : {"", "P1,100.5,200.25\r\n", "P1,100,5,200,25,3,0\r\n",
                             "P1\t100.5\t200.25\t3\r\n", "P1;100.5;200.25;3\r\n"}) {
        ScriptedPrompts prompts({IDOK});
        canvas->ImportFile(put(text, "none.csv"), progress);
        EXPECT_EQ(
            prompts.asked.at(0).first,
            CString("座標取込に失敗しました。\n点名,X座標,Y座標,標高をカンマ(,)で区切った座標の行"
                    "がありません。"))
            << text;
        // The message is the same failure for each text, and the existing targets are kept.
        EXPECT_EQ(column(canvas->GetBeforeList(), 0), names) << text;
    }
    ScriptedPrompts prompts({IDOK});
    canvas->ImportFile(put(";name\r\nA,1,2,3\r\nB,1,2\r\n\r\nC,4,5,6\r\nD;1;2;3\r\n", "some.csv"),
                       progress);
    EXPECT_EQ(
        prompts.asked.at(0).first,
        CString("座標を2点取り込みました。\n点名,X座標,Y座標,標高の座標の行でない2行は取り込みま"
                "せんでした（最初は3行目）。"));
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), (QStringList{"A", "C"}));
    // Passing lines over changes the icon to a warning, even though points were imported.
    EXPECT_EQ(prompts.asked.at(0).second & MB_ICONMASK, MB_ICONEXCLAMATION);

    // A heading, after comments too, is what a point file starts with: no line was lost.
    ScriptedPrompts heading({IDOK});
    // A heading row after a comment line counts as no lost line, so the message keeps the
    // information icon.
    canvas->ImportFile(put(";list\r\n点名,X,Y,標高\r\nA,1,2,3\r\n", "heading.csv"), progress);
    EXPECT_EQ(heading.asked.at(0).second & MB_ICONMASK, MB_ICONINFORMATION);
}

TEST_F(CanvasTest, Utf8NamesAreStoredInCp932) {
    auto canvas = open(sources());
    RecordingProgress progress;
    // The UTF-8 text is tried both with a leading byte-order mark and without it.
    const std::string utf8 = reinterpret_cast<const char *>(u8"テスト点1,1,2,3\r\n点２,4,5,6\r\n");
    for (const std::string &text : {"\xEF\xBB\xBF" + utf8, utf8}) {
        canvas->ImportFile(put(text, "utf8.csv"), progress);
        ASSERT_EQ(canvas->GetBeforeList()->GetItemCount(), 2);
        // Names read from UTF-8 are compared with CString literals, which is the encoding the
        // program stores.
        EXPECT_EQ(canvas->GetBeforeList()->GetPoint(0)->GetName(), CString("テスト点1"));
        EXPECT_EQ(canvas->GetBeforeList()->GetPoint(1)->GetName(), CString("点２"));
    }
    // This literal is cp932 bytes rather than UTF-8, and such a file is read as it is.
    canvas->ImportFile(put("点3,7,8,9\r\n", "cp932.csv"), progress); // cp932 bytes
    EXPECT_EQ(canvas->GetBeforeList()->GetPoint(0)->GetName(), CString("点3"));

    ScriptedPrompts prompts({IDOK});
    // The third line holds a character outside Shift JIS, so the whole file is refused with the
    // line and code point named.
    canvas->ImportFile(
        put(utf8 + reinterpret_cast<const char *>(u8"点\U0001F600,1,2,3\r\n"), "emoji.csv"),
        progress);
    EXPECT_EQ(
        prompts.asked.at(0).first,
        CString("座標取込に失敗しました。\n3行目：シフトJISで表せない文字(U+1F600)があります。"));
    // The refused file leaves the single target from the cp932 import in place.
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), QStringList{ToQString("点3")});
}

TEST_F(CanvasTest, AnExchangeFileReplacesTargetsOrLeavesThemAsTheyWere) {
    CanvasSources s = sources();
    bool accept = false;
    s.readExchange = [&accept](Veltrane &db, const CString &, JIProgMsgBase *) {
        ExchangeReadResult result;
        if (!accept) {
            result.stopLine = 12;
            result.stopReason = "座標値が不正です。";
            return result;
        }
        Point p(0, "SIM1");
        p.SetTokyoDatum(Coordinate(10, 20, 30, true, 0, false));
        db.Append(p);
        result.read = true;
        return result;
    };
    auto canvas = open(s);
    RecordingProgress csv;
    canvas->ImportFile(putTargetCsv("targets.csv"), csv);
    // The targets are converted first so the test can check whether the after list survives a
    // refused exchange file.
    ASSERT_TRUE(canvas->ConvertTargets(csv));

    RecordingProgress refused;
    ScriptedPrompts prompts({IDOK});
    canvas->ImportFile(put("", "a.sim"), refused);
    EXPECT_EQ(prompts.asked.at(0).first,
              CString("座標取込に失敗しました。\n12行目：座標値が不正です。"));
    // The refused read reported progress kind 10 once and initialised progress once.
    EXPECT_EQ(refused.kinds, std::vector<int>{10});
    EXPECT_EQ(refused.inits, 1);
    EXPECT_EQ(canvas->GetBeforeList()->GetItemCount(), 40);
    // A failed read leaves the conversion results shown, because the targets did not change.
    EXPECT_EQ(canvas->GetAfterList()->GetItemCount(), 40); // the results still hold
    expectRowsMatchPoints(canvas->GetAfterList(), canvas->GetDatabase());
    EXPECT_EQ(canvas->GetDatabase().size(), 70u);

    accept = true;
    RecordingProgress read;
    // The upper-case .SIM extension is taken as an exchange file too.
    canvas->ImportFile(put("", "b.SIM"), read);
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), QStringList{QStringLiteral("SIM1")});
    EXPECT_EQ(canvas->GetAfterList()->GetItemCount(), 0);
    // 30 project points + SIM1 = 31, and the old results are cleared.
    EXPECT_EQ(canvas->GetDatabase().size(), 31u);
}

TEST_F(CanvasTest, AnExchangeFileOfNoPointChangesNothingAndRecordsPassedOverAreTold) {
    auto canvas = open(sources());
    for (const char *name : {"T1", "T2", "T3"})
        ASSERT_TRUE(canvas->AddTarget(PointValue{name, 100.0, 200.0, 3.0}));
    const QStringList names = column(canvas->GetBeforeList(), 0);
    const CString none = "座標取込に失敗しました。\n取り込める座標の点がファイルにありません。";
    RecordingProgress progress;
    // Empty, header and end only, a CSV line, lower-case record tags, and a point record without a
    // header: none yields a point.
    for (const char *text : {"", "A00,\r\nA99,\r\n", "P1,1,2,3\r\n", "a00,\r\na01,1,P1,1,2,3,\r\n",
                             "A01,1,P1,1,2,3,\r\n"}) {
        ScriptedPrompts prompts({IDOK});
        canvas->ImportFile(put(text, "none.sim"), progress);
        EXPECT_EQ(prompts.asked.at(0).first, none) << text;
        EXPECT_EQ(column(canvas->GetBeforeList(), 0), names) << text;
        // 30 project points + the three targets = 33, unchanged by every case.
        EXPECT_EQ(canvas->GetDatabase().size(), 33u) << text;
    }
    // Point records without their height, gone past after "はい": counted, with the first.
    const std::string head = "A00,\r\nA01,1,P1,10.0,20.0\r\n";
    // The first question, about records it cannot use, is answered Yes; the OK closes the final
    // message.
    ScriptedPrompts noHeights({IDYES, IDOK});
    canvas->ImportFile(put(head + "A01,2,P2,11.0,21.0\r\nA99,\r\n", "noh.sim"), progress);
    EXPECT_EQ(noHeights.asked.at(1).first,
              none + "\n内容が不正な2行は取り込みませんでした（最初は2行目）。");
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), names);

    ScriptedPrompts some({IDYES, IDOK});
    canvas->ImportFile(put(head + "A01,2,P2,11.0,21.0,3.0,\r\nA01,3,P3,1,2\r\nA99,\r\n", "s.sim"),
                       progress);
    EXPECT_EQ(some.asked.at(1).first,
              CString("座標を1点取り込みました。\n内容が不正な2行は取り込みませんでした（最初は2行"
                      "目）。"));
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), QStringList{QStringLiteral("P2")});

    // Cancel in the overwrite question reads nothing and is no failure.
    const CrdRewriteHandler before =
        SetCrdRewriteHandler([](const CrdRewriteQuestion &) { return CrdRewriteCancel; });
    ScriptedPrompts cancelled({IDOK});
    const auto isBasis = [](const Point *p) { return p->IsConvBasisPoint(); };
    const Veltrane &db = canvas->GetDatabase();
    // The record names an existing basis point, which is what makes the import ask the overwrite
    // question.
    const CString basis = (*std::find_if(db.begin(), db.end(), isBasis))->GetName();
    canvas->ImportFile(put("A00,\r\nA01,1," + basis.Bytes() + ",1,2,3,\r\nA99,\r\n", "c.sim"),
                       progress);
    // The handler is restored straight after the import, before the checks, so later code gets the
    // usual dialog back.
    SetCrdRewriteHandler(before);
    EXPECT_EQ(cancelled.asked.at(0).first, CString("座標取込を中止しました。"));
    // A cancel is reported with the information icon, and the target P2 is kept.
    EXPECT_EQ(cancelled.asked.at(0).second & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), QStringList{QStringLiteral("P2")});
}

// Counts the wait dialogs that come on screen.
class ShownWaitDialogs : public QObject {
  public:
    // Filtering at the application level sees the Show event of every widget, including dialogs
    // the canvas creates itself.
    ShownWaitDialogs() { qApp->installEventFilter(this); }
    ~ShownWaitDialogs() override { qApp->removeEventFilter(this); }
    int count = 0;

  protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Both kinds of wait dialog are counted.
        if (event->type() == QEvent::Show && (qobject_cast<JGDWaitDlg *>(watched) != nullptr ||
                                              qobject_cast<JGDSmpWaitDlg *>(watched) != nullptr))
            ++count;
        // Returning false only watches: every event still reaches its widget.
        return false;
    }
};

// The wait dialog as a user sees it: with bar and Cancel while a file is read, its message
// alone, without bar and Cancel, as the points are stored. Cancel is clicked once the read
// reaches cancelAt percent.
class WatchedProgress : public JGDProgress {
  public:
    // The default of 101 is above any percent up to 100, so by default Cancel is never clicked.
    explicit WatchedProgress(int cancelAt = 101) : m_cancelAt(cancelAt) {}
    void SetProgressKind(JGD_PROGRESS_KIND kind) const override {
        JGDProgress::SetProgressKind(kind);
        // The kind is remembered so that each later percent report knows which phase it belongs
        // to.
        m_kind = static_cast<int>(kind);
    }
    bool ProgressPercent(int percent, int done) const override {
        const JGDWaitDlg *dialog = Shown<JGDWaitDlg>();
        QWidget *cancel = dialog != nullptr ? GetDlgItem(dialog, JGDWaitDlg::IDC_CANCEL) : nullptr;
        const bool bar =
            dialog != nullptr && GetDlgItem(dialog, JGDWaitDlg::IDC_PROGRESS)->isVisible();
        // In kind 10, the reading phase, reading records whether the latest report had both the
        // bar and Cancel visible. Once the percent reaches m_cancelAt, Cancel is clicked.
        if (m_kind == 10) {
            reading = bar && cancel->isVisible();
            if (percent >= m_cancelAt && reading)
                static_cast<QPushButton *>(cancel)->click();
        } else if (m_kind == 12) {
            // In kind 12, the storing phase, storing records whether the dialog shows the
            // registering message. offered latches true if any report had no dialog, a visible
            // Cancel or a bar.
            storing = dialog != nullptr &&
                      TextOf(dialog, JGDWaitDlg::IDC_MESSAGE) == U(u8"座標登録中...");
            offered = offered || dialog == nullptr || cancel->isVisible() || bar;
        }
        // The base class still gets every report, and its answer is what the caller sees.
        return JGDProgress::ProgressPercent(percent, done);
    }
    mutable bool reading = false;
    mutable bool storing = false;
    mutable bool offered = false;

  private:
    int m_cancelAt;
    mutable int m_kind = -1;
};

TEST_F(CanvasTest, AFileIsReadAndStoredUnderOneWaitDialog) {
    std::string sim = "A00,\r\n", csv;
    // Builds the same 500 points as exchange records between A00 and A99, and as CSV lines.
    for (int i = 1; i <= 500; ++i) {
        std::string point = "P";
        point += std::to_string(i);
        point += ",1.0,2.0,3.0";
        sim += "A01," + std::to_string(i) + "," + point + ",\r\n";
        csv += point + "\r\n";
    }
    sim += "A99,\r\n";
    // Each format is imported into a fresh canvas, with its own counter and progress watcher.
    for (const auto &[name, text] : {std::pair{"points.sim", sim}, {"points.csv", csv}}) {
        SCOPED_TRACE(name);
        auto canvas = open(sources());
        ShownWaitDialogs shown;
        WatchedProgress progress;
        canvas->ImportFile(put(text, name), progress);
        EXPECT_EQ(canvas->GetBeforeList()->GetItemCount(), 500);
        // Reading and storing share one dialog: exactly one wait dialog came on screen.
        EXPECT_EQ(shown.count, 1);
        EXPECT_TRUE(progress.reading);
        EXPECT_TRUE(progress.storing);
        // offered stays false only if no report in the storing phase lacked a dialog or showed
        // Cancel or the bar.
        EXPECT_FALSE(progress.offered);          // no Cancel, not even a greyed one, and no bar
        EXPECT_EQ(Shown<JGDWaitDlg>(), nullptr); // and it is gone at the end
    }
}

TEST_F(CanvasTest, ACsvImportCancelledHalfWayLeavesTheTargetsAsTheyWere) {
    auto canvas = withTargets();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    const QStringList before = column(canvas->GetBeforeList(), 0);
    const QStringList after = column(canvas->GetAfterList(), 1);
    // The whole project is serialised so that the test can prove, byte for byte, that the
    // cancelled import changed nothing.
    const std::string project = testsupport::ProjectDump(canvas->GetDatabase(), path("1.zub"));
    std::string text;
    // 300000 lines make the read long enough for its progress to reach 50 percent before it ends.
    for (int i = 0; i < 300000; ++i) {
        text += 'P';
        text += std::to_string(i);
        text += ",-30000.125,-7000.5,12.25\r\n";
    }
    ScriptedPrompts prompts({IDOK});
    // Cancel is clicked at the first report of 50 percent or more during the read.
    WatchedProgress cancel(50);
    canvas->ImportFile(put(text, "many.csv"), cancel);
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), before);
    EXPECT_EQ(column(canvas->GetAfterList(), 1), after);
    EXPECT_EQ(testsupport::ProjectDump(canvas->GetDatabase(), path("2.zub")), project);
    EXPECT_EQ(Shown<JGDWaitDlg>(), nullptr);
    // Neither wait dialog is left on screen after the cancel.
    EXPECT_EQ(Shown<JGDSmpWaitDlg>(), nullptr);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(prompts.asked[0].first, CString("座標取込を中止しました。"));
}

TEST_F(CanvasTest, AFileWhosePointsWereAllLeftOutSaysSoAndChangesNothing) {
    auto canvas = withTargets();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    const QStringList before = column(canvas->GetBeforeList(), 0);
    const QStringList after = column(canvas->GetAfterList(), 1);
    std::string text = "A00,\r\n";
    int no = 0;
    // The names of the first two basis points go into an exchange file, so each record raises the
    // rewrite question.
    for (const Point *p : canvas->GetDatabase())
        if (p->IsConvBasisPoint() && no < 2)
            text += "A01," + std::to_string(++no) + "," + p->GetName().Bytes() + ",1,2,3,\r\n";
    text += "A99,\r\n";
    int asked = 0;
    // Every rewrite question is answered No and counted.
    const CrdRewriteHandler previous = SetCrdRewriteHandler([&asked](const CrdRewriteQuestion &) {
        ++asked;
        return CrdRewriteNo;
    });
    ScriptedPrompts prompts({IDOK});
    canvas->ImportFile(put(text, "basis.sim"), progress);
    SetCrdRewriteHandler(previous);
    // One question per record: 2.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(prompts.asked.size(), 1u);
    EXPECT_EQ(
        prompts.asked[0].first,
        CString("座標を取り込みませんでした。\nファイルの2点をすべて取り込まないことにしました。"));
    EXPECT_EQ(prompts.asked[0].second & MB_ICONMASK, MB_ICONINFORMATION);
    EXPECT_EQ(column(canvas->GetBeforeList(), 0), before);
    EXPECT_EQ(column(canvas->GetAfterList(), 1), after);
    EXPECT_EQ(canvas->GetDatabase().size(), 70u);
}

TEST_F(CanvasTest, EveryValueTakenShowsWholeAndACutNameShowsInATip) {
    auto canvas = open(sources());
    // A full-width name long enough to be cut in the name column.
    const CString longName = "ＫＯＵＳＥＩＴＥＮ＿ＮＡＭＥ＿ＴＨＡＴ＿ＩＳ＿ＬＯＮＧ";
    // The extreme values ±100000 must still fit their columns when shown with three decimals.
    ASSERT_TRUE(canvas->AddTarget(PointValue{"S", -100000.0, -100000.0, -100000.0}));
    ASSERT_TRUE(canvas->AddTarget(PointValue{longName, 100000.0, 99999.999, 0.0}));
    PointListCtrl *list = canvas->GetBeforeList();
    EXPECT_EQ(list->Text(0, 1), QStringLiteral("-100000.000"));
    for (int row = 0; row < 2; ++row)
        for (int col = 1; col < 4; ++col) {
            // Each figure, plus 8 pixels, must be narrower than its column, so it is never cut.
            EXPECT_LT(list->fontMetrics().horizontalAdvance(list->Text(row, col)) + 8,
                      list->columnWidth(col))
                << row << "," << col;
            EXPECT_FALSE(list->IsCut(row, col));
        }
    // Only the long name is cut. The short one, S, is not.
    ASSERT_TRUE(list->IsCut(1, 0));
    EXPECT_FALSE(list->IsCut(0, 0));
    canvas->show();
    // The four columns fit in the list: the heights need no sideways scroll.
    EXPECT_LE(list->horizontalHeader()->length(), list->viewport()->width());
    // Sends a tooltip help event at the centre of a name cell, the way a hovering mouse would, and
    // returns the tooltip text shown.
    auto tipAt = [list](int row) {
        const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tipAt(0), QString()); // a name shown whole needs no tip
    EXPECT_EQ(tipAt(1), ToQString(longName));
    // Hides the tooltip so that it does not carry over into later tests.
    QToolTip::hideText();
}

// The keys a user walks the dialog with: Tab and Ctrl+Tab go from control to control in the
// order of the dialog, never from cell to cell; the arrows move within a list.
TEST_F(CanvasTest, TabLeavesAListForTheNextControlAndTheArrowsMoveWithinIt) {
    auto canvas = withTargets();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    canvas->show();
    canvas->activateWindow();
    // Focus changes and key events only arrive once the window is active.
    testsupport::WaitUntil([&canvas] { return canvas->isActiveWindow(); });
    PointListCtrl *const lists[] = {canvas->GetBeforeList(), canvas->GetAfterList()};
    // A button by its caption, the lists as "before" and "after".
    auto nameOf = [&lists](const QWidget *control) {
        if (const auto *button = qobject_cast<const QPushButton *>(control))
            return button->text();
        return QString::fromLatin1(control == lists[0]   ? "before"
                                   : control == lists[1] ? "after"
                                                         : "other");
    };
    auto names = [](std::initializer_list<const char *> texts) {
        QStringList list;
        for (const char *text : texts)
            list << ToQString(text);
        return list;
    };
    // The dialog's control order, from the before list to the Exit button.
    const QStringList order = names({"before", "after", "追加", "編集", "削除", "全削除", "終了"});
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    struct Case {
        const char *keys;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList walk; // the control it starts on, then where each key press leads
        int beforeRow;    // the current row of the before list at the end
    };
    // Ctrl+Tab moves like Tab. Ctrl+Shift+Tab from the after list goes to the before list and then
    // wraps to Exit. Two Down presses stay in the before list and move its current row from 0 to
    // 2.
    const Case cases[] = {
        {"Tab", Qt::Key_Tab, Qt::NoModifier, order, 0},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, back, 0},
        {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, order.mid(0, 3), 0},
        {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier,
         names({"after", "before", "終了"}), 0},
        {"Down", Qt::Key_Down, Qt::NoModifier, names({"before", "before", "before"}), 2},
    };
    const QList<QWidget *> controls = canvas->findChildren<QWidget *>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case starts with both lists on cell (0,0), so the final row check depends on that
        // case's keys alone.
        for (PointListCtrl *list : lists)
            list->setCurrentIndex(list->model()->index(0, 0));
        // Finds the starting control by the same naming used for the walk.
        QWidget *start = *std::find_if(controls.begin(), controls.end(),
                                       [&](QWidget *w) { return nameOf(w) == c.walk[0]; });
        start->setFocus(Qt::OtherFocusReason);
        // Waits for focus to settle before the first key press.
        testsupport::WaitUntil([start] { return start->hasFocus(); });
        QStringList walked = {nameOf(QApplication::focusWidget())};
        while (walked.size() < c.walk.size()) {
            QTest::keyClick(QApplication::focusWidget(), c.key, c.modifiers);
            walked << nameOf(QApplication::focusWidget());
        }
        EXPECT_EQ(walked.join(QChar(' ')).toStdString(), c.walk.join(QChar(' ')).toStdString());
        for (const PointListCtrl *list : lists)
            EXPECT_EQ(std::pair(list->currentIndex().row(), list->currentIndex().column()),
                      std::pair(list == lists[0] ? c.beforeRow : 0, 0));
    }
}

TEST_F(CanvasTest, ANamelessTargetGetsTheHeightOfANamedOneAtItsPlace) {
    auto canvas = open(sources());
    // Both targets sit on the last survey mark's Tokyo position. One is nameless, one named, and
    // both have the same height.
    const testsupport::SurveyPoint &mark = testsupport::SurveyZone9().back();
    for (const char *name : {"", "N"})
        ASSERT_TRUE(canvas->AddTarget(PointValue{name, mark.tokyoX, mark.tokyoY, 5.369}));
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    const PointListCtrl *after = canvas->GetAfterList();
    ASSERT_EQ(after->GetItemCount(), 2);
    // Both rows must show the same converted height in column 3.
    EXPECT_EQ(after->Text(0, 3), after->Text(1, 3));
}

TEST_F(CanvasTest, ConvertingListsTheJgd2000CoordinatesOfTheTargets) {
    auto canvas = withTargets();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    // The first progress kind set by a conversion is 1.
    EXPECT_EQ(progress.kinds.front(), 1);
    const PointListCtrl *after = canvas->GetAfterList();
    ASSERT_EQ(after->GetItemCount(), 40);
    expectRowsMatchPoints(after, canvas->GetDatabase());
    const Coordinate first = after->GetPoint(0)->GetJGD2000(0);
    CString x;
    // The after list shows the point's stored JGD2000 X with three decimals.
    x.Format("%.3f", first.GetX());
    EXPECT_EQ(after->Text(0, 1), ToQString(x));
    const QStringList once = column(after, 1);
    // Every figure shows whole in its column, the labels and buttons too.
    for (const PointListCtrl *list :
         {static_cast<const PointListCtrl *>(canvas->GetBeforeList()), after})
        for (int row = 0; row < list->GetItemCount(); ++row)
            for (int col = 0; col < 4; ++col)
                EXPECT_LT(list->fontMetrics().horizontalAdvance(list->Text(row, col)) + 8,
                          list->columnWidth(col))
                    << row << "," << col;
    // Nothing in the dialog may be clipped, and the screenshot records how the dialog looks.
    ExpectNothingClipped(canvas.get());
    SaveScreenshot(canvas.get(), "canvas.png");

    RecordingProgress again;
    // A second conversion of the same targets gives the same figures.
    ASSERT_TRUE(canvas->ConvertTargets(again));
    EXPECT_EQ(column(after, 1), once);
}

TEST_F(CanvasTest, AFailedOrCancelledConversionKeepsTheAfterListAndSaysSo) {
    auto canvas = withTargets();
    RecordingProgress progress;
    ASSERT_TRUE(canvas->ConvertTargets(progress));
    const QStringList converted = column(canvas->GetAfterList(), 1);
    // Cancels at the first report, and at the last report counted by the full conversion above.
    for (int at : {1, progress.reports}) {
        ScriptedPrompts prompts({IDOK});
        RecordingProgress cancel(at);
        EXPECT_FALSE(canvas->ConvertTargets(cancel));
        EXPECT_EQ(prompts.asked.at(0).first, CString("座標変換を中止しました。"));
        // The rows still show what the points hold.
        const PointListCtrl *after = canvas->GetAfterList();
        EXPECT_EQ(column(after, 1), converted);
        CString x;
        x.Format("%.3f", after->GetPoint(0)->GetJGD2000(0).GetX());
        EXPECT_EQ(after->Text(0, 1), ToQString(x));
    }
    // A project without basis points cannot be fitted.
    CanvasSources empty = sources();
    // A project reader that reads nothing leaves the database without basis points.
    empty.readProject = [](Veltrane &, CArchive &) { return 0; };
    auto bare = open(empty);
    ASSERT_TRUE(bare->AddTarget(PointValue{"T", 1, 2, 3}));
    ScriptedPrompts prompts({IDOK});
    RecordingProgress unused;
    EXPECT_FALSE(bare->ConvertTargets(unused));
    EXPECT_EQ(prompts.asked.at(0).first,
              CString("座標変換できませんでした。\n変換基準点がありません。"));
    // The failed conversion leaves the after list empty.
    EXPECT_EQ(bare->GetAfterList()->GetItemCount(), 0);
}

// The fit and the conversion are one: a cancel at the first report and at the last puts back
// the fit too, so that the project, and the project file written after it, are as they were.
TEST_F(CanvasTest, ACancelledConversionLeavesTheProjectAsItWas) {
    // With an observation without its Tokyo coordinate, which a fit takes out of the
    // calculation.
    auto project = [this] {
        // Each call builds a fresh canvas, so every cancel case starts from the same project.
        auto canvas = withTargets();
        Point lone(9999, "U");
        // The point U has an ITRF basis coordinate but no Tokyo coordinate.
        lone.SetCnvBasisITRF(Coordinate(-30000, -7000, 10, true, 0, false));
        canvas->GetDatabase().Append(lone);
        return canvas;
    };
    RecordingProgress counter;
    // A full conversion first, to count how many reports a conversion makes.
    ASSERT_TRUE(project()->ConvertTargets(counter));
    // At the first and the last report, and at the first of the height step (after the
    // latitudes and longitudes).
    for (const auto &[at, kind] : {std::pair{1, -1}, {counter.reports, -1}, {0, 3}}) {
        SCOPED_TRACE(std::to_string(at) + " " + std::to_string(kind));
        auto canvas = project();
        Veltrane &db = canvas->GetDatabase();
        const std::string before = testsupport::ProjectDump(db, path("before.zub"));
        ScriptedPrompts prompts({IDOK});
        RecordingProgress cancel(at, kind);
        EXPECT_FALSE(canvas->ConvertTargets(cancel));
        EXPECT_EQ(prompts.asked.at(0).first, CString("座標変換を中止しました。"));
        // Both the serialised project and the file written from it must match the dump taken
        // before the conversion.
        EXPECT_EQ(testsupport::ProjectDump(db, path("after.zub")), before);
        EXPECT_EQ(get("after.zub"), get("before.zub"));
    }
}

} // namespace
