/*
 * Turns a banded layout and a record source into pages. start() sorts the enabled bands by kind.
 * Each stepRecord() handles one record: it closes and reopens the groups whose keys changed, adds
 * to the running sums and prints the detail. finish() closes the open groups, prints the summary
 * and emits the last page. Bands are placed top-down at cursor_ and break to a new page when they
 * would reach past the page footer. Each finished page is moved into sink_, and the build can be
 * driven by time slices, by page count or in one call.
 */
#include "report_builder.h"

#include "display_mask.h"
#include "report_source.h"

#include <QElapsedTimer>

#include <cmath>

namespace korban::reports {
namespace {

// Tolerance for comparing millimetre positions, so a band that fits exactly is not pushed to the
// next page by rounding.
constexpr double kEpsilonMm = 0.001;

// "TB_ARTICULOS.FAMILIA" names the field FAMILIA of the report's table.
QString bareField(const QString& field) {
    const int dot = field.lastIndexOf('.');
    // Everything after the last dot, trimmed; a name without a dot is only trimmed.
    return (dot < 0 ? field : field.mid(dot + 1)).trimmed();
}

// Sums are kept as integer ten-thousandths: 12.34567 becomes 123457, so adding thousands of values
// collects no floating-point drift.
std::int64_t toUnits(double value) { return static_cast<std::int64_t>(std::llround(value * 10000.0)); }

}  // namespace

std::uint16_t RunResources::fontIndex(const FontSpec& font) {
    // Linear search: equal specs share one index, and each new font gets the next one.
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i] == font) return static_cast<std::uint16_t>(i);
    fonts.push_back(font);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

int RunResources::pictureIndex(const QImage& picture) {
    for (std::size_t i = 0; i < pictures.size(); ++i)
        if (pictures[i].cacheKey() == picture.cacheKey()) return static_cast<int>(i);
    pictures.push_back(picture);
    return static_cast<int>(pictures.size()) - 1;
}

ReportBuilder::ReportBuilder(ReportLayout& layout, ReportSource* source, QDate printDate, PageSink sink)
    : layout_(layout), source_(source), date_(printDate), sink_(std::move(sink)) {}

ReportBuilder::~ReportBuilder() = default;

bool ReportBuilder::buildFor(std::chrono::milliseconds budget) {
    QElapsedTimer timer;
    timer.start();
    // Each build entry point starts the run on first use.
    if (phase_ == Phase::NotStarted) start();
    while (phase_ == Phase::Records) {
        // Records are stepped in batches of 32 between timer checks, so a slice may overrun its
        // budget by up to one batch.
        for (int i = 0; i < 32 && phase_ == Phase::Records; ++i) stepRecord();
        if (timer.elapsed() >= budget.count()) break;
    }
    return finished();
}

bool ReportBuilder::buildPages(int pages) {
    if (phase_ == Phase::NotStarted) start();
    while (phase_ == Phase::Records && pagesOut_ < pages) stepRecord();
    return finished();
}

void ReportBuilder::buildAll() {
    if (phase_ == Phase::NotStarted) start();
    while (phase_ == Phase::Records) stepRecord();
}

void ReportBuilder::start() {
    // If several enabled bands share one single-use kind, the last one wins; group headers keep
    // layout order, outermost first.
    for (Band& band : layout_.bands) {
        if (!band.enabled) continue;
        switch (band.kind) {
        case BandKind::PageHeader: pageHeader_ = &band; break;
        case BandKind::Title: title_ = &band; break;
        case BandKind::ColumnHeader: columnHeader_ = &band; break;
        case BandKind::Detail: detail_ = &band; break;
        case BandKind::Summary: summary_ = &band; break;
        case BandKind::PageFooter: pageFooter_ = &band; break;
        case BandKind::GroupHeader: groups_.push_back({&band, nullptr, {}, false}); break;
        // Children are keyed by the lowercased parent name, so parent lookups ignore case, like
        // the footer match below.
        case BandKind::Child: children_.emplace(band.parent.toLower(), &band); break;
        case BandKind::GroupFooter: break;
        }
    }
    // Footers are matched in a second pass, so a footer may stand anywhere in the layout relative
    // to its header.
    for (Band& band : layout_.bands) {
        if (band.kind != BandKind::GroupFooter || !band.enabled) continue;
        for (Group& g : groups_)
            if (g.header->name.compare(band.parent, Qt::CaseInsensitive) == 0) g.footer = &band;
    }
    for (Band& band : layout_.bands)
        for (const Element& e : band.elements)
            if (e.kind == ElementKind::Expression) sums_[&e] = {};
    // The first page opens before any record, so a source without records still yields one page
    // with its headers, summary and footer.
    openPage();
    hasRecord_ = source_ && source_->first();
    phase_ = Phase::Records;
    if (!hasRecord_) finish();
}

