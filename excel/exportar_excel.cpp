// The "Excel" command of the parameters form: guards and dispatch by report kind.
#include "data/DQelvan.h"
#include "excel/UQelvanExcel.h"
#include "platform/rtl/exceptions.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "selection/UQelvan.h"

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

    if (gSmTipoReporte == trEmpleado) {
        switch (FrmQelvan->grpRgrLlevarCant->ItemIndex()) {
        case 0:
            FrmQelvan->gBoLlevarCant = true;
            break;
        case 1:
            FrmQelvan->gBoLlevarCant = false;
            break;
        default:
            throw rtl::Exception("Debe seleccionar ¡Llevar cantidad al reporte!");
        }
    }

    vcl::Application().MessageBox("Ésta operación puede tardar un momento.\rPor favor espere.",
                                  kTituloReporte, vcl::MB_ICONINFORMATION | vcl::MB_OK);
    vcl::Screen().SetCursor(vcl::crSQLWait);
    switch (gSmTipoReporte) {
    case trControlPlanilla:
        ExcelControlPlanilla();
        break;
    case trEmpleado:
        ExcelEmpleado();
        break;
    case trCTS:
        ExcelCts();
        break;
    default:
        break; // no workbook for the other kinds
    }
}
