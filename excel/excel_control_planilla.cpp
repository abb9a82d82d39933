// The "Control Planilla" workbook: one row per employee contract with incomes in the first interval,
// a quantity and value pair per concept, the employee's totals and, for country 6, the provisions;
// then the totals row and the payments summary by bank and cheque.
#include <map>

#include "data/reescritura.h"
#include "excel/libros_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/progress.h"

namespace {

const char* const kSentenciaProvisiones =
    " SELECT COD_EMPL, NRO_CONT, VAL_LIQU, COD_PROV  FROM NM_PROPA  WHERE COD_EMPR = :COD_EMPR    AND "
    "COD_EMPL "
    "= :COD_EMPL    AND NRO_CONT = :NRO_CONT    AND IND_PROV = 'A'    AND FEC_LIQU BETWEEN :FEC_INIC AND "
    ":FEC_FINA  ORDER BY COD_PROV";

constexpr int kPrimeraColumnaConcepto = 14;

// The totals row gives these columns the decimal type, whatever stands in them.
bool columnaDecimalDeTotales(int columna) {
    return columna == 14 || columna == 16 || columna == 18 || columna == 21 || columna == 23;
}

} // namespace

void TQelvanExcel::ExcelControlPlanilla(const TSeleccionReporte& seleccion) {
    conSesionExcel([this, &seleccion] {
        TDtmQelvan& dtm = *DtmQelvan;
        const libros::Intervalo intervalo = libros::primerIntervalo(seleccion);
        const rtl::Variant inicio = rtl::Variant::FromDateTime(intervalo.inicio);
        const rtl::Variant fin = rtl::Variant::FromDateTime(intervalo.fin);
        const rtl::Variant empresa = libros::empresaActual();

        // Title block.
        SmColumna = 2;
        SmFila = 2;
        escribir(DesplazarCelda(0), kColorBlanco, seleccion.titulo);
        SmFila = 3;
        escribir(DesplazarCelda(0), kColorPlata, dtm.QryGnEmpre.FieldByName("NOM_EMPR").AsString());
        SmFila = 4;
        escribir(DesplazarCelda(0), kColorBlanco, libros::lineaIdentificacion(seleccion), "T");
        SmColumna = 10;
        SmFila = 1;
        escribir(DesplazarCelda(0), kColorBlanco, libros::textoPeriodo(seleccion));
        SmFila = 2;
        escribir(DesplazarCelda(0), kColorBlanco, "USUARIO: " + seleccion.usuario);
        SmFila = 3;
        escribir(DesplazarCelda(0), kColorBlanco, "FECHA: " + libros::fechaHoy());
        SmFila = 4;
        escribir(DesplazarCelda(0), kColorBlanco, "HORA: " + libros::horaActual());

        // Captions of the fixed columns.
        SmFila = 8;
        SmColumna = 0;
        for (const char* titulo :
             {"REGISTRO", "CODIGO", "APELLIDO", "NOMBRE", "IDENTIFICACION", "AREA", "META", "CATEGORIA",
              "F. ING.", "BASICO", "ASFA", "PRO. VARIA", "DIAS NO TRA."})
            escribir(DesplazarCelda(1), kColorPlata, titulo);

        // Statements.
        const std::string cola = colaDeSeleccion(seleccion.guardada.sentencia);
        dtm.QryAcumEmpls.Close();
        dtm.QryAcumEmpls.SQL().Clear();
        dtm.QryAcumEmpls.SQL().Add(
            "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO  " + cola +
            " ORDER BY P.COD_EMPL, P.NRO_CONT");
        dtm.SentenciaQryEmplAcum(seleccion);
        const std::string sqlConceptos = "SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " + cola +
                                         "ORDER BY A.TIP_CONC DESC, P.COD_CONC";
        const std::string sqlProvisiones = qelvan::sentenciaParafiscales(sqlConceptos, seleccion.pais);
        dtm.Buscar(sqlConceptos, {inicio, fin});

        // Concept columns: an empty silver cell and the code in row 7, the captions in row 8.
        SmFila = 7;
        SmColumna = kPrimeraColumnaConcepto - 1;
        char seccion = 'I';
        int colTotalIngresos = 0;
        for (dtm.QryTemporal.First(); !dtm.QryTemporal.Eof(); dtm.QryTemporal.Next()) {
            if (dtm.QryTemporal.FieldByName("TIP_CONC").AsString() == "E" && seccion == 'I') {
                SmFila = 8;
                escribir(DesplazarCelda(1), kColorPlata, "TOTAL INGRESOS");
                colTotalIngresos = SmColumna;
                seccion = 'E';
                SmFila = 7;
            }
            escribir(DesplazarCelda(1), kColorPlata, "");
            escribir(DesplazarCelda(1), kColorPlata, dtm.QryTemporal.FieldByName("COD_CONC").AsString());
            SmFila = 8;
            escribir(DesplazarCelda(-1), kColorPlata, "CANT / '%'");
            escribir(DesplazarCelda(1), kColorPlata, dtm.QryTemporal.FieldByName("NOM_CONC").AsString());
            SmFila = 7;
        }

        // Closing columns.
        SmFila = 8;
        if (seccion == 'I') {
            escribir(DesplazarCelda(1), kColorPlata, "TOTAL INGRESOS");
            colTotalIngresos = SmColumna;
        }
        escribir(DesplazarCelda(1), kColorPlata, "TOTAL EGRESOS");
        const int colTotalEgresos = SmColumna;
        escribir(DesplazarCelda(1), kColorPlata, "NETO A PAGAR");
        const int colNeto = SmColumna;

        // Provision columns (country 6).
        if (seleccion.pais == 6) {
            dtm.Buscar(sqlProvisiones, {inicio, fin});
            bool hayProvisiones = false;
            for (dtm.QryTemporal.First(); !dtm.QryTemporal.Eof(); dtm.QryTemporal.Next()) {
                hayProvisiones = true;
                const std::string codigo = dtm.QryTemporal.FieldByName("COD_CONC").AsString();
                SmFila = 7;
                escribir(DesplazarCelda(1), kColorPlata, codigo);
                DtmGnLibre->ReConsultar(dtm.QryNmBepro, {empresa, rtl::Variant(rtl::StrToInt(codigo))});
                SmFila = 8;
                escribir(DesplazarCelda(0), kColorPlata, dtm.QryNmBepro.FieldByName("NOM_PROV").AsString());
            }
            if (hayProvisiones) {
                SmFila = 8;
                escribir(DesplazarCelda(1), kColorPlata, "TOTAL APORTES");
            }
        }
        const int colUltima = SmColumna;

        // The company's banks start from zero; a code outside the table has no entry.
        for (dtm.QryEntidades.First(); !dtm.QryEntidades.Eof(); dtm.QryEntidades.Next()) {
            const int codigo = dtm.QryEntidades.FieldByName("COD_ENTI").AsInteger();
            if (!TRcEntidades::Valido(codigo)) continue;
            TRcEntidad& entidad = dtm.RcEntidad[codigo];
            entidad.CodigoEntidad = static_cast<int16_t>(codigo);
            entidad.NombreEntidad = dtm.QryEntidades.FieldByName("NOM_ENTI").AsString();
            entidad.Total = 0;
            entidad.NroEmpleados = 0;
        }

        // The column of a concept code in row 7, between two columns (the last one excluded); 0 when none.
        auto columnaDeConcepto = [this](int codigo, int desde, int hasta) {
            for (int columna = desde; columna < hasta; ++columna) {
                const std::string texto = rtl::Trim(LeerCelda(LetraColumna(columna) + "7"));
                if (texto.empty()) continue;
                if (rtl::StrToInt(texto) == codigo) return columna;
            }
            return 0;
        };

        libros::TotalesColumna totales;
        DtmGnLibre->ReConsultar(dtm.QryAcumEmpls, {inicio, fin});
        SmFila = 9;
        int32_t nroEmpleado = 0;
        long double totalCheques = 0;
        int16_t nroCheques = 0;
        data::TDataSet& empleados = dtm.QryAcumEmpls;
        data::TDataSet& sumas = dtm.QryEmplAcum;
        rtl::Progress progreso("Construyendo el libro", empleados.RecordCount());
        for (empleados.First(); !empleados.Eof(); empleados.Next()) {
            progreso.Step(empleados.RecNo() - 1);
            auto campo = [&](const char* nombre) -> data::TField& { return empleados.FieldByName(nombre); };
            const rtl::Variant codEmpl = campo("COD_EMPL").Value();
            const rtl::Variant nroCont = campo("NRO_CONT").Value();
            DtmGnLibre->ReConsultar(dtm.QryEmplAcum,
                                    {empresa, codEmpl, nroCont, inicio, fin, rtl::Variant("I")});

            // Only employees with an income that has a column are written.
            bool seEscribe = false;
            for (sumas.First(); !sumas.Eof() && !seEscribe; sumas.Next())
                seEscribe = columnaDeConcepto(sumas.FieldByName("COD_CONC").AsInteger(),
                                              kPrimeraColumnaConcepto, colTotalIngresos) != 0;
            if (!seEscribe) continue;

            ++SmFila;
            SmColumna = 0;
            ++nroEmpleado;
            escribir(DesplazarCelda(1), kColorBlanco, rtl::IntToStr(nroEmpleado), "T");
            escribir(DesplazarCelda(1), kColorBlanco, campo("DtfCodInte").AsString(), "T");
            escribir(DesplazarCelda(1), kColorBlanco, campo("DtfApeEmpl").AsString());
            escribir(DesplazarCelda(1), kColorBlanco, campo("DtfNomEmpl").AsString());
            escribir(DesplazarCelda(1), kColorBlanco,
                     libros::identificacionConMascara(seleccion, campo("COD_EMPL").AsFloat()), "T");
            escribir(DesplazarCelda(1), kColorBlanco, campo("DtfNomCcos").AsString());
            escribir(DesplazarCelda(1), kColorBlanco, campo("COD_CCOS").AsString(), "T");
            escribir(DesplazarCelda(1), kColorBlanco, campo("DtfCategoria").AsString());
            escribir(DesplazarCelda(1), kColorBlanco, campo("FEC_INGR").AsString(), "F");
            for (const char* nombre : {"DtfSueBasi", "DtfConFij1", "DtfBasVari", "DtfDiaNotr"}) {
                const std::string celda = DesplazarCelda(1);
                const double valor = campo(nombre).AsFloat();
                if (valor == 0) continue;
                escribir(celda, kColorBlanco, campo(nombre).AsString());
                totales[SmColumna] += valor;
            }

            // The sums of one concept type into the pairs between two columns.
            auto pasada = [&](int desde, int hasta) {
                long double suma = 0;
                for (sumas.First(); !sumas.Eof(); sumas.Next()) {
                    const int columna =
                        columnaDeConcepto(sumas.FieldByName("COD_CONC").AsInteger(), desde, hasta);
                    if (columna == 0) continue;
                    const double valor = sumas.FieldByName("VAL_ACUM").AsFloat();
                    totales[columna] += valor;
                    totales[columna - 1] += sumas.FieldByName("CAN_ACUM").AsFloat();
                    SmColumna = static_cast<int16_t>(columna - 1);
                    escribir(DesplazarCelda(0), kColorBlanco, sumas.FieldByName("CAN_ACUM").AsString(), "D");
                    escribir(DesplazarCelda(1), kColorBlanco, sumas.FieldByName("VAL_ACUM").AsString());
                    suma += valor;
                }
                return suma;
            };
            auto escribirSuma = [&](int columna, long double suma) {
                totales[columna] += suma;
                if (suma == 0) return;
                SmColumna = static_cast<int16_t>(columna);
                escribir(DesplazarCelda(0), kColorBlanco, rtl::FloatToStr(static_cast<double>(suma)));
            };

            const long double ingresos = pasada(kPrimeraColumnaConcepto, colTotalIngresos);
            escribirSuma(colTotalIngresos, ingresos);
            DtmGnLibre->ReConsultar(dtm.QryEmplAcum,
                                    {empresa, codEmpl, nroCont, inicio, fin, rtl::Variant("E")});
            const long double egresos = pasada(colTotalIngresos + 1, colTotalEgresos);
            escribirSuma(colTotalEgresos, egresos);

            const long double neto = ingresos - egresos;
            const std::string textoNeto = rtl::FormatFloat("#0.00", static_cast<double>(neto));
            SmColumna = static_cast<int16_t>(colNeto);
            escribir(DesplazarCelda(0), kColorBlanco, textoNeto);
            totales[colNeto] += rtl::StrToFloat(textoNeto);

            if (seleccion.pais == 6) {
                dtm.QryEmplProp.Close();
                dtm.QryEmplProp.SetCommandText(kSentenciaProvisiones);
                DtmGnLibre->ReConsultar(dtm.QryEmplProp, {empresa, codEmpl, nroCont, inicio, fin});
                // Each provision column holds the sum of that provision's liquidations in the interval.
                std::map<int, long double> porColumna;
                data::TDataSet& prop = dtm.QryEmplProp;
                for (prop.First(); !prop.Eof(); prop.Next()) {
                    const int columna =
                        columnaDeConcepto(prop.FieldByName("COD_PROV").AsInteger(), colNeto + 1, colUltima);
                    if (columna != 0) porColumna[columna] += prop.FieldByName("VAL_LIQU").AsFloat();
                }
                long double provisiones = 0;
                for (const auto& [columna, suma] : porColumna) {
                    escribirSuma(columna, suma);
                    provisiones += suma;
                }
                escribirSuma(colUltima, provisiones);
            }

            // Payment: by bank transfer to the employee's bank, or by cheque.
            const std::string formaPago = campo("FOR_PAGO").AsString();
            const int banco = campo("DtfCodEnti").AsInteger();
            if (formaPago == "G" && banco > 0) {
                if (TRcEntidades::Valido(banco)) {
                    TRcEntidad& entidad = dtm.RcEntidad[banco];
                    entidad.Total += neto;
                    entidad.NroEmpleados = static_cast<int16_t>(entidad.NroEmpleados + 1);
                }
            } else if (formaPago == "C") {
                totalCheques += neto;
                ++nroCheques;
            }
        }

        // Totals row.
        SmFila = static_cast<int16_t>(SmFila + 2);
        SmColumna = 9;
        escribir(DesplazarCelda(0), kColorPlata, "TOTALES:");
        for (int columna = 10; columna <= colUltima; ++columna) {
            SmColumna = static_cast<int16_t>(columna);
            escribir(DesplazarCelda(0), kColorPlata, rtl::FloatToStr(static_cast<double>(totales[columna])),
                     columnaDecimalDeTotales(columna) ? "D" : "");
        }

        // Payments summary.
        SmFila = static_cast<int16_t>(SmFila + 2);
        SmColumna = static_cast<int16_t>(colTotalEgresos);
        escribir(DesplazarCelda(0), kColorBlanco, "NRO. EMPLEADOS");
        escribir(DesplazarCelda(1), kColorBlanco, "VALOR");
        escribir(DesplazarCelda(1), kColorBlanco, "BANCO");
        ++SmFila;
        long double totalBancos = 0;
        int nroBancos = 0;
        auto lineaResumen = [&](int cantidad, long double total, const std::string& nombre, int fondo,
                                bool negrita) {
            SmColumna = static_cast<int16_t>(colTotalEgresos);
            escribir(DesplazarCelda(0), fondo, rtl::IntToStr(cantidad), "", negrita);
            escribir(DesplazarCelda(1), fondo, rtl::FormatFloat("#0.00", static_cast<double>(total)), "",
                     negrita);
            escribir(DesplazarCelda(1), fondo, nombre);
        };
        for (dtm.QryEntidades.First(); !dtm.QryEntidades.Eof(); dtm.QryEntidades.Next()) {
            const int codigo = dtm.QryEntidades.FieldByName("COD_ENTI").AsInteger();
            if (!TRcEntidades::Valido(codigo)) continue;
            const TRcEntidad& entidad = dtm.RcEntidad[codigo];
            if (entidad.Total == 0) continue;
            lineaResumen(entidad.NroEmpleados, entidad.Total, entidad.NombreEntidad, kColorBlanco, false);
            totalBancos += entidad.Total;
            nroBancos += entidad.NroEmpleados;
            ++SmFila;
        }
        if (totalCheques != 0) lineaResumen(nroCheques, totalCheques, "CHEQUES", kColorBlanco, false);
        ++SmFila;
        lineaResumen(nroBancos + nroCheques, totalBancos + totalCheques, "TOTAL", kColorPlata, true);
    });
}
