/*
 * Tests for the path helpers and the file manager, run on real files in a temporary test folder.
 * They cover confining untrusted relative paths, checking file names, and text operations on
 * paths. They also cover the app folder layout under a configurable data root, bundle resource
 * lookup, atomic writes, removal, walking, backup exclusion and copying. The dataRoot and
 * resourcesRoot settings steer where Paths resolves, so the tests that depend on them set them
 * first.
 */
#include <gtest/gtest.h>

#include <sys/xattr.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/base/FileManager.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "support/TestEnv.h"

using base::FileManager;
namespace fs = std::filesystem;

namespace {

// Returns only the permission bits of p, following links. It returns 0 when stat fails, so a
// missing file never matches an expected mode.
unsigned pathsMode(const fs::path& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0) return 0;
    return st.st_mode & 0777;
}

TEST(Paths, ConfineKeepsOutsideInputInsideItsFolder) {
    fs::path base = test::tempDir() / "Documents";
    fs::path outside = test::tempDir() / "outside";
    ASSERT_TRUE(FileManager::createDirectory(base / "sub"));
    ASSERT_TRUE(FileManager::createDirectory(outside));
    // These links set up the escape cases: out points outside the base, inlink points back into
    // it, and dangle points nowhere.
    fs::create_directory_symlink(outside, base / "out");
    fs::create_directory_symlink(base / "sub", base / "inlink");
    fs::create_symlink("/nonexistent-zgb-target", base / "dangle");

    struct Case {
        std::string relative;
        bool allowed;
    };
    // Allowed inputs resolve inside base, even through a link that stays within it (inlink) and
    // for folders not yet created (new/folder/a). Refused: parent steps, absolute paths, and
    // inputs naming base itself (empty, ".", "sub/.."). Also refused: links leaving base or
    // dangling, backslashes, control characters and an embedded NUL. "a/../b" is refused even
    // though it would stay inside.
    const Case cases[] = {
        {"a.png", true},        {"sub/a.png", true},     {"./a.png", true},     {"inlink/a.png", true},
        {"new/folder/a", true}, {"../x", false},         {"/etc/passwd", false}, {"a/../../b", false},
        {"a/../b", false},      {"sub/..", false},       {"..", false},          {"", false},
        {".", false},           {"out", false},          {"out/x.png", false},   {"dangle", false},
        {"a\\b", false},        {"a\nb", false},         {std::string("a\0b", 3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.relative);
        auto confined = base::confine(base, c.relative);
        EXPECT_EQ(confined.has_value(), c.allowed);
        if (confined) {
            // The result's parent must begin with the base text; rfind at position 0 matches only
            // a prefix.
            EXPECT_EQ(confined->parent_path().string().rfind(base.string(), 0), 0u);
        }
    }
    // The dot segment is dropped, so the result equals base/a.png exactly.
    EXPECT_EQ(base::confine(base, "./a.png"), base / "a.png");
}

TEST(Paths, PlainFileNames) {
    struct Case {
        std::string name;
        bool plain;
        bool image;  // with the extensions png and jpg
    };
    // The second flag checks against png and jpg, matched regardless of case (a.PNG). ".png" is
    // plain but not an image, so a leading dot alone isn't taken as an extension. Stems made only
    // of dots or blanks are refused. "a..png" and "..a.png" still keep a real character and pass.
    const Case cases[] = {
        {"a.png", true, true},   {"a.PNG", true, true},  {"a.b.jpg", true, true}, {"a.gif", true, false},
        {"noext", true, false},  {".png", true, false},  {"", false, false},      {".", false, false},
        {"..", false, false},    {"a/b.png", false, false}, {"a\\b.png", false, false},
        {"a\x01.png", false, false}, {std::string("a\0.png", 6), false, false},
        // Names that are dots (or blanks) once the extension is off would name a folder's
        // parent or the folder itself when used as a folder name.
        {"...", false, false},   {"...png", false, false}, {"..png", false, false}, {"....jpg", false, false},
        {" .png", false, false}, {" ", false, false},      {". .png", false, false}, {"a..png", true, true},
        {"..a.png", true, true}, {"a .png", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(base::isPlainFileName(c.name), c.plain);
        EXPECT_EQ(base::isPlainFileName(c.name, {"png", "jpg"}), c.image);
    }
}

TEST(Paths, PathTexts) {
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutExtension;
    };
    // A trailing slash is dropped before taking the last component. A dot inside a folder name
    // (a.b/c) or a leading dot (.hidden) is not an extension. Only the last extension is removed
    // (b.tar.gz gives b.tar), and "/" stays "/". A URL is handled as plain text, with its percent
    // escapes kept.
    const Case cases[] = {
        {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp/scratch"},
        {"/tmp/scratch", "scratch", "", "/tmp/scratch"},
        {"/tmp/", "tmp", "", "/tmp"},
        {"pemmo.bundle/", "pemmo.bundle", "bundle", "pemmo"},
        {"a.b/c", "c", "", "a.b/c"},
        {"b.tar.gz", "b.tar.gz", "gz", "b.tar"},
        {".hidden", ".hidden", "", ".hidden"},
        {"/", "/", "", "/"},
        {"", "", "", ""},
        {"http://host/pic/a%20b.jpg", "a%20b.jpg", "jpg", "http://host/pic/a%20b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(base::lastPathComponent(c.path), c.last);
        EXPECT_EQ(base::pathExtension(c.path), c.extension);
        EXPECT_EQ(base::deletingPathExtension(c.path), c.withoutExtension);
    }
    // Joining keeps exactly one slash between the parts: "/a/" and "/b" give "/a/b". An empty side
    // yields the other part unchanged.
    EXPECT_EQ(base::appendingPathComponent("/a", "b"), "/a/b");
    EXPECT_EQ(base::appendingPathComponent("/a/", "/b"), "/a/b");
    EXPECT_EQ(base::appendingPathComponent("/", "b"), "/b");
    EXPECT_EQ(base::appendingPathComponent("", "b"), "b");
    EXPECT_EQ(base::appendingPathComponent("a", ""), "a");
}

TEST(Paths, AppFoldersLiveUnderTheDataRootAndArePrivate) {
    // Each folder must equal its place under the test data root, exist as a folder and have mode
    // 0700.
    const std::pair<fs::path, fs::path> folders[] = {
        {base::Paths::documents(), test::dataRoot() / "Documents"},
        {base::Paths::caches(), test::dataRoot() / "Library" / "Caches"},
        {base::Paths::applicationSupport(), test::dataRoot() / "Library" / "Application Support"},
        {base::Paths::preferences(), test::dataRoot() / "Library" / "Preferences"},
    };
    for (const auto& [folder, expected] : folders) {
        EXPECT_EQ(folder, expected);
        EXPECT_TRUE(FileManager::isDirectory(folder));
        EXPECT_EQ(pathsMode(folder), 0700u);
    }
    EXPECT_EQ(base::Paths::home(), test::dataRoot());

    // The root follows the setting.
    base::Settings::shared().setString("dataRoot", (test::tempDir() / "other").string());
    EXPECT_EQ(base::Paths::documents(), test::tempDir() / "other" / "Documents");
}

TEST(Paths, BundleResources) {
    fs::path resources = test::tempDir() / "resources";
    ASSERT_TRUE(FileManager::createDirectory(resources / "pemmo.bundle"));
    ASSERT_TRUE(FileManager::writeAtomically(resources / "frame_16.png", "png bytes"));
    ASSERT_TRUE(FileManager::writeAtomically(resources / "zhaomu.gif", "GIF89a"));
    // secret.txt sits one level above resources, so "../secret" would reach it if the lookup were
    // not confined.
    ASSERT_TRUE(FileManager::writeAtomically(test::tempDir() / "secret.txt", "no"));
    base::Settings::shared().setString("resourcesRoot", resources.string());

    // The lookup joins name and type as name.type under resourcesRoot, and a folder (pemmo.bundle)
    // counts as a resource. A missing entry or a parent step gives an empty result.
    EXPECT_EQ(base::Paths::bundleResource("frame_16", "png"), resources / "frame_16.png");
    EXPECT_EQ(base::Paths::bundleResource("pemmo", "bundle"), resources / "pemmo.bundle");
    EXPECT_FALSE(base::Paths::bundleResource("frame_17", "png"));
    EXPECT_FALSE(base::Paths::bundleResource("../secret", "txt"));
    // bundleData takes the full file name and returns its bytes, or nothing when the file is
    // absent.
    EXPECT_EQ(base::Paths::bundleData("zhaomu.gif"), "GIF89a");
    EXPECT_FALSE(base::Paths::bundleData("missing.gif"));
}

TEST(FileManager, WritesReadsAndRefusesOversizedFiles) {
    fs::path file = test::tempDir() / "f.bin";
    std::string bytes("a\0b", 3);
    // The bytes include a NUL to check that writing and reading keep binary content and its full
    // length. Mode 0600 must land on the file.
    ASSERT_TRUE(FileManager::writeAtomically(file, bytes, 0600));
    EXPECT_EQ(pathsMode(file), 0600u);
    EXPECT_EQ(FileManager::readFile(file), bytes);
    ASSERT_TRUE(FileManager::writeAtomically(file, "second"));
    EXPECT_EQ(FileManager::readFile(file), "second");
    // Only f.bin remains after two atomic writes, so no temporary file from the replacement is
    // left in the folder.
    EXPECT_EQ(FileManager::contentsOfDirectory(test::tempDir()), std::vector<std::string>{"f.bin"});  // no leftovers

    std::error_code ec;
    // The second argument caps the bytes read: "second" is 6 bytes, over the limit of 5, so the
    // read fails with file_too_large. Reading a folder fails too, and a missing file reports
    // no_such_file_or_directory.
    EXPECT_FALSE(FileManager::readFile(file, 5, &ec));
    EXPECT_EQ(ec, std::errc::file_too_large);
    EXPECT_FALSE(FileManager::readFile(test::tempDir(), 100, &ec));
    EXPECT_FALSE(FileManager::readFile(test::tempDir() / "missing", 100, &ec));
    EXPECT_EQ(ec, std::errc::no_such_file_or_directory);
    // Writing into a folder that does not exist fails instead of creating the folder.
    EXPECT_FALSE(FileManager::writeAtomically(test::tempDir() / "no" / "folder", "x", 0644, &ec));
}

TEST(FileManager, RemovingOnlyWhatWasMeant) {
    fs::path root = test::tempDir() / "Documents";
    ASSERT_TRUE(FileManager::createDirectory(root / "JResources" / "pkg" / "deep"));
    ASSERT_TRUE(FileManager::writeAtomically(root / "JResources" / "pkg" / "deep" / "a.png", "x"));
    ASSERT_TRUE(FileManager::writeAtomically(root / "keep.txt", "keep"));
    // link.zip is a link to keep.txt; it checks that removing an archive never reaches the link's
    // target.
    fs::create_symlink(root / "keep.txt", root / "link.zip");

    EXPECT_TRUE(FileManager::fileExists(root / "JResources"));
    EXPECT_TRUE(FileManager::fileExists(root / "keep.txt"));
    EXPECT_FALSE(FileManager::fileExists(root / "missing"));

    // An "archive" that is really a folder or a link is refused.
    std::error_code ec;
    // removeRegularFile refuses a folder, a link and a missing path, and all three leave their
    // targets untouched.
    EXPECT_FALSE(FileManager::removeRegularFile(root / "JResources", &ec));
    EXPECT_FALSE(FileManager::removeRegularFile(root / "link.zip", &ec));
    EXPECT_FALSE(FileManager::removeRegularFile(root / "missing.zip", &ec));
    EXPECT_TRUE(FileManager::fileExists(root / "keep.txt"));
    EXPECT_TRUE(FileManager::isDirectory(root / "JResources"));

    // removeItem deletes a whole tree and returns false once the path is gone. On a link it
    // removes the link itself, so keep.txt survives.
    EXPECT_TRUE(FileManager::removeItem(root / "JResources"));
    EXPECT_FALSE(FileManager::fileExists(root / "JResources"));
    EXPECT_FALSE(FileManager::removeItem(root / "JResources"));
    EXPECT_TRUE(FileManager::removeItem(root / "link.zip"));
    EXPECT_TRUE(FileManager::fileExists(root / "keep.txt"));
    EXPECT_TRUE(FileManager::removeRegularFile(root / "keep.txt"));

    // removeTreeIgnoringErrors deletes the tree, and a second call on the missing root does
    // nothing and raises nothing.
    FileManager::removeTreeIgnoringErrors(root);
    EXPECT_FALSE(FileManager::fileExists(root));
    FileManager::removeTreeIgnoringErrors(root);  // nothing there: no harm
}

TEST(FileManager, WalkCountsEveryItemsOwnSize) {
    fs::path root = test::tempDir() / "ExpDownload";
    ASSERT_TRUE(FileManager::createDirectory(root / "cat1"));
    // 1000 + 24 = 1024 bytes of file content. The folder cat1 adds its own entry size as lstat
    // reports it, giving the expected folderSize.
    ASSERT_TRUE(FileManager::writeAtomically(root / "cat1" / "a.gif", std::string(1000, 'x')));
    ASSERT_TRUE(FileManager::writeAtomically(root / "b.png", std::string(24, 'y')));

    auto items = FileManager::walk(root);
    ASSERT_EQ(items.size(), 3u);
    uint64_t folderEntry = 0;
    for (const auto& item : items) {
        // walk yields three items (cat1, cat1/a.gif, b.png). The folder's size is its own entry
        // size, not the sum of its contents.
        if (item.isDirectory) folderEntry = item.size;
    }
    struct stat st {};
    ASSERT_EQ(::lstat((root / "cat1").c_str(), &st), 0);
    EXPECT_EQ(folderEntry, static_cast<uint64_t>(st.st_size));
    EXPECT_EQ(FileManager::folderSize(root), 1024 + static_cast<uint64_t>(st.st_size));
    // A missing root walks to an empty list rather than failing.
    EXPECT_TRUE(FileManager::walk(test::tempDir() / "missing").empty());
}

TEST(FileManager, BackupExclusionMarksTheItemItselfOrSaysWhyNot) {
    const auto folder = test::tempDir() / "kept-out";
    std::filesystem::create_directories(folder);
    std::error_code error;
    // On success, the attribute named by kBackupAttribute on the folder itself reads "false". A
    // file system without user attributes makes the call report operation_not_supported instead.
    if (base::FileManager::excludeFromBackup(folder, &error)) {
        char value[16] = {};
        const ssize_t n = ::getxattr(folder.c_str(), base::FileManager::kBackupAttribute, value, sizeof(value));
        EXPECT_EQ(std::string(value, n > 0 ? static_cast<size_t>(n) : 0), "false");
    } else {
        EXPECT_EQ(error, std::errc::operation_not_supported) << error.message();  // a file system without user attributes
    }
    error.clear();
    EXPECT_FALSE(base::FileManager::excludeFromBackup(test::tempDir() / "missing", &error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    std::filesystem::create_symlink(folder, test::tempDir() / "link");
    // A link to the folder is refused, so the attribute is never set through a link.
    EXPECT_FALSE(base::FileManager::excludeFromBackup(test::tempDir() / "link")) << "never through a link";
}

TEST(FileManager, CopyItemsFromABundleFolderSkipsWhatExists) {
    fs::path bundle = test::tempDir() / "pemmo.bundle";
    fs::path target = test::tempDir() / "Documents" / "JResources" / "pemmo";
    ASSERT_TRUE(FileManager::createDirectory(bundle / "pics"));
    ASSERT_TRUE(FileManager::writeAtomically(bundle / "info.json", "{}"));
    ASSERT_TRUE(FileManager::writeAtomically(bundle / "pics" / "1.png", "one"));
    ASSERT_TRUE(FileManager::createDirectory(target));
    ASSERT_TRUE(FileManager::writeAtomically(target / "info.json", "already"));

    // Here the count is 1: the existing info.json is kept as it was, while pics/1.png arrives. A
    // second run finds everything present and returns 0.
    EXPECT_EQ(FileManager::copyItems(bundle, target), 1);
    EXPECT_EQ(FileManager::readFile(target / "info.json"), "already");
    EXPECT_EQ(FileManager::readFile(target / "pics" / "1.png"), "one");
    EXPECT_EQ(FileManager::copyItems(bundle, target), 0);
}

}  // namespace
