/*
 * Tests the operating-system layer against real files, environment variables, shared libraries and
 * host lookups. The fixture gives each file-based test an empty folder of its own and removes it
 * afterwards. Registry and ini tests often write through one object and read through another,
 * which shows that the data reaches the disk and is not just held in memory. Tests that set an
 * environment variable unset it again.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "platform/os/inifiles.h"
#include "platform/os/library.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/os/sysinfo.h"

namespace fs = std::filesystem;

namespace {

class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep parallel runs apart. The folder is removed before it
        // is created, in case an earlier run with the same id left files behind.
        dir = fs::temp_directory_path() / ("tolvex-os-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // Returns the whole file with its line ends as stored, so a leftover carriage return would
    // show in a comparison. A file that cannot be opened gives an empty text.
    static std::string read(const std::string& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

} // namespace

TEST_F(TempDir, RegistryOpensWithoutCreatingAndRoundTripsValues) {
    os::TRegistry reg(path("registry.json"));
    EXPECT_FALSE(reg.OpenKey("VaZizOrodIzo", false));
    EXPECT_FALSE(fs::exists(path("registry.json"))); // nothing was created
    // The failed OpenKey left no key open, so there is nowhere to write and the call raises.
    EXPECT_THROW(reg.WriteString("CusVerV", "x"), os::ERegistryException);

    ASSERT_TRUE(reg.OpenKey("VaZizOrodIzo", true));
    reg.WriteString("CusVerV", "traspaso ñ");
    EXPECT_EQ(reg.ReadString("cusverv"), "traspaso ñ");
    EXPECT_EQ(reg.ReadString("Otro"), "");

    // Another handle (as another process) sees the same store; key names ignore case.
    os::TRegistry other(path("registry.json"));
    ASSERT_TRUE(other.OpenKey("vazizorodizo", false));
    EXPECT_TRUE(other.ValueExists("CUSVERV"));
    // An empty value and a missing one both read as "". Only ValueExists tells them apart, so it
    // is checked after this write. The first handle was opened earlier and must still see the
    // change.
    other.WriteString("CusVerV", "");
    EXPECT_EQ(reg.ReadString("CusVerV"), "");
    EXPECT_TRUE(reg.ValueExists("CusVerV"));
}

TEST_F(TempDir, RegistryFileDefaultsUnderTolvexHome) {
    // The checks below are non-fatal, so a mismatch still reaches unsetenv and the variable does
    // not affect later tests.
    setenv("TOLVEX_HOME", dir.c_str(), 1);
    EXPECT_EQ(os::TRegistry().FileName(), path("registry.json"));
    EXPECT_EQ(os::VersionFolder(), dir.string() + "/Version/");
    EXPECT_EQ(os::VersionFile("textos.ini"), dir.string() + "/Version/textos.ini");
    unsetenv("TOLVEX_HOME");
}

TEST_F(TempDir, IniFileRoundTripKeepsOtherLinesAndIgnoresCase) {
    const std::string file = path("textos.ini");
    {
        std::ofstream out(file);
        // The input has CRLF line ends, spaces around "=" and a trailing space. Reads drop the
        // spaces, but the rewritten file keeps that line's spacing and changes only the line ends
        // to LF.
        out << "; ajustes\r\n[FormatoFechaServidor]\r\nFormato = dd/mm/yyyy \r\n\r\n[VERSION]\r\nTexto=\"1.0 "
               "beta\"\r\n";
    }
    os::TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("formatofechaservidor", "FORMATO", "?"), "dd/mm/yyyy");
    EXPECT_EQ(ini.ReadString("Version", "texto", "?"), "1.0 beta"); // quotes dropped
    EXPECT_EQ(ini.ReadString("GRILLA", "ColorFoco", "clBlue"), "clBlue");
    EXPECT_FALSE(ini.SectionExists("GRILLA"));

    ini.WriteString("GRILLA", "ColorFilaA", "clWhite");
    ini.WriteString("GRILLA", "ColorFilaB", "$00E1FFFF");
    ini.WriteString("grilla", "colorfilaa", "clInfoBk"); // replaces, keeping the key's spelling
    // A key added to an existing section goes after its last entry and before the blank line, so
    // the gap above [VERSION] survives. A new section is appended at the end after a blank line.
    ini.WriteString("FormatoFechaServidor", "Otro", "1");
    // A new object reads the file while the first is still in use, so each write must reach the
    // disk at once.
    EXPECT_EQ(os::TIniFile(file).ReadString("GRILLA", "ColorFilaA", ""), "clInfoBk");

    rtl::TStringList keys;
    ini.ReadSection("Grilla", keys);
    EXPECT_EQ(keys.CommaText(), "ColorFilaA,ColorFilaB");
    // The list is reused without clearing: each read replaces its contents, and a missing section
    // leaves it empty.
    ini.ReadSectionValues("FORMATOFECHASERVIDOR", keys);
    EXPECT_EQ(keys.CommaText(), "Formato=dd/mm/yyyy,Otro=1");
    ini.ReadSection("Ninguna", keys);
    EXPECT_EQ(keys.Count(), 0);
    EXPECT_EQ(read(file),
              "; ajustes\n[FormatoFechaServidor]\nFormato = dd/mm/yyyy \nOtro=1\n\n[VERSION]\nTexto=\"1.0 "
              "beta\"\n\n[GRILLA]\nColorFilaA=clInfoBk\nColorFilaB=$00E1FFFF\n");

    ini.WriteInteger("N", "A", 12);
    ini.WriteString("N", "H", "0x1F");
    ini.WriteString("N", "Mal", "doce");
    EXPECT_EQ(ini.ReadInteger("N", "a", 0), 12);
    EXPECT_EQ(ini.ReadInteger("N", "H", 0), 31);
    EXPECT_EQ(ini.ReadInteger("N", "Mal", 7), 7);
    // Eight hex digits fill 32 bits, so $ffffffff reads as -1. A ninth digit is refused even when
    // the value would be 1, and a bare prefix or a wrong digit also gives the default, 7.
    struct HexCase {
        const char* text;
        int expected;
    } hex[] = {{"$ffffffff", -1}, {"0X10", 16}, {"$", 7}, {"$123456789", 7}, {"$000000001", 7}, {"$1G", 7}};
    for (const auto& c : hex) {
        ini.WriteString("N", "X", c.text);
        EXPECT_EQ(ini.ReadInteger("N", "X", 7), c.expected) << c.text;
    }
    // A holds 12, so a number other than 1 also counts as true.
    EXPECT_TRUE(ini.ReadBool("N", "A", false));
    ini.EraseSection("N");
    EXPECT_FALSE(ini.SectionExists("N"));
}

TEST_F(TempDir, IniFileReadsDefaultsFromAMissingFileAndFailsClearlyOnWrite) {
    os::TIniFile missing(path("no/existe/help.ini"));
    EXPECT_EQ(missing.ReadString("AYUDAS", "QE", ""), "");
    std::ofstream(path("archivo")) << "x"; // a file where the folder should be
    os::TIniFile blocked(path("archivo/textos.ini"));
    // The exception is caught by hand because its message, which must name the file, is checked
    // too. FAIL covers the case where nothing is raised.
    try {
        blocked.WriteString("GRILLA", "ColorFoco", "clBlue");
        FAIL();
    } catch (const os::EIniFileException& e) {
        EXPECT_EQ(e.Message(), "No se puede escribir en " + path("archivo/textos.ini"));
    }
}

TEST(HostLibraries, NamesMapToSharedObjectsInTheConfiguredFolder) {
    // The ending is matched in either case and replaced, with "lib" put in front. A name that
    // already ends in .so is left alone.
    EXPECT_EQ(os::HostLibraryFileName("VQuParams.dll"), "libVQuParams.so");
    EXPECT_EQ(os::HostLibraryFileName("VQuError.DLL"), "libVQuError.so");
    EXPECT_EQ(os::HostLibraryFileName("libX.so"), "libX.so");
    setenv("TOLVEX_HOSTLIB_DIR", "/nonexistent-dir", 1);
    EXPECT_EQ(os::HostLibraryFolder(), "/nonexistent-dir");
    EXPECT_EQ(os::LoadLibrary("VQuParams.dll"), nullptr);
    // The error names the mapped file and not the name that was asked for.
    EXPECT_NE(os::LastLibraryError().find("libVQuParams.so"), std::string::npos);
    unsetenv("TOLVEX_HOSTLIB_DIR");
    EXPECT_EQ(os::LoadLibrary("../evil.dll"), nullptr); // a name, never a path
    os::HMODULE libc = os::LoadLibraryFile("libc.so.6");
    // Fatal, because the lookups below need a loaded library.
    ASSERT_NE(libc, nullptr);
    EXPECT_NE(os::GetProcAddress(libc, "getpid"), nullptr);
    EXPECT_EQ(os::GetProcAddress(libc, "NoSuchEntry"), nullptr);
}

TEST(SystemInfo, UserHostAndAddresses) {
    EXPECT_FALSE(os::UserName().empty());
    EXPECT_FALSE(os::HostName().empty());
    EXPECT_EQ(os::ComputerName().find('.'), std::string::npos);
    auto local = os::HostIPv4Addresses("localhost");
    ASSERT_FALSE(local.empty());
    // The whole 127 block is loopback, so only the start of the address is compared.
    EXPECT_EQ(local[0].rfind("127.", 0), 0u);
    // The .invalid ending is reserved and never resolves, so a failed lookup must give an empty
    // list.
    EXPECT_TRUE(os::HostIPv4Addresses("no-such-host.invalid").empty());
}
