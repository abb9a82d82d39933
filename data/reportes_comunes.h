#pragma once
// What the layouts' handlers and band functions of the report data module share: the selection's
// interval dates as the layouts read them, a dataset's number and text by field name, the saved
// selection from its FROM, and the texts and visibility of a layout's objects.
#include <string>

#include "data/parametros_reporte.h"
#include "data/sentencias_texto.h"
#include "library/report_component.h"
#include "platform/data/dataset.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/rtl/variant.h"

namespace qelvan::reportes {

// The date of an interval's start or end as the selection holds it.
inline rtl::TDateTime fechaDe(const TSeleccionReporte& s, int intervalo, bool final) {
    return rtl::StrToDate(s.TextoFecha(intervalo, final));
}

// The four interval dates of the selection as the layouts' date variables; false for any other name.
inline bool fechasIntervalos(const TSeleccionReporte& s, const std::string& VarName, rtl::Variant& Value) {
    int intervalo = 0;
    bool final = false;
    if (VarName == "gDtFecIni1")
        intervalo = 1;
    else if (VarName == "gDtFecFin1")
        intervalo = 1, final = true;
    else if (VarName == "gDtFecIni2")
        intervalo = 2;
    else if (VarName == "gDtFecFin2")
        intervalo = 2, final = true;
    if (intervalo == 0) return false;
    Value = rtl::Variant::FromDateTime(fechaDe(s, intervalo, final));
    return true;
}

inline rtl::TDateTime inicio1(const TSeleccionReporte& s) {
    return fechaDe(s, 1, false);
}
inline rtl::TDateTime fin1(const TSeleccionReporte& s) {
    return fechaDe(s, 1, true);
}

// "Periodo : MARZO 2024" for the start of interval 1.
inline std::string periodo(const TSeleccionReporte& s) {
    const rtl::TDateTime d = inicio1(s);
    return "Periodo : " + rtl::AnsiUpperCase(rtl::FormatDateTime("mmmm", d)) + " " +
           rtl::FormatDateTime("yyyy", d);
}

inline double numero(const data::TDataSet& ds, const std::string& campo) {
    const data::TField* f = ds.FindField(campo);
    return f == nullptr || f->IsNull() ? 0.0 : f->AsFloat();
}

inline std::string texto(const data::TDataSet& ds, const std::string& campo) {
    const data::TField* f = ds.FindField(campo);
    return f == nullptr || f->IsNull() ? std::string() : rtl::Trim(f->AsString());
}

// The saved selection from its first FROM, cut before ORDER BY, with a select list in front.
inline std::string desdeFrom(const std::string& sentencia) {
    std::string t = sentencia;
    const size_t from = qelvan::findOutsideQuotes(t, "FROM");
    if (from != qelvan::kNoEncontrado) t = t.substr(from);
    const size_t order = qelvan::findOutsideQuotes(t, "ORDER BY");
    if (order != qelvan::kNoEncontrado) t = t.substr(0, order);
    return t;
}

inline void textoMemo(TfrxReport* rpt, const std::string& memo, const std::string& valor) {
    if (report::Memo* m = rpt->Report.findMemo(memo)) m->setText(valor);
}
inline std::string textoMemo(TfrxReport* rpt, const std::string& memo) {
    report::Memo* m = rpt->Report.findMemo(memo);
    return m ? m->text() : std::string();
}
inline void verObjeto(TfrxReport* rpt, const std::string& nombre, bool visible) {
    if (report::ReportObject* o = rpt->Report.findObject(nombre)) o->setVisible(visible);
}

} // namespace qelvan::reportes
