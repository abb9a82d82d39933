// Files written whole: the order in which their data, their name and their folder reach the disk, and
// numbered files that a run killed at any moment leaves complete or not at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/files.h"
#include "tests/file_size_limit.h"

namespace rtl {
namespace {

namespace fs = std::filesystem;

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X characters, so it needs this writable
        // string rather than a literal.
        std::string pattern = (fs::temp_directory_path() / "files-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        // stepsOf removes its observer only when publish returns normally. After an exception the
        // observer would still refer to a vector that is gone, so it is dropped here before
        // anything else runs.
        SetFileStepObserver({});
        fs::remove_all(dir);
    }

    // Visible names of the folder (hidden temporaries left out).
    std::set<std::string> visible() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] != '.') names.insert(e.path().filename().string());
        return names;
    }
    // A file that can't be opened reads as an empty string, so comparing with non-empty content
    // also catches a missing file.
    std::string read(const std::string& name) const {
        std::ifstream in(dir / name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The set of names for number n, here a single file: 1 gives informe-1.pdf in the test folder.
    std::vector<std::string> numbered(int n) const {
        return {(dir / ("informe-" + std::to_string(n) + ".pdf")).string()};
    }

    fs::path dir;
};

struct Step {
    FileStep step;
    std::string path;
};

// The steps seen while `publish` runs.
std::vector<Step> stepsOf(const std::function<void()>& publish) {
    std::vector<Step> steps;
    // The observer writes into the local vector by reference, so it has to be removed before this
    // function returns.
    SetFileStepObserver([&](FileStep s, const std::string& p) { steps.push_back({s, p}); });
    publish();
    SetFileStepObserver({});
    return steps;
}

// The file's data reach the disk before it takes the final name, and its folder right after.
void expectSyncedAroundPublishing(const std::vector<Step>& steps, const std::string& final) {
    // Starts at the size of the list, meaning not found. An ASSERT here leaves this helper but not
    // the test that called it.
    size_t published = steps.size();
    for (size_t i = 0; i < steps.size(); ++i)
        if (steps[i].step == FileStep::Published && steps[i].path == final) published = i;
    ASSERT_LT(published, steps.size()) << final << " never published";
    // Any data sync counts, whatever its path, because the data are written under a temporary or
    // staging name and not under the final one.
    bool dataBefore = false;
    for (size_t i = 0; i < published; ++i)
        dataBefore = dataBefore || steps[i].step == FileStep::DataSynced;
    EXPECT_TRUE(dataBefore) << final;
    // The folder sync must be the very next step, and for the folder that holds the final name;
    // until then the new name itself may not survive a power loss.
    ASSERT_LT(published + 1, steps.size()) << final;
    EXPECT_EQ(steps[published + 1].step, FileStep::FolderSynced) << final;
    EXPECT_EQ(steps[published + 1].path, fs::path(final).parent_path().string()) << final;
    for (size_t i = published + 1; i < steps.size(); ++i)
        EXPECT_NE(steps[i].step, FileStep::DataSynced) << final << ": data synced after the name was given";
}

TEST_F(FilesTest, DataAndFolderReachTheDiskBeforeAndAfterTheNameIsGiven) {
    const std::string replaced = (dir / "reemplazado.txt").string();
    // The unnamed stream closes at the end of this statement, so the old content is in place
    // before the file is replaced.
    std::ofstream(replaced) << "antes";
    expectSyncedAroundPublishing(stepsOf([&] { WriteFileWhole(replaced, "después"); }), replaced);
    EXPECT_EQ(read("reemplazado.txt"), "después");

    const std::string fresh = (dir / "nuevo.txt").string();
    expectSyncedAroundPublishing(stepsOf([&] {
                                     // The pending file is created, published and destroyed inside
                                     // the lambda, while the observer is still listening.
                                     // PublishNew gives it a name other than the one it was opened
                                     // for.
                                     PendingFile f((dir / "borrador.txt").string());
                                     f.Write("contenido");
                                     ASSERT_TRUE(f.PublishNew(fresh));
                                 }),
                                 fresh);

    // Written by name (as a library writes a workbook) and published under a number.
    std::vector<std::string> finals;
    const auto steps = stepsOf([&] {
        // The first callback names the set for a number. The second writes under the staging name
        // it is handed and returns the paths it wrote, which then receive the final names.
        finals = WriteNumberedFiles([&](int n) { return numbered(n); },
                                    [&](const std::string& staging) {
                                        WriteFileWhole(staging, "%PDF-completo");
                                        return std::vector<std::string>{staging};
                                    });
    });
    ASSERT_EQ(finals, numbered(1));
    expectSyncedAroundPublishing(steps, finals[0]);
    EXPECT_EQ(visible(), (std::set<std::string>{"reemplazado.txt", "nuevo.txt", "informe-1.pdf"}));
}

TEST_F(FilesTest, ARunKilledAtAnyMomentLeavesTheCompleteFileOrNothing) {
    // Written as two halves of 131072 bytes, so a kill between them would show as a visible file
    // of half the length.
    const std::string content(256 * 1024, 'x');
    // Kill points: in the middle of the writing, then at each step of the publishing.
    for (int killAt = 0;; ++killAt) {
        SCOPED_TRACE("kill at " + std::to_string(killAt));
        // The run happens in a child because SIGKILL can't be caught: no destructor gets to tidy
        // up, as in a real crash. The folder is shared, so the parent can inspect what is left.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            int seen = 0;
            SetFileStepObserver([&](FileStep, const std::string&) {
                // The count starts at 1, so killAt 0 never matches here and is left to the kill
                // between the two writes. killAt 1 dies at the first step reported, 2 at the
                // second, and so on.
                if (++seen == killAt) ::kill(::getpid(), SIGKILL);
            });
            WriteNumberedFiles([&](int n) { return numbered(n); },
                               [&](const std::string& staging) {
                                   WriteFileWhole(staging, [&](PendingFile& f) {
                                       f.Write(std::string_view(content).substr(0, content.size() / 2));
                                       if (killAt == 0) ::kill(::getpid(), SIGKILL);
                                       f.Write(std::string_view(content).substr(content.size() / 2));
                                   });
                                   return std::vector<std::string>{staging};
                               });
            // Leaves without running the child's copy of the test framework or the fixture's
            // TearDown, which would delete the folder the parent is about to examine.
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Hidden temporaries may remain after a kill. What must hold is that a file with a visible
        // name has its full content.
        for (const std::string& name : visible())
            EXPECT_EQ(read(name), content) << name << " is not complete";
        // A normal exit means killAt has gone past the last step, so there are no kill points left
        // and the loop ends. The check that it is above 3 proves at least three steps were
        // reported; without it, an observer that never fired would end the loop at 1 and still
        // pass.
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_GT(killAt, 3); // every step was a kill point before the run that finished
            EXPECT_EQ(visible(), std::set<std::string>{"informe-1.pdf"});
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status));
        // Frees number 1 again, so each run starts alike and the last one must end with
        // informe-1.pdf alone.
        for (const std::string& name : visible())
            fs::remove(dir / name);
    }
}

