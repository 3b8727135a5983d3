// The comparison table of the view: pages of 33 converted targets with their Tokyo-datum and
// JGD2000 coordinates and the differences.
#include "zentrova/CZentrovaView.h"

#include "kernels/Nistrel/ExDouble.h"
#include "pallomir/ui/JIProgMsgBase.h"
#include "platform/core/CFile.h"
#include "platform/ui/QtText.h"
#include "platform/ui/UiFont.h"
#include "zentrova/PointCsv.h"
#include "zentrova/PointListCtrl.h"
#include "zentrova/UserMessages.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The units the page is laid out in, per inch, whatever the printer's resolution: the fonts
// are sized for them.
constexpr int kLogicalDpi = 600;
// Heights in logical units, so at 600 per inch a heading is 100/600 = 1/6 inch tall and body text
// a little less; drawFittedText may shrink either for a cell.
constexpr int kHeadingFontHeight = 100;
constexpr int kBodyFontHeight = 85;
// The target's name, X, Y and height before conversion, the same four after, then the X, Y and
// height differences, each column w wide.
constexpr int kColumns = 11;
// The progress kind whose counter shows the page drawn out of the pages of the run.
constexpr int kProgressPages = 3;

// A point is 1/72 inch, so 72 points give 600 units; e.g. 842 points give lround(7016.67) = 7017.
int toLogical(double points) { return static_cast<int>(std::lround(points * kLogicalDpi / 72.0)); }

// The pixel size replaces the size UiFont(9) set, so heading and body heights are read in logical
// units once the painter is scaled.
QFont fontOfHeight(int height) {
    QFont font = UiFont(9);
    font.setPixelSize(height);
    return font;
}

} // namespace

// Pages needed for the targets of the before list, rounded up: no dialog or 0 targets give 0
// pages, 1 to kRowsPerPage targets give 1 page, and kRowsPerPage + 1 give 2.
int CZentrovaView::GetMaxPage() const {
    const int targets = m_pDlg != nullptr ? m_pDlg->GetBeforeList()->GetItemCount() : 0;
    return targets == 0 ? 0 : (targets - 1) / kRowsPerPage + 1;
}

// Print mode 1 asks for a landscape page once; switching to mode 2 keeps a second call from
// setting it again, and mode 0 makes printComparisonPage draw nothing.
void CZentrovaView::OnBeginPrinting(QPrinter &printer) {
    if (m_printMode == 1) {
        printer.setPageOrientation(QPageLayout::Landscape);
        m_printMode = 2;
    }
}

// Mode 2 is set first, so OnBeginPrinting keeps the printer's orientation. An empty output file
// name sends the table to the printer, and any other name writes a PDF there through printToFile.
// OnEndPrinting runs whatever the outcome. A failure is reported as cancelled when the progress
// says so, and otherwise with the printer's name or the file's reason.
bool CZentrovaView::PrintComparisonTable(QPrinter &printer, JIProgMsgBase &progress) {
    m_printMode = 2;
    const QString target = printer.outputFileName();
    CString reason;
    const bool printed = target.isEmpty() ? PrintDocument(printer, Run::Print, &progress)
                                          : printToFile(printer, target, progress, reason);
    OnEndPrinting();
    if (printed)
        return true;
    if (progress.IsCanceled()) {
        ReportChoice("比較表の出力を中止しました。");
    } else if (target.isEmpty()) {
        CString text;
        text.Format("比較表を印刷できませんでした。\nプリンタ「%s」に出力できません。",
                    ToCString(printer.printerName()).GetString());
        ReportFailure(text);
    } else {
        ReportFailure("比較表を書き込めませんでした。\n" + reason);
    }
    return false;
}

