// Fixture of the sales query tests: the data module over a private folder with a few articles
// and tickets written through the record rules on any date, in any year folder, with lines of
// every class (sales, returns, internal consumption, invitations, advances, loans) and lines
// deleted after they were stored.
#pragma once

#include "data/data_test_util.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace korban::testing {

// One line as the terminal stores it: article, quantity, unit price with tax, and its marks.
struct SaleLine {
    std::int64_t code = 2;
    std::string quantity = "1";
    std::string price = "1.50";
    std::string conPropio;
    std::string invitacion;
    std::string prestamo;
    bool deleteAfter = false;   // stored, then deleted

    SaleLine deleted() const {
        SaleLine l = *this;
        l.deleteAfter = true;
        return l;
    }
};

inline SaleLine sale(std::int64_t code, const char* quantity, const char* price) {
    SaleLine l;
    l.code = code;
    l.quantity = quantity;
    l.price = price;
    return l;
}
inline SaleLine consumption(std::int64_t code, const char* quantity, const char* price, const char* invitation = "") {
    SaleLine l = sale(code, quantity, price);
    l.conPropio = "S";
    l.invitacion = invitation;
    return l;
}
inline SaleLine invitation(std::int64_t code, const char* quantity, const char* price) {
    SaleLine l = sale(code, quantity, price);
    l.invitacion = "S";
    return l;
}
// An advance payment as the terminal books it: article 1, quantity -1, the amount as price.
inline SaleLine advance(const char* amount) {
    SaleLine l = sale(1, "-1", amount);
    l.invitacion = "A";
    return l;
}
// Cash lent on the table's account: article 1, quantity 1.
inline SaleLine loan(const char* amount) {
    SaleLine l = sale(1, "1", amount);
    l.prestamo = "S";
    return l;
}

class SaleHistoryTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        makeControl();
        years_.insert(state.work_year);
        // Codes from the counter: 1 the free-sale article advances and loans use, then 2..4.
        addArticle("VARIOS", "0");
        addArticle("8410001", "1.50");
        addArticle("8410002", "2.20", 2);
        addArticle("8410003", "3.00");
        setDescription(4, "BOCADILLO DE JAMON IBERICO CON TOMATE");
        dm->TB_ARTICULOS.Close();
    }

    void setDescription(std::int64_t code, const std::string& text) {
        store::TTzDbf& a = dm->TB_ARTICULOS;
        OpenForTest open(a);
        ASSERT_TRUE(a.FindExact(std::to_string(code)));
        a.Edit();
        a.FieldByName("DESCRIPCIO").SetAsString(text);
        a.Post();
    }

    // A charged ticket on `day` with these lines (in that order), its totals recomputed; the
    // sale tables are left closed. Returns the ticket number.
    std::int64_t ticket(store::Date day, const std::vector<SaleLine>& lines, int waiter = 1, int table = 3) {
        useDay(day);
        const std::int64_t number = newTicket();
        store::TTzDbf& h = dm->TB_CDTO_CAB;
        h.Edit();
        h.FieldByName("OPERADOR").SetAsInteger(waiter);
        h.FieldByName("MESA").SetAsInteger(table);
        h.FieldByName("ZONA").SetAsString("A");
        h.FieldByName("SITUACION").SetAsString("C");
        h.Post();
        scopeLines();
        for (const SaleLine& line : lines) {
            store::TTzDbf& l = dm->TB_CDTO_DET;
            l.Append();
            l.FieldByName("CODIGO").SetAsInteger(line.code);
            l.FieldByName("REFERENCIA").SetAsString("R" + std::to_string(line.code));
            l.FieldByName("DESCRIPCIO").SetAsString(descriptionOf(line.code));
            l.FieldByName("CANTIDAD").SetAsString(line.quantity);
            l.FieldByName("PVP_EU").SetAsString(line.price);
            l.FieldByName("PVPN_EU").SetAsString(line.price);
            l.FieldByName("CON_PROPIO").SetAsString(line.conPropio);
            l.FieldByName("INVITACION").SetAsString(line.invitacion);
            l.FieldByName("PRESTAMO").SetAsString(line.prestamo);
            EXPECT_TRUE(l.Post());
            if (line.deleteAfter) l.Delete();
        }
        recalcTicket();
        dm->TB_CDTO_DET.SetWhileTo("");
        closeSales();
        return number;
    }

    // The working date `day`; a new year gets its folder and control record.
    void useDay(store::Date day) {
        if (day.year() != state.work_year) closeSales();
        state.setWorkDate(day);
        std::filesystem::create_directories(state.yearFolder());
        if (years_.insert(state.work_year).second) makeControl();
    }

    void closeSales() {
        for (store::TTzDbf* t : {&dm->TB_CDTO_DET, &dm->TB_CDTO_CAB, &dm->TEMP_CDTO_DET}) t->Close();
    }

    std::string descriptionOf(std::int64_t code) {
        OpenForTest open(dm->TB_ARTICULOS);
        return dm->TB_ARTICULOS.FindExact(std::to_string(code)) ? dm->TB_ARTICULOS.FieldByName("DESCRIPCIO").AsString()
                                                                : std::string();
    }

    static store::Date day(int d, int m = 3, int y = 2026) { return store::Date::fromYmd(y, m, d); }

private:
    std::set<int> years_;
};

}  // namespace korban::testing
