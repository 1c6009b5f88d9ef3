// TillDesk: the waiter's till window (TF_resultado1) without its widgets. It works on the till
// of the working date and shift: opening it with the float carried over, the cash count,
// closing it, and the "ARQUEO CAJA" printout. The window shows what the accessors say after
// each call and forwards every button and box to it.
//
// Modes: None; Opening (from "abrir" until Accept or Cancel: nothing is stored before Accept);
// Closing (after the close button, as the window has always marked it).
#pragma once

#include "till_session.h"

namespace korban::cash {

class TillDesk : public TillSession {
public:
    enum class Mode { None, Opening, Closing };

    explicit TillDesk(TillContext context) : TillSession(std::move(context), false) {}

    // FormCreate: opens the tables and finds the till of the working date and shift. False
    // when the till table cannot be opened (the message has been shown).
    bool start();

    // btn_cajaClick, then Btn_aceptarClick or btn_cancelarClick.
    void beginOpening();
    // Stores the till with the float typed; false (nothing stored, still opening) when the float
    // is not an amount or the till cannot be stored. Another workstation having opened it in
    // the meantime is said, and that till is shown.
    bool acceptOpening(const std::string& floatText);
    void cancelOpening();
    // fcImageBtn4Click: the closing question and, on Yes, the close (refresh and count stored
    // in one locked write). True when the till was closed.
    bool closeTill();
    // Btn_ImprimirClick: refresh, then the printout. True when it went to the printer.
    bool print();

    Mode mode() const { return mode_; }
    const std::optional<Till>& till() const { return till_; }

    // What the window shows.
    bool openOffered() const { return !till_ && mode_ != Mode::Opening; }   // btn_caja
    bool closeOffered() const { return till_ && !closedHere_; }             // fcImageBtn4
    bool acceptShown() const { return mode_ == Mode::Opening; }             // Accept, Cancel, cambio editable
    bool countStoredShown() const { return till_.has_value(); }             // recuentoc and its label
    std::string dateText() const;
    std::string floatText() const;
    std::string storedCountText() const { return recuentoText_; }

private:
    void findCurrent();
    void show(const Till& till);

    Mode mode_ = Mode::None;
    std::optional<Till> till_;
    std::string recuentoText_ = "0";
    bool closedHere_ = false;   // the close button goes once this window closed the till
};

}  // namespace korban::cash
