// The page listings of the catalogue files: articles (plain, prices, below minimum, valued
// inventory with and without family groups), clients, providers, families and payment
// methods. Each class binds its layout to the handle it is given; the listing dialogs and
// the files' print keys adjust them by element name (the names are listed with each class).
#pragma once

#include "banded_report.h"

namespace korban::store {
class TTzDbf;
}

namespace korban::reports {

// Element names shared by the article listings: the description, reference and code fields
// ("db_descripcio", "db_referencia", "db_codigo").

// "Relación de Articulos": description, reference, code. Printed by the article file's key.
class Tprn_Articulos : public BandedReport {
public:
    explicit Tprn_Articulos(store::TTzDbf& table);
};

// "Relación de Artículos": as Tprn_Articulos, for the articles listing dialog.
class Tprn_Articulos1 : public BandedReport {
public:
    explicit Tprn_Articulos1(store::TTzDbf& table);
};

// "Fichero de Articulos : Tarifas PVP": description, code, price ("db_pvp", bound by the
// dialog; PVP_EU until then).
class Tprn_Articulos2 : public BandedReport {
public:
    explicit Tprn_Articulos2(store::TTzDbf& table);
};

// "Relación de Articulos bajo mínimos": description, code, existence ("db_existencia"),
// minimum ("db_stock_m").
class Tprn_Articulos3 : public BandedReport {
public:
    explicit Tprn_Articulos3(store::TTzDbf& table);
};

// "Relación de Artículos : Inventario Valorado": description, code, existence and two value
// columns ("lb_valor1"/"db_valor1", "lb_valor2"/"db_valor2") with their totals
// ("sum_valor1", "sum_valor2"): over the whole listing in Tprn_Articulos4, per family
// (group on FAMILIA, header with FAMILIA and D_FAMILIA, no grand total) in Tprn_Articulos4a.
class Tprn_Articulos4 : public BandedReport {
public:
    explicit Tprn_Articulos4(store::TTzDbf& table);
};

class Tprn_Articulos4a : public BandedReport {
public:
    explicit Tprn_Articulos4a(store::TTzDbf& table);
};

// Three lines per client or provider: name, tax id, code; address, telephone, fax;
// postcode, town, province. Landscape.
class Tprn_clientes : public BandedReport {
public:
    explicit Tprn_clientes(store::TTzDbf& table);
};

class Tprn_proveedores : public BandedReport {
public:
    explicit Tprn_proveedores(store::TTzDbf& table);
};

// Families and payment methods, with a "*" in front of a record marked deleted.
class Tprn_Familias : public BandedReport {
public:
    explicit Tprn_Familias(store::TTzDbf& table);
};

class Tprn_Fpagos : public BandedReport {
public:
    explicit Tprn_Fpagos(store::TTzDbf& table);
};

// The picture the family-grouped inventory shows in its page header.
QImage InventoryLogo();

}  // namespace korban::reports
