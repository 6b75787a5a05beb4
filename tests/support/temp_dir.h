#pragma once
// A fresh folder of its own for the files a test writes, removed afterwards: TempDir to
// hold one, TempDirTest as a gtest fixture with one.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace bloom::testing_support {

class TempDir {
  public:
    TempDir() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("bloom_test_" + std::to_string(::getpid()) + "_" + std::to_string(seed()) +
                 std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }

    /// Writes `text` to `name` (folders created) in the folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const std::filesystem::path path = path_ / name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

  private:
    std::filesystem::path path_;
};

class TempDirTest : public ::testing::Test {
  protected:
    /// Writes `text` to `name` (folders created) in the test's folder; returns its path.
    std::string Write(const std::string& name, const std::string& text) {
        return temp_.Write(name, text);
    }

    TempDir temp_;
    const std::filesystem::path dir_ = temp_.Path();
};

}  // namespace bloom::testing_support
