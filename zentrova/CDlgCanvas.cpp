/*
 * Builds the main working surface: two point lists and a row of buttons laid out in dialog units,
 * plus the handlers that change the conversion targets held in the Veltrane database. Each change
 * to the targets goes to m_db first; pointsChanged then rebuilds the database's derived tables,
 * and the lists are refilled or adjusted to match. The after list is emptied whenever the targets
 * change and is refilled only by a conversion or by an exchange import that does not take. Imports
 * pick a CSV or exchange reader by file extension, and each keeps the former targets when the read
 * fails, is cancelled or yields no point. Outcomes reach the user through ReportFailure,
 * ReportChoice or ReportNotTaken.
 */
#include "zentrova/CDlgCanvas.h"

#include "exchange/Dorrimet/FileProgress.h"
#include "pallomir/ui/JIProgMsgBase.h"
#include "platform/core/Path.h"
#include "platform/core/Prompt.h"
#include "platform/ui/DialogUnits.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiFont.h"
#include "veltrane/conversion/ConversionState.h"
#include "zentrova/CDlgPointInput.h"
#include "zentrova/PointCsv.h"
#include "zentrova/PointListCtrl.h"
#include "zentrova/UserMessages.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <climits>

namespace {

constexpr const char *kConfigFolderName = "config";

// Builds a point with id 0 whose Tokyo datum coordinate is x, y, h, using the same trailing
// Coordinate arguments as EditTarget, so added, imported and edited targets are built alike.
Point makeTarget(const CString &name, double x, double y, double h) {
    Point p(0, name);
    p.SetTokyoDatum(Coordinate(x, y, h, true, 0.0, false));
    return p;
}

// Why an exchange file gave no point.
constexpr char kStopNoExchangePoint[] = "取り込める座標の点がファイルにありません。";

constexpr char kImportCancelled[] = "座標取込を中止しました。";

// Closes the wait dialog on every way out.
struct TermOnExit {
    // Held by reference, so the progress object must outlive the guard that closes it.
    JIProgMsgBase &progress;
    ~TermOnExit() { progress.ProgressTerm(); }
};

// A line of 0 or less leaves out the line prefix; the exchange import uses 0 when the file has no
// point at all.
void reportImportStop(int line, const CString &reason) {
    CString text("座標取込に失敗しました。\n");
    if (line > 0)
        text.AppendFormat("%d行目：", line);
    text += reason;
    ReportFailure(text);
}

// The line that tells how many lines or records of what kind were passed over; empty for none.
CString passedOverLine(const char *what, int count, int first) {
    // Stays empty when count is 0 or negative, which reportPassedOver and importExchange both read
    // as nothing to say.
    CString line;
    if (count > 0)
        line.Format("%s%d行は取り込みませんでした（最初は%d行目）。", what, count, first);
    return line;
}

} // namespace

CString CanvasSources::ProgramConfigFolder() {
    return Path::Join(Path::ProgramFolder(), kConfigFolderName);
}

// setPixelSize replaces whatever size UiFont(9) gave, so the font is 17 pixels high on any screen,
// and every dialog-unit layout built from it scales alike.
QFont CDlgCanvas::ReplacedFont() {
    QFont font = UiFont(9);
    font.setPixelSize(17);
    return font;
}

