/*
 * Builds a ZResult from the sale lines of a period. ComputeZ hands WalkPeriod two callbacks: one
 * for each file, which binds the needed fields once through startFile, and one for each line,
 * which calls add. add groups lines by article code into rows, keeps the descriptive fields of the
 * first line met and adds units and amounts into the row's class columns and into the class
 * totals. finish sorts the rows by code and moves them, with the period, into the returned result.
 */
#include "z_summary.h"

#include "line_class.h"

#include "store/tzdbf.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace korban::cash {
namespace {

// The fields a Z reads, found once per file instead of by name on every line.
struct LineFields {
    // All the fields are bound at construction, so each name is looked up once per file.
    explicit LineFields(store::TTzDbf& t)
        : codigo(t.FieldByName("CODIGO")),
          referencia(t.FieldByName("REFERENCIA")),
          descripcio(t.FieldByName("DESCRIPCIO")),
          familia(t.FieldByName("FAMILIA")),
          iva(t.FieldByName("IVA")),
          cantidad(t.FieldByName("CANTIDAD")),
          importe(t.FieldByName("IMPORTE_EU")),
          conPropio(t.FieldByName("CON_PROPIO")),
          invitacion(t.FieldByName("INVITACION")),
          prestamo(t.FieldByName("PRESTAMO")) {}

    // These are references into the current table's fields, valid only while that file is the one
    // being read; startFile rebinds them for each new file.
    store::TTzField &codigo, &referencia, &descripcio, &familia, &iva, &cantidad, &importe;
    store::TTzField &conPropio, &invitacion, &prestamo;
};

class ZBuilder {
public:
    // emplace replaces the previous file's bindings; add dereferences fields_, so startFile must
    // run before the first add.
    void startFile(store::TTzDbf& line) { fields_.emplace(line); }

    void add() {
        const LineFields& f = *fields_;
        const std::int64_t code = f.codigo.AsInteger();
        // index_ maps each article code to its row position; try_emplace stores rows_.size() only
        // for a new code, which is exactly where the pushed row lands. For example, codes 7, 3, 7
        // create rows 0 and 1, and the third line adds into row 0.
        auto [it, isNew] = index_.try_emplace(code, rows_.size());
        if (isNew) rows_.push_back(firstLine(f, code));
        ZRow& row = rows_[it->second];
        const LineClass kind = ClassOfLine(f.conPropio.AsString(), f.invitacion.AsString(), f.prestamo.AsString());
        // The row is created before the class check, so an article whose lines are all unclassed
        // still gets a row with zero sums.
        if (kind == LineClass::None) return;
        // Quantity and amount are read as text and parsed into Money.
        const Money units = Money::parse(f.cantidad.AsString());
        const Money amount = Money::parse(f.importe.AsString());
        switch (kind) {
            case LineClass::Sale:
                row.UDS_CDTO += units;
                row.TT_CDTO_EU += amount;
                result_.sales += amount;
                break;
            case LineClass::InternalConsumption:
                row.UDS_CON += units;
                row.CON_PROPIO += amount;
                result_.consumption += amount;
                break;
            case LineClass::Invitation:
                row.UDS_INVI += units;
                row.INVITACION += amount;
                result_.invitations += amount;
                break;
            case LineClass::None: break;
        }
    }

    ZResult finish(const Period& period) {
        // Rows were appended in order of first appearance and are sorted here by numeric code,
        // after which the positions stored in index_ no longer match.
        std::sort(rows_.begin(), rows_.end(), [](const ZRow& a, const ZRow& b) { return a.CODIGO < b.CODIGO; });
        result_.period = period;
        result_.rows = std::move(rows_);
        // result_ is moved out, leaving the builder without its rows.
        return std::move(result_);
    }

private:
    static ZRow firstLine(const LineFields& f, std::int64_t code) {
        ZRow row;
        row.CODIGO = code;
        row.R_CODIGO = std::to_string(code);
        row.REFERENCIA = f.referencia.AsString();
        row.DESCRIPCIO = f.descripcio.AsString();
        row.FAMILIA = static_cast<int>(f.familia.AsInteger());
        row.IVA = static_cast<int>(f.iva.AsInteger());
        return row;
    }

    std::optional<LineFields> fields_;
    std::unordered_map<std::int64_t, std::size_t> index_;
    std::vector<ZRow> rows_;
    ZResult result_;
};

}  // namespace

// Only the sales units are summed; consumption and invitation units do not count.
Money ZResult::salesUnits() const {
    Money units;
    for (const ZRow& row : rows) units += row.UDS_CDTO;
    return units;
}

ZResult ComputeZ(data::TDM_TABLAS& dm, const Period& period) {
    ZBuilder z;
    WalkPeriod(dm, kSaleLinesByDate, period, [&z](store::TTzDbf&) { z.add(); },
               [&z](store::TTzDbf& file) { z.startFile(file); });
    return z.finish(period);
}

}  // namespace korban::cash
