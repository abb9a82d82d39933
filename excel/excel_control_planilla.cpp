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

// What the steps share: the selection and its interval, the columns laid out, the column totals and
// the cheque payments.
struct TQelvanExcel::PlanillaEnCurso {
    const TSeleccionReporte& seleccion;
    TDtmQelvan& dtm;
    rtl::Variant inicio, fin, empresa;
    std::string sqlConceptos = {}, sqlProvisiones = {};
    int colTotalIngresos = 0, colTotalEgresos = 0, colNeto = 0, colUltima = 0;
    libros::TotalesColumna totales = {};
    int32_t nroEmpleado = 0;
    long double totalCheques = 0;
    int16_t nroCheques = 0;
};

void TQelvanExcel::ExcelControlPlanilla(const TSeleccionReporte& seleccion) {
    conSesionExcel([this, &seleccion] {
        TDtmQelvan& dtm = *DtmQelvan;
        const libros::Intervalo intervalo = libros::primerIntervalo(seleccion);
        PlanillaEnCurso p{seleccion, dtm, rtl::Variant::FromDateTime(intervalo.inicio),
                          rtl::Variant::FromDateTime(intervalo.fin), libros::empresaActual()};
        planillaEncabezado(p);
        planillaSentencias(p);
        planillaColumnasConceptos(p);
        if (seleccion.pais == 6) planillaColumnasProvisiones(p);
        p.colUltima = SmColumna;
        planillaReiniciarBancos(p);
        planillaFilasEmpleados(p);
        planillaTotales(p);
        planillaResumenPagos(p);
    });
}

// The title block and the captions of the fixed columns.
void TQelvanExcel::planillaEncabezado(const PlanillaEnCurso& p) {
    SmColumna = 2;
    SmFila = 2;
    escribir(DesplazarCelda(0), kColorBlanco, p.seleccion.titulo);
    SmFila = 3;
    escribir(DesplazarCelda(0), kColorPlata, p.dtm.QryGnEmpre.FieldByName("NOM_EMPR").AsString());
    SmFila = 4;
    escribir(DesplazarCelda(0), kColorBlanco, libros::lineaIdentificacion(p.seleccion), "T");
    SmColumna = 10;
    SmFila = 1;
    escribir(DesplazarCelda(0), kColorBlanco, libros::textoPeriodo(p.seleccion));
    SmFila = 2;
    escribir(DesplazarCelda(0), kColorBlanco, "USUARIO: " + p.seleccion.usuario);
    SmFila = 3;
    escribir(DesplazarCelda(0), kColorBlanco, "FECHA: " + libros::fechaHoy());
    SmFila = 4;
    escribir(DesplazarCelda(0), kColorBlanco, "HORA: " + libros::horaActual());

    SmFila = 8;
    SmColumna = 0;
    for (const char* titulo : {"REGISTRO", "CODIGO", "APELLIDO", "NOMBRE", "IDENTIFICACION", "AREA", "META",
                               "CATEGORIA", "F. ING.", "BASICO", "ASFA", "PRO. VARIA", "DIAS NO TRA."})
        escribir(DesplazarCelda(1), kColorPlata, titulo);
}

// The employee list, the per-employee sums, and the statements of the concepts and the provisions,
// all from the saved selection.
void TQelvanExcel::planillaSentencias(PlanillaEnCurso& p) {
    const std::string cola = colaDeSeleccion(p.seleccion.guardada.sentencia);
    p.dtm.QryAcumEmpls.Close();
    p.dtm.QryAcumEmpls.SQL().Clear();
    p.dtm.QryAcumEmpls.SQL().Add(
        "SELECT DISTINCT P.COD_EMPL, P.NRO_CONT, C.COD_CCOS, C.FEC_INGR, C.FOR_PAGO  " + cola +
        " ORDER BY P.COD_EMPL, P.NRO_CONT");
    p.dtm.SentenciaQryEmplAcum(p.seleccion);
    p.sqlConceptos =
        "SELECT DISTINCT P.COD_CONC, A.NOM_CONC, A.TIP_CONC " + cola + "ORDER BY A.TIP_CONC DESC, P.COD_CONC";
    p.sqlProvisiones = qelvan::sentenciaParafiscales(p.sqlConceptos, p.seleccion.pais);
}

