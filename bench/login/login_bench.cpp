// Times refused logins: a known user with a wrong secret and an unknown user, taken in turns, on a
// small SQLite demo database. Prints the median of each and their ratio; the two must cost the same
// (the medians within 10 %), so the time of a refusal does not tell which users exist.
//
//   login_bench [--tries N]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "server/init_database.h"
#include "server/service.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

rtl::Variant request(const std::string& user) {
    return rtl::Variant::ArrayOf({rtl::Variant("S-1"), rtl::Variant(user), rtl::Variant("no-es-la-clave"),
                                  rtl::Variant("C"), rtl::Variant(1), rtl::Variant("VQelvan"),
                                  rtl::Variant("127.0.0.1"), rtl::Variant("DCOM")});
}

} // namespace

int main(int argc, char** argv) {
    int tries = 20;
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--tries") && i + 1 < argc) tries = std::max(1, std::atoi(argv[++i]));
    const fs::path dir = fs::temp_directory_path() / ("login-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    server::InitOptions o;
    o.engine = "sqlite";
    o.database = (dir / "bench.db").string();
    o.settingsPath = (dir / "server.json").string();
    o.demo.companies = 2;
    o.demo.employeesPerCompany = 5;
    o.demo.months = 2;
    o.demo.secret = "demo";
    int status = 0;
    try {
        const server::ServerSettings settings = server::InitDatabase(o);
        server::LoginThrottle::Limits unlimited;
        unlimited.perUser = unlimited.perAddress = 1 << 30;
        server::Service service(settings, unlimited);
        service.Connect();
        std::vector<double> wrong, unknown;
        auto time = [&](const std::string& user) {
            const auto t0 = Clock::now();
            const auto r = service.Login(request(user), "", "");
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (r.code != server::kLoginFailed) std::cerr << "login_bench: " << user << " was not refused\n";
            return ms;
        };
        for (int i = 0; i < tries; ++i) {
            wrong.push_back(time("NOMINA"));
            unknown.push_back(time("NADIE" + std::to_string(i)));
        }
        const double w = median(wrong), u = median(unknown);
        std::cout << "wrong secret: median " << w << " ms over " << tries << " tries\n"
                  << "unknown user: median " << u << " ms over " << tries << " tries\n"
                  << "ratio unknown/wrong: " << u / w << " (must be within 0.90 and 1.10)\n";
        if (u / w < 0.9 || u / w > 1.1) status = 1;
    } catch (const std::exception& e) {
        std::cerr << "login_bench: " << e.what() << "\n";
        status = 2;
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return status;
}
