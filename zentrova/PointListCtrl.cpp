/*
 * Shows points in a four-column table. PointListCtrl keeps the point pointers in m_points, and the
 * private model Rows keeps, row for row, a copy of each point's name and three coordinates,
 * formatted only when the view asks for them. Fill, AppendRow, SetRow and DeleteRow change
 * m_points first and then the model at the same position, and then emit rowsChanged, so the two
 * stay the same length. Column widths are fixed in the constructor and the name column is widened
 * on each resize. A tip shows the whole text of a cell that is cut off.
 */
#include "zentrova/PointListCtrl.h"

#include "platform/ui/QtText.h"
#include "veltrane/model/Point.h"
#include "zentrova/PointCsv.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <array>

// The rows as the points held them when each row was made; the texts are made when asked for.
class PointListCtrl::Rows : public QAbstractTableModel {
  public:
    // A copy taken when the row was made; later changes to the point do not show until Set or Fill
    // takes a new copy.
    struct Row {
        CString name;
        std::array<double, 3> xyh;
    };

    explicit Rows(Coords coords) : m_coords(coords) {}

    // Takes the Tokyo-datum or the whole-area JGD2000 coordinate, as chosen when the model was
    // made.
    Row RowOf(const Point &p) const {
        const Coordinate c = m_coords == TokyoDatum ? p.GetTokyoDatum() : p.GetJGD2000(0);
        return Row{p.GetName(), {c.GetX(), c.GetY(), c.GetH()}};
    }

    // The row and column are checked here, so an index outside the rows gives an empty text
    // instead of reading past m_rows.
    QString Text(std::size_t row, int column) const {
        if (row >= m_rows.size() || column < 0 || column > 3)
            return QString();
        if (column == 0)
            return ToQText(m_rows[row].name);
        return QString::fromLatin1(
            CoordText(m_rows[row].xyh[static_cast<std::size_t>(column - 1)]).GetString());
    }

    // Uses a model reset rather than row inserts, so the view drops its selection and rereads
    // every row at once.
    void Fill(const std::vector<Point *> &points) {
        beginResetModel();
        m_rows.clear();
        m_rows.reserve(points.size());
        for (const Point *p : points)
            m_rows.push_back(RowOf(*p));
        endResetModel();
    }

    void Append(const Point &p) {
        const int row = static_cast<int>(m_rows.size());
        beginInsertRows(QModelIndex(), row, row);
        m_rows.push_back(RowOf(p));
        endInsertRows();
    }

    // The row is not checked here; SetRow checks it first.
    void Set(int row, const Point &p) {
        m_rows[static_cast<std::size_t>(row)] = RowOf(p);
        emit dataChanged(index(row, 0), index(row, 3));
    }

    void Remove(int row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.erase(m_rows.begin() + row);
        endRemoveRows();
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : 4;
    }

    // Only display text and alignment are given; every other role gets an empty QVariant.
    QVariant data(const QModelIndex &index, int role) const override {
        if (!index.isValid())
            return QVariant();
        if (role == Qt::DisplayRole)
            return Text(static_cast<std::size_t>(index.row()), index.column());
        if (role == Qt::TextAlignmentRole)
            return alignment(index.column());
        return QVariant();
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        static const char *const headings[] = {"点名", "X座標", "Y座標", "標高"};
        if (orientation != Qt::Horizontal || section < 0 || section > 3)
            return QAbstractTableModel::headerData(section, orientation, role);
        if (role == Qt::DisplayRole)
            return ToQString(headings[section]);
        if (role == Qt::TextAlignmentRole)
            return alignment(section);
        return QVariant();
    }

