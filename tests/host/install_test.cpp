// The installed folder: `cmake --install` of this build, then the installed tolvex creates a demo
// database and writes the comparative report from another working folder, with nothing from the build.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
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

TEST(Install, TheInstalledFolderWorksAloneFromAnotherFolder) {
    // The binaries share one folder with this test; TOLVEX_BIN_DIR names it when set.
    const char* bin = std::getenv("TOLVEX_BIN_DIR");
    const fs::path binDir = bin && *bin ? fs::path(bin) : fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path build = binDir.parent_path();
    const fs::path dir = fs::temp_directory_path() / ("tolvex-install-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "trabajo");
    const fs::path prefix = dir / "instalado";

    Result r = run("cmake --install " + q(build) + " --prefix " + q(prefix));
    ASSERT_EQ(r.status, 0) << r.out;
    for (const char* file :
         {"bin/tolvex", "bin/CQelvan.yarq", "bin/libVQuParams.so", "bin/libVQuError.so",
          "lib/libtolvex_rtl.so", "lib/libCQelvan_library.so", "share/tolvex/demo/comparativo.tolvex"})
        EXPECT_TRUE(fs::exists(prefix / file)) << file;

    // Every library the installed program needs of this project resolves inside the installed folder.
    for (const char* file : {"bin/tolvex", "bin/CQelvan.yarq"}) {
        r = run("env -u LD_LIBRARY_PATH ldd " + q(prefix / file));
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_EQ(r.out.find(build.string()), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("not found"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(prefix.string() + "/bin/../lib/libtolvex_rtl.so"), std::string::npos) << r.out;
    }

    const std::string env =
        "cd " + q(dir / "trabajo") +
        " && env -u TOLVEX_BIN_DIR -u TOLVEX_HOSTLIB_DIR -u TOLVEX_SOURCE_DIR -u LD_LIBRARY_PATH"
        " TOLVEX_HOME=" +
        q(dir / "casa") + " TOLVEX_PASSWORD=demo ";
    r = run(env + q(prefix / "bin/tolvex") + " init --engine sqlite --db demo.db");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(dir / "trabajo/demo.db"));

    r = run(env + q(prefix / "bin/tolvex") +
            " run --user ADMIN --permissions 2ASSSSS --login1 demo --protocol LOCAL" + " --script " +
            q(prefix / "share/tolvex/demo/comparativo.tolvex") + " --out salida </dev/null");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("wrote: salida/frxRptQelvan-preview-001.pdf"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(dir / "trabajo/salida/frxRptQelvan-preview-001.pdf")) << r.out;
    fs::remove_all(dir);
}
