// The Resumen layout (frxRptNmRresu): its run state, kept between the bands of the running report,
// and the band functions that total the selection by concept type with its accounts and variables.
#include <algorithm>
#include <array>

#include "data/DQelvan.h"
#include "data/reportes_comunes.h"
#include "library/UGnLibre.h"
#include "platform/rtl/sysutils.h"

using namespace qelvan::reportes;

namespace {

// Employees counted for the concept being summed. Like the rest of this state it belongs to the
// file and not to a module instance, so two runs of the layout cannot overlap.
long double gExNroEmpl = 0;
// Employee of the previous row. The -1 stands for no previous row, so the first row of a concept
// counts its employee.
long double gExEmplAnt = -1;
long double gExMonto = 0;
long double gExTotGrupo = 0;
// Incomes minus deductions, carried from group to group until the summary prints it and sets it
// back to zero.
long double gExTotPagar = 0;
long double gExDiasTrab = 0;
long double gExMinTard = 0;
// The slot being filled, counted from 1. The finished slots are those below it, so a value of 1
// means that none is complete.
int32_t gInCantVariables = 1;
constexpr int kVariables = 20;
std::array<std::string, kVariables> gStVariables;
std::array<long double, kVariables> gExVariables{};

// A slot of the Resumen variables; the cursor never leaves the 20 slots.
long double& variable(int slot) {
    // Slots count from 1 and the array from 0. Slot 3 reads index 2, while 0 is pulled up to slot
    // 1 and 25 down to slot 20, so no index falls outside the array.
    return gExVariables[static_cast<size_t>(std::clamp(slot, 1, kVariables) - 1)];
}
std::string& nombreVariable(int slot) {
    return gStVariables[static_cast<size_t>(std::clamp(slot, 1, kVariables) - 1)];
}

// The title of a concept type.
std::string tituloTipo(const std::string& tip) {
    if (tip == "I") return "INGRESOS";
    if (tip == "A") return "APORTES";
    // Any other type, an empty one included, is titled as a deduction.
    return "DESCUENTOS";
}

} // namespace

bool TDtmQelvan::BeforePrintfrxRptNmRresu() {
    TfrxReport* rpt = frxRptNmRresu;
    // What an earlier run left behind must go before the first row is added, because these
    // variables outlive the report.
    gExNroEmpl = gExMonto = gExTotGrupo = gExDiasTrab = gExMinTard = 0;
    gExVariables.fill(0);
    gExEmplAnt = -1;
    gInCantVariables = 1;

    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    // The interval dates go along as the two parameters of the selection's statement, which
    // NombresDeLosContratos embeds as a subquery.
    const std::string descripcion = rtl::AnsiUpperCase(
        "PLANILLA " + seleccion.guardada.tiposNomina + " - " +
        NombresDeLosContratos(seleccion, "NM_TNOMI", "COD_TNOM", "NOM_TNOM", rtl::Variant::FromDateTime(ini),
                              rtl::Variant::FromDateTime(fin)));

    textoMemo(rpt, "QRLTitulo", "RESUMEN DE PLANILLA");
    textoMemo(rpt, "QRLDescripcion",
              "Periodo : " + rtl::AnsiUpperCase(rtl::FormatDateTime("mmmm", ini)) + " " +
                  rtl::FormatDateTime("yyyy", ini) + "\r" + descripcion);
    // The title follows the concept type of the row the dataset stands on now.
    // GrpBeforeRptNmRresuPrint reads this memo back to build its total line, so the memo also
    // serves as state.
    textoMemo(rpt, "QRLTituloGp", tituloTipo(texto(QryNmRpren, "TIP_CONC")));
    return true;
}

