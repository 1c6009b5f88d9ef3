/*
 * Keeps one page of families and one page of the current family's articles, read from the two
 * table views into TouchItem lists. firstFamily and selectFamily set the family. filterArticles
 * then narrows the articles view to that family and restarts its page. Each paging call moves a
 * remembered top record before rereading its list. A top of 0 means no page: nothing is read and
 * paging does nothing.
 */
#include "touch_grids.h"

#include <cstdlib>

namespace korban::sales {

using store::TTzDbf;

TouchGrids::TouchGrids(data::TDM_TABLAS& tables) : tables_(tables) {}

void TouchGrids::attach() {
    if (tables_.TEMP_FAMILIAS.Active()) tables_.TEMP_FAMILIAS.SetOrderToTag("Datos_3");
    if (tables_.TEMP_ARTICULOS.Active()) tables_.TEMP_ARTICULOS.SetOrderToTag("Datos_a7");
    firstFamily();
}

void TouchGrids::firstFamily() {
    TTzDbf& f = tables_.TEMP_FAMILIAS;
    familyTop_ = 0;
    if (!f.Active()) return;
    f.First();
    // RecNo of the first record in the view's order, not necessarily record 1. A code that is not
    // numeric parses as 0 through atoll.
    familyTop_ = f.IsEmpty() ? 0 : f.RecNo();
    family_ = f.IsEmpty() ? 0 : std::atoll(f.FieldByName("CODIGO_F").AsString().c_str());
    readFamilies();
    filterArticles();
}

void TouchGrids::selectFamily(std::int64_t code) {
    family_ = code;
    filterArticles();
}

// Nothing changes while the families view is empty.
void TouchGrids::filterArticles() {
    TTzDbf& a = tables_.TEMP_ARTICULOS;
    if (!a.Active() || !tables_.TEMP_FAMILIAS.Active() || tables_.TEMP_FAMILIAS.IsEmpty()) return;
    // For family 12 the filter reads "familia=12 .AND. MOSTRAR='S'". The articles page restarts at
    // the first matching record.
    a.SetFilterTo("familia=" + std::to_string(family_) + " .AND. MOSTRAR='S'");
    a.First();
    articleTop_ = a.IsEmpty() ? 0 : a.RecNo();
    readArticles();
}

void TouchGrids::pageFamilies(int direction) {
    movePage(tables_.TEMP_FAMILIAS, familyTop_, kFamilyCells, direction);
    readFamilies();
}

void TouchGrids::pageArticles(int direction) {
    movePage(tables_.TEMP_ARTICULOS, articleTop_, kArticleCells, direction);
    readArticles();
}

void TouchGrids::readFamilies() { families_ = page(tables_.TEMP_FAMILIAS, familyTop_, kFamilyCells, "CODIGO_F", "FAM_CTA"); }

void TouchGrids::readArticles() {
    articles_ = page(tables_.TEMP_ARTICULOS, articleTop_, kArticleCells, "CODIGO", "DESC_CTA");
}

// A page of the view from its top record, in the view's order and filter.
std::vector<TouchItem> TouchGrids::page(TTzDbf& view, std::uint32_t& top, int cells, const char* codeField,
                                        const char* captionField) {
    std::vector<TouchItem> items;
    if (!view.Active() || top == 0 || !view.Go(top)) return items;
    for (int i = 0; i < cells; ++i) {
        TouchItem item;
        item.code = std::atoll(view.FieldByName(codeField).AsString().c_str());
        item.caption = QString::fromStdString(view.FieldByName(captionField).AsString());
        item.picture = view.FieldByName("PICTURE").AsBytes();
        items.push_back(std::move(item));
        // Stops once no further record exists, so the last page can hold fewer items than cells.
        if (view.MoveBy(1) == 0) break;
    }
    return items;
}

// A page further keeps its top when there is nothing after the page shown; a page back stops
// at the first record.
void TouchGrids::movePage(TTzDbf& view, std::uint32_t& top, int cells, int direction) {
    if (!view.Active() || top == 0 || !view.Go(top)) return;
    if (direction > 0) {
        // The top moves only when MoveBy reports that all cells records were stepped over.
        // Otherwise the page shown stays as it is.
        if (view.MoveBy(cells) == cells) top = view.RecNo();
    } else {
        // Backward, the new top is wherever MoveBy stopped, so a shorter move still becomes the
        // top.
        view.MoveBy(-cells);
        top = view.RecNo();
    }
}

}  // namespace korban::sales
