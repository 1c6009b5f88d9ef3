// RecuperaModel: Tf_recupera without its window. Puts back on its table the latest sale of the
// work date and shift that was closed by mistake: the administrator's password first (when one
// is set), then the table number and its zone, then the accept. The sale itself is not changed
// (charging it again rewrites it). The table must be free when the sale goes back on it: one
// another workstation is opening, serving or charging, or that holds another open sale, is
// refused at the moment of writing (TableMoves::reopen), so no pending sale loses its table.
#pragma once

#include "table_moves.h"

#include <QString>

#include <functional>

namespace korban::ui {
class MessageService;
}

namespace korban::sales {

class TerminalModel;

class RecuperaModel {
public:
    explicit RecuperaModel(TerminalModel& terminal);

    // FormActivate: the password panel covers the form while a master password is set.
    void activate();
    bool passwordPanel() const { return passwordPanel_; }
    // fcImageBtn1: the panel goes only for the right password.
    bool acceptPassword(const QString& typed);

    bool zoneShown(int zone) const;
    QString zoneName(int zone) const;
    const QString& number() const { return number_; }
    int zone() const { return zone_; }
    const QString& label() const { return label_; }
    bool numberFocus() const { return focus_; }
    void setNumber(const QString& text);
    void chooseZone(int zone);              // cam1..cam4

    // Btn_aceptar: true when the sale is back on its table.
    bool accept();
    bool acceptShown() const { return acceptShown_; }

    std::function<void()> changed;

private:
    void notify();

    TerminalModel& terminal_;
    ui::MessageService& messages_;
    TableMoves moves_;
    bool passwordPanel_ = false;
    QString number_;
    int zone_ = 0;
    QString label_;
    bool focus_ = false;
    bool acceptShown_ = true;
};

}  // namespace korban::sales
