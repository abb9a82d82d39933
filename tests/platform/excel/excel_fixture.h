#pragma once
// A private output folder and settings that record what is handed over.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/excel/object_model.h"

namespace excel::testing {

class ExcelFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "excel-test-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        settings.OutputFolder = folder;
        settings.RecordOperations = true;
        settings.OnHandOver = [this](const std::string& path) { announced.push_back(path); };
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Files in the output folder, hidden ones included.
    std::vector<std::string> filesInFolder() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename());
        return names;
    }

    std::string folder;
    ExcelSettings settings;
    std::vector<std::string> announced;
};

} // namespace excel::testing
