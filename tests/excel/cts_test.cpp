/*
 * Checks the CTS workbook, which has one row per contract from row 8 on and a total directly below
 * them. The fixture completes the data of one contract and leaves the other two with gaps, so each
 * gap shows as an empty cell or a zero. The tests change a concept, the source table, a contract
 * or a date before they call x.ExcelCts(seleccion()), then read the result through x. The two
 * failure tests rely on the workbook being handed over even when the builder throws.
 */
#include "tests/excel/libros_fixture.h"

namespace qelvan_excel_test {
namespace {

using Celdas = std::vector<std::pair<const char*, const char*>>;

// Country 6. 1001 has a CTS row in March (amount 2000), an "AFC" account in soles and a salary base;
// 1002 has neither row nor account; 1003 has an account in another currency.
class CtsTest : public LibrosFixture {
protected:
    void SetUp() override {
        LibrosFixture::SetUp();
        if (IsSkipped()) return;
        forma->tipo = trCTS;
        forma->pais = 6;
        forma->mascaraIdent = "00000000";
        // FEC_ACUM puts the row inside the March interval, while FEC_INIC and FEC_FINA hold the
        // longer period shown in I8 and J8. SEC_CONC 90 keeps clear of the numbers 1 to 7 already
        // given out by valor().
        exec("INSERT INTO NM_PRENO (COD_EMPR, COD_EMPL, NRO_CONT, COD_CONC, FEC_ACUM, TIP_NOMI, SEC_CONC, "
             "VAL_ACUM, "
             "CAN_ACUM, FEC_INIC, FEC_FINA, NUM_DIAS, VAL_TOTA, NUM_DIAR) VALUES (1, 1001, '1', 500, "
             "'2027-03-31 00:00:00', 'C', 90, 2000, 0, '2026-11-01 00:00:00', '2027-04-30 00:00:00', 180, "
             "4000, 5)");
        exec("INSERT INTO NM_CUENT VALUES (1, 1001, '1', 'AFC', 7, '00123456', 'PEN'), "
             "(1, 1003, '1', 'AFC', 7, '555', 'EUR')");
        exec("INSERT INTO NM_BASES VALUES (1, 1001, '1', 'C', '2027-04-30 00:00:00', 500, 100, 1200)");
        // The base SetUp ran this before the rows above existed; the second run reads the company
        // datasets again over the extended data.
        reabrirEmpresa();
    }
    void esperar(const Celdas& celdas) {
        for (const auto& [celda, valor] : celdas)
            EXPECT_EQ(x.texto(celda), valor) << celda;
    }
};

// Column N is what remains of O after K, L and M: 4000 - 3000 - 100 - 1200 = -300 in row 8, and 0
// - 2000 = -2000 in row 9. 1003 has no salary row, hence the empty K10.
TEST_P(CtsTest, OneRowPerContractAndThePositiveTotal) {
    x.ExcelCts(seleccion());
    ASSERT_EQ(handedOver.size(), 1u);
    esperar({{"J1", "01/03/2027 al 31/03/2027"},
             {"B2", "EMPRESA DEMO"},
             {"J2", "USUARIO: ANA"},
             {"B3", "RUC: 900123456"},
             {"J3", "FECHA: 02/04/2027"},
             {"J4", "HORA: 09:05"},
             {"A7", "DNI"},
             {"G7", "N° Cuenta"},
             {"S7", "CTS a Pagar"},
             {"A8", "00001001"},
             {"B8", "I1001"},
             {"C8", "PEREZ"},
             {"D8", "ANA"},
             {"E8", "10"},
             {"F8", "AFP SIETE"},
             {"G8", "00123456"},
             {"H8", "Soles"},
             {"I8", "01/11/2026"},
             {"J8", "30/04/2027"},
             {"K8", "3000"},
             {"L8", "100"},
             {"M8", "1.200,00"},
             {"N8", "-300,00"},
             {"O8", "4.000,00"},
             {"P8", "180"},
             {"Q8", "0"},
             {"R8", "5"},
             {"S8", "2.000,00"},
             // no CTS row and no account: empty bank and account, no currency, zeros
             {"A9", "00001002"},
             {"F9", ""},
             {"G9", ""},
             {"H9", ""},
             {"K9", "2000"},
             {"L9", ""},
             {"N9", "-2.000,00"},
             {"O9", "0,00"},
             {"P9", "0"},
             {"S9", "0,00"},
             // a currency other than PEN or USD leaves "Moneda" empty
             {"F10", "AFP SIETE"},
             {"H10", ""},
             {"K10", ""},
             {"S11", "2.000,00"},
             {"R11", ""}});
    const excel::Worksheet h = x.hoja();
    EXPECT_EQ(h.CellAt("A8").NumberFormat, "00000000");
    EXPECT_EQ(h.CellAt("I8").Value.Type, excel::ValueType::Date);
    EXPECT_EQ(h.CellAt("I9").Value, (excel::CellValue{excel::ValueType::Date, 0, ""})); // the zero date
    EXPECT_FALSE(h.CellAt("H9").InteriorColor.has_value());
    EXPECT_EQ(h.CellAt("B2").InteriorColor, kColorPlata);
    EXPECT_EQ(h.CellAt("S7").InteriorColor, kColorPlata);
}

TEST_P(CtsTest, NoSalaryBaseWithoutManagedBase) {
    // 500 is the concept that NM_PARCO names in COD_CESA. Without its managed base the 1200 drops
    // out of M, and N becomes 4000 - 3000 - 100 = 900.
    exec("UPDATE NM_CONCE SET MAN_BASE = 'N' WHERE COD_CONC = 500");
    x.ExcelCts(seleccion());
    esperar({{"M8", ""}, {"N8", "900,00"}});
}

TEST_P(CtsTest, AccumulatedOriginReadsTheAccumulatedTable) {
    // seleccion() reads the form at the moment of the call, so the table has to be chosen first.
    frm->CmbBoxTabla->SetItemIndex(1);
    x.ExcelCts(seleccion());
    const std::string sentencia = dtm->QryNmAcumPren.CommandText();
    EXPECT_NE(sentencia.find("NM_ACUMU"), std::string::npos);
    EXPECT_EQ(sentencia.find("NM_PRENO"), std::string::npos);
    esperar({{"A8", "00001001"}, {"S8", "0,00"}, {"S11", ""}}); // nothing accumulated: no total
}

// A contract without a calendar type stops the export in its row; the rows before it stay.
TEST_P(CtsTest, ContractWithoutCalendarStopsInItsRow) {
    exec("UPDATE NM_CONTR SET COD_GPRO = NULL WHERE COD_EMPL = 1002");
    try {
        x.ExcelCts(seleccion());
        // Reached only if nothing was thrown. FAIL() returns from the test, so the checks of a
        // partial row never run on a complete workbook.
        FAIL() << "no failure";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), "Tipo de Calendario no Encontrado");
    }
    ASSERT_EQ(handedOver.size(), 1u);
    // P9 is filled and Q9 is empty, so the failure falls between those two columns.
    esperar({{"S8", "2.000,00"}, {"A9", "00001002"}, {"P9", "0"}, {"Q9", ""}, {"A10", ""}});
}

TEST_P(CtsTest, BadDateStopsBeforeAnyCellButShowsExcel) {
    frm->EdtFecIni1->SetText("");
    EXPECT_THROW(x.ExcelCts(seleccion()), rtl::EConvertError);
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(x.hoja().Data().Cells.empty());
}

INSTANTIATE_TEST_SUITE_P(Motores, CtsTest, ::testing::ValuesIn(motores()));

} // namespace
} // namespace qelvan_excel_test
