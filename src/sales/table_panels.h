// The terminal's side panels over a table, without their widgets:
//  - AdvanceModel (PN_ANTICIPO): an advance payment ("Anticipos") or a cash loan ("Prestamos")
//    on an open table's account, booked as a special line of its sale (ANTICIPO / PRESTAMO).
//    While the panel is open the table is held as served ("A"), so no other workstation adds
//    lines to the sale or charges it between what the panel shows and what it books.
//  - NotesModel (pn_notas): the note under a table's number and its reservation, and the two
//    buttons that clear every note or every reservation of the zone.
// The terminal owns both (TerminalModel::advance(), notes()); its hooks open them on a table
// touch in mode "P" and in notes mode; the window shows them (each change notifies the
// terminal's `changed`).
#pragma once

#include "data/money.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace korban::sales {

class TerminalModel;

class AdvanceModel {
public:
    enum class Page { Advance, Loan };
    explicit AdvanceModel(TerminalModel& terminal);

    // A table touched in mode "P" whose sale the terminal put current: takes the table and
    // shows the panel on the "Anticipos" page (a table taken meanwhile: the busy message).
    void open(int zone, int table);
    bool shown() const { return shown_; }
    Page page() const { return page_; }
    void setPage(Page page);

    // What both pages show, formatted "%8.2n".
    int table() const { return table_; }
    QString zoneName() const;
    std::int64_t ticket() const { return ticket_; }
    QString total() const;
    QString advanced() const;
    QString lent() const;
    QString pending() const;
    data::Money due() const { return total_ - advanced_ + lent_; }

    // The amount boxes (at most 10 characters) and their keypad.
    const QString& amount(Page page) const { return page == Page::Advance ? advanceText_ : loanText_; }
    void setAmount(Page page, const QString& text);
    // "0".."9", "," or "Borrar" (clears) on the focused page's box.
    void key(const QString& key);

    // fcImageBtn9 / fcImageBtn12: books what the page's box holds (nothing when empty) and
    // closes. False, with a message, when the amount is not a number: the panel stays.
    bool book(Page page);
    // fcImageBtn8 / fcImageBtn11: closes without booking.
    void cancel();

private:
    void readSale();
    void close();
    void notify();

    TerminalModel& terminal_;
    bool shown_ = false;
    Page page_ = Page::Advance;
    int zone_ = 0;
    int table_ = 0;
    std::int64_t ticket_ = 0;
    data::Money total_, advanced_, lent_;
    QString advanceText_, loanText_;
};

class NotesModel {
public:
    explicit NotesModel(TerminalModel& terminal);

    // A table touched in notes mode.
    void open(int zone, int table);
    bool shown() const { return shown_; }
    const QString& title() const { return title_; }
    const QString& text() const { return text_; }
    void setText(const QString& text);   // at most 15 characters

    void accept();                 // btn_aceptar: the note, in capitals
    void reserve();                // bsSkinButtonLabel2
    void cancelReservation();      // bsSkinButtonLabel3
    void clearZoneNotes();         // bsSkinButtonLabel1
    void cancelZoneReservations(); // bsSkinButtonLabel4
    void cancel();                 // btn_cancelar

private:
    // Edits the table's list record (false: no such table in the zone's list).
    bool editTable(const std::function<void(QString& note, QString& reserved)>& change);
    void editZone(const std::function<void(QString& note, QString& reserved)>& change);
    void close();
    void notify();

    TerminalModel& terminal_;
    bool shown_ = false;
    int zone_ = 0;
    int table_ = 0;
    QString title_, text_;
};

}  // namespace korban::sales
