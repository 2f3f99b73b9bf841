// A folder of a test's own under the system's temporary folder, gone with the test.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

namespace zuq::test {

struct TempFolder {
    std::filesystem::path dir;
    explicit TempFolder(const std::string& stem) {
        std::string name = (std::filesystem::temp_directory_path() / (stem + "-XXXXXX")).string();
        dir = ::mkdtemp(name.data());
    }
    ~TempFolder() { std::filesystem::remove_all(dir); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

}  // namespace zuq::test
