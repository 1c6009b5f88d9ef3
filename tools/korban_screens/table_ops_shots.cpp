// Tf_unifica on both pages with a checked choice, Tf_recupera's password panel and its table
// choice, the unlock dialog TF_Clave1, each at the size it takes on the terminal given.
#include "table_ops_shots.h"

#include "sales/table_choice.h"
#include "sales/charge_model.h"
#include "sales/split_model.h"
#include "sales/table_panels.h"
#include "sales/tf_clave1.h"
#include "sales/tf_recupera.h"
#include "sales/tf_unifica.h"
#include "sales/tf_vtdo_t.h"
#include "ui/password_pad.h"

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>

#include <cstdio>

namespace korban::tools {

namespace {

// Shows, runs pending events, then grabs into the full path given. A failed write is only
// reported, and the next shots go on.
void shoot(QWidget& window, const QString& file) {
    window.show();
    QApplication::processEvents();
    if (!window.grab().save(file)) std::fprintf(stderr, "korban-screens: cannot write %s\n", qPrintable(file));
    else std::printf("%s\n", qPrintable(file));
}

}  // namespace

// Every window and panel here works on the terminal's own model `t`. Changes made here therefore
// act on the live terminal, and each one is cancelled or restored before the next.
void TableOpsShots(sales::Tf_vtdo_t& terminal, bool large, const QString& out) {
    using Page = sales::UnificaModel::Page;
    using Which = sales::UnificaModel::Which;
    // The form windows are a little smaller than the terminal windows set below: 1000 x 720
    // against 1024 x 768 in the large run, and 780 x 560 against 800 x 600 in the small one.
    const QString suffix = large ? QStringLiteral("1024") : QStringLiteral("800");
    const QSize size = large ? QSize(1000, 720) : QSize(780, 560);
    sales::TerminalModel& t = terminal.model();

    {
        sales::Tf_unifica form(t, &terminal);
        form.resize(size);
        sales::UnificaModel& m = form.model();
        // On each page two tables are filled in, each with a number and a zone, and then checked,
        // so the picture shows a checked choice. The tab index is set before each page's model is
        // filled.
        m.setNumber(Page::Join, Which::First, QStringLiteral("2"));
        m.chooseZone(Page::Join, Which::First, 1);
        m.setNumber(Page::Join, Which::Second, QStringLiteral("7"));
        m.chooseZone(Page::Join, Which::Second, 1);
        m.check(Page::Join);
        shoot(form, out + "/mesas-unir-" + suffix + ".png");
        form.pages()->setCurrentIndex(1);
        m.setNumber(Page::Move, Which::First, QStringLiteral("12"));
        m.chooseZone(Page::Move, Which::First, 1);
        m.setNumber(Page::Move, Which::Second, QStringLiteral("3"));
        m.chooseZone(Page::Move, Which::Second, 2);
        m.check(Page::Move);
        shoot(form, out + "/mesas-mover-" + suffix + ".png");
        form.pages()->setCurrentIndex(2);
        m.setNumber(Page::Lines, Which::First, QStringLiteral("2"));
        m.chooseZone(Page::Lines, Which::First, 1);
        m.setNumber(Page::Lines, Which::Second, QStringLiteral("9"));
        m.chooseZone(Page::Lines, Which::Second, 1);
        // The guards keep the lines page from failing when table 2 has few lines. One unit of the
        // first line is picked only if there are any lines, and the third line is picked whole
        // only if there are at least three.
        if (!m.lines().empty()) m.pick(0, +1);
        if (m.lines().size() > 2) m.pickAll(2);
        m.check(Page::Lines);
        shoot(form, out + "/mesas-lineas-" + suffix + ".png");
        form.close();
    }
    {
        sales::Tf_recupera form(t, &terminal);
        form.resize(size);
        // The master password is changed through a const_cast for these pictures only. It is saved
        // first and put back before the form closes.
        app::WorkstationState& s = const_cast<app::WorkstationState&>(t.state());
        const std::string password = s.master_password;
        s.master_password = "1234";
        form.show();
        QApplication::processEvents();
        // "12" is typed but not accepted, so the first picture shows the panel with a partly typed
        // password. Accepting "1234", the password set just above, then leads on to the table
        // choice.
        form.passwordPanel()->passwordBox()->setText(QStringLiteral("12"));
        shoot(form, out + "/mesas-recuperar-clave-" + suffix + ".png");
        form.model().acceptPassword(QStringLiteral("1234"));
        form.model().setNumber(QStringLiteral("5"));
        form.model().chooseZone(1);
        shoot(form, out + "/mesas-recuperar-" + suffix + ".png");
        s.master_password = password;
        form.close();
    }
    // The side panels, inside the terminal's window.
    const QSize window = large ? QSize(1024, 768) : QSize(800, 600);
    // The terminal is resized before every shot, so each picture has the full terminal window
    // size.
    const auto inTerminal = [&](const QString& name) {
        terminal.resize(window);
        shoot(terminal, out + "/mesas-" + name + "-" + suffix + ".png");
    };
    // The advance panel is pictured only if touching table 2 opened it. Cancelling it leaves the
    // terminal as it was.
    t.moneyClick();
    t.touchTable(1, 2);
    if (t.advance().shown()) {
        t.advance().setAmount(sales::AdvanceModel::Page::Advance, QStringLiteral("10"));
        inTerminal(QStringLiteral("anticipo"));
        t.advance().setPage(sales::AdvanceModel::Page::Loan);
        // The amount is written with a comma for decimals, as the keypad types it.
        t.advance().setAmount(sales::AdvanceModel::Page::Loan, QStringLiteral("20,50"));
        inTerminal(QStringLiteral("prestamo"));
        t.advance().cancel();
    }
    t.notesClick();
    t.touchTable(1, 7);
    if (t.notes().shown()) {
        t.notes().setText(QStringLiteral("CUMPLEAÑOS"));
        inTerminal(QStringLiteral("notas"));
        t.notes().cancel();
    }
    // "Dividir cuenta" over table 2's amount due: two beers and a line chosen, then one of three
    // equal parts. The table is given back open afterwards, as it was.
    t.closeClick();
    // The close mode and table 2 lead to the charging view. The split pictures are taken only when
    // a split is available there.
    t.touchTable(1, 2);
    if (t.split().available()) {
        // The ticket number is kept so that, after escaping from charging, the sale can be stored
        // back on table 2 and the terminal refreshed.
        const std::int64_t ticket = t.ticketNumber();
        t.split().open();
        // Two picks of the first line choose two of its units.
        t.split().pick(0, +1);
        t.split().pick(0, +1);
        if (t.split().lines().size() > 1) t.split().pickAll(1);
        inTerminal(QStringLiteral("dividir-lineas"));
        t.split().setMode(sales::SplitModel::Mode::Even);
        t.split().changeParts(+1);
        inTerminal(QStringLiteral("dividir-partes"));
        t.split().cancel();
        inTerminal(QStringLiteral("dividir-boton"));
        t.charging().escape();
        t.states().storeSale(1, 2, ticket);
        t.refresh();
    }
    {
        // Operator_fixed is set to "N" so that touching table 11 asks for a waiter. The saved
        // value is restored afterwards.
        app::WorkstationState& s = const_cast<app::WorkstationState&>(t.state());
        const std::string fixed = s.operator_fixed;
        s.operator_fixed = "N";
        t.touchTable(1, 11);
        if (t.waiterPanel()) {
            inTerminal(QStringLiteral("camarero"));
            t.cancelWaiter();
        }
        s.operator_fixed = fixed;
    }
    // The unlock dialog is pictured only in the small run, and its file name has no size suffix.
    if (!large) {
        sales::TF_Clave1 dialog(&terminal);
        dialog.passwordEdit()->setText(QStringLiteral("123"));
        shoot(dialog, out + "/mesas-desbloqueo.png");
        dialog.close();
    }
}

}  // namespace korban::tools
