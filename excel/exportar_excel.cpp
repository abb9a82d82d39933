// The "Excel" command of the parameters form: guards and dispatch by report kind.
#include "data/DQelvan.h"
#include "data/parametros_reporte.h"
#include "excel/UQelvanExcel.h"
#include "excel/seleccion_libro.h"
#include "platform/rtl/exceptions.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

namespace {
const char* const kTituloReporte = "Reporte Prenóm. o Acum. Inter-Fechas por Concepto";

// Puts the default cursor back when the command ends, whatever the way.
struct CursorPorDefecto {
    ~CursorPorDefecto() { vcl::Screen().SetCursor(vcl::crDefault); }
};
IFormaLibros* gFormaLibros = nullptr;
} // namespace

IFormaLibros* FormaLibros() {
    return gFormaLibros;
}

void AsignarFormaLibros(IFormaLibros* forma) {
    gFormaLibros = forma;
}

void TQelvanExcel::BtnExcelClick(vcl::TObject* /*Sender*/) {
    if (DtmQelvan->QryNmRpren.IsEmpty()) throw rtl::Exception("No se ha realizado la selección");
    CursorPorDefecto restaurar;

    if (!gFormaLibros) throw rtl::Exception("No se ha realizado la selección");
    TSeleccionReporte seleccion = gFormaLibros->SeleccionReporte();
    if (seleccion.tipoReporte == trEmpleado) {
        switch (gFormaLibros->EleccionLlevarCantidad()) {
        case 0:
            seleccion.llevarCantidad = true;
            break;
        case 1:
            seleccion.llevarCantidad = false;
            break;
        default:
            throw rtl::Exception("Debe seleccionar ¡Llevar cantidad al reporte!");
        }
        gFormaLibros->AsignarLlevarCantidad(seleccion.llevarCantidad);
    }

    vcl::Application().MessageBox("Ésta operación puede tardar un momento.\rPor favor espere.",
                                  kTituloReporte, vcl::MB_ICONINFORMATION | vcl::MB_OK);
    vcl::Screen().SetCursor(vcl::crSQLWait);
    switch (seleccion.tipoReporte) {
    case trControlPlanilla:
        ExcelControlPlanilla(seleccion);
        break;
    case trEmpleado:
        ExcelEmpleado(seleccion);
        break;
    case trCTS:
        ExcelCts(seleccion);
        break;
    default:
        break; // no workbook for the other kinds
    }
}
