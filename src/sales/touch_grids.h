// The families and articles touch grids of the order screen as data: the families in the order
// of their short description (TEMP_FAMILIAS, tag Datos_3), 3 x 4 to a page, and the articles of
// the chosen family that are shown on the terminal (TEMP_ARTICULOS, tag Datos_a7, filtered to
// "familia=<code> .AND. MOSTRAR='S'"), 3 x 5 to a page, each with its caption and the picture
// bytes of its memo. Pages move by a whole grid. Owned by TerminalModel; the two handles are
// the terminal's views, opened by it.
#pragma once

#include "data/tdm_tablas.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace korban::sales {

struct TouchItem {
    std::int64_t code = 0;
    QString caption;
    std::string picture;   // the bytes of an image file, empty when there is none
};

class TouchGrids {
public:
    static constexpr int kFamilyCells = 12;
    static constexpr int kArticleCells = 15;

    explicit TouchGrids(data::TDM_TABLAS& tables);

    // Orders the views and shows the first family's articles (the family handler attached).
    void attach();
    const std::vector<TouchItem>& families() const { return families_; }
    const std::vector<TouchItem>& articles() const { return articles_; }
    std::int64_t family() const { return family_; }

    void firstFamily();
    void selectFamily(std::int64_t code);
    void pageFamilies(int direction);   // -1 up, +1 down
    void pageArticles(int direction);

private:
    void readFamilies();
    void readArticles();
    void filterArticles();
    static std::vector<TouchItem> page(store::TTzDbf& view, std::uint32_t& top, int cells, const char* codeField,
                                       const char* captionField);
    static void movePage(store::TTzDbf& view, std::uint32_t& top, int cells, int direction);

    data::TDM_TABLAS& tables_;
    std::vector<TouchItem> families_, articles_;
    std::uint32_t familyTop_ = 0, articleTop_ = 0;
    std::int64_t family_ = 0;
};

}  // namespace korban::sales
