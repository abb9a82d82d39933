// The programs started for printing get the environment without its secrets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/process.h"
#include "platform/report/output.h"

namespace fs = std::filesystem;

// Lower and mixed case must match too, yet the letters PASS alone are not enough: PGPASSFILE_X has
// to count as no secret.
TEST(ChildEnvironment, SecretVariablesAreLeftOutAndTheRestKept) {
    for (const char* name : {"TOLVEX_PASSWORD", "TOLVEX_DB_PASSWORD", "PGPASSWORD", "my_secret", "Db_Passwd"})
        EXPECT_TRUE(os::IsSecretVariable(name)) << name;
    for (const char* name : {"PATH", "HOME", "TOLVEX_HOME", "PGPASSFILE_X", "LANG"})
        EXPECT_FALSE(os::IsSecretVariable(name)) << name;
}

TEST(ChildEnvironment, LpstatSeesNoSecret) {
    const fs::path dir = fs::temp_directory_path() / ("child-env-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const fs::path seen = dir / "env.txt";
    {
        std::ofstream script(dir / "lpstat");
        // The fake command dumps the environment it was given and then answers with a default
        // printer; the name is what follows the colon.
        script << "#!/bin/sh\nenv > '" << seen.string() << "'\necho 'system default destination: Oficina'\n";
    }
    fs::permissions(dir / "lpstat", fs::perms::owner_all);
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Putting the folder first makes the fake lpstat win over an installed one, while the old path
    // stays behind it so that env is still found.
    setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
    setenv("TOLVEX_PASSWORD", "clave-usuario", 1);
    setenv("TOLVEX_DB_PASSWORD", "clave-base", 1);
    setenv("TOLVEX_CHILD_MARK", "visible", 1);

    report::setDefaultPrinterQuery({});
    const std::optional<std::string> printer = report::defaultPrinter();

    // Undone before the assertions, since a failed ASSERT_TRUE returns from the test and would
    // leave the changed variables to later tests.
    setenv("PATH", oldPath.c_str(), 1);
    unsetenv("TOLVEX_PASSWORD");
    unsetenv("TOLVEX_DB_PASSWORD");
    unsetenv("TOLVEX_CHILD_MARK");
    ASSERT_TRUE(printer.has_value());
    EXPECT_EQ(*printer, "Oficina");
    std::ifstream in(seen);
    std::stringstream text;
    text << in.rdbuf();
    // Proves that the dump was written and that ordinary variables got through; on an empty file
    // the two absence checks below would pass by themselves.
    EXPECT_NE(text.str().find("TOLVEX_CHILD_MARK=visible"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("clave-"), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("PASSWORD"), std::string::npos) << text.str();
    fs::remove_all(dir);
}