// The concept columns, an empty silver cell and the code in row 7 and the captions in row 8, incomes
// then the others, and the closing columns TOTAL INGRESOS, TOTAL EGRESOS and NETO A PAGAR.
void TQelvanExcel::planillaColumnasConceptos(PlanillaEnCurso& p) {
    YClientDataSet& conceptos = p.dtm.QryTemporal;
    p.dtm.Buscar(p.sqlConceptos, {p.inicio, p.fin});
    SmFila = 7;
    SmColumna = kPrimeraColumnaConcepto - 1;
    char seccion = 'I';
    for (conceptos.First(); !conceptos.Eof(); conceptos.Next()) {
        if (conceptos.FieldByName("TIP_CONC").AsString() == "E" && seccion == 'I') {
            SmFila = 8;
            escribir(DesplazarCelda(1), kColorPlata, "TOTAL INGRESOS");
            p.colTotalIngresos = SmColumna;
            seccion = 'E';
            SmFila = 7;
        }
        escribir(DesplazarCelda(1), kColorPlata, "");
        escribir(DesplazarCelda(1), kColorPlata, conceptos.FieldByName("COD_CONC").AsString());
        SmFila = 8;
        escribir(DesplazarCelda(-1), kColorPlata, "CANT / '%'");
        escribir(DesplazarCelda(1), kColorPlata, conceptos.FieldByName("NOM_CONC").AsString());
        SmFila = 7;
    }

    SmFila = 8;
    if (seccion == 'I') {
        escribir(DesplazarCelda(1), kColorPlata, "TOTAL INGRESOS");
        p.colTotalIngresos = SmColumna;
    }
    escribir(DesplazarCelda(1), kColorPlata, "TOTAL EGRESOS");
    p.colTotalEgresos = SmColumna;
    escribir(DesplazarCelda(1), kColorPlata, "NETO A PAGAR");
    p.colNeto = SmColumna;
}

// Country 6: a column per provision of the interval, then TOTAL APORTES when there is one.
void TQelvanExcel::planillaColumnasProvisiones(PlanillaEnCurso& p) {
    YClientDataSet& provisiones = p.dtm.QryTemporal;
    p.dtm.Buscar(p.sqlProvisiones, {p.inicio, p.fin});
    bool hayProvisiones = false;
    for (provisiones.First(); !provisiones.Eof(); provisiones.Next()) {
        hayProvisiones = true;
        const std::string codigo = provisiones.FieldByName("COD_CONC").AsString();
        SmFila = 7;
        escribir(DesplazarCelda(1), kColorPlata, codigo);
        DtmGnLibre->ReConsultar(p.dtm.QryNmBepro, {p.empresa, rtl::Variant(rtl::StrToInt(codigo))});
        SmFila = 8;
        escribir(DesplazarCelda(0), kColorPlata, p.dtm.QryNmBepro.FieldByName("NOM_PROV").AsString());
    }
    if (hayProvisiones) {
        SmFila = 8;
        escribir(DesplazarCelda(1), kColorPlata, "TOTAL APORTES");
    }
}

// The company's banks start from zero; a code outside the table has no entry.
void TQelvanExcel::planillaReiniciarBancos(PlanillaEnCurso& p) {
    YClientDataSet& bancos = p.dtm.QryEntidades;
    for (bancos.First(); !bancos.Eof(); bancos.Next()) {
        const int codigo = bancos.FieldByName("COD_ENTI").AsInteger();
        if (!TRcEntidades::Valido(codigo)) continue;
        TRcEntidad& entidad = p.dtm.RcEntidad[codigo];
        entidad.CodigoEntidad = static_cast<int16_t>(codigo);
        entidad.NombreEntidad = bancos.FieldByName("NOM_ENTI").AsString();
        entidad.Total = 0;
        entidad.NroEmpleados = 0;
    }
}

int TQelvanExcel::columnaDeConcepto(int codigo, int desde, int hasta) {
    for (int columna = desde; columna < hasta; ++columna) {
        const std::string texto = rtl::Trim(LeerCelda(LetraColumna(columna) + "7"));
        if (texto.empty()) continue;
        if (rtl::StrToInt(texto) == codigo) return columna;
    }
    return 0;
}

// A row from row 10 on for every employee contract with an income that has a column.
void TQelvanExcel::planillaFilasEmpleados(PlanillaEnCurso& p) {
    DtmGnLibre->ReConsultar(p.dtm.QryAcumEmpls, {p.inicio, p.fin});
    SmFila = 9;
    data::TDataSet& empleados = p.dtm.QryAcumEmpls;
    rtl::Progress progreso("Construyendo el libro", empleados.RecordCount());
    for (empleados.First(); !empleados.Eof(); empleados.Next()) {
        progreso.Step(empleados.RecNo() - 1);
        planillaFilaEmpleado(p);
    }
}

