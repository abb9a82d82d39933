/*
 * Supplies the Spanish button hints, matched to the buttons by position, so the array must keep
 * the button order.
 */
#include "platform/runtime/vnavegador.h"

namespace runtime {

const std::array<std::string, vcl::NavigatorButtonCount> BtnHintOpcion = {
    "Primer registro",   "Registro anterior", "Registro siguiente", "Último registro",
    "Insertar registro", "Eliminar registro", "Modificar registro", "Grabar cambios",
    "Cancelar cambios",  "Refrescar datos",   "Aplicar cambios",    "Descartar cambios pendientes"};

void TVNavegador::AsignarHints() {
    // A list that already holds even one hint is kept whole.
    if (Hints().Count() == 0)
        for (const std::string& h : BtnHintOpcion)
            Hints().Add(h);
    UpdateHints();
}

} // namespace runtime
