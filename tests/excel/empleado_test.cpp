/*
 * Checks the employee workbook in its two layouts, selected by frm->gBoLlevarCant: one column per
 * concept after six fixed ones, or an amount and a quantity column per concept after eight. The
 * tests call x.ExcelEmpleado directly, so where the layout matters they set that flag themselves
 * instead of going through the form's choice. The concept columns follow the saved statement,
 * which two tests narrow to drop a concept or every employee. Employees start in row 10, and the
 * totals stand one blank row below the last of them.
 */
#include "tests/excel/libros_fixture.h"

namespace qelvan_excel_test {
namespace {

using Celdas = std::vector<std::pair<const char*, const char*>>;

class EmpleadoTest : public LibrosFixture {
protected:
    void SetUp() override {
        LibrosFixture::SetUp();
        // After a skip in the base SetUp forma is still null, so the next line must not run.
        if (IsSkipped()) return;
        forma->tipo = trEmpleado;
    }
    void esperar(const Celdas& celdas) {
        for (const auto& [celda, valor] : celdas)
            EXPECT_EQ(x.texto(celda), valor) << celda;
    }
};

// Unlike the control workbook, this one writes 1003, who has a deduction of 100 and no income. J14
// is therefore 400 + 150 + 100 = 650, and the net total is 3100.5 + 1850 - 100 = 4850.5. The 50 of
// concept 300 enters no sum.
TEST_P(EmpleadoTest, WithoutQuantities) {
    frm->gBoLlevarCant = false;
    x.ExcelEmpleado(seleccion());
    ASSERT_EQ(handedOver.size(), 1u);
    esperar({{"C1", "Planilla de marzo"},
             {"D2", "01/03/2027 al 31/03/2027"},
             {"B3", "EMPRESA DEMO"},
             {"D3", "Usuario: ANA"},
             {"B4", "NIT: 900123456"},
             {"D4", "Fecha: 02/04/2027"},
             {"D5", "Hora: 09:05"},
             {"A7", "Registro"},
             {"F7", "Nombre C. Costo"},
             {"G7", "100"},
             {"G8", "SUELDO"},
             {"H7", "110"},
             {"I7", "Total Ingresos"},
             {"I8", ""},
             {"J7", "200"},
             {"J8", "SALUD"},
             {"K7", "Total Egresos"},
             {"L7", "Neto a Pagar"},
             {"M7", ""}, // the concept of another type has no column
             {"A10", "1"},
             {"B10", "1001"},
             {"C10", "ANA"},
             {"D10", "PEREZ"},
             {"E10", "10"},
             {"F10", "ADMINISTRACION"},
             {"G10", "3000"},
             {"H10", "500,5"},
             {"I10", "3500,5"},
             {"J10", "400"},
             {"K10", "400"},
             {"L10", "3100,5"},
             {"H11", ""},
             {"I11", "2000"},
             {"L11", "1850"},
             // an employee with deductions only: its three sums, zeros included
             {"A12", "3"},
             {"G12", ""},
             {"I12", "0"},
             {"J12", "100"},
             {"K12", "100"},
             {"L12", "-100"},
             {"F14", "Totales:"},
             {"G14", "5000"},
             {"H14", "500,50"},
             {"I14", "5.500,50"},
             {"J14", "650"},
             {"K14", "650"},
             {"L14", "4.850,50"},
             {"M14", ""}});
    const excel::Worksheet h = x.hoja();
    EXPECT_EQ(h.CellAt("I7").NumberFormat, std::string(14, '0')); // "Total Ingresos" with the text type
    EXPECT_EQ(h.CellAt("L7").NumberFormat, "General");
    EXPECT_EQ(h.CellAt("C10").NumberFormat, "000");
    EXPECT_EQ(h.CellAt("G14").InteriorColor, kColorPlata);
    EXPECT_TRUE(h.Data().MergeAreas.empty());
    // The totals dataset must be empty once the export has ended, so that no sum is carried into
    // the next one.
    EXPECT_TRUE(dtm->CdsTotales.IsEmpty());
}

// The position's code and name come in as E and F, which moves the cost centre to G and H and the
// first concept to I. Each concept takes two columns, so 110 has its amount in K and its quantity
// in L, and the income total follows in M.
TEST_P(EmpleadoTest, WithQuantitiesTheCodeSpansBothColumns) {
    frm->gBoLlevarCant = true;
    x.ExcelEmpleado(seleccion());
    esperar({{"E7", "Código Cargo"},
             {"H7", "Nombre C. Costo"},
             {"I7", "100"},
             {"I8", "SUELDO"},
             {"J8", "Cantidad"},
             {"K7", "110"},
             {"M7", "Total Ingresos"},
             {"N7", "200"},
             {"P7", "Total Egresos"},
             {"Q7", "Neto a Pagar"},
             {"E10", "C01"},
             {"F10", "ANALISTA"},
             {"G10", "10"},
             {"H10", "ADMINISTRACION"},
             {"I10", "3000"},
             {"J10", "30"},
             {"K10", "500,5"},
             {"L10", "2,50"},
             {"M10", "3500,5"},
             {"N10", "400"},
             {"O10", "0"},
             {"P10", "400"},
             {"Q10", "3100,5"},
             {"H14", "Totales:"},
             {"I14", "5000"},
             {"J14", "60"},
             {"L14", "2,50"},
             {"M14", "5.500,50"},
             {"Q14", "4.850,50"}});
    const excel::Worksheet h = x.hoja();
    EXPECT_EQ(h.MergeAreaOf("J7"), (excel::CellRect{{7, 9}, {7, 10}}));
    EXPECT_EQ(h.CellAt("I7").HorizontalAlignment, excel::xlCenter);
    EXPECT_EQ(h.CellAt("M7").NumberFormat, "General"); // no text type with quantities
    EXPECT_EQ(h.CellAt("L10").Value.Type, excel::ValueType::Number);
    EXPECT_EQ(h.CellAt("J10").Value.Type, excel::ValueType::Text); // a whole quantity has no type
}

// A selection that leaves out a concept the employee has: that value is passed over and the values
// after it still find their columns.
TEST_P(EmpleadoTest, ValueWithoutColumnIsPassedOver) {
    // P is the alias of NM_PRENO in the saved statement. Sums count only concepts that have a
    // column: 1001 gets 500.5 - 400 = 100.5 without its 3000, and 1002, whose only income was
    // concept 100, gets 0 - 150 = -150.
    dtm->SentenciaGuardada.sentencia = sentenciaGuardada(" AND P.COD_CONC <> 100");
    frm->gBoLlevarCant = false;
    x.ExcelEmpleado(seleccion());
    esperar({{"G7", "110"},
             {"H7", "Total Ingresos"},
             {"I7", "200"},
             {"A10", "1"},
             {"G10", "500,5"},
             {"H10", "500,5"},
             {"I10", "400"},
             {"J10", "400"},
             {"K10", "100,5"},
             {"G11", ""},
             {"H11", "0"},
             {"I11", "150"},
             {"K11", "-150"}});
}

TEST_P(EmpleadoTest, NoEmployeeLeavesZeroTotals) {
    // The test data has no employee 4242, so the statement yields neither concepts nor employees.
    // The three sums move left to G, H and I, and the totals go to row 11, below an empty row 10.
    dtm->SentenciaGuardada.sentencia = sentenciaGuardada(" AND P.COD_EMPL = 4242");
    frm->gBoLlevarCant = false;
    x.ExcelEmpleado(seleccion());
    esperar({{"A7", "Registro"},
             {"G7", "Total Ingresos"},
             {"A10", ""},
             {"F11", "Totales:"},
             {"G11", "0"},
             {"H11", "0"},
             {"I11", "0"},
             {"J11", ""}});
}

TEST_P(EmpleadoTest, CountrySixShowsTheTaxIdentifierAsRuc) {
    // Changes the country of the selection only; the company row keeps PAI_EMPR 1. The label thus
    // follows the selection, while the number comes from the company.
    forma->pais = 6;
    x.ExcelEmpleado(seleccion());
    EXPECT_EQ(x.texto("B4"), "RUC: 900123456");
}

INSTANTIATE_TEST_SUITE_P(Motores, EmpleadoTest, ::testing::ValuesIn(motores()));

} // namespace
} // namespace qelvan_excel_test