// The current employee's row: the employee's data, the incomes and deductions by concept with their
// sums, the net, the provisions (country 6); then the payment is counted.
void TQelvanExcel::planillaFilaEmpleado(PlanillaEnCurso& p) {
    data::TDataSet& empleados = p.dtm.QryAcumEmpls;
    data::TDataSet& sumas = p.dtm.QryEmplAcum;
    auto campo = [&](const char* nombre) -> data::TField& { return empleados.FieldByName(nombre); };
    const rtl::Variant codEmpl = campo("COD_EMPL").Value();
    const rtl::Variant nroCont = campo("NRO_CONT").Value();
    DtmGnLibre->ReConsultar(p.dtm.QryEmplAcum,
                            {p.empresa, codEmpl, nroCont, p.inicio, p.fin, rtl::Variant("I")});

    // Only employees with an income that has a column are written.
    bool seEscribe = false;
    for (sumas.First(); !sumas.Eof() && !seEscribe; sumas.Next())
        seEscribe = columnaDeConcepto(sumas.FieldByName("COD_CONC").AsInteger(), kPrimeraColumnaConcepto,
                                      p.colTotalIngresos) != 0;
    if (!seEscribe) return;

    ++SmFila;
    SmColumna = 0;
    ++p.nroEmpleado;
    escribir(DesplazarCelda(1), kColorBlanco, rtl::IntToStr(p.nroEmpleado), "T");
    escribir(DesplazarCelda(1), kColorBlanco, campo("DtfCodInte").AsString(), "T");
    escribir(DesplazarCelda(1), kColorBlanco, campo("DtfApeEmpl").AsString());
    escribir(DesplazarCelda(1), kColorBlanco, campo("DtfNomEmpl").AsString());
    escribir(DesplazarCelda(1), kColorBlanco,
             libros::identificacionConMascara(p.seleccion, campo("COD_EMPL").AsFloat()), "T");
    escribir(DesplazarCelda(1), kColorBlanco, campo("DtfNomCcos").AsString());
    escribir(DesplazarCelda(1), kColorBlanco, campo("COD_CCOS").AsString(), "T");
    escribir(DesplazarCelda(1), kColorBlanco, campo("DtfCategoria").AsString());
    escribir(DesplazarCelda(1), kColorBlanco, campo("FEC_INGR").AsString(), "F");
    for (const char* nombre : {"DtfSueBasi", "DtfConFij1", "DtfBasVari", "DtfDiaNotr"}) {
        const std::string celda = DesplazarCelda(1);
        const double valor = campo(nombre).AsFloat();
        if (valor == 0) continue;
        escribir(celda, kColorBlanco, campo(nombre).AsString());
        p.totales[SmColumna] += valor;
    }

    const long double ingresos = planillaPasada(p, kPrimeraColumnaConcepto, p.colTotalIngresos);
    planillaSuma(p, p.colTotalIngresos, ingresos);
    DtmGnLibre->ReConsultar(p.dtm.QryEmplAcum,
                            {p.empresa, codEmpl, nroCont, p.inicio, p.fin, rtl::Variant("E")});
    const long double egresos = planillaPasada(p, p.colTotalIngresos + 1, p.colTotalEgresos);
    planillaSuma(p, p.colTotalEgresos, egresos);

    const long double neto = ingresos - egresos;
    const std::string textoNeto = rtl::FormatFloat("#0.00", static_cast<double>(neto));
    SmColumna = static_cast<int16_t>(p.colNeto);
    escribir(DesplazarCelda(0), kColorBlanco, textoNeto);
    p.totales[p.colNeto] += rtl::StrToFloat(textoNeto);

    if (p.seleccion.pais == 6) planillaProvisionesEmpleado(p);
    planillaPago(p, neto);
}

// The sums of one concept type (the open QryEmplAcum) into the quantity and value pairs between two
// columns; the value sum of the pairs written.
long double TQelvanExcel::planillaPasada(PlanillaEnCurso& p, int desde, int hasta) {
    data::TDataSet& sumas = p.dtm.QryEmplAcum;
    long double suma = 0;
    for (sumas.First(); !sumas.Eof(); sumas.Next()) {
        const int columna = columnaDeConcepto(sumas.FieldByName("COD_CONC").AsInteger(), desde, hasta);
        if (columna == 0) continue;
        const double valor = sumas.FieldByName("VAL_ACUM").AsFloat();
        p.totales[columna] += valor;
        p.totales[columna - 1] += sumas.FieldByName("CAN_ACUM").AsFloat();
        SmColumna = static_cast<int16_t>(columna - 1);
        escribir(DesplazarCelda(0), kColorBlanco, sumas.FieldByName("CAN_ACUM").AsString(), "D");
        escribir(DesplazarCelda(1), kColorBlanco, sumas.FieldByName("VAL_ACUM").AsString());
        suma += valor;
    }
    return suma;
}

// A sum into its column's total, and into the row's cell when it is not zero.
void TQelvanExcel::planillaSuma(PlanillaEnCurso& p, int columna, long double suma) {
    p.totales[columna] += suma;
    if (suma == 0) return;
    SmColumna = static_cast<int16_t>(columna);
    escribir(DesplazarCelda(0), kColorBlanco, rtl::FloatToStr(static_cast<double>(suma)));
}

