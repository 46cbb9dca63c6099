// A fresh folder for one test, removed afterwards. When none can be made the test
// fails (the constructor throws): its paths would otherwise name the file-system root.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "TemporaryFolder.h"
#include "kvplatform/IO.h"

class TempFolder {
public:
    TempFolder()
    {
        path_ = kvtest::NewTemporaryFolder("host_part-");
        if (path_.empty())
            throw std::runtime_error("no temporary folder could be made");
    }
    ~TempFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(IO::PathFromUtf8(path_), ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    // Writes `text` to `relative`, making its folders.
    void Write(const std::string& relative, const std::string& text) const
    {
        const std::filesystem::path file = IO::PathFromUtf8(path_) / IO::PathFromUtf8(relative);
        std::filesystem::create_directories(file.parent_path());
        // Binary mode keeps line ends as given; the unnamed stream closes with this statement, so
        // the file can be read on return.
        std::ofstream(file, std::ios::binary) << text;
    }

private:
    std::string path_;
};
