#pragma once
// The report's selection as one value: what the parameters form holds when a report runs (origin,
// country, kind, dates, payroll types, the company's parameters) and the statement that the last open
// of the main selection saved. The form builds it and hands it to the data module, the launchers and
// the workbook builders; the data module asks the form for it through an interface of its own, so
// that it does not depend on the form's unit. Without a form (none registered) the data module works
// with the defaults.
#include <cstdint>
#include <string>
#include <vector>

// The report kinds.
enum TTipoReporte : int16_t {
    trComparativo = 0,
    trResAbonos = 1,
    trControlPlanilla = 2,
    trEmpleado = 3,
    trResumen = 4,
    trCTS = 5,
    trVacaciones = 6
};

// What every open of the main selection saves, kept by the data module until the next open: the
// statement every launcher, layout and workbook derives its own statements from, and its filters.
struct TSentenciaGuardada {
    std::string sentencia;   // the saved selection statement (upper case, filtered, without its ordering)
    std::string filtroTipos; // the payroll-type filter, or empty
    std::string filtroVacac; // the vacation filter, or empty
    std::string whereBase;   // the WHERE part before the open's filters
    std::string unionPropa;  // the provisions union (country 6; kept from the last open that had one)
    std::string tiposNomina; // the captions of the payroll types checked at the last open, joined by ", "
};

struct TSeleccionReporte {
    TTipoReporte tipoReporte = trComparativo;
    int16_t pais = 0;        // the current company's country (PAI_EMPR); 6 selects the country variant
    bool acumulados = false; // the origin: false "Prenómina" (NM_PRENO), true "Acumulados" (NM_ACUMU)
    // The date edits' texts, in the short date format, as typed.
    std::string fechaInicio1, fechaFin1, fechaInicio2, fechaFin2;
    std::string titulo;       // the report's subtitle, as typed
    std::string usuario;      // the session's user
    std::string mascaraIdent; // as many "0" as the country's identification length ("" for none)
    // The checked payroll types: their quoted codes as the selection statement lists them (N, E, A,
    // D, C, V, P, X), and their captions in the order the descriptions name them.
    std::string codigosTipos;
    std::vector<std::string> nombresTipos;
    bool cesantias = false, prima = false; // the boxes "Cesantias" and "Prima" ("Gratificación")
    bool vacacionesTiempo = false, vacacionesDinero = false;
    bool llevarCantidad = false; // "Llevar cantidad al reporte"
    int16_t codSueldo = 0;       // the company's basic-salary concept (COD_SUEL of NM_PAREN), 0 for none
    int16_t maxEntidad = 0;      // the company's highest bank entity code
    TSentenciaGuardada guardada; // the statement saved by the last open of the main selection

    // The text of a date edit: interval 1 or 2, its start or its end.
    const std::string& TextoFecha(int intervalo, bool final) const {
        if (intervalo == 1) return final ? fechaFin1 : fechaInicio1;
        return final ? fechaFin2 : fechaInicio2;
    }
};

// What the report data module asks of the parameters form.
class IParametrosReporte {
public:
    virtual ~IParametrosReporte() = default;
    // The selection as the form holds it now, with the statement the data module saved.
    virtual TSeleccionReporte SeleccionReporte() = 0;
    // Shows the selection's record count ("Selección de Empleados (N Reg.)").
    virtual void MostrarCantidadRegistros(const std::string& texto) = 0;
};

// The parameters form registers itself when it is created and withdraws when it goes.
IParametrosReporte* ParametrosReporte();
void AsignarParametrosReporte(IParametrosReporte* parametros);
