#pragma once
// The runtime package's wrapper classes over the automation objects, as the program uses them: an
// application wrapper that connects to a new instance, and workbook and worksheet wrappers that
// connect to objects obtained from it. Calls on a wrapper that is not connected raise
// rtl::EOleException.
#include <optional>
#include <string>
#include <string_view>

#include "platform/excel/object_model.h"

namespace excel {

enum TConnectKind { ckRunningOrNew, ckNewInstance, ckRunningInstance, ckRemote, ckAttachToInterface };

class TExcelApplication {
public:
    TExcelApplication() = default;

    TConnectKind ConnectKind = ckRunningOrNew;

    // Starts the instance that ConnectKind asks for. No running instance can be reached here, so
    // ckRunningOrNew starts a new one and ckRunningInstance, ckRemote and ckAttachToInterface are refused.
    void Connect();
    void ConnectTo(const ExcelApplication& application);
    // Releases the instance; a visible one stays with the user.
    void Disconnect();
    bool Connected() const { return app_.has_value(); }

    excel::Workbooks Workbooks() const;
    bool ScreenUpdating() const;
    void SetScreenUpdating(bool value);
    bool Visible() const;
    void SetVisible(bool value);
    bool DisplayAlerts() const;
    void SetDisplayAlerts(bool value);
    void Quit();

    ExcelApplication& DefaultInterface();
    const ExcelApplication& DefaultInterface() const;

private:
    std::optional<ExcelApplication> app_;
};

class TExcelWorkbook {
public:
    TExcelWorkbook() = default;

    void ConnectTo(const Workbook& workbook);
    void Disconnect();
    bool Connected() const { return book_.has_value(); }

    std::string Name() const;
    excel::Worksheets Worksheets() const;

    Workbook& DefaultInterface();
    const Workbook& DefaultInterface() const;

private:
    std::optional<Workbook> book_;
};

class TExcelWorksheet {
public:
    TExcelWorksheet() = default;

    void ConnectTo(const Worksheet& worksheet);
    void Disconnect();
    bool Connected() const { return sheet_.has_value(); }

    std::string Name() const;
    excel::Range Range(std::string_view cell1, std::string_view cell2) const;
    excel::Range Range(std::string_view cell) const;

    Worksheet& DefaultInterface();
    const Worksheet& DefaultInterface() const;

private:
    std::optional<Worksheet> sheet_;
};

} // namespace excel