// Each provision column holds the sum of that provision's liquidations in the interval, and the last
// column their total.
void TQelvanExcel::planillaProvisionesEmpleado(PlanillaEnCurso& p) {
    data::TDataSet& empleados = p.dtm.QryAcumEmpls;
    p.dtm.QryEmplProp.Close();
    p.dtm.QryEmplProp.SetCommandText(kSentenciaProvisiones);
    DtmGnLibre->ReConsultar(p.dtm.QryEmplProp, {p.empresa, empleados.FieldByName("COD_EMPL").Value(),
                                                empleados.FieldByName("NRO_CONT").Value(), p.inicio, p.fin});
    std::map<int, long double> porColumna;
    data::TDataSet& prop = p.dtm.QryEmplProp;
    for (prop.First(); !prop.Eof(); prop.Next()) {
        const int columna =
            columnaDeConcepto(prop.FieldByName("COD_PROV").AsInteger(), p.colNeto + 1, p.colUltima);
        if (columna != 0) porColumna[columna] += prop.FieldByName("VAL_LIQU").AsFloat();
    }
    long double provisiones = 0;
    for (const auto& [columna, suma] : porColumna) {
        planillaSuma(p, columna, suma);
        provisiones += suma;
    }
    planillaSuma(p, p.colUltima, provisiones);
}

// The payment of the current employee: by bank transfer to the employee's bank, or by cheque.
void TQelvanExcel::planillaPago(PlanillaEnCurso& p, long double neto) {
    data::TDataSet& empleados = p.dtm.QryAcumEmpls;
    const std::string formaPago = empleados.FieldByName("FOR_PAGO").AsString();
    const int banco = empleados.FieldByName("DtfCodEnti").AsInteger();
    if (formaPago == "G" && banco > 0) {
        if (TRcEntidades::Valido(banco)) {
            TRcEntidad& entidad = p.dtm.RcEntidad[banco];
            entidad.Total += neto;
            entidad.NroEmpleados = static_cast<int16_t>(entidad.NroEmpleados + 1);
        }
    } else if (formaPago == "C") {
        p.totalCheques += neto;
        ++p.nroCheques;
    }
}

// The totals row, two rows below the last employee.
void TQelvanExcel::planillaTotales(PlanillaEnCurso& p) {
    SmFila = static_cast<int16_t>(SmFila + 2);
    SmColumna = 9;
    escribir(DesplazarCelda(0), kColorPlata, "TOTALES:");
    for (int columna = 10; columna <= p.colUltima; ++columna) {
        SmColumna = static_cast<int16_t>(columna);
        escribir(DesplazarCelda(0), kColorPlata, rtl::FloatToStr(static_cast<double>(p.totales[columna])),
                 columnaDecimalDeTotales(columna) ? "D" : "");
    }
}

// The payments summary under TOTAL EGRESOS: employees and value per bank with payments, the cheques,
// and the total.
void TQelvanExcel::planillaResumenPagos(PlanillaEnCurso& p) {
    SmFila = static_cast<int16_t>(SmFila + 2);
    SmColumna = static_cast<int16_t>(p.colTotalEgresos);
    escribir(DesplazarCelda(0), kColorBlanco, "NRO. EMPLEADOS");
    escribir(DesplazarCelda(1), kColorBlanco, "VALOR");
    escribir(DesplazarCelda(1), kColorBlanco, "BANCO");
    ++SmFila;
    long double totalBancos = 0;
    int nroBancos = 0;
    auto lineaResumen = [&](int cantidad, long double total, const std::string& nombre, int fondo,
                            bool negrita) {
        SmColumna = static_cast<int16_t>(p.colTotalEgresos);
        escribir(DesplazarCelda(0), fondo, rtl::IntToStr(cantidad), "", negrita);
        escribir(DesplazarCelda(1), fondo, rtl::FormatFloat("#0.00", static_cast<double>(total)), "",
                 negrita);
        escribir(DesplazarCelda(1), fondo, nombre);
    };
    YClientDataSet& bancos = p.dtm.QryEntidades;
    for (bancos.First(); !bancos.Eof(); bancos.Next()) {
        const int codigo = bancos.FieldByName("COD_ENTI").AsInteger();
        if (!TRcEntidades::Valido(codigo)) continue;
        const TRcEntidad& entidad = p.dtm.RcEntidad[codigo];
        if (entidad.Total == 0) continue;
        lineaResumen(entidad.NroEmpleados, entidad.Total, entidad.NombreEntidad, kColorBlanco, false);
        totalBancos += entidad.Total;
        nroBancos += entidad.NroEmpleados;
        ++SmFila;
    }
    if (p.totalCheques != 0) lineaResumen(p.nroCheques, p.totalCheques, "CHEQUES", kColorBlanco, false);
    ++SmFila;
    lineaResumen(nroBancos + p.nroCheques, totalBancos + p.totalCheques, "TOTAL", kColorPlata, true);
}