CDlgCanvas::CDlgCanvas(CanvasSources sources, QWidget *parent)
    : QWidget(parent), m_sources(std::move(sources)) {
    // The font is set before DialogUnits reads font(), so every control rectangle and the fixed
    // size below are measured in this font.
    setFont(ReplacedFont());
    const DialogUnits units(font());
    auto addLabel = [&](const char *text, const QRect &dlu) {
        auto *label = new QLabel(ToQString(text), this);
        PlaceControl(label, -1, dlu, units);
        // The label keeps its placed width but grows to at least its size hint height, so the text
        // is not clipped when the dialog-unit rectangle is shorter than a line of this font.
        label->resize(label->width(), std::max(label->height(), label->sizeHint().height()));
    };
    addLabel("変換前", QRect(7, 7, 46, 8));
    m_before = new PointListCtrl(PointListCtrl::TokyoDatum, this);
    PlaceControl(m_before, IDC_LIST_BEFORE, QRect(7, 19, 191, 249), units);
    addLabel("変換後", QRect(202, 7, 46, 8));
    m_after = new PointListCtrl(PointListCtrl::JGD2000, this);
    PlaceControl(m_after, IDC_LIST_AFTER, QRect(202, 19, 191, 249), units);

    struct ButtonSpec {
        const char *text;
        int id;
        QRect dlu;
        void (CDlgCanvas::*handler)();
    };
    const ButtonSpec buttons[] = {
        {"追加", IDC_BTN_ADD, QRect(7, 273, 43, 18), &CDlgCanvas::OnAdd},
        {"編集", IDC_BTN_EDIT, QRect(56, 273, 43, 18), &CDlgCanvas::OnEdit},
        {"削除", IDC_BTN_DELETE, QRect(105, 273, 43, 18), &CDlgCanvas::OnDelete},
        {"全削除", IDC_BTN_DELETE_ALL, QRect(154, 273, 43, 18), &CDlgCanvas::OnDeleteAll},
        {"終了", IDC_BTN_EXIT, QRect(336, 273, 47, 18), &CDlgCanvas::OnExit},
    };
    for (const ButtonSpec &spec : buttons) {
        auto *button = new QPushButton(ToQString(spec.text), this);
        PlaceControl(button, spec.id, spec.dlu, units);
        connect(button, &QPushButton::clicked, this, spec.handler);
        // All buttons but Exit are kept so that OnInitDialog can disable them when no project
        // loaded, while Exit still closes the window.
        if (spec.id != IDC_BTN_EXIT)
            m_editButtons.push_back(button);
    }
    setFixedSize(units.ToPixels(QSize(400, 301)));

    // A double click edits the first selected row exactly as the Edit button does.
    connect(m_before, &QAbstractItemView::doubleClicked, this, &CDlgCanvas::OnEdit);
    // Row changes in either list are relayed through the one listsChanged signal.
    connect(m_before, &PointListCtrl::rowsChanged, this, &CDlgCanvas::listsChanged);
    connect(m_after, &PointListCtrl::rowsChanged, this, &CDlgCanvas::listsChanged);
}

void CDlgCanvas::OnInitDialog() {
    CString project;
    const ConfigLoadResult result = loadConfigDatabase(project);
    // A file that is not a project still counts as loaded: the buttons stay enabled and the user
    // is only warned below.
    m_loaded = result == ConfigLoaded || result == ConfigNotProject;
    const CString name = Path::FileName(project);
    CString text;
    if (!m_loaded) {
        if (result == ConfigUnreadable)
            text.Format("%sフォルダのZUBファイル「%s」は壊れているため読み込めません。",
                        kConfigFolderName, name.GetString());
        else if (result == ConfigCannotOpen)
            text.Format("%sフォルダのZUBファイル「%s」を開けません。", kConfigFolderName,
                        name.GetString());
        else
            text.Format("%sフォルダにZUBファイルが存在しません。", kConfigFolderName);
        // The message of a missing project is a plain box, as it always was.
        if (result == ConfigNoProject)
            AfxMessageBox(text, MB_OK);
        else
            ReportFailure(text);
        // Without a project the target buttons are disabled, so no target can be added, edited or
        // deleted.
        for (QPushButton *button : m_editButtons)
            button->setEnabled(false);
    } else if (result == ConfigNotProject) {
        text.Format("%sフォルダのZUBファイル「%s」は座標変換プログラムのデータファイルではありま"
                    "せん。",
                    kConfigFolderName, name.GetString());
        ReportFailure(text);
    }
}

ConfigLoadResult CDlgCanvas::loadConfigDatabase(CString &project) {
    // The folder and the reader come from m_sources, so a caller can supply another folder or
    // reader through CanvasSources.
    return LoadConfigProject(m_db, m_sources.configFolder, m_sources.readProject, &project);
}

std::vector<const Point *> CDlgCanvas::GetTargets() const {
    const std::vector<Point *> &rows = m_before->GetPoints();
    // Only the pointers are converted to const; the order stays that of the before list.
    return std::vector<const Point *>(rows.begin(), rows.end());
}

void CDlgCanvas::pointsChanged() {
    // Called after each change to the points in m_db, so the derived tables match the points now
    // stored.
    m_db.MakeAllPrecChkTable();
    m_db.MakeInsyoList();
}

