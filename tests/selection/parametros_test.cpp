// The parameters form through the program's entry on the demo database: defaults and company data,
// the report kinds, the date checks, the payroll-type lists, and the opened selection against a
// direct query of the same data.
#include "tests/selection/programa_fixture.h"

#include "data/reescritura.h"
#include "platform/rtl/exceptions.h"

using namespace programa_test;
using rtl::Variant;

namespace {

[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

const rtl::TDateTime kMarzo1 = rtl::EncodeDate(2024, 3, 1);
const rtl::TDateTime kMarzo31 = rtl::EncodeDate(2024, 3, 31);

// The payroll rows of a company in March 2024 with the joins of the selection, plus `condicion`.
std::string filasNomina(int empresa, const std::string& condicion) {
    return "SELECT COUNT(*), SUM(P.VAL_ACUM) FROM NM_PRENO P JOIN NM_CONTR C ON C.COD_EMPR = P.COD_EMPR AND "
           "C.COD_EMPL = P.COD_EMPL AND C.NRO_CONT = P.NRO_CONT JOIN BI_EMPLE B ON B.COD_EMPR = C.COD_EMPR "
           "AND "
           "B.COD_EMPL = C.COD_EMPL JOIN NM_CONCE A ON A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC "
           "WHERE P.COD_EMPR = " +
           std::to_string(empresa) + " AND P.FEC_ACUM >= :D1 AND P.FEC_ACUM <= :D2" + condicion;
}

// The pre-payroll rows of company 2 with the joins of the selection in the intervals D1-D2 and D3-D4.
const char* kDosIntervalosEmpresa2 =
    "SELECT COUNT(*) FROM NM_PRENO P JOIN NM_CONTR C ON C.COD_EMPR = P.COD_EMPR AND C.COD_EMPL = P.COD_EMPL "
    "AND C.NRO_CONT = P.NRO_CONT JOIN BI_EMPLE B ON B.COD_EMPR = C.COD_EMPR AND B.COD_EMPL = C.COD_EMPL "
    "JOIN NM_CONCE A ON A.COD_EMPR = P.COD_EMPR AND A.COD_CONC = P.COD_CONC WHERE P.COD_EMPR = 2 AND "
    "((P.FEC_ACUM >= :D1 AND P.FEC_ACUM <= :D2) OR (P.FEC_ACUM >= :D3 AND P.FEC_ACUM <= :D4))";

// The active provisions of the company's contracts in March 2024.
const char* kProvisionesMarzo =
    "SELECT COUNT(*), SUM(P.VAL_LIQU) FROM NM_PROPA P JOIN NM_CONTR C ON C.COD_EMPR = P.COD_EMPR AND "
    "C.COD_EMPL = P.COD_EMPL AND C.NRO_CONT = P.NRO_CONT JOIN BI_EMPLE B ON B.COD_EMPR = C.COD_EMPR AND "
    "B.COD_EMPL = C.COD_EMPL JOIN NM_BEPRO A ON A.COD_EMPR = P.COD_EMPR AND A.COD_PROV = P.COD_PROV "
    "WHERE P.COD_EMPR = 1 AND P.IND_PROV = 'A' AND P.FEC_LIQU >= :D1 AND P.FEC_LIQU <= :D2";

std::vector<std::pair<std::string, Variant>> marzo() {
    return {{"D1", Variant::FromDateTime(kMarzo1)}, {"D2", Variant::FromDateTime(kMarzo31)}};
}

} // namespace

TEST_P(Programa, StartUpFillsDefaultsAndTheCompanyData) {
    EXPECT_EQ(form().EdtFecIni1->Text(), "01/03/2024");
    EXPECT_EQ(form().EdtFecFin1->Text(), "31/03/2024");
    EXPECT_EQ(form().EdtFecIni2->Text(), "01/02/2024");
    EXPECT_EQ(form().EdtFecFin2->Text(), "29/02/2024");
    EXPECT_EQ(form().SeleccionReporte().tipoReporte, 0);
    EXPECT_FALSE(form().SeleccionReporte().acumulados);
    EXPECT_EQ(form().CmbBoxTabla->ItemIndex(), 0);
    EXPECT_EQ(form().LblCantidadRegistros->Caption(), "Selección de Empleados (0 Reg.)");
    EXPECT_EQ(DtmGnLibre->gStCodUsua, "NOMINA");
    EXPECT_EQ(DtmGnLibre->gStCodProg, "VQelvan");
    EXPECT_EQ(DtmGnLibre->gStTituloRpt, "Reporte de Errores");

    // Company 1 is of country 6.
    EXPECT_EQ(form().SeleccionReporte().pais, 6);
    EXPECT_TRUE(form().rbResumen->Visible());
    EXPECT_TRUE(form().rbCTS->Visible());
    EXPECT_EQ(form().chkPrima->Caption(), "Gratificación");
    EXPECT_EQ(form().chkPrimaExtra->Caption(), "Grati. Extralegal");
    EXPECT_GE(form().DBQbe1->ExcluirCampos().IndexOf("tip_nomi"), 0);
    EXPECT_EQ(form().SeleccionReporte().codSueldo,
              valor("SELECT COD_SUEL FROM NM_PAREN WHERE COD_EMPR = 1").AsInteger());
    EXPECT_EQ(form().SeleccionReporte().maxEntidad,
              valor("SELECT MAX(COD_ENTI) FROM NM_ENTID WHERE COD_EMPR = 1").AsInteger());
    const int digitos = valor("SELECT IDE_NDIG FROM GN_PAPAI WHERE COD_INTE = 6").AsInteger();
    EXPECT_EQ(form().SeleccionReporte().mascaraIdent, std::string(static_cast<size_t>(digitos), '0'));
    EXPECT_EQ(dm().QryNmRpren.FieldByName("cod_empl").DisplayFormat, form().SeleccionReporte().mascaraIdent);
    EXPECT_TRUE(dm().QryGnEmpre.Active());
    EXPECT_EQ(dm().QryGnEmpre.FieldByName("PAI_EMPR").AsInteger(), 6);

    // Company 2 is of another country: the country-6 kinds hide, the excluded fields stay.
    elegirEmpresa("2");
    EXPECT_EQ(form().SeleccionReporte().pais, 1);
    EXPECT_FALSE(form().rbResumen->Visible());
    EXPECT_FALSE(form().rbVacaciones->Visible());
    EXPECT_EQ(form().chkPrima->Caption(), "Prima");
    EXPECT_EQ(form().chkPrimaExtra->Caption(), "Prima Extralegal");
    EXPECT_GE(form().DBQbe1->ExcluirCampos().IndexOf("can_acum"), 0);
    EXPECT_EQ(dm().QryNmParco.FieldByName("COD_EMPR").AsInteger(), 2);
    EXPECT_TRUE(errorsShown().empty());
}

TEST_P(Programa, ReportKindsEnableTheirControls) {
    struct Estado {
        bool segundo, tipos, llevar, imprimir, preliminar;
    };
    const Estado esperado[] = {
        {true, false, false, true, true},   // 0 Comparativo
        {false, true, false, true, true},   // 1 Resumen Abonos
        {false, true, false, false, true},  // 2 Control Planilla
        {false, true, true, false, false},  // 3 Empleado
        {false, true, false, true, true},   // 4 Resumen
        {false, false, false, false, true}, // 5 CTS
        {false, false, false, true, true},  // 6 Vacaciones
    };
    for (int tipo : {1, 2, 3, 4, 5, 6, 0}) {
        SCOPED_TRACE("tipo " + std::to_string(tipo));
        // Payroll types checked while they can be, with the vacation options.
        elegirTipo(1);
        form().chkNormal->SetChecked(true);
        form().chkVacaciones->SetChecked(true);
        form().chkTiempo->SetChecked(true);
        elegirTipo(tipo);
        const Estado& e = esperado[tipo];
        EXPECT_EQ(form().SeleccionReporte().tipoReporte, tipo);
        EXPECT_EQ(form().EdtFecIni2->Enabled(), e.segundo);
        EXPECT_EQ(form().JxFecFin2->Enabled(), e.segundo);
        EXPECT_EQ(form().EdtFecFin2->Color(), e.segundo ? kColorIntervaloActivo : kColorIntervaloInactivo);
        EXPECT_EQ(form().EdtFecIni2->Text(), "01/02/2024");
        for (vcl::TCheckBox* chk : form().CajasTiposNomina())
            EXPECT_EQ(chk->Enabled(), e.tipos) << chk->Name();
        // Kinds without payroll types uncheck them, and with "Vacaciones" its options too.
        EXPECT_EQ(form().chkNormal->Checked(), e.tipos);
        EXPECT_EQ(form().chkTiempo->Checked(), e.tipos);
        EXPECT_EQ(form().chkTiempo->Enabled(), e.tipos);
        EXPECT_EQ(form().grpRgrLlevarCant->Enabled(), e.llevar);
        EXPECT_EQ(form().BitBtnImprimir->Visible(), e.imprimir);
        EXPECT_EQ(form().BitBtnPrelimin->Enabled(), e.preliminar);
        // The selection is rebuilt for the kind and shown empty.
        const std::string texto = dm().QryNmRpren.CommandText();
        EXPECT_EQ(texto.find(":FECINIC2") != std::string::npos, tipo == 0) << texto;
        EXPECT_TRUE(dm().QryNmRpren.Active());
        EXPECT_EQ(dm().QryNmRpren.RecordCount(), 0);
    }
    EXPECT_TRUE(errorsShown().empty()) << errorsShown().front().message;
}

TEST_P(Programa, DateChecksStopAtTheFirstInvalidEditInOrder) {
    struct Caso {
        std::vector<std::string> textos;
        const char* mensaje;
    };
    const Caso casos[] = {
        {{"31/02/2024", "", "", ""}, "La Fecha Inicial para el Primer Intervalo es Inválida"},
        {{"01/03/2024", "", "x", ""}, "La Fecha Final para el Primer Intervalo es Inválida"},
        {{"01/03/2024", "31/03/2024", "", "29/02/2024"},
         "La Fecha Inicial para el Segundo Intervalo es Inválida"},
        {{"01/03/2024", "31/03/2024", "01/02/2024", "30/02/2024"},
         "La Fecha Final para el Segundo Intervalo es Inválida"},
        // A time of day is refused here, not later by the launcher's conversion.
        {{"01/11/2024", "30/11/2024 10:00", "", ""}, "La Fecha Final para el Primer Intervalo es Inválida"},
        // A start after its end passes.
        {{"31/03/2024", "01/03/2024", "29/02/2024", "01/02/2024"}, nullptr},
    };
    elegirTipo(1); // the second interval is checked also while it cannot be edited
    for (const Caso& c : casos) {
        vcl::TEdit* edits[] = {form().EdtFecIni1, form().EdtFecFin1, form().EdtFecIni2, form().EdtFecFin2};
        for (int i = 0; i < 4; ++i)
            edits[i]->SetText(c.textos[static_cast<size_t>(i)]);
        if (c.mensaje == nullptr) {
            EXPECT_NO_THROW(form().RevisarDatos());
            continue;
        }
        try {
            form().RevisarDatos();
            ADD_FAILURE() << "sin mensaje: " << c.mensaje;
        } catch (const rtl::Exception& e) {
            EXPECT_EQ(e.Message(), c.mensaje);
        }
    }
}

TEST_P(Programa, PayrollTypeListsTakeTheirOwnOrders) {
    elegirTipo(1);
    for (vcl::TCheckBox* chk : form().CajasTiposNomina())
        chk->SetChecked(true);
    EXPECT_EQ(form().TiposDeNominaSeleccionados(), "'N', 'E', 'A', 'D', 'C', 'V', 'P', 'X'");
    for (vcl::TCheckBox* chk : form().CajasTiposNomina())
        chk->SetChecked(false);
    EXPECT_EQ(form().TiposDeNominaSeleccionados(), "");
    form().chkVacaciones->SetChecked(true);
    form().chkPrima->SetChecked(true);
    form().chkNormal->SetChecked(true);
    EXPECT_EQ(form().TiposDeNominaSeleccionados(), "'N', 'V', 'P'");
    form().DBQbe1->QbeRun();
    EXPECT_EQ(dm().SentenciaGuardada.tiposNomina, "Normal, Gratificación, Vacaciones");
}

TEST_P(Programa, DatePickersCopyOnlyAPickedDate) {
    form().EdtFecIni1DblClick(form().EdtFecIni1);
    EXPECT_EQ(form().EdtFecIni1->Text(), "01/03/2024");
    form().JxFecIni1->PickDate("10/03/2024");
    EXPECT_EQ(form().EdtFecIni1->Text(), "10/03/2024");
    form().EdtFecIni1->SetText("");
    form().EdtFecIni1DblClick(form().EdtFecIni1);
    EXPECT_EQ(form().EdtFecIni1->Text(), "10/03/2024");
}

TEST_P(Programa, Country6SelectionHoldsThePayrollTypeFilterAndTheProvisionRows) {
    elegirTipo(1);
    form().chkNormal->SetChecked(true);
    form().DBQbe1->QbeRun();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;

    const data::DataPacket nomina = consulta(filasNomina(1, " AND P.TIP_NOMI = 'N'"), marzo());
    const data::DataPacket provisiones = consulta(kProvisionesMarzo, marzo());
    const int esperadas = nomina.rows[0][0].AsInteger() + provisiones.rows[0][0].AsInteger();
    ASSERT_GT(provisiones.rows[0][0].AsInteger(), 0);
    const Resumen r = resumenSeleccion();
    EXPECT_EQ(r.filas, esperadas);
    EXPECT_EQ(r.provisiones, provisiones.rows[0][0].AsInteger());
    EXPECT_NEAR(r.valor, nomina.rows[0][1].AsDouble() + provisiones.rows[0][1].AsDouble(), 0.01);
    EXPECT_EQ(form().LblCantidadRegistros->Caption(),
              "Selección de Empleados (" + std::to_string(esperadas) + " Reg.)");

    // A provision row: contribution type, no quantity, the provision's name.
    YClientDataSet& q = dm().QryNmRpren;
    ASSERT_TRUE(q.Locate("tip_nomi", Variant("Z")));
    EXPECT_EQ(rtl::Trim(q.FieldByName("TIP_CONC").AsString()), "A");
    EXPECT_EQ(q.FieldByName("can_acum").AsFloat(), 0);
    const std::string nombre =
        rtl::Trim(valor("SELECT NOM_PROV FROM NM_BEPRO WHERE COD_EMPR = 1 AND COD_PROV = :P",
                        {{"P", Variant(static_cast<int16_t>(q.FieldByName("cod_conc").AsInteger()))}})
                      .AsString());
    EXPECT_EQ(rtl::Trim(q.FieldByName("NOM_CONC").AsString()), nombre);
    EXPECT_EQ(rtl::Trim(q.FieldByName("DtfNmbConcepto").AsString()), nombre);
    EXPECT_FALSE(rtl::Trim(q.FieldByName("DtfNmbEmple").AsString()).empty());
}

TEST_P(Programa, VacationFilterKeepsTheChosenVacationConceptAndSurvivesAReopen) {
    const data::DataPacket parco = consulta("SELECT COD_VACT, COD_VACD FROM NM_PARCO WHERE COD_EMPR = 1");
    const std::string vact = parco.rows[0][0].AsString(), vacd = parco.rows[0][1].AsString();
    elegirTipo(1);
    form().chkNormal->SetChecked(true);
    form().chkVacaciones->SetChecked(true);
    form().chkTiempo->SetChecked(true);
    form().DBQbe1->QbeRun();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    const int provisiones = consulta(kProvisionesMarzo, marzo()).rows[0][0].AsInteger();
    auto esperadas = [&](const std::string& vacaciones) {
        return consulta(filasNomina(1, " AND P.TIP_NOMI IN ('N', 'V')" + vacaciones), marzo())
                   .rows[0][0]
                   .AsInteger() +
               provisiones;
    };
    const std::string otros = "(P.COD_CONC <> " + vacd + " AND P.COD_CONC <> " + vact + ")";
    EXPECT_EQ(resumenSeleccion().filas,
              esperadas(" AND ((P.TIP_NOMI = 'V' AND P.COD_CONC = " + vact + ") OR " + otros + ")"));
    EXPECT_NE(dm().SentenciaGuardada.filtroVacac.find("in (" + vact + ")"), std::string::npos);

    // The user changes the vacation option and reopens with the saved statement, as "Preliminar" does.
    form().chkVacaciones->SetChecked(false);
    form().chkVacaciones->SetChecked(true);
    form().chkDinero->SetChecked(true);
    const std::string guardada = dm().SentenciaGuardada.sentencia;
    YClientDataSet& q = dm().QryNmRpren;
    q.Close();
    q.SetCommandText(guardada);
    q.SQL().Add(qelvan::kOrdenPais6);
    q.Open();
    // The saved statement keeps the earlier vacation filter and adds the new one: only the other
    // concepts pass both; the provisions keep theirs.
    EXPECT_EQ(resumenSeleccion().filas, esperadas(" AND " + otros));
    EXPECT_NE(dm().SentenciaGuardada.sentencia.find("ORDER BY TIP_CONC DESC"), std::string::npos);
}

TEST_P(Programa, OtherCountryKindZeroReadsBothIntervalsWithoutProvisions) {
    elegirEmpresa("2");
    elegirTipo(0);
    // March against January: the month between them belongs to neither interval.
    form().EdtFecIni2->SetText("01/01/2024");
    form().EdtFecFin2->SetText("31/01/2024");
    form().DBQbe1->QbeRun();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    const int esperadas =
        valor(kDosIntervalosEmpresa2, {{"D1", Variant::FromDateTime(kMarzo1)},
                                       {"D2", Variant::FromDateTime(kMarzo31)},
                                       {"D3", Variant::FromDateTime(rtl::EncodeDate(2024, 1, 1))},
                                       {"D4", Variant::FromDateTime(rtl::EncodeDate(2024, 1, 31))}})
            .AsInteger();
    const Resumen r = resumenSeleccion();
    EXPECT_EQ(r.filas, esperadas);
    EXPECT_EQ(r.provisiones, 0);
    EXPECT_GT(r.filas, 0);

    // The accumulated origin reads the other table.
    form().CmbBoxTabla->UserChoose("Acumulados");
    EXPECT_TRUE(form().SeleccionReporte().acumulados);
    EXPECT_NE(dm().QryNmRpren.CommandText().find("NM_ACUMU P"), std::string::npos);
    form().DBQbe1->QbeRun();
    EXPECT_EQ(resumenSeleccion().filas, esperadas);
}

TEST_P(Programa, KindZeroWithTheStartUpDatesReadsTheWholePreviousMonth) {
    // Nothing typed: the second interval is February 2024 as the form set it at start-up, to its
    // last day, where the demo's monthly payroll rows stand.
    elegirEmpresa("2");
    elegirTipo(0);
    form().DBQbe1->QbeRun();
    ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    const rtl::TDateTime febrero1 = rtl::EncodeDate(2024, 2, 1), febrero29 = rtl::EncodeDate(2024, 2, 29);
    EXPECT_EQ(dm().QryNmRpren.ParamByName("FecFina2").AsDateTime(), febrero29);
    const int esperadas = valor(kDosIntervalosEmpresa2, {{"D1", Variant::FromDateTime(kMarzo1)},
                                                         {"D2", Variant::FromDateTime(kMarzo31)},
                                                         {"D3", Variant::FromDateTime(febrero1)},
                                                         {"D4", Variant::FromDateTime(febrero29)}})
                              .AsInteger();
    const int hasta28 = valor(kDosIntervalosEmpresa2, {{"D1", Variant::FromDateTime(kMarzo1)},
                                                       {"D2", Variant::FromDateTime(kMarzo31)},
                                                       {"D3", Variant::FromDateTime(febrero1)},
                                                       {"D4", Variant::FromDateTime(febrero29 - 1)}})
                            .AsInteger();
    ASSERT_GT(esperadas, hasta28); // the demo has rows on 29 February
    EXPECT_EQ(resumenSeleccion().filas, esperadas);
}

INSTANTIATE_TEST_SUITE_P(Motores, Programa, ::testing::Values("SQLITE", "PG"));
