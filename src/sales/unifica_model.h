// UnificaModel: Tf_unifica without its window. Three pages, "Unir/Juntar Mesas" (the sales of
// two open tables become one, on the second table), "Mover Mesa" (the sale of an open table
// goes to a free table, in the same or another zone) and "Mover líneas" (some lines of an open
// table, or part of a line's quantity, go to another table, open or free). Each page has two table choices (number
// and zone), a check button that validates them and shows the accept button, and the accept.
// The check reads the tables as they are when it is pressed; the accept reads them again under
// the state records' locks (TableMoves) and refuses what changed meanwhile, so a table another
// workstation took, charged or filled in between is never overwritten.
#pragma once

#include "line_picker.h"
#include "table_moves.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace korban::ui {
class MessageService;
}

namespace korban::sales {

class TerminalModel;

class UnificaModel {
public:
    enum class Page { Join, Move, Lines };
    enum class Which { First, Second };   // join: 1ª and 2ª table; move: origin and destination

    struct Choice {
        QString number;    // at most 3 digits
        int zone = 0;      // 1..4, 0 not chosen
        QString label;     // what was chosen, or what is missing
        bool focus = false;   // the number box should take the focus (after a refusal)
    };

    explicit UnificaModel(TerminalModel& terminal);

    // The zone buttons of each choice: shown for zones with tables, captioned with their names.
    bool zoneShown(int zone) const;
    QString zoneName(int zone) const;

    const Choice& choice(Page page, Which which) const;
    // Typed number (digits only, at most 3); emptying it forgets the zone. Hides the accept.
    void setNumber(Page page, Which which, const QString& text);
    // A zone button: checks the number against the zone's table count. Hides the accept.
    void chooseZone(Page page, Which which, int zone);

    // fcImageBtn1 / fcImageBtn12: true (and the accept shown) when the choice can be carried out.
    bool check(Page page);
    // Btn_aceptar / Btn_aceptar1: joins or moves; true when done.
    bool accept(Page page);
    bool acceptShown(Page page) const { return acceptShown_[index(page)]; }

    // "Mover líneas": the lines of the origin table's sale, read when its zone is chosen.
    using LineRow = LinePicker::Row;
    const std::vector<LineRow>& lines() const { return picker_.rows(); }
    // One unit more or less of a line (a fraction left over moves whole); all or nothing.
    void pick(int row, int delta);
    void pickAll(int row);

    std::function<void()> changed;

private:
    static int index(Page page) { return static_cast<int>(page); }
    void loadLines();
    Choice& at(Page page, Which which);
    TableRef ref(Page page, Which which) const;
    // Shows why a table cannot take part; false when it can.
    bool refuseBusy(const TableSeen& seen, const TableRef& table);
    void refused(const TableMoves::Result& result, Page page);
    void notify();

    TerminalModel& terminal_;
    ui::MessageService& messages_;
    TableMoves moves_;
    std::array<std::array<Choice, 2>, 3> choices_;
    std::array<bool, 3> acceptShown_{};
    // The tickets the check found, first and second (join) or origin (move, lines).
    std::array<std::int64_t, 2> checked_{};
    std::int64_t linesTicket_ = 0;   // the sale the rows were read from
    LinePicker picker_;
};

}  // namespace korban::sales