void CDlgCanvas::refreshPointLists(int mode) {
    std::vector<Point *> targets;
    // Only points for which IsConversionTarget holds are listed; other points of the database stay
    // out of both lists.
    for (Point *p : m_db) {
        if (IsConversionTarget(*p))
            targets.push_back(p);
    }
    // Any mode other than 0 or 1 changes neither list.
    if (mode == 0) {
        m_before->Fill(targets);
        m_after->DeleteAllItems();
    } else if (mode == 1) {
        m_after->Fill(targets);
    }
}

void CDlgCanvas::OnAdd() {
    CDlgPointInput dialog(this);
    if (dialog.DoModal() == IDOK)
        AddTarget(dialog.Value());
}

void CDlgCanvas::OnEdit() {
    // The edit is made on the first selected row only, even when several rows are selected.
    const int row = m_before->GetFirstSelectedRow();
    const Point *p = m_before->GetPoint(row);
    // When the row has no point, no dialog opens.
    if (p == nullptr)
        return;
    CDlgPointInput dialog(this);
    const Coordinate tokyo = p->GetTokyoDatum();
    // The dialog opens with the point's current name and Tokyo datum values, so OK without typing
    // stores them unchanged.
    dialog.Value() = PointValue{p->GetName(), tokyo.GetX(), tokyo.GetY(), tokyo.GetH()};
    if (dialog.DoModal() == IDOK)
        EditTarget(row, dialog.Value());
}

void CDlgCanvas::OnDelete() {
    const std::vector<int> rows = m_before->GetSelectedRows();
    if (rows.empty())
        return;
    if (AfxMessageBox("選択された座標を削除してもよろしいですか？", MB_YESNO) == IDYES)
        DeleteRows(rows);
}

void CDlgCanvas::OnDeleteAll() {
    // With both lists empty there is nothing to confirm, so no question is asked.
    if (m_before->GetItemCount() == 0 && m_after->GetItemCount() == 0)
        return;
    if (AfxMessageBox("全ての座標を削除してもよろしいですか？", MB_YESNO) == IDYES)
        DeleteAllTargets();
}

void CDlgCanvas::OnExit() { window()->close(); }

bool CDlgCanvas::AddTarget(const PointValue &value) {
    // Append returns the stored point, or null when it refuses; on refusal neither the lists nor
    // the derived tables change.
    Point *stored = m_db.Append(makeTarget(value.name, value.x, value.y, value.h));
    if (stored == nullptr)
        return false;
    pointsChanged();
    // The after list is emptied because its results no longer match the changed targets.
    m_after->DeleteAllItems();
    m_before->AppendRow(stored);
    return true;
}

bool CDlgCanvas::EditTarget(int row, const PointValue &value) {
    Point *stored = m_before->GetPoint(row);
    if (stored == nullptr)
        return false;
    // The new values go into a copy so that m_db.Edit can refuse them and leave the stored point
    // untouched; on success the row is set again from the same stored pointer.
    Point copy(*stored);
    copy.SetName(value.name);
    copy.SetTokyoDatum(Coordinate(value.x, value.y, value.h, true, 0.0, false));
    if (!m_db.Edit(copy, stored))
        return false;
    pointsChanged();
    m_after->DeleteAllItems();
    m_before->SetRow(row, stored);
    return true;
}

void CDlgCanvas::DeleteRows(const std::vector<int> &rows) {
    // The selection is cleared first, so only the points of the given rows are removed; a row
    // without a point is skipped.
    m_db.AllRemoveSelect();
    for (int row : rows) {
        if (const Point *p = m_before->GetPoint(row))
            m_db.AppendSelect(p);
    }
    // The rows go before their points, from the last up, so no row outlives its point.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        m_before->DeleteRow(*row);
    // Earlier results no longer match once targets are gone.
    m_after->DeleteAllItems();
    // The points are removed only after their rows are gone from the before list.
    m_db.RemoveSelectedPoints();
    pointsChanged();
}

void CDlgCanvas::DeleteAllTargets() {
    m_before->DeleteAllItems();
    m_after->DeleteAllItems();
    // The rows are cleared before the points they show.
    clearConversionTargets(m_db);
}

void CDlgCanvas::ImportFile(const CString &path, JIProgMsgBase &progress) {
    const CString name = Path::FileName(path);
    // FileName drops the folders, so a dot in a folder name is never taken; ReverseFind takes the
    // last dot, so "a.b.CSV" gives ".csv" after MakeLower, and a name without a dot gives an empty
    // extension and the failure message.
    const int dot = name.ReverseFind('.');
    CString extension = dot >= 0 ? name.Mid(dot) : CString();
    extension.MakeLower();
    if (extension == ".csv")
        importCsv(path, progress);
    else if (extension == ".sim")
        importExchange(path, progress);
    else
        ReportFailure("CSVファイル(*.csv)かSIM共通フォーマットファイル(*.sim)を選択してください。");
}

