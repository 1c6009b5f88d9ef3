/*
 * Finds bands and elements by name and builds the common kinds of element. Lookups return pointers
 * into the layout's own vectors, so a pointer holds only while no band or element is added or
 * removed. dataField and sumOf start from label and then set kind, field and mask.
 */
#include "report_layout.h"

namespace korban::reports {

Element* Band::element(const QString& elementName) {
    for (Element& e : elements)
        if (e.name.compare(elementName, Qt::CaseInsensitive) == 0) return &e;
    return nullptr;
}

Band* ReportLayout::band(const QString& bandName) {
    for (Band& b : bands)
        if (b.name.compare(bandName, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

Element* ReportLayout::element(const QString& elementName) {
    for (Band& b : bands)
        if (Element* e = b.element(elementName)) return e;
    return nullptr;
}

Element label(const QString& name, const QString& caption, double x, double y, double w, double h, HAlign align,
              FontSpec font) {
    Element e;
    e.name = name;
    e.kind = ElementKind::Label;
    e.text = caption;
    e.mm = QRectF(x, y, w, h);
    e.align = align;
    e.font = font;
    return e;
}

Element dataField(const QString& name, const QString& field, double x, double y, double w, double h, HAlign align,
                  const QString& mask, FontSpec font) {
    Element e = label(name, {}, x, y, w, h, align, font);
    e.kind = ElementKind::DataField;
    e.field = field;
    e.mask = mask;
    return e;
}

Element sumOf(const QString& name, const QString& field, double x, double y, double w, double h, const QString& mask,
              bool resetAfterPrint, FontSpec font) {
    Element e = label(name, {}, x, y, w, h, HAlign::Right, font);
    e.kind = ElementKind::Expression;
    // The field is wrapped as an expression, e.g. field "X" gives "sum(X)"; sums are always
    // right-aligned.
    e.field = QStringLiteral("sum(%1)").arg(field);
    e.mask = mask;
    e.resetAfterPrint = resetAfterPrint;
    return e;
}

}  // namespace korban::reports
