// Finding a dataset in a further instance of its form or data module.
#include <gtest/gtest.h>

#include "library_fixture.h"

namespace {

// A data module with three datasets as members and, optionally, a plain component.
class TDtmPrueba : public vcl::TDataModule, public DataSetOwner {
    VCL_CLASS(TDtmPrueba, vcl::TDataModule)
    TDtmPrueba(vcl::TComponent* AOwner, const std::string& nombre, std::vector<std::string> conjuntos,
               const std::string& componente = "")
        : vcl::TDataModule(AOwner) {
        SetName(nombre);
        // The datasets belong to this vector, not to the module's component list, so FindDataSet
        // is the way to reach them.
        for (const std::string& n : conjuntos)
            conjuntos_.push_back(std::make_unique<data::TClientDataSet>(n));
        // The module owns this component, so it can be found by name although it is not a dataset.
        if (!componente.empty()) (new vcl::TComponent(this))->SetName(componente);
    }
    // Letter case is ignored; an unknown name gives null, and the module keeps ownership of what
    // it returns.
    data::TDataSet* FindDataSet(std::string_view name) const override {
        for (auto& ds : conjuntos_)
            if (rtl::SameText(ds->Name, name)) return ds.get();
        return nullptr;
    }
    // The name must be one given to the constructor, since the result of FindDataSet is
    // dereferenced without a check.
    data::TDataSet& operator[](const std::string& n) const { return *FindDataSet(n); }

private:
    std::vector<std::unique_ptr<data::TClientDataSet>> conjuntos_;
};

// The application holds DtmPrueba, a further instance DtmPrueba_1, a container holding another module
// also named DtmPrueba_1, and two general library modules (DtmGnLibre and DtmGnLibre_1).
class BuscarDatasetTest : public LibreTest {
protected:
    void SetUp() override {
        LibreTest::SetUp();
        vcl::TApplication& app = vcl::Application();
        primera = new TDtmPrueba(&app, "DtmPrueba", {"CdsClientes"});
        otra = new TDtmPrueba(&app, "DtmPrueba_1", {"CdsClientes"}, "CdsOtro");
        contenedor = new vcl::TDataModule(&app);
        contenedor->SetName("FrmContenedor");
        // Component names need to be unique only within one owner, so the container can hold a
        // second DtmPrueba_1 beside the application's.
        interior = new TDtmPrueba(contenedor, "DtmPrueba_1", {"CdsClientes", "CdsOtro", "CdsSolo"});
        // Creation order matters: the second module is the one that must end up named
        // DtmGnLibre_1.
        libre1 = new TDtmGnLibre(&app);
        libre2 = new TDtmGnLibre(&app);
        interiorLibre = new TDtmPrueba(contenedor, "DtmGnLibre_1", {"QryGnDloge", "RptErrores"});
    }
    // interior and interiorLibre are missing from the list because freeing contenedor, their
    // owner, frees them too.
    void TearDown() override {
        for (vcl::TComponent* c :
             std::initializer_list<vcl::TComponent*>{libre2, libre1, contenedor, otra, primera})
            c->Free();
        LibreTest::TearDown();
    }

    TDtmPrueba *primera = nullptr, *otra = nullptr, *interior = nullptr, *interiorLibre = nullptr;
    vcl::TDataModule* contenedor = nullptr;
    TDtmGnLibre *libre1 = nullptr, *libre2 = nullptr;
};

// The rows compare addresses, not contents. The dataset of interior must lead to the one of otra,
// because both owners are named DtmPrueba_1 and otra is the application's. CdsSolo gives null,
// since otra has neither a dataset nor a component of that name.
TEST_F(BuscarDatasetTest, FindsTheDatasetOfTheApplicationsInstance) {
    // The library module rows below rely on this generated name, so the test stops here if it
    // differs.
    ASSERT_EQ(libre2->Name(), "DtmGnLibre_1");
    data::TClientDataSet suelto("CdsClientes");
    struct Caso {
        const char* que;
        data::TDataSet* dado;
        data::TDataSet* esperado;
    };
    for (const Caso& c : {
             Caso{"without an owner", &suelto, &suelto},
             Caso{"owner named without _", &(*primera)["CdsClientes"], &(*primera)["CdsClientes"]},
             Caso{"the application's instance itself", &(*otra)["CdsClientes"], &(*otra)["CdsClientes"]},
             Caso{"another instance of that name", &(*interior)["CdsClientes"], &(*otra)["CdsClientes"]},
             Caso{"a name that instance lacks", &(*interior)["CdsSolo"], nullptr},
             Caso{"the library module", &libre2->CdsRptErrores, &libre2->CdsRptErrores},
             Caso{"the library module's member", &(*interiorLibre)["QryGnDloge"], &libre2->QryGnDloge},
             Caso{"first library module", &libre1->QryGnDloge, &libre1->QryGnDloge},
         })
        EXPECT_EQ(lib.BuscarDataset(*c.dado), c.esperado) << c.que;
}

// Here the application's instance does have a component of the requested name, but not a dataset:
// otra holds CdsOtro as a plain component, while interior holds a dataset so named. That must
// raise, unlike a missing name, which gives null.
TEST_F(BuscarDatasetTest, AComponentThatIsNotADatasetIsAnInvalidCast) {
    for (data::TDataSet* ds : {&(*interior)["CdsOtro"], &(*interiorLibre)["RptErrores"]}) {
        try {
            lib.BuscarDataset(*ds);
            ADD_FAILURE() << ds->Name << " raised nothing";
        } catch (const EInvalidCast& e) {
            EXPECT_STREQ(e.ClassName(), "EInvalidCast");
            EXPECT_EQ(e.Message(), "Invalid class typecast");
        }
    }
}

} // namespace