void CDlgCanvas::importCsv(const CString &path, JIProgMsgBase &progress) {
    PointCsvReader reader;
    // Declared outside the block so the result is still known after the guard has closed the wait
    // window.
    bool read = false;
    {
        // One window from the first line read to the last row listed, as for an exchange file,
        // gone before anything is told.
        const TermOnExit closing{progress};
        // The whole file is read before the targets change, so a failure or a cancel leaves them.
        std::vector<CsvPoint> points;
        read = reader.Read(path, points, &progress);
        if (read)
            storeTargets(points, progress);
    }
    // Reached after the guard's scope, so the wait window is already gone when any message
    // appears.
    if (!read) {
        if (reader.GetStopReason() == kStopCancel)
            ReportChoice(kImportCancelled);
        else
            reportImportStop(reader.GetStopLine(), reader.GetStopReason());
        return;
    }
    // headingOnly holds when every passed-over line was a heading: with 1 line passed over and 1
    // heading the message is a plain choice, with 2 passed over and 1 heading it reports a loss.
    reportPassedOver(passedOverLine("点名,X座標,Y座標,標高の座標の行でない",
                                    reader.GetPassedOverCount(), reader.GetFirstPassedOverLine()),
                     reader.GetPassedOverCount() == reader.GetHeadingCount());
}

void CDlgCanvas::storeTargets(const std::vector<CsvPoint> &points, JIProgMsgBase &progress) {
    BeginPointStoring(&progress);
    m_before->DeleteAllItems();
    m_after->DeleteAllItems();
    clearConversionTargets(m_db);
    // The count is capped at INT_MAX for ProgressStart; with no points total is 0 but the loop
    // never runs, so no division by zero.
    const int total = static_cast<int>(std::min<std::size_t>(points.size(), INT_MAX));
    progress.ProgressStart(total);
    int done = 0;
    int reported = -1;
    for (const CsvPoint &p : points) {
        m_db.Append(makeTarget(p.name, p.x, p.y, p.h));
        // The product is taken in long long so done times 100 cannot overflow int; with 3 points
        // the percents are 33, 66 and 100.
        const int percent = static_cast<int>(static_cast<long long>(++done) * 100 / total);
        // Only a rise is reported: with 1000 points percent 0 is shown at the first point and each
        // later whole percent once, 101 calls in all.
        if (percent > reported) {
            reported = percent;
            progress.ProgressPercent(percent, done);
        }
    }
    progress.ProgressEnd();
    pointsChanged();
    // Mode 0 lists the stored targets in the before list and empties the after list.
    refreshPointLists(0);
}

void CDlgCanvas::importExchange(const CString &path, JIProgMsgBase &progress) {
    // The reader stores nothing when it fails; the former targets then come back.
    std::vector<Point> former;
    // The former targets are copied by value so they survive the clearing of the database below.
    for (const Point *p : m_db) {
        if (IsConversionTarget(*p))
            former.push_back(*p);
    }
    // Remembers whether results were shown, so they can be listed again when the import does not
    // take.
    const bool converted = m_after->GetItemCount() > 0;
    m_before->DeleteAllItems();
    m_after->DeleteAllItems();
    clearConversionTargets(m_db);

    progress.ProgressInit(JGD_PROGRESS_TYPE{1});
    progress.SetProgressKind(JGD_PROGRESS_KIND{10});
    const ExchangeReadResult result = m_sources.readExchange(m_db, path, &progress);
    // The wait window is closed before any message below appears.
    progress.ProgressTerm();
    const bool anyPoint = std::any_of(m_db.begin(), m_db.end(),
                                      [](const Point *p) { return IsConversionTarget(*p); });
    // An import takes only when the file was read and it left at least one target in the database.
    const bool taken = result.read && anyPoint;
    if (!taken) {
        // A file of no point changes nothing either.
        clearConversionTargets(m_db);
        // The former targets are appended in their former order, so the lists keep their order.
        for (const Point &p : former)
            m_db.Append(p);
        pointsChanged();
    }
    refreshPointLists(0);
    if (!taken && converted)
        refreshPointLists(1);
    const CString passed =
        passedOverLine("内容が不正な", result.passedOver, result.firstPassedOver);
    // The checks run in order: a cancel, then a read failure, then a file whose points were all
    // declined, then a file with no point, then success.
    if (result.cancelled) {
        ReportChoice(kImportCancelled);
    } else if (!result.read) {
        reportImportStop(result.stopLine, result.stopReason);
    } else if (!anyPoint && result.declined > 0) {
        // The file had points: the user left every one of them out.
        CString text;
        text.Format(
            "座標を取り込みませんでした。\nファイルの%d点をすべて取り込まないことにしました。",
            result.declined);
        // With nothing passed over, declining every point was the user's own choice, so it is not
        // reported as a loss.
        if (passed.IsEmpty())
            ReportChoice(text);
        else
            ReportNotTaken(text + "\n" + passed);
    } else if (!anyPoint) {
        reportImportStop(0,
                         CString(kStopNoExchangePoint) + (passed.IsEmpty() ? "" : "\n") + passed);
    } else {
        reportPassedOver(passed, false);
    }
}

