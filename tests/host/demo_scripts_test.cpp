// Every demo script on the demo database writes the report or workbook that the README names for it.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string out;
};

Result run(const std::string& command) {
    Result r;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string q(const fs::path& p) {
    return "'" + p.string() + "'";
}

} // namespace

TEST(DemoScripts, EachWritesItsReportOrWorkbook) {
    const char* bin = std::getenv("TOLVEX_BIN_DIR");
    const fs::path binDir = bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    const fs::path dir = fs::temp_directory_path() / ("tolvex-demos-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string env = "env TOLVEX_HOME=" + q(dir / "home") + " TOLVEX_PASSWORD=demo ";
    Result r = run(env + q(binDir / "tolvex") + " init --engine sqlite --db " + q(dir / "demo.db"));
    ASSERT_EQ(r.status, 0) << r.out;

    const std::map<std::string, std::string> expected = {
        {"comparativo", "frxRptQelvan-preview-001.pdf"},
        {"comparativo-pais6", "frxRptNmRcomp-preview-001.pdf"},
        {"resumen-abonos", "frxRptNmAbono-preview-001.pdf"},
        {"control-planilla", "frxRptNmConpl-preview-001.pdf"},
        {"resumen", "frxRptNmRresu-preview-001.pdf"},
        {"cts-detallado", "frxRptNmRicts-preview-001.pdf"},
        {"cts-metas", "frxRptNmMects-preview-001.pdf"},
        {"excel-control-planilla", "Libro1.xlsx"},
        {"excel-empleado", "Libro1.xlsx"},
        {"excel-cts", "Libro1.xlsx"},
    };
    std::map<std::string, std::string> found;
    for (const auto& entry : fs::directory_iterator(source / "demo"))
        if (entry.path().extension() == ".tolvex")
            found[entry.path().stem().string()] = entry.path().string();
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, file] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(found.count(name));
        const fs::path out = dir / ("salida-" + name);
        r = run(env + q(binDir / "tolvex") +
                " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL" + " --script " +
                q(found[name]) + " --out " + q(out) + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("wrote: " + (out / file).string()), std::string::npos) << r.out;
        EXPECT_GT(fs::exists(out / file) ? fs::file_size(out / file) : 0u, 1000u) << r.out;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    }
    fs::remove_all(dir);
}
