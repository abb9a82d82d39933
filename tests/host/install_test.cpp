// The installed folder: `cmake --install` of this build, then the installed tolvex creates a demo
// database and writes the comparative report from another working folder, with nothing from the build.
#include <gtest/gtest.h>

#include "command_run.h"

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

using host_test::quoted;
using host_test::runCommand;

TEST(Install, TheInstalledFolderWorksAloneFromAnotherFolder) {
    const fs::path binDir = host_test::binaryFolder();
    // cmake --install takes the root of the build tree, which is the folder above the one with the
    // programs.
    const fs::path build = binDir.parent_path();
    const fs::path dir = fs::temp_directory_path() / ("tolvex-install-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "trabajo");
    const fs::path prefix = dir / "instalado";

    host_test::CommandResult r =
        runCommand("cmake --install " + quoted(build) + " --prefix " + quoted(prefix));
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* file :
         {"bin/tolvex", "bin/CQelvan.yarq", "bin/libVQuParams.so", "bin/libVQuError.so",
          "lib/libtolvex_rtl.so", "lib/libCQelvan_library.so", "share/tolvex/demo/comparativo.tolvex"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;

    // Every library the installed program needs of this project resolves inside the installed folder.
    for (const char* file : {"bin/tolvex", "bin/CQelvan.yarq"}) {
        // With LD_LIBRARY_PATH unset, ldd has to find the project's libraries through the run path
        // stored in the program itself.
        r = runCommand("env -u LD_LIBRARY_PATH ldd " + quoted(prefix / file));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find(build.string()), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
        // The loader does not tidy up the path: a run path relative to bin is printed with its
        // /bin/../lib/ intact, so the text is compared in that form.
        EXPECT_NE(r.out.find(prefix.string() + "/bin/../lib/libtolvex_rtl.so"), std::string::npos) << r.out;
    }

    // Start of both tolvex command lines. It ends in a space so that the program can follow, and
    // the cd makes the relative demo.db and salida land in trabajo. The -u options keep values set
    // by the caller from reaching tolvex.
    const std::string env =
        "cd " + quoted(dir / "trabajo") +
        " && env -u TOLVEX_BIN_DIR -u TOLVEX_HOSTLIB_DIR -u TOLVEX_SOURCE_DIR -u LD_LIBRARY_PATH"
        " TOLVEX_HOME=" +
        quoted(dir / "casa") + " TOLVEX_PASSWORD=demo ";
    r = runCommand(env + quoted(prefix / "bin/tolvex") + " init --engine sqlite --until 2024-12 --db demo.db");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "trabajo/demo.db"));

    // No database is named here: the run depends on the settings that init stored under the same
    // TOLVEX_HOME.
    r = runCommand(env + quoted(prefix / "bin/tolvex") +
                   " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL" + " --script " +
                   quoted(prefix / "share/tolvex/demo/comparativo.tolvex") + " --out salida </dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("wrote: salida/frxRptQelvan-preview-001.pdf"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "trabajo/salida/frxRptQelvan-preview-001.pdf")) << r.out;
    fs::remove_all(dir);
}
