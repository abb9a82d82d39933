/*
 * Drives the export through x.BtnExcelClick and checks what surrounds the workbook: the refusal
 * without a selection, the notice, the cursor and which builder runs. seleccionar opens the main
 * dataset and has to come before an exportar that is meant to succeed. exportar then sets the
 * report kind and clicks. The dialog history and the screen cursor outlive a single test, so SetUp
 * resets both.
 */
#include "data/reescritura.h"
#include "platform/vcl/dialogs.h"
#include "tests/excel/libros_fixture.h"

namespace qelvan_excel_test {
namespace {

class ExportarTest : public LibrosFixture {
protected:
    void SetUp() override {
        LibrosFixture::SetUp();
        if (IsSkipped()) return;
        vcl::ClearDialogHistory();
        vcl::Screen().SetCursor(vcl::crDefault);
    }
    void TearDown() override {
        vcl::ClearDialogHistory();
        LibrosFixture::TearDown();
    }
    // The user's selection for a report kind: the main dataset open on some rows, which leaves the
    // saved selection statement behind.
    void seleccionar(int16_t tipo) {
        forma->tipo = static_cast<TTipoReporte>(tipo);
        dtm->QryNmRpren.Close();
        std::string sentencia;
        for (const std::string& linea : qelvan::lineasSeleccion(false, tipo))
            sentencia += linea + "\n";
        // The company condition is appended as text, so the selection lines must end inside their
        // WHERE clause. The dates are set afterwards, as the parameters are named in this text.
        dtm->QryNmRpren.SetCommandText(sentencia + " AND P.COD_EMPR = 1\n");
        dtm->QryNmRpren.ParamByName("FECINIC1").SetAsDateTime(rtl::EncodeDate(2027, 3, 1));
        dtm->QryNmRpren.ParamByName("FECFINA1").SetAsDateTime(rtl::EncodeDate(2027, 3, 31));
        dtm->QryNmRpren.Open();
        ASSERT_FALSE(dtm->QryNmRpren.IsEmpty());
        ASSERT_NE(dtm->SentenciaGuardada.sentencia.find("FROM NM_PRENO"), std::string::npos);
    }
    void exportar(int16_t tipo) {
        forma->tipo = static_cast<TTipoReporte>(tipo);
        x.BtnExcelClick(nullptr);
    }
    // Returns an empty text when the export succeeds, so a comparison with an expected message
    // then fails. Exceptions of other types pass on to gtest.
    std::string fallo(int16_t tipo) {
        try {
            exportar(tipo);
        } catch (const rtl::Exception& e) {
            return e.Message();
        }
        return {};
    }
    size_t avisos() const { return vcl::DialogHistory().size(); }
};

// The base SetUp has already filled SentenciaGuardada, so a saved statement alone does not count
// as a selection; here the main dataset was never opened.
TEST_P(ExportarTest, NoSelectionRefusesBeforeAnything) {
    EXPECT_EQ(fallo(trControlPlanilla), "No se ha realizado la selección");
    EXPECT_EQ(avisos(), 0u);
    EXPECT_TRUE(handedOver.empty());
}

TEST_P(ExportarTest, WarnsShowsTheWaitCursorAndBuildsTheKindsWorkbook) {
    seleccionar(trControlPlanilla);
    // Starting from the hourglass tells two outcomes apart: the export has to end at crDefault,
    // not put back the cursor it found.
    vcl::Screen().SetCursor(vcl::crHourGlass);
    exportar(trControlPlanilla);
    ASSERT_EQ(avisos(), 1u);
    const vcl::TDialogRequest& aviso = vcl::DialogHistory()[0].Request;
    EXPECT_EQ(aviso.Text, "Ésta operación puede tardar un momento.\rPor favor espere.");
    EXPECT_EQ(aviso.Title, "Reporte Prenóm. o Acum. Inter-Fechas por Concepto");
    EXPECT_EQ(aviso.Flags, vcl::MB_ICONINFORMATION | vcl::MB_OK);
    EXPECT_EQ(x.cursorAlMostrar, vcl::crSQLWait);
    EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(x.texto("X8"), "NETO A PAGAR");
}

TEST_P(ExportarTest, KindsWithoutWorkbookOnlyWarn) {
    seleccionar(trResumen);
    for (int16_t tipo : {trComparativo, trResAbonos, trResumen, trVacaciones}) {
        // Cleared on each turn, so the count is one per kind and does not add up over the loop.
        vcl::ClearDialogHistory();
        exportar(tipo);
        EXPECT_EQ(avisos(), 1u) << tipo;
        EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
    }
    EXPECT_TRUE(handedOver.empty());
}

TEST_P(ExportarTest, EmployeeWorkbookNeedsTheQuantityChoice) {
    seleccionar(trEmpleado);
    frm->gBoLlevarCant = true;
    // Index -1 means that nothing is chosen, and the refusal comes before the notice. Below, index
    // 1 turns the flag off and index 0 turns it on.
    frm->grpRgrLlevarCant->SetItemIndex(-1);
    EXPECT_EQ(fallo(trEmpleado), "Debe seleccionar ¡Llevar cantidad al reporte!");
    EXPECT_EQ(avisos(), 0u);
    EXPECT_TRUE(frm->gBoLlevarCant); // keeps its last value
    EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);

    frm->grpRgrLlevarCant->SetItemIndex(1);
    exportar(trEmpleado);
    EXPECT_FALSE(frm->gBoLlevarCant);
    EXPECT_EQ(x.texto("G7"), "100"); // one column per concept

    frm->grpRgrLlevarCant->SetItemIndex(0);
    exportar(trEmpleado);
    EXPECT_TRUE(frm->gBoLlevarCant);
    EXPECT_EQ(x.texto("J8"), "Cantidad");
    // The choice is only read for the employee workbook.
    frm->grpRgrLlevarCant->SetItemIndex(1);
    exportar(trControlPlanilla);
    EXPECT_TRUE(frm->gBoLlevarCant);
}

TEST_P(ExportarTest, FailingBuilderLeavesTheDefaultCursor) {
    seleccionar(trCTS);
    // The dataset was opened with valid dates, so the selection is accepted and the failure comes
    // only when the builder converts this text, as March has no day 32.
    frm->EdtFecFin1->SetText("32/03/2027");
    EXPECT_THROW(exportar(trCTS), rtl::EConvertError);
    EXPECT_EQ(vcl::Screen().Cursor(), vcl::crDefault);
    EXPECT_EQ(handedOver.size(), 1u); // Excel is shown, empty
}

INSTANTIATE_TEST_SUITE_P(Motores, ExportarTest, ::testing::ValuesIn(motores()));

} // namespace
} // namespace qelvan_excel_test
