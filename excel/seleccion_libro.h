#pragma once
// The report's selection as the workbook builders read it: one value that the parameters form builds
// and the export command hands to the builder of the report kind, so that the builders do not depend
// on the form's unit.
#include <cstdint>
#include <functional>
#include <string>

struct TSeleccionLibro {
    int16_t tipoReporte = 0;     // the report kind (TTipoReporte)
    int16_t pais = 0;            // the company's country; 6 selects the country variant
    int indiceOrigen = 0;        // the origin's item: 0 "Prenómina", 1 "Acumulados"
    std::string sentencia;       // the saved selection statement
    std::string fechaInicio1;    // the first interval's start, as typed
    std::string fechaFin1;       // the first interval's end, as typed
    std::string titulo;          // the report's subtitle, as typed
    std::string usuario;         // the session's user
    std::string mascaraIdent;    // the identification mask ("" for none)
    bool llevarCantidad = false; // "Llevar cantidad al reporte"
    // The country's provisions statement for the given concepts statement (empty when it has none).
    std::function<std::string(const std::string&)> sqlParafiscales;
};

// What the export command asks of the parameters form: the selection, and the "Llevar cantidad al
// reporte" choice that the employee workbook needs (kept by the form between exports).
class IFormaLibros {
public:
    virtual ~IFormaLibros() = default;
    virtual TSeleccionLibro SeleccionLibro() = 0;
    // The chosen item: 0 "Si", 1 "No", anything else no choice.
    virtual int EleccionLlevarCantidad() const = 0;
    virtual void AsignarLlevarCantidad(bool llevar) = 0;
};

// The parameters form registers itself when it is created and withdraws when it goes.
IFormaLibros* FormaLibros();
void AsignarFormaLibros(IFormaLibros* forma);
