// The "CTS" workbook (country 6): one row per employee contract with its severance liquidation of the
// first interval, and the sum of the amounts to pay.
#include "data/sentencias_texto.h"
#include "excel/libros_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/progress.h"

// Fills the sheet in one pass inside an Excel session: header cells, a caption row, one line per
// contract and a closing sum. An outer query lists the contracts, and for each one further queries
// fetch its CTS row, bank account and salary base. SmFila and SmColumna act as a shared cursor
// from which SiguienteCeldaCts takes the next cell, so the writes must follow the caption order
// and a missing value must still use up its column.
void TQelvanExcel::ExcelCts(const TSeleccionReporte& seleccion) {
    conSesionExcel([this, &seleccion] {
        TDtmQelvan& dtm = *DtmQelvan;
        // The concept code comes from the current record of QryNmParco, which this code neither
        // opens nor moves.
        const int conceptoCts = dtm.QryNmParco.FieldByName("COD_CESA").AsInteger();
        const libros::Intervalo intervalo = libros::primerIntervalo(seleccion);
        const rtl::Variant inicio = rtl::Variant::FromDateTime(intervalo.inicio);
        const rtl::Variant fin = rtl::Variant::FromDateTime(intervalo.fin);
        const rtl::Variant empresa = libros::empresaActual();
        // Held as a 16-bit integer, so the concept code must not exceed 32767.
        const rtl::Variant concepto(static_cast<int16_t>(conceptoCts));
        DtmGnLibre->ReConsultar(dtm.QryGnEmpre, {empresa});

        // Header block.
        escribir("J1", kColorBlanco, libros::textoPeriodo(seleccion));
        escribir("B2", kColorPlata, dtm.QryGnEmpre.FieldByName("NOM_EMPR").AsString());
        escribir("J2", kColorBlanco, "USUARIO: " + seleccion.usuario);
        escribir("B3", kColorBlanco, libros::lineaIdentificacion(seleccion), "T");
        escribir("J3", kColorBlanco, "FECHA: " + libros::fechaHoy());
        escribir("J4", kColorBlanco, "HORA: " + libros::horaActual());

        // Employee statement.
        const std::string cola = colaDeSeleccion(seleccion.guardada.sentencia);
        dtm.QryAcumEmpls.Close();
        // DISTINCT folds identical rows into one, while an employee with two contracts keeps two
        // lines. The tail must define the aliases P, C and B and take the two dates bound further
        // down.
        dtm.QryAcumEmpls.SetCommandText("SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, "
                                        "C.FOR_PAGO, B.NOM_EMPL, B.APE_EMPL " +
                                        cola + " ORDER BY P.COD_EMPL, P.NRO_CONT");

        // Column captions.
        SmFila = 7;
        SmColumna = 1;
        for (const char* titulo :
             {"DNI", "Cod", "Apellidos", "Nombres", "Meta", "Banco", "N° Cuenta", "Moneda", "Fecha Inicial",
              "Fecha Final", "Sueldo Básico Teórico", "Asignación Familiar Teórico", "Promedio Encargatura",
              "Promedio Gratificación", "Base CTS", "Dias Trabajados", "Dias No Trabajados", "Tardanzas",
              "CTS a Pagar"})
            escribir(SiguienteCeldaCts(), kColorPlata, titulo);

        // The CTS rows come from the table of the chosen origin.
        dtm.QryNmAcumPren.Close();
        // The query keeps its text from one run to the next and may name either table, so each
        // branch swaps the other name out. After a run on NM_ACUMU, a run without accumulated data
        // turns it into NM_PRENO; if the right name is already there, nothing changes.
        if (!seleccion.acumulados)
            dtm.QryNmAcumPren.SetCommandText(
                qelvan::replaceOutsideQuotes(dtm.QryNmAcumPren.CommandText(), "NM_ACUMU", "NM_PRENO"));
        else
            dtm.QryNmAcumPren.SetCommandText(
                qelvan::replaceOutsideQuotes(dtm.QryNmAcumPren.CommandText(), "NM_PRENO", "NM_ACUMU"));

        DtmGnLibre->ReConsultar(dtm.QryAcumEmpls, {inicio, fin});
        long double totalPagar = 0;
        data::TDataSet& empleados = dtm.QryAcumEmpls;
        data::TDataSet& cts = dtm.QryNmAcumPren;
        data::TDataSet& cuenta = dtm.QryNmCuent;
        auto formato = [](long double valor) {
            return rtl::FormatFloat("#,##0.00", static_cast<double>(valor));
        };
        // Moves past a column without writing. Without it, the values that follow an empty one
        // would land one column too far left.
        auto saltar = [this] { ++SmColumna; };
        rtl::Progress progreso("Construyendo el libro", empleados.RecordCount());
        for (empleados.First(); !empleados.Eof(); empleados.Next()) {
            progreso.Step(empleados.RecNo() - 1);
            auto campo = [&](const char* nombre) -> data::TField& { return empleados.FieldByName(nombre); };
            // These three start at zero for each contract, so a part that is not found takes
            // nothing away from the remainder computed below.
            long double sueldoBasico = 0;
            long double asignacion = 0;
            long double baseSueldo = 0;
            const rtl::Variant codEmpl = campo("COD_EMPL").Value();
            const rtl::Variant nroCont = campo("NRO_CONT").Value();
            // Only the first row returned is used, for the dates, amounts and days alike; the same
            // holds for the account query.
            DtmGnLibre->ReConsultar(dtm.QryNmAcumPren, {empresa, codEmpl, nroCont, concepto, inicio, fin});
            DtmGnLibre->ReConsultar(dtm.QryNmCuent, {empresa, codEmpl, nroCont, rtl::Variant("AFC")});
            const rtl::TDateTime fecInicial = cts.FieldByName("FEC_INIC").AsDateTime();
            const rtl::TDateTime fecFinal = cts.FieldByName("FEC_FINA").AsDateTime();
            const std::string formatoFecha = rtl::FormatSettings().ShortDateFormat;

            ++SmFila;
            SmColumna = 1;
            escribir(SiguienteCeldaCts(), kColorBlanco,
                     libros::identificacionConMascara(seleccion, campo("COD_EMPL").AsFloat()), "T");
            escribir(SiguienteCeldaCts(), kColorBlanco, campo("DtfCodInte").AsString(), "T");
            escribir(SiguienteCeldaCts(), kColorBlanco, campo("DtfApeEmpl").AsString());
            escribir(SiguienteCeldaCts(), kColorBlanco, campo("DtfNomEmpl").AsString());
            escribir(SiguienteCeldaCts(), kColorBlanco, campo("COD_CCOS").AsString());
            escribir(SiguienteCeldaCts(), kColorBlanco, cuenta.FieldByName("NOM_ENTI").AsString());
            escribir(SiguienteCeldaCts(), kColorBlanco, cuenta.FieldByName("NRO_CUEN").AsString(), "T");
            const std::string moneda = cuenta.FieldByName("TIP_MONE").AsString();
            // Any other currency code, a blank one included, leaves the cell empty but still uses
            // up column 8.
            if (moneda == "PEN")
                escribir(SiguienteCeldaCts(), kColorBlanco, "Soles");
            else if (moneda == "USD")
                escribir(SiguienteCeldaCts(), kColorBlanco, "Dolares");
            else
                saltar();
            escribir(SiguienteCeldaCts(), kColorBlanco, rtl::FormatDateTime(formatoFecha, fecInicial), "F");
            escribir(SiguienteCeldaCts(), kColorBlanco, rtl::FormatDateTime(formatoFecha, fecFinal), "F");
            // A zero salary shows as an empty cell, not as 0, and sueldoBasico stays zero. The
            // allowance below follows the same pattern.
            if (campo("DtfSueBasi").AsFloat() != 0) {
                sueldoBasico = campo("DtfSueBasi").AsFloat();
                escribir(SiguienteCeldaCts(), kColorBlanco, campo("DtfSueBasi").AsString());
            } else {
                saltar();
            }
            if (campo("DtfConFij1").AsFloat() != 0) {
                asignacion = campo("DtfConFij1").AsFloat();
                escribir(SiguienteCeldaCts(), kColorBlanco, campo("DtfConFij1").AsString());
            } else {
                saltar();
            }

            // The salary base, when the CTS concept carries one and the company has a salary concept.
            DtmGnLibre->ReConsultar(dtm.QryNmConce, {empresa, concepto});
            bool conBase = false;
            if (dtm.QryNmConce.FieldByName("man_base").AsString() == "S" && seleccion.codSueldo != 0) {
                // The base is looked up with the final date of the CTS row, not with the end of
                // the selected interval.
                DtmGnLibre->ReConsultar(dtm.QryNmBases, {empresa, codEmpl, nroCont, rtl::Variant("C"),
                                                         rtl::Variant::FromDateTime(fecFinal), concepto,
                                                         rtl::Variant(seleccion.codSueldo)});
                if (!dtm.QryNmBases.IsEmpty()) {
                    baseSueldo = dtm.QryNmBases.FieldByName("VAL_BASE").AsFloat();
                    // A flag rather than a test on the amount: a base that was found but is zero
                    // prints 0.00, while no base at all leaves the cell empty.
                    conBase = true;
                }
            }
            if (conBase)
                escribir(SiguienteCeldaCts(), kColorBlanco, formato(baseSueldo));
            else
                saltar();

            const double valorTotal = cts.FieldByName("VAL_TOTA").AsFloat();
            // What remains of the CTS base once salary, allowance and salary base are taken out.
            // With 3000 in VAL_TOTA and parts of 2000, 100 and 300, the cell shows 600.00.
            escribir(SiguienteCeldaCts(), kColorBlanco,
                     formato(valorTotal - sueldoBasico - asignacion - baseSueldo));
            escribir(SiguienteCeldaCts(), kColorBlanco, formato(valorTotal));
            escribir(SiguienteCeldaCts(), kColorBlanco,
                     rtl::FloatToStr(cts.FieldByName("NUM_DIAS").AsFloat()));
            const long double diasNoTrabajados = dtm.DiasNoTrabajados(
                campo("COD_EMPL").AsFloat(), campo("NRO_CONT").AsString(), fecInicial, fecFinal);
            escribir(SiguienteCeldaCts(), kColorBlanco,
                     rtl::FloatToStr(static_cast<double>(diasNoTrabajados)));
            // The days in NUM_DIAR that DiasNoTrabajados does not account for: 5 against 3 gives
            // 2.
            escribir(SiguienteCeldaCts(), kColorBlanco,
                     rtl::FloatToStr(
                         static_cast<double>(cts.FieldByName("NUM_DIAR").AsFloat() - diasNoTrabajados)));
            const double valorPagar = cts.FieldByName("VAL_ACUM").AsFloat();
            escribir(SiguienteCeldaCts(), kColorBlanco, formato(valorPagar));
            // Adds the unrounded amount, so the total can differ by a cent or so from the sum of
            // the printed cells. Three amounts of 0.334 print as 0.33 each, yet total 1.00.
            totalPagar += valorPagar;
        }

        // With no contracts, or a sum of zero or less, no total line is written.
        if (totalPagar > 0) {
            ++SmFila;
            // Column 19 is "CTS a Pagar", the last caption. Adding or removing a caption means
            // changing this number too.
            SmColumna = 19;
            escribir(SiguienteCeldaCts(), kColorBlanco, formato(totalPagar));
        }
    });
}