    // Rows can be selected but not edited.
    Qt::ItemFlags flags(const QModelIndex &index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

  private:
    // Names on the left, numbers on the right.
    static QVariant alignment(int column) {
        return static_cast<int>((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
    }

    Coords m_coords;
    std::vector<Row> m_rows;
};

PointListCtrl::PointListCtrl(Coords coords, QWidget *parent)
    : QTableView(parent), m_rows(std::make_unique<Rows>(coords)) {
    setModel(m_rows.get());
    // Number columns 100 pixels wide, or as wide as the widest coordinate the program takes
    // needs in the dialog's font (with the cell's margins, its grid line and a little room), so
    // that no digit is ever cut off: six digits before the point, whichever digit is the widest.
    // The name column takes what they leave of the list (resizeEvent); a name cut off shows
    // whole in a tip.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Tries each digit in turn, as in "-666666.666", since which digit is widest depends on the
    // font.
    int widest = 0;
    for (char digit = '0'; digit <= '9'; ++digit) {
        const QString text = QLatin1Char('-') + QString(6, QLatin1Char(digit)) + QLatin1Char('.') +
                             QString(3, QLatin1Char(digit));
        widest = std::max(widest, fontMetrics().horizontalAdvance(text));
    }
    // Adds four margins plus 4 pixels of room; e.g. a widest text of 80 and a margin of 3 give
    // max(100, 96) = 100.
    m_numberWidth = std::max(100, widest + 4 * margin + 4);
    // The name column gets this width too, until the first resizeEvent gives it the rest of the
    // list.
    for (int column = 0; column < 4; ++column)
        setColumnWidth(column, m_numberWidth);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->hide();
    // Rows keep a fixed height of one line of text plus 4 pixels.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list is read-only, and the Tab key does not move between cells.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTabKeyNavigation(false);
}

PointListCtrl::~PointListCtrl() {
    // The view lets go of the model before the model goes.
    setModel(nullptr);
}

void PointListCtrl::resizeEvent(QResizeEvent *event) {
    QTableView::resizeEvent(event);
    // Room is kept for the vertical scroll bar, so the columns fit whether it shows or not.
    const int room = width() - 2 * frameWidth() - verticalScrollBar()->sizeHint().width();
    // E.g. width 500, frame 1 and a 17-pixel scroll bar give room 481; with number columns of 100
    // the name column gets 181, and never less than kLeastNameWidth.
    setColumnWidth(0, std::max(kLeastNameWidth, room - 3 * m_numberWidth));
}

void PointListCtrl::keyPressEvent(QKeyEvent *event) {
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) &&
        event->modifiers().testFlag(Qt::ControlModifier)) {
        // Ctrl+Tab moves forward, and Ctrl+Shift+Tab or Backtab moves back; when the focus cannot
        // move, the key goes to the table as usual.
        const bool next = key == Qt::Key_Tab && !event->modifiers().testFlag(Qt::ShiftModifier);
        if (focusNextPrevChild(next))
            return;
    }
    QTableView::keyPressEvent(event);
}

QString PointListCtrl::Text(int row, int column) const {
    // A negative row is stopped before the size_t conversion, where it would turn into a huge
    // index.
    return row < 0 ? QString() : m_rows->Text(static_cast<std::size_t>(row), column);
}

bool PointListCtrl::IsCut(int row, int column) const {
    if (row < 0 || row >= GetItemCount() || column < 0 || column > 3)
        return false;
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    // Compares the text plus the cell margin on both sides against the column width.
    return fontMetrics().horizontalAdvance(Text(row, column)) + 2 * margin > columnWidth(column);
}

bool PointListCtrl::viewportEvent(QEvent *event) {
    if (event->type() != QEvent::ToolTip)
        return QTableView::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QModelIndex index = indexAt(help->pos());
    if (index.isValid() && IsCut(index.row(), index.column()))
        QToolTip::showText(help->globalPos(), Text(index.row(), index.column()), viewport(),
                           visualRect(index));
    else
        QToolTip::hideText();
    // The tooltip event is taken here in every case, so the base class shows no tip of its own.
    return true;
}

Point *PointListCtrl::GetPoint(int row) const {
    return row >= 0 && row < GetItemCount() ? m_points[static_cast<std::size_t>(row)] : nullptr;
}

std::vector<int> PointListCtrl::GetSelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows gives the rows in no promised order, so they are sorted for callers that take
    // the first.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int PointListCtrl::GetFirstSelectedRow() const {
    const std::vector<int> rows = GetSelectedRows();
    return rows.empty() ? -1 : rows.front();
}

void PointListCtrl::Fill(const std::vector<Point *> &points) {
    // m_points and the model both change before rowsChanged is emitted, so connected slots see
    // both at the new size.
    m_points = points;
    m_rows->Fill(points);
    emit rowsChanged();
}

void PointListCtrl::AppendRow(Point *p) {
    m_points.push_back(p);
    m_rows->Append(*p);
    emit rowsChanged();
}

void PointListCtrl::SetRow(int row, Point *p) {
    if (row < 0 || row >= GetItemCount())
        return;
    m_points[static_cast<std::size_t>(row)] = p;
    m_rows->Set(row, *p);
    emit rowsChanged();
}

void PointListCtrl::DeleteRow(int row) {
    if (row < 0 || row >= GetItemCount())
        return;
    m_points.erase(m_points.begin() + row);
    m_rows->Remove(row);
    emit rowsChanged();
}

// An empty Fill, so the model is reset and rowsChanged is emitted as well.
void PointListCtrl::DeleteAllItems() { Fill({}); }
