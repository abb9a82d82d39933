/*
 * Runs an Excel session through the wrapper classes, which connect, pass calls on to the object
 * model and disconnect. The application connects first, then the workbook and worksheet attach to
 * objects reached through it; a call on an unconnected wrapper raises rtl::EOleException. The
 * wrappers take their configuration from the shared Settings(), which the fixture replaces for
 * each test.
 */
#include "platform/excel/wrappers.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/rtl/exceptions.h"
#include "tests/platform/excel/excel_fixture.h"

namespace excel {
namespace {

class WrappersTest : public testing::ExcelFixture {
protected:
    void SetUp() override {
        ExcelFixture::SetUp();
        // The shared settings are saved before being overwritten and put back in TearDown. One
        // test points the output folder at a file, which would otherwise carry over into later
        // tests.
        saved = Settings();
        Settings() = settings;
    }
    void TearDown() override {
        Settings() = saved;
        ExcelFixture::TearDown();
    }
    ExcelSettings saved;
};

// The session as the program opens and closes it.
TEST_F(WrappersTest, ConnectWriteAndShow) {
    TExcelApplication application;
    TExcelWorkbook workbook;
    TExcelWorksheet worksheet;
    application.ConnectKind = ckNewInstance;
    application.Connect();
    workbook.ConnectTo(application.Workbooks().Add(xlWBATWorksheet));
    worksheet.ConnectTo(workbook.Worksheets().Item(1));
    worksheet.Range("B2", "B2").SetValue2("hola");
    EXPECT_EQ(worksheet.Range("B2", "B2").Text().AsString(), "hola");

    application.SetScreenUpdating(true);
    application.SetVisible(true);
    EXPECT_TRUE(application.Visible());
    // This handle is taken before disconnecting, since the wrapper can no longer be asked about
    // the instance afterwards.
    ExcelApplication instance = application.DefaultInterface();
    worksheet.Disconnect();
    workbook.Disconnect();
    application.Disconnect();
    EXPECT_FALSE(application.Connected());
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_TRUE(instance.Running()); // the shown instance stays with the user
}

// A workbook added through one wrapper must not appear in the other, hence the counts 1 and 0.
TEST_F(WrappersTest, EachConnectionIsANewInstance) {
    TExcelApplication a, b;
    a.ConnectKind = b.ConnectKind = ckNewInstance;
    a.Connect();
    b.Connect();
    a.Workbooks().Add(xlWBATWorksheet);
    EXPECT_EQ(a.Workbooks().Count(), 1);
    EXPECT_EQ(b.Workbooks().Count(), 0);
}

TEST_F(WrappersTest, RefusedConnectionsAndUnconnectedCalls) {
    TExcelApplication application;
    // Attaching to a running instance is refused and leaves the wrapper unconnected, so the
    // Workbooks call below fails as well.
    application.ConnectKind = ckRunningInstance;
    EXPECT_THROW(application.Connect(), rtl::EOleException);
    EXPECT_FALSE(application.Connected());
    EXPECT_THROW(application.Workbooks(), rtl::EOleException);
    TExcelWorkbook workbook;
    EXPECT_THROW(workbook.Worksheets(), rtl::EOleException);
    TExcelWorksheet worksheet;
    EXPECT_THROW(worksheet.Range("A1", "A1"), rtl::EOleException);

    // A start that fails (the output folder is a file) raises from Connect.
    std::ofstream(std::filesystem::path(folder) / "archivo") << "x";
    Settings().OutputFolder = (std::filesystem::path(folder) / "archivo").string();
    // The kind must change here, or Connect would fail for the earlier reason and not because of
    // the folder.
    application.ConnectKind = ckNewInstance;
    EXPECT_THROW(application.Connect(), rtl::EOleException);
    EXPECT_FALSE(application.Connected());
}

} // namespace
} // namespace excel
