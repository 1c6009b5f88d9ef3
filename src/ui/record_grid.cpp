/*
 * Shows a read-only window of a table's records and keeps it in step with a bound handle. The
 * handle's events reach dataEvent, which either moves the highlight within the rows already read
 * or marks them stale. Every accessor and paintEvent calls refreshIfStale, so fetch runs once per
 * batch of events rather than once per event. fetch reads through reader(), a second read-only
 * cursor on the same file kept in the handle's tag and filter, so reading never moves the handle.
 * A mouse press moves the handle to the touched row's record and emits rowTouched.
 */
#include "record_grid.h"

#include "number_format.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace korban::ui {

using store::DataEvent;
using store::DataSetState;
using store::TTzDbf;

namespace {

// Pixel height of the title band; row positions, the minimum height, visibleRows and hit testing
// all start below it.
constexpr int kHeaderHeight = 30;

// The text a field shows in a grid: amounts with the Spanish separators, the rest as stored.
QString fieldText(TTzDbf& t, const QString& name) {
    // An unknown field name gives an empty cell rather than failing.
    store::TTzField* f = t.FindField(name.toStdString());
    if (!f) return {};
    const bool number = f->DataType() == store::FieldType::Numeric || f->DataType() == store::FieldType::Float;
    // Only numeric or float fields with decimals go through formatAmount; a null one, or one with
    // no decimals, falls through to AsString and shows as stored.
    if (number && f->Decimals() > 0 && !f->IsNull()) return formatAmount(f->AsFloat(), f->Decimals());
    // Memo fields always show empty rather than their content.
    if (f->DataType() == store::FieldType::Memo) return {};
    return QString::fromStdString(f->AsString());
}

}  // namespace

RecordGrid::RecordGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    // Room for the header and two rows at the default 34-pixel row height: 30 + 2 * 34 = 94
    // pixels.
    setMinimumHeight(kHeaderHeight + 2 * rowHeight_);
    // paintEvent fills the whole rect before drawing, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// Unbinding removes the listener, whose lambda captures this, so the handle cannot call back into
// a destroyed grid.
RecordGrid::~RecordGrid() { setDataSet(nullptr); }

void RecordGrid::setDataSet(TTzDbf* dataSet) {
    // The old handle's listener goes before rebinding; a listener id of 0 means none is
    // registered.
    if (dataSet_ && listener_) dataSet_->RemoveDataListener(listener_);
    dataSet_ = dataSet;
    listener_ = 0;
    if (dataSet_) listener_ = dataSet_->AddDataListener([this](DataEvent e) { dataEvent(e); });
    reload();
}

void RecordGrid::setColumns(std::vector<GridColumn> columns) {
    columns_ = std::move(columns);
    // Underline marks are column indexes, which mean nothing for the new list.
    underlined_.clear();
    reload();
}

void RecordGrid::setColumnTitle(int column, const QString& title, bool underlined) {
    if (column < 0 || column >= static_cast<int>(columns_.size())) return;
    columns_[column].title = title;
    // Removing before pushing keeps each index in underlined_ at most once.
    underlined_.erase(std::remove(underlined_.begin(), underlined_.end(), column), underlined_.end());
    if (underlined) underlined_.push_back(column);
    update();
}

void RecordGrid::setRowHeight(int pixels) {
    // Heights below 20 pixels are raised to 20.
    rowHeight_ = std::max(pixels, 20);
    reload();
}

// At least one row even when the widget is shorter than header plus a row; a height of 200 with
// 34-pixel rows gives (200 - 30) / 34 = 5.
int RecordGrid::visibleRows() const { return std::max(1, (height() - kHeaderHeight) / rowHeight_); }

void RecordGrid::markStale() {
    stale_ = true;
    update();
}

void RecordGrid::refreshIfStale() const {
    // const_cast lets the const accessors fill the row cache lazily.
    if (stale_) const_cast<RecordGrid*>(this)->fetch();
}

