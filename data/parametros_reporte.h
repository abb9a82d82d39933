#pragma once
// What the report data module reads of the parameters form, and the one thing it writes back: an
// interface of the data module's own, implemented by the form, so that the data module does not
// depend on the form's unit. Without a form (none registered) the data module works with defaults.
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

class IParametrosReporte {
public:
    virtual ~IParametrosReporte() = default;
    // The origin chosen: true for "Acumulados" (NM_ACUMU), false for "Prenómina" (NM_PRENO).
    virtual bool OrigenAcumulados() const = 0;
    // The text of a date edit: interval 1 or 2, its start or its end.
    virtual std::string TextoFecha(int intervalo, bool final) const = 0;
    // The report's subtitle as the user typed it.
    virtual std::string Subtitulo() const = 0;
    // The current company's country (6 selects the country variant) and the report kind (0 to 6).
    virtual int16_t Pais() const = 0;
    virtual int16_t TipoReporte() const = 0;
    // The codes of the checked payroll types, as the selection statement lists them.
    virtual std::string TiposDeNominaSeleccionados() = 0;
    // The captions of the checked payroll types, in the order the form shows them.
    virtual std::vector<std::string> NombresTiposNomina() const = 0;
    virtual bool ConCesantias() const = 0;
    virtual bool ConPrima() const = 0;
    // The vacation choices "Tiempo" and "Dinero".
    virtual bool VacacionesTiempo() const = 0;
    virtual bool VacacionesDinero() const = 0;
    // The provisions statement of the country for the given concepts (empty when it has none).
    virtual std::string SqlParafiscales(const std::string& conceptos) = 0;
    // Shows the selection's record count ("Selección de Empleados (N Reg.)").
    virtual void MostrarCantidadRegistros(const std::string& texto) = 0;
};

// The parameters form registers itself when it is created and withdraws when it goes.
IParametrosReporte* ParametrosReporte();
void AsignarParametrosReporte(IParametrosReporte* parametros);