void ReportBuilder::stepRecord() {
    if (!hasRecord_) {
        finish();
        return;
    }
    ++records_;
    // Which group level changes first: that level and every inner one close and open again.
    int changed = static_cast<int>(groups_.size());
    std::vector<QString> keys(groups_.size());
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        keys[i] = keyOf(groups_[i].header->groupExpression);
        if (changed == static_cast<int>(groups_.size()) && (!groups_[i].open || keys[i] != groups_[i].key))
            changed = static_cast<int>(i);
    }
    // Footers close innermost first and before the new record is added to the sums, so a footer's
    // totals cover only its own group's records.
    for (int i = static_cast<int>(groups_.size()) - 1; i >= changed; --i) {
        if (groups_[i].open && groups_[i].footer) printBand(*groups_[i].footer);
        groups_[i].open = false;
    }
    for (std::size_t i = changed; i < groups_.size(); ++i) {
        printBand(*groups_[i].header);
        groups_[i].key = keys[i];
        groups_[i].open = true;
    }
    // The sums include the current record before the detail prints, so a running total on the
    // detail counts it.
    accumulate();
    if (detail_) printBand(*detail_);
    // The next record is fetched now, so the following step knows whether to finish.
    hasRecord_ = source_->next();
}

void ReportBuilder::finish() {
    // Groups still open at the end close innermost first, as on a key change.
    for (int i = static_cast<int>(groups_.size()) - 1; i >= 0; --i)
        if (groups_[i].open && groups_[i].footer) printBand(*groups_[i].footer);
    if (summary_) printBand(*summary_);
    closePage();
    phase_ = Phase::Done;
}

void ReportBuilder::openPage() {
    // Page numbers are 1-based and count the emitted pages; the title band goes only on page 1.
    page_ = ReportPage{};
    page_.number = pagesOut_ + 1;
    page_.sizeMm = layout_.page.pageMm();
    cursor_ = layout_.page.marginsMm.top();
    pageOpen_ = true;
    // Headers are placed with breaking off, and bodyTop_ marks where the body starts, so printBand
    // never breaks a page that holds only headers.
    if (pageHeader_) printBand(*pageHeader_, false);
    if (page_.number == 1 && title_) printBand(*title_, false);
    if (columnHeader_) printBand(*columnHeader_, false);
    bodyTop_ = cursor_;
}

void ReportBuilder::closePage() {
    if (!pageOpen_) return;
    if (pageFooter_) {
        // The page footer sits at a fixed place above the bottom margin, wherever the body ended;
        // placeBand runs no beforePrint hook and no child bands.
        cursor_ = page_.sizeMm.height() - layout_.page.marginsMm.bottom() - pageFooter_->heightMm;
        placeBand(*pageFooter_);
    }
    pageOpen_ = false;
    ++pagesOut_;
    // The finished page is moved into the sink; the next openPage refills page_.
    sink_(std::move(page_));
}

double ReportBuilder::fitLimit() const {
    // The lowest point a body band may reach: page height minus the bottom margin minus any page
    // footer.
    return page_.sizeMm.height() - layout_.page.marginsMm.bottom() - (pageFooter_ ? pageFooter_->heightMm : 0.0);
}

void ReportBuilder::printBand(Band& band, bool allowBreak) {
    // A beforePrint hook returning false suppresses the band and its children without moving the
    // cursor.
    if (band.beforePrint && !band.beforePrint(band, source_)) return;
    // A band that does not fit goes to a new page, unless nothing but the page's own headers
    // stands on this one (a band taller than a page is printed and cut rather than looping).
    if (allowBreak && cursor_ + band.heightMm > fitLimit() + kEpsilonMm && cursor_ > bodyTop_ + kEpsilonMm) {
        closePage();
        openPage();
    }
    placeBand(band);
    // Children follow their parent, and each may break to a new page on its own.
    printChildren(band);
}

void ReportBuilder::placeBand(Band& band) {
    PrintedBand printed;
    printed.kind = band.kind;
    printed.topMm = cursor_;
    printed.heightMm = band.heightMm;
    printed.firstItem = static_cast<int>(page_.items.size());
    const double left = layout_.page.marginsMm.left();
    for (Element& element : band.elements) {
        if (!element.visible) continue;
        PageItem item = itemFor(element);
        // Empty text items are dropped, so a blank field leaves nothing on the page.
        if (item.type == ItemType::Text && item.text.isEmpty()) continue;
        // Element positions are band-relative; adding the left margin and the cursor turns them
        // into page positions in millimetres.
        item.mm.translate(left, cursor_);
        page_.items.push_back(std::move(item));
    }
    printed.itemCount = static_cast<int>(page_.items.size()) - printed.firstItem;
    page_.bands.push_back(printed);
    cursor_ += band.heightMm;
    // After printing, sums flagged resetAfterPrint restart at zero, so a group footer's total
    // covers one group.
    for (const Element& element : band.elements) {
        if (element.kind != ElementKind::Expression || !element.resetAfterPrint) continue;
        auto it = sums_.find(&element);
        if (it != sums_.end()) it->second = {};
    }
}

