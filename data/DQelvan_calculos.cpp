// The payroll computations over one contract and a date range that the CTS report uses: the
// contract's calendar, its non-worked days, a concept's quantities and a prototype's special base.
#include <algorithm>
#include <cmath>
#include <set>

#include "data/DQelvan.h"
#include "data/reportes_comunes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

using namespace qelvan::reportes;

// Works out contract figures for the current company, taken from vcl::Application().Tag in each
// query, and keeps no state of its own except the scratch dataset QryTemporal. Every method here
// runs its statements on that dataset, directly or through Buscar and BuscarDato, so a call
// replaces the rows an earlier one left open. A caller must therefore copy what it needs before
// calling another method. DiasNoTrabajados first asks DiaTomaContrato for the calendar and stops
// without one. NmCalBaseEspecial collects a prototype's concepts and then calls ValConcepto once
// for each.
std::string TDtmQelvan::DiaTomaContrato(long double ExCodEmpl, const std::string& StNroCont) {
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const std::string& l :
         {std::string("SELECT c.dia_toma"), std::string("FROM NM_CONTR a, nm_gprot b, nm_pares c"),
          std::string("WHERE a.cod_empr = b.cod_empr AND a.cod_gpro = b.cod_gpro"),
          std::string("  AND b.cod_empr = c.cod_empr AND b.cod_pare = c.cod_pare"),
          "  AND a.cod_empr = " + std::to_string(vcl::Application().Tag),
          "  AND a.cod_empl = " + rtl::FloatToStr(static_cast<double>(ExCodEmpl)),
          "  AND a.nro_cont = " + rtl::QuotedStr(StNroCont)})
        QryTemporal.SQL().Add(l);
    QryTemporal.Open();
    // No row and a null column both give an empty text, and Trim makes a blank value empty too, so
    // callers need to test only for empty.
    if (QryTemporal.IsEmpty() || QryTemporal.Fields(0).IsNull()) return {};
    return rtl::Trim(QryTemporal.Fields(0).AsString());
}

// The days of the range covered by the contract's absences whose concept interrupts the contract
// ("S"), each absence cut to the range and to the contract, and each day counted once.
long double TDtmQelvan::DiasNoTrabajados(long double ExCodEmpl, const std::string& StNroCont,
                                         rtl::TDateTime DtFecIni, rtl::TDateTime DtFecFin) {
    // This call must come before the absence query is built, because it uses QryTemporal itself.
    // The exception leaves the absences unread.
    if (DiaTomaContrato(ExCodEmpl, StNroCont).empty())
        throw rtl::Exception("Tipo de Calendario no Encontrado");
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const char* l :
         {"SELECT A.COD_EMPR, A.RMT_DIAS, A.FEC_DESD, A.FEC_HAST,", "A.NUM_DIAS, A.UNI_AUSE, B.INT_CONT,",
          "A.COD_EMPL, A.NRO_CONT, A.COD_CONC", "FROM NM_DIASN A, NM_CONCE B",
          "WHERE A.COD_EMPR = B.COD_EMPR AND", "A.COD_CONC = B.COD_CONC AND", "A.COD_EMPR = :CODEMPR AND",
          "A.COD_EMPL = :CODEMPL AND", "A.NRO_CONT = :NROCONT AND", "A.FEC_DESD <= :PDTFECLIQU AND",
          "A.FEC_HAST >= :PDTFECINIC", "ORDER BY A.FEC_DESD"})
        QryTemporal.SQL().Add(l);
    // The conditions select absences that overlap the range: one starting before DtFecIni still
    // counts if it ends on or after it. The upper limit PDTFECLIQU takes DtFecFin and the lower
    // limit PDTFECINIC takes DtFecIni.
    QryTemporal.ParamByName("CODEMPR").SetAsInteger(static_cast<int>(vcl::Application().Tag));
    QryTemporal.ParamByName("CODEMPL").SetAsFloat(static_cast<double>(ExCodEmpl));
    QryTemporal.ParamByName("NROCONT").SetAsString(StNroCont);
    QryTemporal.ParamByName("PDTFECLIQU").SetAsDateTime(DtFecFin);
    QryTemporal.ParamByName("PDTFECINIC").SetAsDateTime(DtFecIni);
    QryTemporal.Open();
    // A set of day numbers makes overlapping absences count once. For a range of days 10 to 20,
    // absences 8 to 12 and 11 to 14 are cut to 10 to 12 and 11 to 14, and the set ends with 10 to
    // 14, five days.
    std::set<long> dias;
    // Rounding down drops the time of day, so both end days count as whole days.
    const long desde = static_cast<long>(std::floor(DtFecIni)),
               hasta = static_cast<long>(std::floor(DtFecFin));
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next()) {
        if (texto(QryTemporal, "INT_CONT") != "S") continue;
        const data::TField& d = QryTemporal.FieldByName("FEC_DESD");
        const data::TField& h = QryTemporal.FieldByName("FEC_HAST");
        if (d.IsNull() || h.IsNull()) continue;
        const long a = std::max(desde, static_cast<long>(std::floor(d.AsDateTime())));
        const long b = std::min(hasta, static_cast<long>(std::floor(h.AsDateTime())));
        for (long x = a; x <= b; ++x)
            dias.insert(x);
    }
    // The returned value is not used; the call leaves QryTemporal open on the contract's own row
    // instead of on the absences. The result below comes from the set, so it does not depend on
    // this query.
    BuscarDato("*", "NM_CONTR", {"COD_EMPL", "NRO_CONT"},
               {rtl::Variant(static_cast<double>(ExCodEmpl)), rtl::Variant(StNroCont)});
    return static_cast<long double>(dias.size());
}