QString RecordGrid::cellText(int row, int column) const {
    refreshIfStale();
    if (row < 0 || row >= rowCount() || column < 0 || column >= static_cast<int>(columns_.size())) return {};
    return rows_[row].cells[column];
}

QColor RecordGrid::rowTextColor(int row) const {
    refreshIfStale();
    return row >= 0 && row < rowCount() ? rows_[row].color : QColor();
}

std::uint32_t RecordGrid::rowRecNo(int row) const {
    refreshIfStale();
    return row >= 0 && row < rowCount() ? rows_[row].recno : 0;
}

void RecordGrid::reload() { markStale(); }

void RecordGrid::dataEvent(DataEvent event) {
    // fetching_ keeps events raised while fetch reads from re-entering it.
    if (fetching_ || !dataSet_) return;
    // Where the handle browses now: the rows are read around it even if it inserts by then.
    if (dataSet_->State() == DataSetState::Browse) anchor_ = dataSet_->IsEmpty() ? 0 : dataSet_->RecNo();
    switch (event) {
        case DataEvent::Scrolled: {
            // A scroll to a record already in the window only moves the highlight; anything else
            // (stale rows, record outside the window, empty table) reads the window again.
            const auto at = std::find_if(rows_.begin(), rows_.end(),
                                         [&](const Row& r) { return r.recno == dataSet_->RecNo(); });
            if (!stale_ && at != rows_.end() && !dataSet_->IsEmpty()) {
                currentRow_ = static_cast<int>(at - rows_.begin());
                update();
                updateAccessibleName();
                return;
            }
            markStale();
            return;
        }
        case DataEvent::RecordChanged:
            // An edit of the current record rereads only that row, from the handle, so unsaved
            // values show; in other states the change waits for StateChanged or DataSetChanged.
            if (!stale_ && dataSet_->State() == DataSetState::Edit && currentRow_ >= 0 && currentRow_ < rowCount()) {
                rows_[currentRow_] = readRow(*dataSet_);
                update();
            }
            return;
        case DataEvent::StateChanged:
        case DataEvent::DataSetChanged: markStale(); return;
    }
}

// cells stay parallel to columns_; a column's text function wins over its field name.
RecordGrid::Row RecordGrid::readRow(TTzDbf& t) const {
    Row row;
    row.recno = t.RecNo();
    for (const GridColumn& c : columns_) row.cells.push_back(c.text ? c.text(t) : fieldText(t, c.field));
    if (rowColor_) row.color = rowColor_(t);
    return row;
}

TTzDbf* RecordGrid::reader() {
    // Without an open, non-exclusive handle the reader is dropped, so the next call builds a fresh
    // one.
    if (!dataSet_ || !dataSet_->Active() || dataSet_->Exclusive()) {
        reader_.reset();
        return nullptr;
    }
    TTzDbf& t = *dataSet_;
    // A handle switched to another file gets a new reader.
    if (reader_ && reader_->DbfFileName != t.DbfFileName) reader_.reset();
    if (!reader_) {
        // Built once per file: read-only, never creating the file, with the handle's language and
        // deleted-record setting.
        reader_ = std::make_unique<TTzDbf>(t.Name());
        reader_->DbfFileName = t.DbfFileName;
        reader_->CreateIfNotFound = false;
        reader_->ReadOnly = true;
        reader_->TableLang = t.TableLang;
        reader_->HideDeletedRecs = t.HideDeletedRecs;
        // Calculated columns are filled by the handle's own rule, run on the reader's record.
        for (int i = 0; i < t.FieldCount(); ++i) {
            const store::TTzField& f = t.Fields(i);
            if (f.Kind() == store::FieldKind::Calculated)
                reader_->AddCalculatedField(f.FieldName(), f.DataType(), f.Size(), f.Decimals());
        }
        // The handle's calculation callback is shared, so calculated cells come out as they would
        // on the handle.
        reader_->OnCalcFields = t.OnCalcFields;
        reader_->Open();
    }
    // Settings the handle can change between fetches are reapplied every call; the scope is
    // cleared here because fetch sets it again only when the handle has one.
    reader_->HideDeletedRecs = t.HideDeletedRecs;
    reader_->SetWhileTo("");
    reader_->SetOrderToTag(t.ActiveTag());
    if (reader_->Filter() != t.Filter()) reader_->SetFilterTo(t.Filter());
    return reader_.get();
}