bool TDtmQelvan::BeforeMasterData1RptNmRresu() {
    const TSeleccionReporte seleccion = SeleccionActual();
    const rtl::TDateTime ini = inicio1(seleccion), fin = fin1(seleccion);
    const data::TField& fecha = QryNmRpren.FieldByName("fec_acum");
    // Both ends of the interval count. A row without a date, or dated outside it, adds no quantity
    // and no amount.
    if (!fecha.IsNull() && ini <= fecha.AsDateTime() && fecha.AsDateTime() <= fin) {
        const double cantidad = numero(QryNmRpren, "can_acum");
        const int concepto = static_cast<int>(numero(QryNmRpren, "cod_conc"));
        // All rows of a concept add to the same slot, because the cursor moves on only when the
        // group prints.
        if (texto(QryNmRpren, "AFE_DIAN") == "S") {
            variable(gInCantVariables) += cantidad;
            nombreVariable(gInCantVariables) = QryNmRpren.FieldByName("DtfNmbConcepto").AsString();
        }
        // The parameter dataset is read only when it is open and has a row; otherwise this sum
        // stays at zero. The tardiness sum below follows the same rule.
        if (QryNmParco.Active() && !QryNmParco.IsEmpty() &&
            concepto == static_cast<int>(numero(QryNmParco, "COD_SUEL")))
            gExDiasTrab += cantidad;
        if (QryNmProto.Active() && !QryNmProto.IsEmpty() &&
            concepto == static_cast<int>(numero(QryNmProto, "COD_CONC")))
            gExMinTard += cantidad;
        gExMonto += numero(QryNmRpren, "val_acum");
    }
    const double empleado = numero(QryNmRpren, "cod_empl");
    // Counts changes of employee, so a concept's rows must arrive ordered by employee: codes 5, 5,
    // 8 give 2, while 5, 8, 5 would give 3. The test stands outside the date check and so covers
    // undated rows too.
    if (empleado != static_cast<double>(gExEmplAnt)) gExNroEmpl += 1;
    gExEmplAnt = empleado;
    return true;
}

