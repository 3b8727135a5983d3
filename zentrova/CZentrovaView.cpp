/*
 * View that holds the canvas dialog and runs the menu commands on it. Each command handler asks
 * IsCommandEnabled again before acting, so an action triggered while the dialog's state changed
 * does nothing. File dialogs open in the documents folder through a chooser that can be replaced.
 * Printer set-up, printing and the preview all share m_printer. A preview runs in print mode 1,
 * then OnEndPrinting resets the mode, and a print chosen in the preview opens the print dialog
 * only after the preview is gone.
 */
#include "zentrova/CZentrovaView.h"

#include "pallomir/ui/FileChooser.h"
#include "pallomir/ui/JGDProgress.h"
#include "platform/core/CException.h"
#include "platform/ui/QtText.h"
#include "zentrova/CPreviewViewEx.h"
#include "zentrova/PointCsv.h"
#include "zentrova/PointListCtrl.h"
#include "zentrova/UserMessages.h"

#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QStandardPaths>

#include <malloc.h>

namespace {

// Description and pattern alternate, separated by bars; the doubled bar ends the list.
constexpr const char *kCsvFilter = "CSVファイル(*.csv)|*.csv||";
constexpr const char *kImportFilter =
    "CSVファイル(*.csv)|*.csv|SIM共通フォーマットファイル(*.sim)|*.sim||";

// The user's documents folder; false when there is none (a file dialog given a missing folder
// would take its last part for the file name).
bool getPersonalFolder(CString &path) {
    // An empty result means the platform knows no documents folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    path = FromQPath(folder);
    return true;
}

} // namespace

CZentrovaView::CZentrovaView(CanvasSources sources, QWidget *parent)
    : QWidget(parent), m_sources(std::move(sources)), m_printer(QPrinter::HighResolution) {}

CZentrovaView::~CZentrovaView() = default;

void CZentrovaView::OnInitialUpdate() {
    // A second call returns at once, so the dialog is made and the project loaded once only.
    if (m_pDlg != nullptr)
        return;
    m_pDlg = new CDlgCanvas(m_sources, this);
    m_pDlg->move(0, 0);
    m_pDlg->show();
    // The view takes the dialog's size, which the frame then fits around.
    setFixedSize(m_pDlg->size());
    m_pDlg->OnInitDialog();
}

IFileChooser &CZentrovaView::chooser() const {
    return m_chooser != nullptr ? *m_chooser : QtFileChooser::Default();
}

bool CZentrovaView::IsCommandEnabled(int id) const {
    // Both are false before the dialog exists, which keeps the print and convert commands
    // disabled.
    const bool before = m_pDlg != nullptr && m_pDlg->GetBeforeList()->GetItemCount() > 0;
    const bool after = m_pDlg != nullptr && m_pDlg->GetAfterList()->GetItemCount() > 0;
    switch (id) {
    case ID_FILE_IMPORT:
        return m_pDlg != nullptr && m_pDlg->IsLoaded();
    case ID_CONVERT:
        return before;
    case ID_FILE_PRINT_PREVIEW:
    case ID_FILE_PRINT:
    case ID_CSV_OUTPUT:
        return before && after;
    default:
        // Ids not listed here are always enabled.
        return true;
    }
}

void CZentrovaView::OnFileImport() {
    if (!IsCommandEnabled(ID_FILE_IMPORT))
        return;
    CString path;
    // The result is ignored: with no documents folder the path stays empty and the chooser opens
    // at its own default.
    getPersonalFolder(path);
    if (!chooser().ChooseFile(this, CString(), kImportFilter, "csv", path))
        return;
    JGDProgress progress;
    // m_pDlg is non-null here, because the enabled check requires it.
    m_pDlg->ImportFile(path, progress);
}

void CZentrovaView::OnConvert() {
    if (!IsCommandEnabled(ID_CONVERT))
        return;
    JGDProgress progress;
    m_pDlg->ConvertTargets(progress);
}

void CZentrovaView::OnCsvOutput() {
    if (!IsCommandEnabled(ID_CSV_OUTPUT))
        return;
    CString path;
    getPersonalFolder(path);
    if (!chooser().ChooseSaveFile(this, CString(), kCsvFilter, "csv", path))
        return;
    // The result is ignored, since ExportCsv already reports a failure.
    ExportCsv(path);
}

bool CZentrovaView::ExportCsv(const CString &path) {
    if (m_pDlg == nullptr)
        return false;
    try {
        WriteConvertedCsv(path, m_pDlg->GetTargets());
    } catch (const CFileException &e) {
        // Written, only not confirmed by the disk: said so, and the file is out.
        if (e.m_bInPlace) {
            ReportNotTaken(e.GetErrorMessage());
            // True, as the file is there despite the reported error.
            return true;
        }
        ReportFailure("変換後の座標値を書き込めませんでした。\n" + e.GetErrorMessage());
        return false;
    }
    return true;
}

void CZentrovaView::OnFilePrintSetup() {
    QPageSetupDialog dialog(&m_printer, this);
    dialog.exec();
}

void CZentrovaView::OnFilePrint() {
    if (!IsCommandEnabled(ID_FILE_PRINT))
        return;
    bool accepted = false;
    {
        QPrintDialog dialog(&m_printer, this);
        // Pages run from 1 to the table's page count, 33 targets a page.
        dialog.setMinMax(1, GetMaxPage());
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // The print dialog is gone before the first page is drawn; the wait dialog shows the pages.
    if (!accepted)
        return;
    JGDProgress progress;
    PrintComparisonTable(m_printer, progress);
}

void CZentrovaView::OnFilePrintPreview() {
    if (!IsCommandEnabled(ID_FILE_PRINT_PREVIEW))
        return;
    m_printMode = 1;
    int result = QDialog::Rejected;
    bool cancelled = false;
    {
        // The preview draws its pages while it is constructed, so a cancel there is known before
        // exec, and exec is then skipped.
        CPreviewViewEx preview(*this, m_printer, window());
        // A cancel while the pages are drawn closes the preview.
        if (!preview.IsCancelled())
            result = preview.exec();
        cancelled = preview.IsCancelled();
    }
    // The pages went with the preview: their memory goes back to the system.
    malloc_trim(0);
    // Resets the mode however the preview ended, before OnFilePrint may start a real print.
    OnEndPrinting();
    if (cancelled)
        ReportChoice("比較表の出力を中止しました。");
    else if (result == CPreviewViewEx::PrintRequested)
        OnFilePrint();
}