// Reads the window of rows around the current record: as many before it as the highlight had
// above it, then forward to fill the grid.
void RecordGrid::fetch() {
    // Cleared first, so accessors called while fetching do not start another fetch.
    stale_ = false;
    TTzDbf* r = dataSet_ && !dataSet_->IsEmpty() ? reader() : nullptr;
    const bool inserting = r && dataSet_->State() == DataSetState::Insert;
    // While inserting, the new record has no stored position, so the window is read around
    // anchor_, the last record browsed.
    const std::uint32_t current = r && !inserting ? dataSet_->RecNo() : anchor_;
    // No reader, no record to centre on, or a record the reader cannot reach leaves an empty grid
    // with no highlight.
    if (!r || current == 0 || !r->Go(current)) {
        rows_.clear();
        currentRow_ = -1;
        update();
        updateAccessibleName();
        return;
    }
    // The try/catch resets fetching_ before rethrowing, so a failed read does not leave the grid
    // ignoring events.
    fetching_ = true;
    try {
        if (!dataSet_->WhileText().empty()) r->SetWhileTo(dataSet_->WhileText());
        const int visible = visibleRows();
        // Steps back as many records as the highlight had rows above it, clamped to the window, so
        // the highlight keeps its screen row; the negated MoveBy result is the distance actually
        // moved, e.g. highlight on row 3 near the top may move only 2, so back = 2.
        int back = -r->MoveBy(-std::clamp(currentRow_, 0, visible - 1));
        rows_.clear();
        for (int i = 0; i < visible; ++i) {
            rows_.push_back(readRow(*r));
            // Stops early when the reader can move no further.
            if (i + 1 < visible && r->MoveBy(1) == 0) break;
        }
        // Near the end of the file the window is filled from above, so a record just added
        // (the last one) shows under the ones before it rather than alone at the top.
        const int missing = visible - rowCount();
        // With 8 visible rows and only 5 read, missing = 3: the reader returns to the first row,
        // steps back up to 3, reads those rows and prepends them, and back grows by the same count
        // so it still points at the current record.
        if (missing > 0 && r->Go(rows_.front().recno)) {
            const int above = -r->MoveBy(-missing);
            std::vector<Row> more;
            for (int i = 0; i < above; ++i, r->MoveBy(1)) more.push_back(readRow(*r));
            rows_.insert(rows_.begin(), more.begin(), more.end());
            back += above;
        }
        anchor_ = current;
        // No highlight while inserting.
        currentRow_ = inserting ? -1 : back;
        // If the computed row does not hold the current record, it is searched for by number; -1
        // when it is not in the window.
        if (currentRow_ >= rowCount() || (currentRow_ >= 0 && rows_[currentRow_].recno != current)) {
            const auto at = std::find_if(rows_.begin(), rows_.end(), [&](const Row& row) { return row.recno == current; });
            currentRow_ = at == rows_.end() ? -1 : static_cast<int>(at - rows_.begin());
        }
        // The edited row shows the handle's unsaved values instead of the stored ones.
        if (!inserting && dataSet_->State() == DataSetState::Edit && currentRow_ >= 0)
            rows_[currentRow_] = readRow(*dataSet_);
    } catch (...) {
        fetching_ = false;
        throw;
    }
    fetching_ = false;
    update();
    updateAccessibleName();
}

// Fixed widths are kept and zero-width columns share what is left inside the 2-pixel border: width
// 702 with columns 200, 0, 100 gives the middle one 702 - 2 - 300 = 400.
std::vector<int> RecordGrid::columnWidths() const {
    std::vector<int> widths;
    int fixed = 0, flexible = 0;
    for (const GridColumn& c : columns_) {
        widths.push_back(c.width);
        fixed += c.width;
        flexible += c.width == 0;
    }
    // Never negative, so shared columns get 0 when fixed ones overflow.
    const int left = std::max(0, width() - 2 - fixed);
    for (int& w : widths)
        if (w == 0) w = flexible ? left / flexible : 0;
    return widths;
}