bool TDtmQelvan::GrpBeforeRptNmRresuPrint() {
    TfrxReport* rpt = frxRptNmRresu;
    // Memos keep their text between bands, so the accounts of the previous concept would show
    // again if this one had none.
    textoMemo(rpt, "QRLDebe", "");
    textoMemo(rpt, "QRLHaber", "");
    const std::string tip = texto(QryNmRpren, "TIP_CONC");
    const int concepto = static_cast<int>(numero(QryNmRpren, "cod_conc"));
    const int empresa = static_cast<int>(vcl::Application().Tag);
    // A contribution can fill both the debit and the credit account; the other types fill one side
    // only, chosen further down.
    if (tip == "A") {
        QryNmNcrcc.SetFilter(" COD_CONC = " + std::to_string(concepto) + " AND TIP_CONT = 'A'");
        QryNmNcrcc.SetFiltered(true);
        if (QryNmNcrcc.Active() && !QryNmNcrcc.IsEmpty()) {
            QryNmNcrcc.First();
            if (!QryNmNcrcc.FieldByName("COD_CUEN").IsNull())
                textoMemo(rpt, "QRLDebe", QryNmNcrcc.FieldByName("COD_CUEN").AsString());
            if (!QryNmNcrcc.FieldByName("COD_CTRP").IsNull())
                textoMemo(rpt, "QRLHaber", QryNmNcrcc.FieldByName("COD_CTRP").AsString());
        }
        DtmGnLibre->ReConsultar(QryNmBepro, {rtl::Variant(empresa), rtl::Variant(concepto)});
        if (!QryNmBepro.IsEmpty() && !QryBaseAporte2.CommandText().empty()) {
            const TSeleccionReporte seleccion = SeleccionActual();
            // The query is closed before its parameters change so that Open runs it again with
            // this concept's values.
            QryBaseAporte2.Close();
            QryBaseAporte2.ParamByName("FecInic1").SetAsDateTime(inicio1(seleccion));
            QryBaseAporte2.ParamByName("FecFina1").SetAsDateTime(fin1(seleccion));
            QryBaseAporte2.ParamByName("COD_PROT")
                .SetAsInteger(static_cast<int>(numero(QryNmBepro, "COD_PROT")));
            QryBaseAporte2.ParamByName("COD_PROV").SetAsInteger(concepto);
            QryBaseAporte2.Open();
            // The contribution is worked out from its base and replaces the sum of the rows: a
            // rate of 9 on a base of 2000 gives 9 * 2000 / 100 = 180. Without a base row the
            // summed amount stays.
            if (!QryBaseAporte2.IsEmpty())
                gExMonto = numero(QryNmBepro, "POR_PROV") * numero(QryBaseAporte2, "VAL_ACUM") / 100;
        }
    } else {
        QryNmNcrcc.SetFilter(" COD_CONC = " + std::to_string(concepto) + " AND TIP_CONT = 'N'");
        QryNmNcrcc.SetFiltered(true);
        if (QryNmNcrcc.Active() && !QryNmNcrcc.IsEmpty()) {
            QryNmNcrcc.First();
            if (tip == "I")
                textoMemo(rpt, "QRLDebe", QryNmNcrcc.FieldByName("COD_CUEN").AsString());
            else
                textoMemo(rpt, "QRLHaber", QryNmNcrcc.FieldByName("COD_CTRP").AsString());
        }
    }
    textoMemo(rpt, "QRLNroEmpl", rtl::FloatToStr(static_cast<double>(gExNroEmpl)));
    textoMemo(rpt, "QRLMonto", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExMonto)));
    gExTotGrupo += gExMonto;
    // The cursor moves on only after a concept that used its slot, and it stops at 20. This must
    // come before the slot is cleared below, or the finished quantity would be lost.
    if (texto(QryNmRpren, "AFE_DIAN") == "S" && gInCantVariables < kVariables) ++gInCantVariables;
    gExNroEmpl = 0;
    gExMonto = 0;
    // Forgetting the employee lets the same person count again under the next concept, even when
    // its first row carries the same code.
    gExEmplAnt = -1;
    variable(gInCantVariables) = 0;
    textoMemo(rpt, "QRLPorValor", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExTotGrupo)));
    // Contributions change neither way: incomes of 5000, deductions of 800 and contributions of
    // 450 leave 4200 to pay.
    if (tip == "I") gExTotPagar += gExTotGrupo;
    if (tip == "E") gExTotPagar -= gExTotGrupo;
    textoMemo(rpt, "QRLDescTotal", "TOTAL " + textoMemo(rpt, "QRLTituloGp"));
    gExTotGrupo = 0;
    return true;
}

bool TDtmQelvan::BeforeSumaryRresu() {
    TfrxReport* rpt = frxRptNmRresu;
    textoMemo(rpt, "QRLTotMonto", rtl::FormatFloat(" #,##0.00", static_cast<double>(gExTotPagar)));
    // Cleared once printed, so the next run starts from zero; the start function does not reset
    // this total.
    gExTotPagar = 0;
    textoMemo(rpt, "QRLCantidad", rtl::FloatToStr(static_cast<double>(gExDiasTrab)));
    textoMemo(rpt, "QRLCantidad0", rtl::FloatToStr(static_cast<double>(gExMinTard)));
    for (int i = 1; i <= 10; ++i) {
        const bool ver = i < gInCantVariables;
        const std::string n = std::to_string(i);
        if (ver) {
            textoMemo(rpt, "QRLConcepto" + n, nombreVariable(i));
            textoMemo(rpt, "QRLCantidad" + n, rtl::FloatToStr(static_cast<double>(variable(i))));
        }
        // Visibility is set both ways, because an object hidden in an earlier run would otherwise
        // stay hidden when its slot is filled again.
        for (const std::string& o :
             {"QRLConcepto" + n, "QRLCantidad" + n, "ShConcepto" + n, "ShCantidad" + n})
            verObjeto(rpt, o, ver);
    }
    return true;
}
