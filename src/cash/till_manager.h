// TillManager: the manager's till window (TF_resultado) without its widgets: every till of the
// year in date order with one selected, opening the working date's till in place, closing,
// the float and the closed mark edited in the list, the refresh with the sales by payment
// method, the count with card vouchers, the "RESUMEN CAJA" printout and the list of tills
// between two dates. The window's grid, tabs and buttons show what it holds and forward
// every touch and edit to it.
#pragma once

#include "till_session.h"

namespace korban::cash {

class TillManager : public TillSession {
public:
    explicit TillManager(TillContext context) : TillSession(std::move(context), true) {}

    // FormCreate: opens the tables, reads every till and selects the last. False when the
    // till table cannot be opened (the message has been shown).
    bool start();
    // Reads the tills again, keeping the selected one.
    void reload();

    const std::vector<Till>& tills() const { return tills_; }
    int selected() const { return selected_; }
    void select(int row);
    const Till* current() const;

    // btn_cajaClick: selects the till of the working date and shift, stored first (float 0)
    // when there is none. Returns its row, -1 when it could not be stored.
    int openTill();
    // fcImageBtn4Click: closes the selected till after the question (refreshing it when
    // open); the count is not stored by this window. True when closed.
    bool closeSelected();
    // Grid edits of a row: the float ("Cambio Dia ant.") and the closed mark ("?": "S" closes
    // without a question, refreshing first; "N" opens it again). False, with the message, when
    // the text is refused or the change could not be stored; the row then shows what is stored.
    bool editFloat(int row, const std::string& text);
    bool editClosed(int row, const std::string& letter);

    // fcImageBtn1Click: refreshes the selected till; methods() then lists its payment methods.
    bool refreshSelected();
    const std::vector<MethodTotal>& methods() const { return methods_; }
    bool methodsShown() const { return methodsShown_; }
    // Btn_ImprimirClick.
    bool printSelected();

    // BOTON_PREVIEWClick, before the dates are asked: false (after the message) when there is
    // no till at all.
    bool canListTills();
    // The dates typed in TO_CAJA: the tills between them, or nullopt after the message when a
    // date is not valid, the range is reversed or leaves the work year, or holds no till.
    struct TillRange {
        store::Date from, to;
        std::vector<Till> tills;
    };
    std::optional<TillRange> tillsBetween(const std::string& from, const std::string& to);

private:
    void replace(int row, const Till& till);

    std::vector<Till> tills_;
    int selected_ = -1;
    std::vector<MethodTotal> methods_;
    bool methodsShown_ = false;
};

}  // namespace korban::cash
