#pragma once
// The text work behind the rewriting of the main selection before it opens: the saved selection
// statement, the payroll-type and vacation filters, the provisions union of country 6, the
// contribution-base statements and the per-employee sums statement. Pure functions of their inputs,
// so that the data module's events only gather the choices and apply the result.
//
// Every search, replacement and upper-casing here skips the inside of quoted literals (see
// sentencias_texto.h).
#include <string>
#include <string_view>
#include <vector>

#include "data/parametros_reporte.h"
#include "platform/rtl/variant.h"

namespace qelvan {

// What one open leaves: the saved statement and filters (TSentenciaGuardada) and the statement the
// dataset opens with.
struct SentenciaReescrita {
    std::string sentencia;   // the saved statement
    std::string filtroTipos; // the payroll-type filter
    std::string filtroVacac; // the vacation filter
    std::string whereBase;   // the WHERE part before this open's filters
    std::string unionPropa;  // the provisions union (only set in the provisions case)
    bool conProvisiones = false;
    std::string filtrada;         // the command text: the statement with this open's filters
    std::string parteOrder;       // the ordering cut off the statement ("" when none)
    std::string antes;            // the statement before this open's filters, without its ordering
    std::string whereProvisiones; // the provisions WHERE part (provisions case)
    // The contribution-base statements (kind 4 with provisions).
    bool conBaseAporte = false;
    std::string baseAporte;
    std::string baseAporte2;
};

// The rewriting of one open, from the command text as it stands when the open begins, for the
// selection's country, kind, origin, payroll types and vacation boxes, and the company's vacation
// concepts (Null: not defined). A vacation filter asked for a company without its vacation concepts
// raises rtl::Exception with a Spanish message (nothing is returned then).
SentenciaReescrita reescribirSentencia(const std::string& commandText, const TSeleccionReporte& seleccion,
                                       const rtl::Variant& codVact = rtl::Variant::Null(),
                                       const rtl::Variant& codVacd = rtl::Variant::Null());

// The payroll-type filter for a code list (empty list: empty filter).
std::string filtroTiposNomina(const std::string& codigos);
// The vacation filter for the boxes and the company's concepts; empty when neither box is checked.
std::string filtroVacaciones(bool tiempo, bool dinero, const rtl::Variant& codVact,
                             const rtl::Variant& codVacd);

// The WHERE part of the provisions statements from an upper-cased WHERE part W that begins with
// "WHERE": only active provisions, without the concept join, on the liquidation date and the
// provision code, without any condition on payroll type or quantity, and without any payroll-type or
// vacation filter that an earlier rewrite appended.
std::string zonaWhereProvisiones(const std::string& W);

// The UNION ALL part over NM_PROPA for a provisions WHERE part.
std::string unionProvisiones(const std::string& w);

// The contribution-base statement: the signed sum of the values of the prototype's concepts for the
// employees with a provision of the provider, over the WHERE part `x` and the provisions part `w`.
std::string sentenciaBaseAporte(const std::string& x, const std::string& w);
// The two contribution-base statements of an open: over the statement before the filters, and over
// the filtered statement on the table of the origin.
struct SentenciasBaseAporte {
    std::string baseAporte;
    std::string baseAporte2;
};
SentenciasBaseAporte sentenciasBaseAporte(const std::string& antes, const std::string& filtrada,
                                          const std::string& w, bool acumulados);

// The statement of the provision concepts of a selection (empty when the country is not 6).
std::string sentenciaParafiscales(const std::string& lSqlNmRpren, int pais);

// The condition that the comparative counts reuse, from the saved statement's text. `sinWhere` tells
// whether the text had no WHERE (the caller then clears the reserved filter).
std::string filtroComparativo(const std::string& texto, bool& sinWhere);

// The per-employee sums statement for the saved filters and the origin.
std::string sentenciaEmplAcum(const std::string& filtroTipos, const std::string& filtroVacac,
                              bool acumulados);

// The orderings that "Preliminar" and "Imprimir" add to the saved selection: by the output columns in
// country 6 (where the provisions union follows), by the tables' columns elsewhere.
inline constexpr const char* kOrdenPais6 = "order by TIP_CONC DESC, cod_conc, cod_empl, nro_cont, fec_acum";
inline constexpr const char* kOrdenGeneral =
    "order by a.TIP_CONC, p.cod_conc, p.cod_empl, p.nro_cont, p.fec_acum";

// The lines of the main selection for an origin and a report kind (kind 0 has both intervals).
std::vector<std::string> lineasSeleccion(bool acumulados, int tipoReporte);
// The lines of the main selection as the dataset holds it until the first rebuild.
std::vector<std::string> lineasSeleccionInicial();

} // namespace qelvan
