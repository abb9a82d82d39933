// The "Excel" command of the parameters form: guards and dispatch by report kind.
#include "data/DQelvan.h"
#include "data/parametros_reporte.h"
#include "excel/UQelvanExcel.h"
#include "excel/forma_libros.h"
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
} // namespace

void TQelvanExcel::BtnExcelClick(vcl::TObject* /*Sender*/) {
    if (DtmQelvan->QryNmRpren.IsEmpty()) throw rtl::Exception("No se ha realizado la selección");
    CursorPorDefecto restaurar;

    // The parameters form, registered as the report's parameters.
    IFormaLibros* forma = dynamic_cast<IFormaLibros*>(ParametrosReporte());
    if (!forma) throw rtl::Exception("No se ha realizado la selección");
    TSeleccionReporte seleccion = forma->SeleccionReporte();
    if (seleccion.tipoReporte == trEmpleado) {
        switch (forma->EleccionLlevarCantidad()) {
        case 0:
            seleccion.llevarCantidad = true;
            break;
        case 1:
            seleccion.llevarCantidad = false;
            break;
        default:
            throw rtl::Exception("Debe seleccionar ¡Llevar cantidad al reporte!");
        }
        forma->AsignarLlevarCantidad(seleccion.llevarCantidad);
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
