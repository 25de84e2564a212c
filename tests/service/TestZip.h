/*
 * Builds a real zip archive on disk with libzip from a list of entries and returns its bytes, so
 * tests can hand real archives to the code under test. Each Item becomes a directory, a stored
 * file or a Unix symbolic link, and a libzip failure shows up as a gtest expectation rather than
 * an exception.
 */
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include "platform/base/FileManager.h"
#include "support/TestEnv.h"

// Real zip archives made in the test, as a packer (or an attacker) would make them.
namespace test_zip {

// A name ending in "/" with empty bytes becomes a directory entry; any other item is added as a
// file holding bytes.
struct Item {
    std::string name;
    std::string bytes;
    bool symlink = false;
};

inline std::string make(const std::vector<Item>& items) {
    // Every call rewrites the same made.zip, so a test must read one archive's bytes before it
    // makes the next.
    const std::filesystem::path file = test::tempDir() / "made.zip";
    int error = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_TRUE(za);
    if (!za) return {};
    for (const auto& item : items) {
        if (item.name.ends_with("/") && item.bytes.empty()) {
            EXPECT_GE(zip_dir_add(za, item.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << item.name;
            continue;
        }
        // With freep 0 libzip neither copies nor frees this buffer and reads it only at zip_close,
        // so items must outlive the call.
        zip_source_t* source = zip_source_buffer(za, item.bytes.data(), item.bytes.size(), 0);
        zip_int64_t index = zip_file_add(za, item.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << item.name;
        if (item.symlink && index >= 0) {
            // The high 16 bits of the external attributes hold the Unix mode, and S_IFLNK in them
            // marks the entry as a symbolic link.
            zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
        }
    }
    EXPECT_EQ(zip_close(za), 0);
    // If the file cannot be read, the result is an empty string.
    return base::FileManager::readFile(file).value_or("");
}

}  // namespace test_zip