void ReportBuilder::printChildren(const Band& band) {
    const auto range = children_.equal_range(band.name.toLower());
    for (auto it = range.first; it != range.second; ++it) printBand(*it->second);
}

QString ReportBuilder::sumField(const Element& element) const {
    const QString text = element.field.trimmed();
    // For "Sum(TB.IMPORTE)", mid(4, size - 5) removes the four characters of "sum(" and the
    // closing parenthesis, and bareField leaves IMPORTE.
    if (text.startsWith(QStringLiteral("sum("), Qt::CaseInsensitive) && text.endsWith(')'))
        return bareField(text.mid(4, text.size() - 5));
    return {};
}

void ReportBuilder::accumulate() {
    for (auto& [element, acc] : sums_) {
        const int ref = elementReference(*element);
        // Only sum elements with a resolved field add to their totals; a record whose value is not
        // a number adds nothing.
        if (ref < 0 || sumField(*element).isEmpty()) continue;
        const std::optional<double> n = source_->number(ref);
        if (n) acc.units += toUnits(*n);
    }
}

// The field reference of an element, kept per element while its field stays the same.
int ReportBuilder::elementReference(const Element& element) {
    auto it = elementRefs_.find(&element);
    // The cached reference is reused only while the field text is unchanged, so a field edited
    // during the run, for example in beforePrint, is resolved again.
    if (it != elementRefs_.end() && it->second.first == element.field) return it->second.second;
    const QString sum = sumField(element);
    const int ref = reference(sum.isEmpty() ? element.field : sum);
    elementRefs_[&element] = {element.field, ref};
    return ref;
}

int ReportBuilder::reference(const QString& field) {
    // Keyed by the lowercased bare name, so "T.Campo" and "campo" share one resolve; an unresolved
    // name is cached as -1 as well.
    const QString key = bareField(field).toLower();
    auto it = references_.find(key);
    if (it != references_.end()) return it->second;
    const int ref = source_ ? source_->resolve(bareField(field)) : -1;
    references_.emplace(key, ref);
    return ref;
}

QString ReportBuilder::keyOf(const QString& field) {
    if (!source_) return {};
    const FieldValue v = source_->value(reference(field));
    // Numbers are compared as text with four decimals, so 2 and 2.0 give the same group key.
    return v.number ? QString::number(*v.number, 'f', 4) : v.text;
}

PageItem ReportBuilder::itemFor(Element& element) {
    PageItem item;
    item.mm = element.mm;
    item.align = element.align;
    item.font = resources_.fontIndex(element.font);
    switch (element.kind) {
    case ElementKind::Label:
        item.text = element.text;
        break;
    case ElementKind::DataField: {
        if (!source_) break;
        const FieldValue v = source_->value(elementReference(element));
        if (v.number) {
            // The element's own mask wins; otherwise the source's format for the field is used.
            const QString mask = element.mask.isEmpty() ? v.format : element.mask;
            item.text = FormatMask(mask, *v.number);
            item.number = v.number;
            item.mask = mask;
        } else {
            item.text = v.text;
        }
        break;
    }
    case ElementKind::Expression: {
        const auto it = sums_.find(&element);
        double value = 0;
        // A sum shows its accumulator scaled back from units. Any other expression shows the
        // field's number, or its text when it is not numeric, and 0 when there is no source.
        if (!sumField(element).isEmpty() && it != sums_.end()) {
            value = static_cast<double>(it->second.units) / 10000.0;
        } else if (source_) {
            const FieldValue v = source_->value(elementReference(element));
            if (!v.number) {
                item.text = v.text;
                break;
            }
            value = *v.number;
        }
        item.text = FormatMask(element.mask, value);
        item.number = value;
        item.mask = element.mask;
        break;
    }
    case ElementKind::SystemDate:
        item.text = element.text + date_.toString(QStringLiteral("dd/MM/yyyy"));
        break;
    case ElementKind::PageNumber:
        // page_.number is the page being built, so a page header shows the new page's number.
        item.text = element.text + QString::number(page_.number);
        break;
    case ElementKind::Picture:
        item.type = ItemType::Picture;
        // A null picture gets no picture index.
        if (!element.picture.isNull()) item.picture = resources_.pictureIndex(element.picture);
        break;
    case ElementKind::Line:
        item.type = ItemType::Line;
        break;
    case ElementKind::Frame:
        item.type = ItemType::Frame;
        break;
    }
    return item;
}

}  // namespace korban::reports
