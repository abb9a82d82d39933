// The "Empleado" workbook: one column per concept of the selection (two with quantities), one row per
// employee contract with its values and its income, expense and net sums, and the column totals.
#include <cmath>

#include "excel/libros_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/progress.h"

namespace {
// The decimal type for a number with a positive fractional part.
std::string tipoPorFraccion(double valor) {
    // trunc cuts toward zero, so 7.5 leaves 0.5 and gives "D", while 8 leaves nothing and gives
    // the empty type.
    return valor - std::trunc(valor) > 0 ? "D" : "";
}
} // namespace

// The header is laid out first, and row 7 then serves as the index for the data: each value is
// placed by looking up its concept code among the cells already written there. Column positions
// therefore depend on the concepts found, and the income, expense and net columns are remembered
// as the header grows. SmFila and SmColumna are the cursor behind SiguienteCelda, which moves one
// column on with each use, so code that needs a column again must save and restore it.
void TQelvanExcel::ExcelEmpleado(const TSeleccionReporte& seleccion) {
    conSesionExcel([this, &seleccion] {
        TDtmQelvan& dtm = *DtmQelvan;
        const bool conCantidad = seleccion.llevarCantidad;
        const libros::Intervalo intervalo = libros::primerIntervalo(seleccion);
        const rtl::Variant inicio = rtl::Variant::FromDateTime(intervalo.inicio);
        const rtl::Variant fin = rtl::Variant::FromDateTime(intervalo.fin);
        const rtl::Variant empresa = libros::empresaActual();

        // Header block.
        escribir("C1", kColorBlanco, seleccion.titulo);
        escribir("D2", kColorBlanco, libros::textoPeriodo(seleccion));
        escribir("B3", kColorPlata, dtm.QryGnEmpre.FieldByName("NOM_EMPR").AsString());
        escribir("D3", kColorBlanco, "Usuario: " + seleccion.usuario);
        escribir("B4", kColorBlanco, libros::lineaIdentificacion(seleccion), "T");
        escribir("D4", kColorBlanco, "Fecha: " + libros::fechaHoy());
        escribir("D5", kColorBlanco, "Hora: " + libros::horaActual());

        // Statements.
        const std::string cola = colaDeSeleccion(seleccion.guardada.sentencia);
        dtm.QryAcumEmpls.Close();
        dtm.QryAcumEmpls.SetCommandText(
            "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO " + cola +
            " ORDER BY P.COD_EMPL,P.NRO_CONT");
        dtm.SentenciaQryEmplAcum(seleccion);
        dtm.Buscar("SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " + cola +
                       "ORDER BY A.TIP_CONC DESC, P.COD_CONC",
                   {inicio, fin});

        // Column header, rows 7 and 8.
        const int16_t filaEncabezado = 7;
        SmFila = filaEncabezado;
        SmColumna = 1;
        const std::vector<const char*> fijas =
            conCantidad
                ? std::vector<const char*>{"Registro",     "Identificación", "Nombre",   "Apellido",
                                           "Código Cargo", "Cargo",          "C. Costo", "Nombre C. Costo"}
                : std::vector<const char*>{"Registro", "Identificación", "Nombre",
                                           "Apellido", "C. Costo",       "Nombre C. Costo"};
        for (const char* titulo : fijas)
            escribir(SiguienteCelda(), kColorPlata, titulo);
        // Both positions follow from the list itself: 8 fixed columns with quantities put the
        // first concept in column 9, 6 without them put it in column 7. A new fixed caption shifts
        // the rest by itself, but the employee loop must write a matching cell.
        const int ultimaFija = static_cast<int>(fijas.size());
        const int primeraConcepto = ultimaFija + 1;
        const std::string tipoTotal = conCantidad ? "" : "T";

        data::TDataSet& conceptos = dtm.QryTemporal;
        // The concepts of one type, then the total column that follows them; returns that column.
        auto columnasDeTipo = [&](const char* tipo, const char* tituloTotal, const std::string& tipoTitulo) {
            // One concept list serves both types; the filter narrows it without running the query
            // again.
            conceptos.SetFilter(std::string("TIP_CONC = '") + tipo + "'");
            conceptos.SetFiltered(true);
            for (conceptos.First(); !conceptos.Eof(); conceptos.Next()) {
                const int columna = SmColumna;
                const std::string codigo = conceptos.FieldByName("COD_CONC").AsString();
                const std::string nombre = conceptos.FieldByName("NOM_CONC").AsString();
                if (conCantidad) {
                    // The code spans the pair of columns in row 7, with the name and "Cantidad"
                    // below it in row 8. This write names its cells outright and leaves SmColumna
                    // alone, so the two writes in row 8 start at the same column and then move the
                    // cursor past the pair.
                    EscribirCelda(LetraColumna(columna) + "7", kColorPlata, kColorAzulMarino, true, codigo,
                                  "", true, LetraColumna(columna + 1) + "7");
                    SmFila = 8;
                    escribir(SiguienteCelda(), kColorPlata, nombre);
                    escribir(SiguienteCelda(), kColorPlata, "Cantidad");
                } else {
                    escribir(SiguienteCelda(), kColorPlata, codigo);
                    SmFila = 8;
                    // Writing the code moved the cursor on, so it is set back to put the name
                    // directly under it.
                    SmColumna = static_cast<int16_t>(columna);
                    escribir(SiguienteCelda(), kColorPlata, nombre);
                }
                SmFila = filaEncabezado;
            }
            // Kept because it is both the return value and the place to come back to for the blank
            // cell in row 8.
            const int columna = SmColumna;
            escribir(SiguienteCelda(), kColorPlata, tituloTotal, tipoTitulo);
            SmFila = 8;
            SmColumna = static_cast<int16_t>(columna);
            escribir(SiguienteCelda(), kColorPlata, "", tipoTotal);
            // The next type, or the net column, continues in row 7 from where the cursor now
            // stands.
            SmFila = filaEncabezado;
            return columna;
        };
        // Income must come before expenses, as each call starts where the last one stopped.
        // Without quantities, three income and two expense concepts give columns 7 to 9, total in
        // 10, then 11 and 12, total in 13, and net in 14.
        const int colIngresos = columnasDeTipo("I", "Total Ingresos", tipoTotal);
        const int colEgresos = columnasDeTipo("E", "Total Egresos", tipoTotal);
        // Clears the filter so that QryTemporal is not left narrowed to expenses.
        conceptos.SetFilter("");
        conceptos.SetFiltered(false);
        const int colNeto = SmColumna;
        escribir(SiguienteCelda(), kColorPlata, "Neto a Pagar");
        SmFila = 8;
        SmColumna = static_cast<int16_t>(colNeto);
        escribir(SiguienteCelda(), kColorPlata, "", tipoTotal);
        const std::string letraIngresos = LetraColumna(colIngresos);
        const std::string letraEgresos = LetraColumna(colEgresos);
        const std::string letraNeto = LetraColumna(colNeto);

        // Employee rows.
        libros::TotalesColumna totales;
        DtmGnLibre->ReConsultar(dtm.QryAcumEmpls, {inicio, fin});
        data::TDataSet& empleados = dtm.QryAcumEmpls;
        data::TDataSet& sumas = dtm.QryEmplAcum;
        const int paso = conCantidad ? 2 : 1;
        // Raised before each line is written, so the first contract goes in row 10 and row 9 stays
        // empty.
        int16_t filaEmpleado = 9;
        int32_t nroEmpleado = 0;
        rtl::Progress progreso("Construyendo el libro", empleados.RecordCount());
        for (empleados.First(); !empleados.Eof(); empleados.Next()) {
            progreso.Step(empleados.RecNo() - 1);
            auto campo = [&](const char* nombre) -> data::TField& { return empleados.FieldByName(nombre); };
            ++filaEmpleado;
            SmFila = filaEmpleado;
            SmColumna = 1;
            // Numbers the lines, not the people: an employee with two contracts takes two numbers.
            ++nroEmpleado;
            escribir(SiguienteCelda(), kColorBlanco, rtl::IntToStr(nroEmpleado), "T");
            escribir(SiguienteCelda(), kColorBlanco, campo("COD_EMPL").AsString(), "T");
            escribir(SiguienteCelda(), kColorBlanco, campo("DtfNomEmpl").AsString(), "T");
            escribir(SiguienteCelda(), kColorBlanco, campo("DtfApeEmpl").AsString(), "T");
            if (conCantidad) {
                DtmGnLibre->ReConsultar(dtm.QryBiCargo, {empresa, rtl::Variant(campo("COD_EMPL").AsFloat()),
                                                         rtl::Variant(campo("NRO_CONT").AsString())});
                escribir(SiguienteCelda(), kColorBlanco,
                         rtl::Trim(dtm.QryBiCargo.FieldByName("COD_CARG").AsString()), "T");
                escribir(SiguienteCelda(), kColorBlanco,
                         rtl::Trim(dtm.QryBiCargo.FieldByName("NOM_CARG").AsString()), "T");
            }
            escribir(SiguienteCelda(), kColorBlanco, campo("COD_CCOS").AsString(), "T");
            escribir(SiguienteCelda(), kColorBlanco, campo("DtfNomCcos").AsString(), "T");

            // Values: each finds its column by the code read back from row 7, scanning only rightwards
            // within its section. A value whose concept has no column there is passed over.
            const rtl::Variant codEmpl = campo("COD_EMPL").Value();
            const rtl::Variant nroCont = campo("NRO_CONT").Value();
            // Declared inside the loop so that the search starts again at the first concept for
            // each contract.
            int columnaActual = primeraConcepto;
            auto pasada = [&](const char* tipo, int desde, int hasta) {
                DtmGnLibre->ReConsultar(dtm.QryEmplAcum,
                                        {empresa, codEmpl, nroCont, inicio, fin, rtl::Variant(tipo)});
                // Lifts the start to the section's first column, so the expense pass never looks
                // among the income columns or their total.
                columnaActual = std::max(columnaActual, desde);
                long double suma = 0;
                for (sumas.First(); !sumas.Eof(); sumas.Next()) {
                    const int codigo = sumas.FieldByName("COD_CONC").AsInteger();
                    int encontrada = 0;
                    // The bound is exclusive, which keeps the total column out of the search. With
                    // quantities the step of 2 visits columns 9, 11, 13 and so on, since the code
                    // stands over the first column of each pair.
                    for (int columna = columnaActual; columna < hasta && encontrada == 0; columna += paso) {
                        int leido = 0;
                        // Codes are compared as numbers, so a header cell that does not read as an
                        // integer is simply no match.
                        if (rtl::TryStrToInt(rtl::Trim(LeerCelda(LetraColumna(columna) + "7")), leido) &&
                            leido == codigo)
                            encontrada = columna;
                    }
                    // A value passed over here enters neither the contract's sum nor the column
                    // totals, and the search position stays where it was.
                    if (encontrada == 0) continue;
                    SmFila = filaEmpleado;
                    SmColumna = static_cast<int16_t>(encontrada);
                    const double valor = sumas.FieldByName("VAL_ACUM").AsFloat();
                    // Must run before the write, while SmColumna still points at the value's own
                    // column.
                    totales[SmColumna] += valor;
                    escribir(SiguienteCelda(), kColorBlanco, sumas.FieldByName("VAL_ACUM").AsString());
                    suma += valor;
                    if (conCantidad) {
                        const double cantidad = sumas.FieldByName("CAN_ACUM").AsFloat();
                        // The write above has moved the cursor on, so this adds to the quantity
                        // column. For a concept in column 9, the amount goes to totales[9] and the
                        // quantity to totales[10]. Quantities stay out of suma.
                        totales[SmColumna] += cantidad;
                        escribir(SiguienteCelda(), kColorBlanco, sumas.FieldByName("CAN_ACUM").AsString(),
                                 tipoPorFraccion(cantidad));
                    }
                    SmFila = filaEncabezado;
                    // The next search begins after the cells just written. It is therefore
                    // essential that QryEmplAcum returns the codes in the same order as the
                    // header: a code whose column lies to the left of the last match is not found.
                    columnaActual = SmColumna;
                }
                return suma;
            };
            // Writes to a fixed address without touching the cursor, and adds the sum to the
            // totals of its column. A contract without values still gets its zeros.
            auto escribirSuma = [&](int columna, const std::string& letra, long double suma) {
                escribir(letra + std::to_string(filaEmpleado), kColorBlanco,
                         rtl::FloatToStr(static_cast<double>(suma)));
                totales[columna] += suma;
            };
            const long double ingresos = pasada("I", primeraConcepto, colIngresos);
            escribirSuma(colIngresos, letraIngresos, ingresos);
            const long double egresos = pasada("E", colIngresos + 1, colEgresos);
            escribirSuma(colEgresos, letraEgresos, egresos);
            // Net is income less expenses for this contract: 2500 and 400 give 2100. Its column
            // total builds up in the same way as the others.
            escribirSuma(colNeto, letraNeto, ingresos - egresos);
            SmFila = filaEmpleado;
        }

        // Totals row, from the first concept column through "Neto a Pagar".
        SmFila = static_cast<int16_t>(filaEmpleado + 2);
        // The label takes the last fixed column, which leaves the cursor on the first concept
        // column. From there the cursor and the loop variable advance together, one cell per pass.
        SmColumna = static_cast<int16_t>(ultimaFija);
        escribir(SiguienteCelda(), kColorPlata, "Totales:");
        data::TClientDataSet& cds = dtm.CdsTotales;
        // The dataset may still be open from an earlier run, so it is created only when inactive.
        if (!cds.Active()) cds.CreateDataSet();
        for (int columna = primeraConcepto; columna <= colNeto; ++columna) {
            // Each total passes through a one-row dataset, so its text comes from the VAL_TOTA
            // field as the other amounts do.
            cds.Append();
            cds.FieldByName("NRO_COLU").SetAsInteger(columna);
            cds.FieldByName("VAL_TOTA").SetAsFloat(static_cast<double>(totales[columna]));
            cds.Post();
            cds.First();
            const double total = cds.FieldByName("VAL_TOTA").AsFloat();
            escribir(SiguienteCelda(), kColorPlata, cds.FieldByName("VAL_TOTA").AsString(),
                     tipoPorFraccion(total));
            totales[columna] = 0;
            // Emptied on every pass so that First finds the row just posted and not that of an
            // earlier column.
            cds.EmptyDataSet();
        }
    });
}
