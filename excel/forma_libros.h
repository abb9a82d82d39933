#pragma once
// What the export command asks of the parameters form: the report's selection (data/parametros_reporte.h),
// and the "Llevar cantidad al reporte" choice that the employee workbook needs (kept by the form between
// exports), so that the workbook builders do not depend on the form's unit. The form registers itself
// as the report's parameters (AsignarParametrosReporte).
#include "data/parametros_reporte.h"

class IFormaLibros : public IParametrosReporte {
public:
    // The chosen item: 0 "Si", 1 "No", anything else no choice.
    virtual int EleccionLlevarCantidad() const = 0;
    virtual void AsignarLlevarCantidad(bool llevar) = 0;
};