bool CZentrovaView::printToFile(QPrinter &printer, const QString &target, JIProgMsgBase &progress,
                                CString &reason) {
    // Qt's PDF writer reports no failed write (and writes nothing more once one failed), so the
    // table goes through a printer of its own to a temporary file, which replaces the target,
    // whole, only when it ends as a PDF ends. The temporary file is drawn in the temporary
    // folder, where one left by a program killed meanwhile does no harm.
    const CString path = FromQPath(target);
    const QString folder = QDir::tempPath();
    // Filled before anything can fail, so each early false below reports the temporary folder;
    // only a failed final write replaces it.
    reason.Format("一時フォルダ%sに書き込めないため、%sを作れません。",
                  FromQPath(folder).GetString(), path.GetString());
    QTemporaryFile temporary(folder + QStringLiteral("/zentrova-XXXXXX.pdf"));
    if (!temporary.open())
        return false;
    // Closed again at once, because only the unique name is wanted and the PDF printer opens the
    // file itself; QTemporaryFile still removes the file when it goes out of scope.
    temporary.close();
    QPrinter file(QPrinter::HighResolution);
    file.setOutputFormat(QPrinter::PdfFormat);
    file.setOutputFileName(temporary.fileName());
    CopyPageSettings(printer, file);
    QFile written(temporary.fileName());
    // The file is read only after PrintDocument has returned, since the PDF is complete only once
    // its painter has ended.
    if (!PrintDocument(file, Run::Print, &progress) || !written.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = written.readAll();
    // A PDF ends with %%EOF, trailing blanks aside; a file without it means the writer stopped,
    // and the target is then left as it was.
    if (!bytes.trimmed().endsWith("%%EOF"))
        return false;
    try {
        // modeCreate empties an existing target, which then receives the whole PDF in one write.
        CFile out(path, CFile::modeCreate | CFile::modeWrite);
        out.Write(bytes.constData(), static_cast<UINT>(bytes.size()));
        out.Close();
    } catch (const CFileException &e) {
        // Written, only not confirmed by the disk: said so, and the table is out.
        if (e.m_bInPlace) {
            ReportNotTaken(e.GetErrorMessage());
            return true;
        }
        reason = e.GetErrorMessage();
        return false;
    }
    return true;
}

// The temporary printer takes the paper, orientation, resolution and page range the user chose, so
// the file holds the pages the printer would have received.
void CZentrovaView::CopyPageSettings(const QPrinter &from, QPrinter &to) {
    to.setPageLayout(from.pageLayout());
    to.setResolution(from.resolution());
    to.setColorMode(from.colorMode());
    to.setFullPage(from.fullPage());
    to.setDocName(from.docName());
    to.setPrintRange(from.printRange());
    to.setFromTo(from.fromPage(), from.toPage());
}

// A preview or an all-pages run covers every page. A range of 2 to 9 with 5 pages prints 2 to 5. A
// range that starts past the last page draws nothing, but the painter is still begun and ended.
bool CZentrovaView::PrintDocument(QPrinter &printer, Run run, JIProgMsgBase *progress) {
    OnBeginPrinting(printer);
    const int maxPage = GetMaxPage();
    int first = 1;
    int last = maxPage;
    if (run == Run::Print && printer.printRange() == QPrinter::PageRange) {
        first = std::max(printer.fromPage(), 1);
        last = std::min(printer.toPage(), maxPage);
    }
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // The bar counts the pages of the run, and at least 1, so an empty run still starts a bar.
    if (progress != nullptr) {
        progress->ProgressInit(JGD_PROGRESS_TYPE{1});
        progress->SetProgressKind(JGD_PROGRESS_KIND{kProgressPages});
        progress->ProgressStart(std::max(last - first + 1, 1));
        progress->SetProgressMsg("比較表の出力中...");
    }
    bool drawn = true;
    // Only a real print run aborts the printer's job; either way drawn turns false, which ends the
    // loop and makes the result false.
    auto cancel = [&] {
        if (run == Run::Print)
            printer.abort();
        drawn = false;
    };
    // Pages are counted from 1 here and from 0 for printComparisonPage. A new sheet is begun
    // before each page but the first, since painter.begin already opened one.
    for (int page = first; page <= last && drawn; ++page) {
        // The page about to be drawn, out of the pages of the run.
        if (progress != nullptr && !progress->Progress(page - first + 1))
            cancel();
        else if (page > first && !printer.newPage())
            drawn = false;
        else
            printComparisonPage(painter, printer, page - 1);
    }
    // A cancel pressed while the last page was drawn counts as well.
    if (drawn && progress != nullptr && progress->CheckCancel())
        cancel();
    // ProgressTerm also runs after a cancel, so the bar closes on every path that started it.
    if (progress != nullptr)
        progress->ProgressTerm();
    // painter.end() runs even after a cancel; the result is false when it fails or when any page
    // was not drawn.
    return painter.end() && drawn;
}

// Nothing is drawn while the print mode is 0 or either list is empty.
void CZentrovaView::printComparisonPage(QPainter &painter, const QPrinter &printer, int pageIndex) {
    if (m_printMode == 0 || m_pDlg == nullptr || m_pDlg->GetBeforeList()->GetItemCount() == 0 ||
        m_pDlg->GetAfterList()->GetItemCount() == 0)
        return;
    const QPageLayout layout = printer.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    // The paper size and the printable origin, in logical units; the origin serves as the left and
    // top margin, and three times it as the right and bottom edge.
    const int PW = toLogical(paper.width());
    const int PH = toLogical(paper.height());
    const int OX = toLogical(printable.left());
    const int OY = toLogical(printable.top());
    // Eleven equal columns across the paper less four margins, and 40 row heights down it; e.g. PW
    // 7017 and OX 200 give w = 6217 / 11 = 565.
    const int w = (PW - 4 * OX) / kColumns;
    const int h = (PH - 4 * OY) / 40;
    // R lies at most 10 units right of OX + 11w (the division's remainder), and the third group
    // heading stretches to cover that gap.
    const int R = PW - 3 * OX;
    const int B = PH - 3 * OY;

    painter.save();
    // Converts logical units to printer dots; e.g. a 1200 dpi printer gives a scale of 2.
    const double scale = static_cast<double>(printer.resolution()) / kLogicalDpi;
    painter.scale(scale, scale);
    // A cosmetic pen, one dot wide at any scale, draws the cell lines.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    painter.setFont(fontOfHeight(kHeadingFontHeight));
    auto headed = [&](const QRect &box, const char *text) {
        painter.drawRect(box);
        drawFittedText(painter, box, text, Qt::AlignCenter);
    };
    // Each group heading is two row heights tall and four columns wide, and the third one
    // stretches to R.
    headed(QRect(OX, OY, 4 * w, 2 * h), "変換前");
    headed(QRect(OX + 4 * w, OY, 4 * w, 2 * h), "変換後");
    headed(QRect(OX + 8 * w, OY, R - (OX + 8 * w), 2 * h), "比較表");
    const char *const headings[kColumns] = {"点名",  "X座標", "Y座標",   "標高",    "点名", "X座標",
                                            "Y座標", "標高",  "X座標差", "Y座標差", "標高"};
    for (int column = 0; column < kColumns; ++column)
        headed(QRect(OX + column * w, OY + 2 * h, w, 2 * h), headings[column]);

    painter.setFont(fontOfHeight(kBodyFontHeight));
    const std::vector<Point *> &targets = m_pDlg->GetBeforeList()->GetPoints();
    // Rows start at kRowsPerPage * pageIndex; the loop stops after kRowsPerPage rows or at the
    // last target.
    const int firstIndex = kRowsPerPage * pageIndex;
    int tableBottom = B;
    for (int index = firstIndex; index < static_cast<int>(targets.size()); ++index) {
        const int k = index - firstIndex;
        // The first data row lies under the four row heights of headings.
        const int top = OY + 4 * h + k * h;
        const Point *p = targets[static_cast<std::size_t>(index)];
        // Both coordinates come from the before list's point; the after list only has to be
        // non-empty.
        const Coordinate tokyo = p->GetTokyoDatum();
        const Coordinate jgd = p->GetJGD2000(0);
        const CString cells[kColumns] = {p->GetName(),
                                         CoordText(tokyo.GetX()),
                                         CoordText(tokyo.GetY()),
                                         CoordText(tokyo.GetH()),
                                         p->GetName(),
                                         CoordText(jgd.GetX()),
                                         CoordText(jgd.GetY()),
                                         CoordText(jgd.GetH()),
                                         CoordText(jgd.GetX() - tokyo.GetX()),
                                         CoordText(jgd.GetY() - tokyo.GetY()),
                                         CoordText(jgd.GetH() - tokyo.GetH())};
        for (int column = 0; column < kColumns; ++column) {
            const QRect cell(OX + column * w, top, w, h);
            painter.drawRect(cell);
            // Name columns are indented by a tenth of the column from the left, and number columns
            // keep the same gap on the right.
            const bool name = column == 0 || column == 4;
            if (name)
                drawFittedText(painter, cell.adjusted(w / 10, 0, 0, 0), cells[column],
                               Qt::AlignLeft | Qt::AlignVCenter);
            else
                drawFittedText(painter, cell.adjusted(0, 0, -w / 10, 0), cells[column],
                               Qt::AlignRight | Qt::AlignVCenter);
        }
        // tableBottom closes the frame under the last row drawn; when the page holds no target it
        // stays at B.
        if (k == kRowsPerPage - 1 || index == static_cast<int>(targets.size()) - 1) {
            tableBottom = top + h;
            break;
        }
    }

    // A 10-unit pen, about 1/60 inch, draws the outer frame heavier than the cell lines.
    painter.setPen(QPen(Qt::black, 10));
    painter.drawRect(QRect(OX, OY, R - OX, tableBottom - OY));
    // The page number in the font the page started with, at the printer's own scale.
    painter.restore();
    CString page;
    page.Format("Page %d", pageIndex + 1);
    // After restore the painter works in printer dots again, so the logical box is multiplied by
    // scale; it takes the two row heights above B.
    const QRectF pageBox(OX * scale, (B - 2 * h) * scale, (R - OX) * scale, 2 * h * scale);
    painter.drawText(pageBox, Qt::AlignCenter, ToQString(page));
}

// Returns the pixel size the text was drawn with, and restores the painter's font before
// returning.
int CZentrovaView::drawFittedText(QPainter &painter, const QRect &rect, const CString &text,
                                  Qt::Alignment alignment) {
    QRect box = rect;
    // A tenth of the cell's height is kept clear above and below the text.
    const int margin = rect.height() / 10;
    box.setTop(box.top() + margin);
    box.setBottom(box.bottom() - margin);
    const QString shown = ToQText(text);
    const QFont original = painter.font();
    // Only text at least as wide as the box is shrunk. Each try lowers the pixel size by 1000/72
    // units (integer division) until the text fits or no positive size remains.
    if (painter.fontMetrics().horizontalAdvance(shown) >= box.width()) {
        const int n = ExDouble::round(std::abs(original.pixelSize()) / 1.3);
        for (int k = 1;; ++k) {
            const int height = (1000 * n - 1000 * k) / 72;
            if (height <= 0)
                break; // no positive height fits: the last one tried stays
            QFont smaller = original;
            smaller.setPixelSize(height);
            painter.setFont(smaller);
            if (painter.fontMetrics().horizontalAdvance(shown) < box.width())
                break;
        }
    }
    const int drawnWith = painter.font().pixelSize();
    painter.drawText(box, alignment | Qt::TextSingleLine, shown);
    painter.setFont(original);
    return drawnWith;
}