TEST_F(FilesTest, NumberedSetsTakeTheFirstNumberWhoseEveryNameIsFree) {
    // Number 1 is refused as a whole because its second name exists, although hoja-1_1.bmp is
    // free. Both pages therefore get number 2, and the existing file keeps its content.
    auto pages = [&](int n) {
        return std::vector<std::string>{(dir / ("hoja-" + std::to_string(n) + "_1.bmp")).string(),
                                        (dir / ("hoja-" + std::to_string(n) + "_2.bmp")).string()};
    };
    std::ofstream(dir / "hoja-1_2.bmp") << "del usuario";
    const auto finals = WriteNumberedFiles(pages, [&](const std::string& staging) {
        std::vector<std::string> staged;
        for (int i = 1; i <= 2; ++i) {
            std::string page = staging;
            // Puts the page number before the extension, so a staging name x.bmp becomes x_1.bmp.
            // The staging name must contain a dot, or insert would throw.
            page.insert(page.rfind('.'), "_" + std::to_string(i));
            WriteFileWhole(page, "página " + std::to_string(i));
            staged.push_back(page);
        }
        return staged;
    });
    EXPECT_EQ(finals, pages(2));
    EXPECT_EQ(read("hoja-2_1.bmp"), "página 1");
    EXPECT_EQ(read("hoja-2_2.bmp"), "página 2");
    EXPECT_EQ(read("hoja-1_2.bmp"), "del usuario");
    // Nothing else, hidden or not: the name taken for number 1 was given back.
    std::set<std::string> all;
    for (const auto& e : fs::directory_iterator(dir))
        all.insert(e.path().filename().string());
    EXPECT_EQ(all, (std::set<std::string>{"hoja-1_2.bmp", "hoja-2_1.bmp", "hoja-2_2.bmp"}));
}

TEST_F(FilesTest, AFailedNumberedWriteNamesItsFileAndLeavesNothing) {
    std::ofstream(dir / "informe-1.pdf") << "de antes";
    try {
        // The limit lives inside the try block, so it ends before the handler runs. Writing 5000
        // bytes under a limit of 1000 makes the write fail.
        FileSizeLimit limit(1000);
        WriteNumberedFiles([&](int n) { return numbered(n); },
                           [&](const std::string& staging) {
                               WriteFileWhole(staging, std::string(5000, 'x'));
                               return std::vector<std::string>{staging};
                           });
        ADD_FAILURE() << "no failure";
    } catch (const EInOutError& e) {
        // The message must name the file the user would have received, not the staging name.
        // Number 1 is taken, so that is informe-2.pdf.
        EXPECT_EQ(e.Message(), "No se pudo escribir el archivo \"" + numbered(2)[0] +
                                   "\": el archivo supera el tamaño permitido");
    }
    // Hidden names are listed too, so a leftover temporary or a reserved number 2 would fail the
    // comparison.
    std::set<std::string> all;
    for (const auto& e : fs::directory_iterator(dir))
        all.insert(e.path().filename().string());
    EXPECT_EQ(all, std::set<std::string>{"informe-1.pdf"});
}

} // namespace
} // namespace rtl