void RecordGrid::paintEvent(QPaintEvent*) {
    // Rows are brought up to date before drawing.
    refreshIfStale();
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Base));
    const std::vector<int> widths = columnWidths();
    QFont headerFont = font();
    headerFont.setBold(true);
    p.fillRect(QRect(0, 0, width(), kHeaderHeight), QColor(214, 223, 235));
    int x = 1;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        QFont f = headerFont;
        // Columns listed in underlined_ draw their title underlined.
        f.setUnderline(std::find(underlined_.begin(), underlined_.end(), static_cast<int>(c)) != underlined_.end());
        p.setFont(f);
        p.setPen(QColor(20, 32, 90));
        p.drawText(QRect(x + 4, 0, widths[c] - 8, kHeaderHeight), Qt::AlignCenter, columns_[c].title);
        p.setPen(QColor(160, 170, 190));
        // Each column's separator runs the full height, through header and rows.
        p.drawLine(x + widths[c] - 1, 0, x + widths[c] - 1, height());
        x += widths[c];
    }
    // The highlight shows only while browsing; during insert or edit no row is highlighted.
    const bool browsing = dataSet_ && dataSet_->State() == DataSetState::Browse;
    p.setFont(font());
    for (int r = 0; r < rowCount(); ++r) {
        const QRect line(0, kHeaderHeight + r * rowHeight_, width(), rowHeight_);
        const bool current = browsing && r == currentRow_;
        if (current) p.fillRect(line, palette().color(QPalette::Highlight));
        else if (r % 2) p.fillRect(line, QColor(244, 246, 250));
        QColor text = rows_[r].color.isValid() ? rows_[r].color : palette().color(QPalette::Text);
        // A row with its own colour keeps it, lightened, on the highlight; otherwise the palette's
        // highlighted text colour is used.
        if (current) text = rows_[r].color.isValid() ? rows_[r].color.lighter(170) : palette().color(QPalette::HighlightedText);
        p.setPen(text);
        x = 1;
        for (std::size_t c = 0; c < columns_.size(); ++c) {
            p.drawText(QRect(x + 6, line.top(), widths[c] - 12, rowHeight_), columns_[c].align | Qt::AlignVCenter,
                       rows_[r].cells[c]);
            x += widths[c];
        }
    }
    p.setPen(QColor(120, 136, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void RecordGrid::mousePressEvent(QMouseEvent* event) {
    // The y check on the next line is needed because integer division truncates toward zero: y =
    // 10 gives (10 - 30) / 34 = 0, the first row.
    const int row = (event->position().toPoint().y() - kHeaderHeight) / rowHeight_;
    if (event->position().y() < kHeaderHeight || row < 0 || row >= rowCount() || !dataSet_) return;
    // Touches are ignored while the handle inserts or edits.
    if (dataSet_->State() != DataSetState::Browse) return;
    const std::uint32_t recno = rows_[row].recno;
    // The highlight is set before Go, so the Scrolled event that follows finds the same row and
    // only repaints.
    currentRow_ = row;
    dataSet_->Go(recno);
    emit rowTouched(recno);
}

// A new height changes visibleRows, so the window is read again.
void RecordGrid::resizeEvent(QResizeEvent*) { markStale(); }

// The description is the current row's non-blank cells, trimmed and joined by ", ", or empty with
// no current row.
void RecordGrid::updateAccessibleName() {
    QStringList cells;
    if (currentRow_ >= 0 && currentRow_ < rowCount())
        for (const QString& c : rows_[currentRow_].cells)
            if (!c.trimmed().isEmpty()) cells << c.trimmed();
    setAccessibleDescription(cells.join(QStringLiteral(", ")));
}

}  // namespace korban::ui