// Adds the concept's CAN_ACUM from NM_ACUMU and NM_PRENO, both dates included. Buscar binds by
// position, so the order of the values must follow the order of the markers in the text, and it
// throws when their counts differ.
long double TDtmQelvan::ValConcepto(int InCodConc, long double ExCodEmpl, const std::string& StNroCont,
                                    rtl::TDateTime DtFecInic, rtl::TDateTime DtFecFina) {
    long double r = 0;
    for (const char* tabla : {"NM_ACUMU", "NM_PRENO"}) {
        Buscar(std::string(" SELECT SUM(CAN_ACUM) CAN_ACUM FROM ") + tabla +
                   "  WHERE cod_empr = :cod_empr    AND cod_conc = :cod_conc    AND cod_empl = :cod_empl "
                   "   AND nro_cont = :nro_cont    AND fec_acum BETWEEN :FEC_INIC AND :FEC_FINA ",
               {rtl::Variant(static_cast<int>(vcl::Application().Tag)), rtl::Variant(InCodConc),
                rtl::Variant(static_cast<double>(ExCodEmpl)), rtl::Variant(StNroCont),
                rtl::Variant::FromDateTime(DtFecInic), rtl::Variant::FromDateTime(DtFecFina)});
        r += numero(QryTemporal, "CAN_ACUM");
    }
    return r;
}

long double TDtmQelvan::NmCalBaseEspecial(int InCodProt, long double ExCodEmpl, const std::string& StNroCont,
                                          rtl::TDateTime DtFecIni, rtl::TDateTime DtFecFin) {
    QryTemporal.Close();
    QryTemporal.SQL().Clear();
    for (const std::string& l : {std::string("SELECT c.cod_conc, c.tip_conc, a.por_base, b.por_prom"),
                                 std::string("FROM nm_tprot a, nm_proto b, nm_conce c"),
                                 std::string("WHERE b.cod_empr = a.cod_empr AND b.cod_prot = a.cod_prot"),
                                 std::string(" AND c.cod_empr = b.cod_empr AND c.cod_conc = b.cod_conc"),
                                 " AND a.cod_empr = " + std::to_string(vcl::Application().Tag),
                                 " AND a.cod_prot = " + std::to_string(InCodProt)})
        QryTemporal.SQL().Add(l);
    QryTemporal.Open();
    struct Concepto {
        int codigo;
        std::string tipo;
        double peso;
    };
    // The concepts are copied out before any is computed, since ValConcepto reopens QryTemporal
    // and would end a loop still reading these rows.
    std::vector<Concepto> conceptos;
    for (QryTemporal.First(); !QryTemporal.Eof(); QryTemporal.Next())
        conceptos.push_back({static_cast<int>(numero(QryTemporal, "cod_conc")),
                             texto(QryTemporal, "tip_conc"), numero(QryTemporal, "por_prom")});
    long double r = 0;
    for (const Concepto& c : conceptos) {
        // The weight is a percentage, and every type other than "I" subtracts. A quantity of 30 at
        // 50 for type "I" adds 15, and 8 at 25 for another type takes away 2, leaving 13.
        const long double w = ValConcepto(c.codigo, ExCodEmpl, StNroCont, DtFecIni, DtFecFin) * c.peso / 100;
        r += c.tipo == "I" ? w : -w;
    }
    return r;
}
