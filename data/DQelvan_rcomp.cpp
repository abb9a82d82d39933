// The band function of the country-6 comparative layout (frxRptNmRcomp).
#include "data/DQelvan.h"
#include "data/reportes_comunes.h"

using namespace qelvan::reportes;

// Counts the liquidated employees of each interval over the origin's table; the layout has no place
// for them, so nothing is kept.
bool TDtmQelvan::BeforeSumaryNmRcomp() {
    if (ParametrosReporte() == nullptr) return false;
    const TSeleccionReporte f = SeleccionActual();
    QryEmplLiquP.Close();
    QryEmplLiquP.SQL().Clear();
    for (const std::string& l :
         {std::string("SELECT COUNT(P.COD_EMPL)LIQUIDADOS"),
          std::string(f.acumulados ? "FROM NM_ACUMU P, NM_CONTR C" : "FROM NM_PRENO P, NM_CONTR C"),
          std::string("WHERE P.COD_EMPL = C.COD_EMPL"), std::string("      AND P.NRO_CONT = C.NRO_CONT"),
          std::string("      AND P.COD_EMPR = C.COD_EMPR"), std::string("      AND P.COD_EMPR = :COD_EMPR"),
          std::string("      AND P.COD_EMPL > 0"), "      AND(" + gStQuerySQL,
          std::string("GROUP BY P.COD_EMPL")})
        QryEmplLiquP.SQL().Add(l);
    if (!QryEmplLiquP.Params().FindParam("FECINIC2") || !QryEmplLiquP.Params().FindParam("FECFINA2"))
        return false;
    for (const int intervalo : {1, 2}) {
        QryEmplLiquP.Close();
        QryEmplLiquP.ParamByName("COD_EMPR").SetAsInteger(static_cast<int>(vcl::Application().Tag));
        QryEmplLiquP.ParamByName("FECINIC2").SetAsDateTime(fechaDe(f, intervalo, false));
        QryEmplLiquP.ParamByName("FECFINA2").SetAsDateTime(fechaDe(f, intervalo, true));
        QryEmplLiquP.Open();
    }
    QryEmplLiquP.Close();
    return true;
}
