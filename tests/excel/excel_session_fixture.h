#pragma once
// A private output folder for the workbooks, a recorded automation log, fixed format settings and the
// general library the cell writer uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "excel/UQelvanExcel.h"
#include "library/UGnLibre.h"
#include "platform/excel/object_model.h"
#include "platform/rtl/sysutils.h"

namespace qelvan_excel_test {

// Opens the protected session guard to the tests.
class ExcelDePrueba : public TQelvanExcel {
public:
    using TQelvanExcel::conSesionExcel;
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
