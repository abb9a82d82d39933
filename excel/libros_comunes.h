#pragma once
// What the three workbook builders share: the interval, the header texts and the column totals.
#include <string>
#include <vector>

#include "data/DQelvan.h"
#include "excel/UQelvanExcel.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"

namespace libros {

// The selection's first interval, as dates in the short date format.
struct Intervalo {
    rtl::TDateTime inicio = 0;
    rtl::TDateTime fin = 0;
};
inline Intervalo primerIntervalo(const TSeleccionReporte& seleccion) {
    return {rtl::StrToDate(seleccion.fechaInicio1), rtl::StrToDate(seleccion.fechaFin1)};
}
// "01/03/2027 al 31/03/2027", as typed.
inline std::string textoPeriodo(const TSeleccionReporte& seleccion) {
    return seleccion.fechaInicio1 + " al " + seleccion.fechaFin1;
}
// The company's tax identifier line: "RUC: " for country 6, "NIT: " for the others.
inline std::string lineaIdentificacion(const TSeleccionReporte& seleccion) {
    return (seleccion.pais == 6 ? "RUC: " : "NIT: ") +
           DtmQelvan->QryGnEmpre.FieldByName("NIT_EMPR").AsString();
}
inline std::string fechaHoy() {
    return rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat, rtl::Date());
}
inline std::string horaActual() {
    return rtl::FormatDateTime("hh:mm", rtl::Now());
}
inline rtl::Variant empresaActual() {
    return rtl::Variant(static_cast<int16_t>(vcl::Application().Tag));
}
// An employee code through the selection's identification mask; plain number text without a mask.
inline std::string identificacionConMascara(const TSeleccionReporte& seleccion, double codigo) {
    return seleccion.mascaraIdent.empty() ? rtl::FloatToStr(codigo)
                                          : rtl::FormatFloat(seleccion.mascaraIdent, codigo);
}

// Totals by sheet column, for every column the cell cursor can reach.
class TotalesColumna {
public:
    TotalesColumna() : valores_(kUltimaColumnaExcel + 2, 0.0L) {}
    long double& operator[](int columna) { return valores_.at(static_cast<size_t>(columna)); }

private:
    std::vector<long double> valores_;
};

} // namespace libros
