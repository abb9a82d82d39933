#include "excel/UQelvanExcel.h"

#include "data/sentencias_texto.h"
#include "library/UGnLibre.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace {
// Value type codes of the cell writer.
const std::string kTipoTexto = "T";
const std::string kTipoFecha = "F";
const std::string kTipoDecimal = "D";
const std::string kFormatoDecimal = "#.##0,00";
} // namespace

std::string colaDeSeleccion(const std::string& pStSentencia) {
    std::string cola = pStSentencia;
    const size_t desde = qelvan::findOutsideQuotes(cola, "FROM");
    if (desde != qelvan::kNoEncontrado) cola.erase(0, desde);
    const size_t orden = qelvan::findOutsideQuotes(cola, "ORDER BY");
    if (orden != qelvan::kNoEncontrado) cola.erase(orden);
    if (!cola.empty() && static_cast<unsigned char>(cola.back()) > ' ') cola += ' ';
    return cola;
}

TQelvanExcel::TQelvanExcel() = default;

TQelvanExcel::~TQelvanExcel() = default;

void TQelvanExcel::ConectarExcel() {
    try {
        FExcelApplication = std::make_unique<excel::TExcelApplication>();
        FExcelWorkbook = std::make_unique<excel::TExcelWorkbook>();
        FExcelWorksheet = std::make_unique<excel::TExcelWorksheet>();
        FExcelApplication->ConnectKind = excel::ckNewInstance;
        FExcelApplication->Connect();
        FExcelWorkbook->ConnectTo(FExcelApplication->Workbooks().Add(rtl::Variant(excel::xlWBATWorksheet)));
        FExcelWorksheet->ConnectTo(FExcelWorkbook->Worksheets().Item(rtl::Variant(1)));
    } catch (const std::exception& e) {
        // An instance that started is closed again: no hidden Excel is left behind.
        try {
            if (FExcelApplication && FExcelApplication->Connected()) {
                FExcelApplication->SetDisplayAlerts(false);
                FExcelApplication->Quit();
            }
        } catch (const std::exception&) {
        }
        FExcelWorksheet.reset();
        FExcelWorkbook.reset();
        FExcelApplication.reset();
        throw rtl::Exception("Error al Conectarse a Excel: " + std::string(e.what()));
    }
}

void TQelvanExcel::DesconectarExcel() {
    if (!FExcelApplication) return;
    // The wrappers are released whatever happens; a failure to show is raised afterwards.
    std::exception_ptr fallo;
    try {
        FExcelApplication->SetScreenUpdating(true);
        FExcelApplication->SetVisible(true);
    } catch (...) {
        fallo = std::current_exception();
    }
    try {
        if (FExcelApplication->Connected() && !FExcelApplication->Visible()) {
            FExcelApplication->SetDisplayAlerts(false);
            FExcelApplication->Quit();
        }
    } catch (...) {
        if (!fallo) fallo = std::current_exception();
    }
    if (FExcelWorksheet) FExcelWorksheet->Disconnect();
    if (FExcelWorkbook) FExcelWorkbook->Disconnect();
    FExcelApplication->Disconnect();
    FExcelWorksheet.reset();
    FExcelWorkbook.reset();
    FExcelApplication.reset();
    if (fallo) std::rethrow_exception(fallo);
}

std::string TQelvanExcel::LetraColumna(int pInColumna) const {
    if (pInColumna < 1) return "A";
    if (pInColumna > kUltimaColumnaExcel) return "ZZ";
    if (pInColumna <= 26) return std::string(1, static_cast<char>(64 + pInColumna));
    const int cociente = pInColumna / 26;
    const int resto = pInColumna % 26;
    if (resto != 0) return {static_cast<char>(64 + cociente), static_cast<char>(64 + resto)};
    return {static_cast<char>(63 + cociente), 'Z'};
}

void TQelvanExcel::EscribirCelda(const std::string& pStCelda, int pInColorFondo, int pInColorLetra,
                                 bool pBoNegrita, const std::string& pStValor, const std::string& pStTipo,
                                 bool pBoCombinar, const std::string& pStCeldaFinal) {
    // Every property goes through its own range request, as the automation calls are made.
    const std::string& ultima = pBoCombinar ? pStCeldaFinal : pStCelda;
    auto rango = [&] { return FExcelWorksheet->Range(pStCelda, ultima); };
    auto formatoTexto = [&] {
        const int16_t longitud = static_cast<int16_t>(rtl::Utf8Length(rtl::Trim(pStValor)));
        return DtmGnLibre->CorregirLongitud(longitud, "", 'D', '0', 'D');
    };

    if (pBoCombinar) rango().SetMergeCells(true);
    rango().Interior().SetColor(pInColorFondo);
    rango().Font().SetColor(pInColorLetra);
    rango().Font().SetBold(pBoNegrita);
    if (pBoCombinar) rango().SetHorizontalAlignment(excel::xlCenter);

    if (pStTipo == kTipoTexto) {
        rango().SetNumberFormat(formatoTexto());
        rango().SetValue2(rtl::Variant(pStValor));
    } else if (pStTipo == kTipoFecha) {
        rango().SetValue2(rtl::Variant::FromDateTime(rtl::StrToDate(pStValor)));
    } else if (pStTipo == kTipoDecimal && !pBoCombinar) {
        rango().SetNumberFormat(kFormatoDecimal);
        rango().SetValue2(rtl::Variant(rtl::StrToFloat(pStValor)));
    } else {
        rango().SetValue2(rtl::Variant(pStValor));
    }
}

std::string TQelvanExcel::LeerCelda(const std::string& pStCelda) {
    const rtl::Variant texto = FExcelWorksheet->Range(pStCelda, pStCelda).Text();
    return texto.IsNull() ? std::string() : texto.AsString();
}

std::string TQelvanExcel::direccionActual() const {
    if (SmColumna > kUltimaColumnaExcel)
        throw rtl::Exception("El libro necesita más columnas de las que admite la hoja (hasta la columna "
                             "ZZ). Reduzca los conceptos de la selección.");
    if (SmFila < 1)
        throw rtl::Exception("El libro necesita más de " + std::to_string(kUltimaFilaExcel) +
                             " filas. Reduzca la selección de empleados.");
    return LetraColumna(SmColumna) + std::to_string(SmFila);
}

std::string TQelvanExcel::SiguienteCelda() {
    std::string celda = direccionActual();
    ++SmColumna;
    return celda;
}

std::string TQelvanExcel::SiguienteCeldaCts() {
    return SiguienteCelda();
}

std::string TQelvanExcel::DesplazarCelda(int16_t pSmDesplazamiento) {
    SmColumna = static_cast<int16_t>(SmColumna + pSmDesplazamiento);
    return direccionActual();
}

void TQelvanExcel::escribir(const std::string& pStCelda, int pInColorFondo, const std::string& pStValor,
                            const std::string& pStTipo, bool pBoNegrita) {
    EscribirCelda(pStCelda, pInColorFondo, kColorAzulMarino, pBoNegrita, pStValor, pStTipo, false, "");
}

void TQelvanExcel::conSesionExcel(const std::function<void()>& cuerpo) {
    ConectarExcel();
    try {
        cuerpo();
    } catch (...) {
        DesconectarExcel();
        throw;
    }
    DesconectarExcel();
}
