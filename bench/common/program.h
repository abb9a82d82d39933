#pragma once
// The program opened as the host opens it, on a benchmark database through the in-process server:
// the form filled in for a company, the payroll table and the two intervals, every dialog answered
// with its default button and every handed-over file recorded.
#include <string>
#include <vector>

#include "bench/common/bench.h"
#include "data/DQelvan.h"
#include "platform/os/library.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/handover.h"
#include "selection/UQelvan.h"
#include "server/app_server.h"
#include "server/settings.h"
#include "program/CQelvan.h"

namespace bench {

// The last two months of the generated data (the demo starts in January 2023).
struct Intervals {
    rtl::TDateTime ini1, fin1, ini2, fin2;
    static Intervals LastTwoMonths(int months) {
        auto first = [](int k) { return rtl::EncodeDate(2023 + k / 12, k % 12 + 1, 1); };
        auto last = [](int k) {
            const int y = 2023 + k / 12, m = k % 12 + 1;
            return rtl::EncodeDate(y, m, rtl::DaysInAMonth(y, m));
        };
        return {first(months - 2), last(months - 2), first(months - 1), last(months - 1)};
    }
};

class Program {
public:
    Program(const server::ServerSettings& settings, const fs::path& dir) : settings_(settings) {
        fs::create_directories(dir / "home" / "Version");
        setenv("TOLVEX_HOME", (dir / "home").c_str(), 1);
        setenv("TOLVEX_HOSTLIB_DIR", os::ExecutableFolder().c_str(), 1);
        out_ = dir / "out";
        fs::create_directories(out_);
        vcl::SetOutputFolder(out_.string());
        server::RegisterInProcessServer(settings_);
        vcl::SetDialogAnswerer([](const vcl::TDialogRequest& r) {
            vcl::TDialogAnswer a;
            a.Button = r.DefaultButton.empty() ? (r.Buttons.empty() ? "OK" : r.Buttons.front()) : r.DefaultButton;
            return a;
        });
        vcl::SetFileReceiver([this](const std::string& path, vcl::THandOverKind) { written.push_back(path); });
        const std::u16string protocol = u"LOCAL", login1 = u"bench", host = u"localhost", user = u"ADMIN",
                             secret = u"demo", permissions = u"2ASSSSS", filter = u"",
                             version = u"1.0;01/01/2025";
        VQuLoadDllW(0, protocol.c_str(), login1.c_str(), host.c_str(), user.c_str(), secret.c_str(),
                    permissions.c_str(), filter.c_str(), version.c_str());
        if (!FrmQelvan || !DtmQelvan) throw std::runtime_error("el programa no se abrió");
    }
    ~Program() {
        VQuUnLoadDll();
        server::UnregisterInProcessServer(settings_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    TFrmQelvan& form() { return *FrmQelvan; }
    TDtmQelvan& data() { return *DtmQelvan; }
    const fs::path& out() const { return out_; }

    // Company, payroll table (1: accumulated values) and the two intervals, as a user fills them in.
    void fill(int company, int table, const Intervals& d, const std::string& title) {
        TFrmQelvan& f = form();
        f.cmbEmpresa->SetItemIndex(f.cmbEmpresa->IndiceDeCodigo(std::to_string(company)));
        f.cmbEmpresa->OnChange(f.cmbEmpresa);
        f.CmbBoxTabla->SetItemIndex(table);
        f.CmbBoxTabla->OnChange(f.CmbBoxTabla);
        f.EdtFecIni1->SetText(rtl::FormatDateTime("dd/mm/yyyy", d.ini1));
        f.EdtFecFin1->SetText(rtl::FormatDateTime("dd/mm/yyyy", d.fin1));
        f.EdtFecIni2->SetText(rtl::FormatDateTime("dd/mm/yyyy", d.ini2));
        f.EdtFecFin2->SetText(rtl::FormatDateTime("dd/mm/yyyy", d.fin2));
        f.EdtTitulo->SetText(title);
    }

    std::vector<std::string> written;

private:
    server::ServerSettings settings_;
    fs::path out_;
};

// Peak resident memory since the last reset (VmHWM), in bytes; ResetPeakMemory starts a new peak.
inline void ResetPeakMemory() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}
// A "Name:   N kB" line of /proc/self/status, in bytes.
inline double StatusBytes(const char* name) {
    double kb = 0;
    const size_t n = std::strlen(name);
    if (FILE* f = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, f))
            if (std::strncmp(line, name, n) == 0) kb = std::atof(line + n);
        std::fclose(f);
    }
    return kb * 1024.0;
}
inline double PeakMemorySinceReset() { return StatusBytes("VmHWM:"); }
inline double CurrentMemory() { return StatusBytes("VmRSS:"); }

} // namespace bench
