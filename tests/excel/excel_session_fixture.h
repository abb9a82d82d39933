#pragma once
// A private output folder for the workbooks, a recorded automation log, fixed format settings and the
// general library the cell writer uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "excel/UQelvanExcel.h"
#include "library/UGnLibre.h"
#include "platform/excel/object_model.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/controls.h"
#include "platform/vcl/forms.h"

namespace qelvan_excel_test {

// Opens the protected session guard to the tests and keeps the last instance it handed over.
class ExcelDePrueba : public TQelvanExcel {
public:
    using TQelvanExcel::conSesionExcel;
    void DesconectarExcel() override {
        if (FExcelApplication && FExcelApplication->Connected())
            ultima = FExcelApplication->DefaultInterface();
        cursorAlMostrar = vcl::Screen().Cursor();
        TQelvanExcel::DesconectarExcel();
    }
    // The worksheet of the last session.
    excel::Worksheet hoja() const { return ultima->Workbooks().Item(1).Worksheets().Item(1); }
    // What a cell of that worksheet displays.
    std::string texto(const std::string& celda) const {
        const rtl::Variant t = hoja().Range(celda).Text();
        return t.IsNull() ? std::string() : t.AsString();
    }
    std::optional<excel::ExcelApplication> ultima;
    vcl::TCursor cursorAlMostrar = vcl::crDefault; // the screen cursor while the workbook was written
};

class ExcelSessionFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelvan-xls-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        savedExcel = excel::Settings();
        excel::Settings().OutputFolder = folder;
        excel::Settings().RecordOperations = true;
        excel::Settings().OnHandOver = [this](const std::string& path) { handedOver.push_back(path); };
        excel::Settings().Locale = excel::FormatLocale::Spanish();

        savedFormat = rtl::FormatSettings();
        rtl::FormatSettings().ShortDateFormat = "dd/mm/yyyy";
        rtl::FormatSettings().DateSeparator = '/';
        rtl::FormatSettings().DecimalSeparator = ',';
        rtl::FormatSettings().ThousandSeparator = '.';

        savedLibre = DtmGnLibre;
        libre = std::make_unique<TDtmGnLibre>(nullptr);
        DtmGnLibre = libre.get();
    }
    void TearDown() override {
        DtmGnLibre = savedLibre;
        libre.reset();
        rtl::FormatSettings() = savedFormat;
        excel::Settings() = savedExcel;
        std::filesystem::remove_all(folder);
    }

    std::string folder;
    std::vector<std::string> handedOver;
    excel::ExcelSettings savedExcel;
    rtl::TFormatSettings savedFormat;
    TDtmGnLibre* savedLibre = nullptr;
    std::unique_ptr<TDtmGnLibre> libre;
};

} // namespace qelvan_excel_test
