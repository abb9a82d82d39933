// Every text of every layout, prepared from the parameters form on the demo data, fits its box whole:
// no text item of the page model runs past its box's width or height.
#include <gmock/gmock.h>

#include "platform/report/output.h"
#include "platform/report/render.h"
#include "selection/UNmRMenu.h"
#include "tests/selection/programa_fixture.h"

using namespace programa_test;

namespace {

// Registered while the program's globals are initialised; GoogleTest then owns the object and runs
// its teardown after the last test.
[[maybe_unused]] ::testing::Environment* const dropDemoDbs =
    ::testing::AddGlobalTestEnvironment(new DropDemoDbs);

class Textos : public Programa {
protected:
    void SetUp() override {
        Programa::SetUp();
        // The base may have skipped or failed; then no sink is installed.
        if (IsSkipped() || HasFatalFailure()) return;
        // Takes the place of the preview window. Each prepared report is copied into the list, so
        // its pages can be measured after later reports have run.
        report::setPreviewSink([this](report::Report& r, const report::PreparedReport& p) {
            mostrados.emplace_back(r.name(), p);
        });
    }
    // The sink holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override {
        report::setPreviewSink({});
        vcl::SetModalDriver({});
        Programa::TearDown();
    }

    // Accumulated values of the company over the interval, whole selection, then "Preliminar".
    void preliminar(const std::string& empresa, vcl::TRadioButton* tipo, const std::string& ini,
                    const std::string& fin) {
        elegirEmpresa(empresa);
        form().CmbBoxTabla->SetItemIndex(1);
        // The change handler is called by hand after the index is set in code, so the form reacts
        // as it would to a user's choice.
        form().CmbBoxTabla->OnChange(form().CmbBoxTabla);
        tipo->SetChecked(true);
        form().chkNormal->SetChecked(true);
        form().EdtFecIni1->SetText(ini);
        form().EdtFecFin1->SetText(fin);
        form().EdtFecIni2->SetText("01/12/2024");
        form().EdtFecFin2->SetText("31/12/2024");
        // A long title puts the headings to the test as well as the data.
        form().EdtTitulo->SetText("PLANILLA - NOMINA MENSUAL EMPLEADOS, NOMINA MENSUAL OBREROS");
        form().DBQbe1->QbeRun();
        form().BitBtnPrelimin->UserClick();
        ASSERT_TRUE(errorsShown().empty()) << errorsShown().front().message;
    }

    std::vector<std::pair<std::string, report::PreparedReport>> mostrados;
};

TEST_P(Textos, EveryTextOfEveryLayoutFitsItsBox) {
    preliminar("2", form().rbComparativo, "01/11/2024", "30/11/2024");
    preliminar("2", form().rbResAbonos, "01/11/2024", "30/11/2024");
    preliminar("2", form().rbControlPlanilla, "01/09/2024", "30/11/2024");
    preliminar("1", form().rbComparativo, "01/11/2024", "30/11/2024");
    preliminar("1", form().rbResumen, "01/11/2024", "30/11/2024");
    for (int opcion : {0, 1}) {
        // Answers the dialog that the CTS kind opens: picks the layout and closes it with OK. The
        // option is captured by value.
        vcl::SetModalDriver([opcion](vcl::TCustomForm& f) {
            FrmMenu->RdGrpOpciones->SetItemIndex(opcion);
            f.SetModalResult(vcl::mrOk);
        });
        preliminar("1", form().rbCTS, "01/11/2024", "30/11/2024");
    }

    std::vector<std::string> nombres;
    for (const auto& [nombre, preparado] : mostrados) {
        nombres.push_back(nombre);
        int textos = 0;
        for (size_t p = 0; p < preparado.pages.size(); ++p)
            for (const report::PageItem& it : preparado.pages[p].items) {
                // Hidden items, shapes and empty texts have nothing that could overflow.
                if (!it.visible || it.kind != report::ItemKind::Text || it.text.empty()) continue;
                ++textos;
                EXPECT_TRUE(report::textFitsBox(it))
                    << nombre << " page " << p + 1 << ": " << it.name << " \"" << it.plainText() << "\" in "
                    << it.width << " x " << it.height << " mm at " << it.font.size << " pt";
            }
        // Guards against a blank preview, which would pass the loop without a single check.
        EXPECT_GT(textos, 20) << nombre;
    }
    // The order is that of the calls above. The comparative kind gives a different layout for each
    // company, and the last two names come from dialog options 0 and 1.
    EXPECT_THAT(nombres,
                ::testing::ElementsAre("frxRptQelvan", "frxRptNmAbono", "frxRptNmConpl", "frxRptNmRcomp",
                                       "frxRptNmRresu", "frxRptNmRicts", "frxRptNmMects"));
}

INSTANTIATE_TEST_SUITE_P(Motores, Textos, ::testing::Values("SQLITE", "PG"));

} // namespace