void CDlgCanvas::reportPassedOver(const CString &passed, bool headingOnly) {
    if (passed.IsEmpty())
        return;
    CString text;
    // The count is that of the before list, which by now holds the targets just listed.
    text.Format("座標を%d点取り込みました。\n", m_before->GetItemCount());
    // A heading is what a point file starts with, not a line lost.
    if (headingOnly)
        ReportChoice(text + passed);
    else
        ReportNotTaken(text + passed);
}

bool CDlgCanvas::ConvertTargets(JIProgMsgBase &progress) {
    // The option is a local copy, so overwriting its fields below leaves the database's own option
    // unchanged.
    CoordCnvOption option = m_db.GetCoordCnvOption();
    option.m_fResidualInterp = true;
    option.m_nFlag = 1;
    option.m_dScaleFactor = 1.0;
    option.m_dMeanHeight = 0.0;
    option.m_dMeanGeoidHeight = 0.0;
    option.m_nTakeScale = option.m_nTakeHeight = option.m_nTakeGeoid = 1;
    bool converted = false;
    bool cancelled = false;
    CString failure;
    {
        // The fit and the conversion are one: a cancel or a failure puts back both, so the
        // database is as it was.
        ConversionState kept;
        converted = m_db.PrepareCoordConv(option, nullptr, &kept);
        if (converted) {
            progress.ProgressInit(JGD_PROGRESS_TYPE{1});
            progress.SetProgressKind(JGD_PROGRESS_KIND{1});
            converted = m_db.CoordConvExecute(CrdCnvParaTrans2, &progress, &kept);
            // IsCanceled is read before ProgressTerm, while the progress still holds the user's
            // choice.
            cancelled = !converted && progress.IsCanceled();
            progress.ProgressTerm();
        }
        if (converted)
            kept.Commit();
        else if (!cancelled)
            failure = conversionFailure(); // of the fit that failed, before it goes back
    }
    // Only a successful conversion refills the after list.
    if (converted) {
        refreshPointLists(1);
        return true;
    }
    // The list of results stays as it was, as the database does.
    if (cancelled)
        ReportChoice("座標変換を中止しました。");
    else
        ReportFailure("座標変換できませんでした。\n" + failure);
    return false;
}

CString CDlgCanvas::conversionFailure() const {
    // When the table has no engine for this kind, the minimum-count check is skipped and the
    // generic reason is given.
    const CoordConvParam *engine = m_db.GetCrdCnvPrmTbl()->GetCoordConvParam(CrdCnvParaTrans2);
    // Basis points are counted over the whole database, not only the targets; with an engine
    // minimum of 3 and 2 basis points, the message names the minimum of 3.
    const auto basis = std::count_if(m_db.begin(), m_db.end(),
                                     [](const Point *p) { return p->IsPossibleCalcParam(); });
    CString reason;
    if (basis == 0)
        reason = "変換基準点がありません。";
    else if (engine != nullptr && basis < engine->GetMinPosNum())
        reason.Format("%sは、変換基準点が %d 点以上ないと計算できません。",
                      Veltrane::GetCoordCnvKindName(CrdCnvParaTrans2).GetString(),
                      engine->GetMinPosNum());
    else
        reason = "変換基準点から変換パラメータを計算できませんでした。";
    return reason;
}
