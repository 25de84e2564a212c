#include "app/StartUpRecovery.h"

#include <filesystem>

#include "platform/base/DispatchQueue.h"
#include "platform/base/FileManager.h"
#include "platform/base/Paths.h"
#include "platform/base/Settings.h"
#include "platform/media/PhotoLibrary.h"
#include "stickers/store/DirectoryLocations.h"
#include "stickers/store/JCoreDataManager.h"

namespace app {

void recoverFilesAtStartUp() {
    base::DispatchQueue::global()->async([] {
        JCoreDataManager::recoverFiles();
        const std::filesystem::path stickers = base::Paths::documents() / "ExpDownload";
        for (const auto& name : base::FileManager::contentsOfDirectory(stickers)) {
            std::error_code ec;
            // A package's own folder, never one a link leads to.
            if (std::filesystem::symlink_status(stickers / name, ec).type() == std::filesystem::file_type::directory) {
                base::FileManager::removeStaleTemporariesIn(stickers / name);
            }
        }
        if (auto support = DirectoryLocations::applicationSupportDirectory()) {
            base::FileManager::removeStaleTemporariesIn(*support);
        }
        // The album sits among the user's pictures: only the album writes' own temporaries go.
        media::AssetsLibrary::removeLeftoversOfWrites(base::Settings::shared().albumFolder());
    });
}

}  // namespace app
