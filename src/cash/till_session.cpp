/*
 * Implements the part of a till window that needs no widgets. It owns a TillTable, a TillCount and
 * a TillPrinter built from the context, and turns each failure into a message through the
 * context's message service. It records which extra tables it opened, so that the destructor
 * closes only those. openTables comes first; refresh, close and print then work on a Till by its
 * record number. The time comes from the context's callback or, when that is empty, from the
 * system clock.
 */
#include "till_session.h"

#include "till_texts.h"

#include "data/tdm_tablas.h"
#include "store/errors.h"
#include "store/tzdbf.h"
#include "ui/message_service.h"

#include <QTime>

namespace korban::cash {

// These initialisers rely on the declaration order context_, count_, table_, printer_: table_ and
// printer_ read context_ after it has been moved into place.
TillSession::TillSession(TillContext context, bool vouchersCount)
    : context_(std::move(context)),
      count_(vouchersCount),
      table_(context_.dm, [this] { return timeOfDay(); }),
      printer_(context_.channel, context_.messages) {}

TillSession::~TillSession() {
    // Runs in Catch mode and swallows every error so that nothing escapes the destructor. It then
    // closes TB_CAJA, which table_.close() does only if table_ opened it.
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    for (store::TTzDbf* t : opened_) {
        try {
            t->Close();
        } catch (...) {
        }
    }
    table_.close();
}

std::string TillSession::timeOfDay() const {
    if (context_.timeOfDay) return context_.timeOfDay();
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
}

bool TillSession::openTables() {
    if (!table_.open()) {
        context_.messages.error(texts::kIncompleteTitle, texts::kCannotOpenTills);
        return false;
    }
    // Kept open while the window is, so each refresh only walks one day. A table that cannot
    // be opened now is tried again by the refresh, which then says what went wrong.
    data::TDM_TABLAS& dm = context_.dm;
    store::ErrorModeScope catching(store::ErrorMode::Catch);
    // Tables that were already active are left alone and not recorded, so the destructor closes
    // only the ones opened here.
    for (store::TTzDbf* t : {&dm.TB_FPAGOS, &dm.TB_PAGOS, &dm.TB_IMPAGADOS, &dm.TB_PAGADOS, &dm.TB_CDTO_CAB}) {
        if (t->Active()) continue;
        try {
            t->HideDeletedRecs = true;
            t->Open();
            opened_.push_back(t);
        } catch (...) {
        }
    }
    return true;
}

bool TillSession::leaveCountBox(int box) {
    if (auto problem = count_.checkBox(box)) {
        context_.messages.warning(texts::kCountTitle, QString::fromStdString(problem->text));
        return false;
    }
    return true;
}

QString TillSession::countLabel() const {
    if (!count_.touched()) return {};
    return QString::fromStdString(FormatShortest(count_.total()) + " €");
}

bool TillSession::checkCount() {
    if (auto problem = count_.check()) {
        context_.messages.warning(texts::kCountTitle, QString::fromStdString(problem->text));
        return false;
    }
    return true;
}

std::optional<Money> TillSession::readFloat(const std::string& text) {
    const TypedAmount amount = ReadAmount(text);
    if (!amount.ok()) {
        context_.messages.warning(texts::kFloatTitle, QString::fromStdString(amount.error));
        return std::nullopt;
    }
    return amount.value;
}

void TillSession::saveFailed(const std::string& why) {
    context_.messages.error(texts::kIncompleteTitle, QString::fromUtf8(texts::kSaveFailed) + QString::fromStdString(why));
}

std::optional<RefreshedTill> TillSession::refresh(const Till& till, bool printing) {
    std::string why;
    try {
        store::ErrorModeScope catching(store::ErrorMode::Catch);
        RefreshedTill done;
        // The figures are computed before the write, so the method and waiter lists are there even
        // for a closed till. The totals callback only hands them back.
        done.figures = ComputeTillFigures(context_.dm, till.FECHA, till.TURNO, context_.state.work_year);
        const TillWrite written = table_.refresh(till.recno, [&] { return done.figures.totals; });
        if (written.ok()) {
            // The till comes from the write's result, so the caller sees what was stored,
            // including a closed till the refresh left unchanged.
            done.till = *written.till;
            return done;
        }
        why = written.error;
    } catch (const std::exception& e) {
        // An exception from the computation and an error returned by the write end in the same
        // message.
        why = e.what();
    }
    QString text = QString::fromUtf8(texts::kRefreshFailed) + QString::fromStdString(why);
    if (printing) text += QString::fromUtf8(texts::kRefreshFailedNothingPrinted);
    context_.messages.error(texts::kIncompleteTitle, text);
    return std::nullopt;
}

std::optional<Till> TillSession::close(const Till& till, std::optional<Money> count) {
    const int year = context_.state.work_year;
    const TillWrite written = table_.closeTill(
        till.recno, [&] { return ComputeTillFigures(context_.dm, till.FECHA, till.TURNO, year).totals; }, count);
    if (written.ok()) return written.till;
    saveFailed(written.error);
    return std::nullopt;
}

bool TillSession::askClose(const Till& till, bool noCount) {
    // The question ends with the date and the shift letter, joined by kShiftJoin.
    const std::string text = std::string(noCount ? texts::kNoCountQuestion : texts::kCloseQuestion) + till.FECHA.dmy() +
                             texts::kShiftJoin + till.TURNO;
    return context_.messages.askYesNo(texts::kCloseTitle, QString::fromStdString(text));
}

bool TillSession::print(const TillPrintout& printout) {
    // Only PrintOutcome::Printed counts as printed; every other outcome returns false.
    return printer_.print(printout, context_.state) == PrintOutcome::Printed;
}

}  // namespace korban::cash
