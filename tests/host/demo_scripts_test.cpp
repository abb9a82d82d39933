// Every demo script on the demo database writes the report or workbook that the README names for it.
#include <gtest/gtest.h>

#include "command_run.h"

#include <filesystem>
#include <map>
#include <string>

namespace fs = std::filesystem;

using host_test::quoted;
using host_test::runCommand;

TEST(DemoScripts, EachWritesItsReportOrWorkbook) {
    const fs::path binDir = host_test::binaryFolder();
    // Climbs from this source file through host and tests to the project root, so the source tree
    // must still be in place when the test runs.
    const fs::path source = fs::path(__FILE__).parent_path().parent_path().parent_path();
    // The process id keeps simultaneous runs apart, and remove_all clears what an earlier process
    // with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("tolvex-demos-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string env = "env TOLVEX_HOME=" + quoted(dir / "home") + " TOLVEX_PASSWORD=demo ";
    host_test::CommandResult r =
        runCommand(env + quoted(binDir / "tolvex") + " init --engine sqlite --until 2024-12 --db " + quoted(dir / "demo.db"));
    // Every script below needs this database, so a failed init ends the test here.
    ASSERT_EQ(r.status, 0) << r.out;

    // Keys are script names without extension. Libro1.xlsx can repeat because each script writes
    // to its own output folder.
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
    // Equal sizes catch a demo script that has no entry here, and the lookup inside the loop
    // catches an entry without a script.
    EXPECT_EQ(found.size(), expected.size());
    for (const auto& [name, file] : expected) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(found.count(name));
        const fs::path out = dir / ("salida-" + name);
        r = runCommand(env + quoted(binDir / "tolvex") +
                       " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL" +
                       " --script " + host_test::quoted(found[name]) + " --out " + quoted(out) + " </dev/null");
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find("wrote: " + (out / file).string()), std::string::npos) << r.out;
        // file_size throws for a missing file, so existence is tested first and a missing file
        // counts as 0 bytes. The lower bound rejects an empty or barely started file.
        EXPECT_GT(fs::exists(out / file) ? fs::file_size(out / file) : 0u, 1000u) << r.out;
        EXPECT_EQ(r.out.find("error:"), std::string::npos) << r.out;
    }
    // Reached only when no ASSERT has returned earlier, so such a failure leaves the folder in
    // place.
    fs::remove_all(dir);
}
