#pragma once
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ext/PhotoEditor.h"

namespace ext {

// The photo-editing component on this system. The camera returns the pictures a test queued,
// else the pictures of the settings' camera folder in name order (round robin); with neither
// the device check refuses the camera. The editor is a small sheet over the key window that
// crops, turns and applies the gfx filters; a test may instead script the session. Without a
// window (and no script) the editor ends with the "unavailable" error.
class StandInPhotoEditor : public PhotoEditor {
public:
    StandInPhotoEditor();
    ~StandInPhotoEditor() override;

    void initWithKey(const std::string& key) override;
    void setLogLevel(int level) override;
    void logError(const std::string& text) override;
    void logDebug(const std::string& text) override;
    DeviceCheck checkDeviceSettings(int type) override;
    std::shared_ptr<PhotoCamera> presentCamera(const PhotoCameraOptions& options,
                                               std::weak_ptr<PhotoCameraDelegate> delegate) override;
    std::shared_ptr<PhotoEditSession> editMultiple(const gfx::Image& picture, const PhotoEditOptions& options,
                                                   PhotoEditCompletion completion) override;

    // ---- configuration (tests, settings)
    // nullopt: the camera may be used when there is something to capture.
    void setCameraAllowed(std::optional<bool> allowed) { cameraAllowed_ = allowed; }
    void queueCameraPicture(const gfx::Image& picture) { queued_.push_back(picture); }
    // Runs on the turn after editMultiple instead of showing the sheet.
    using EditScript = std::function<void(PhotoEditSession& session)>;
    void setEditScript(EditScript script) { script_ = std::move(script); }
    // Where captures go when the camera saves to the album; the default writes a JPEG into
    // the settings' album folder. Answers whether it was saved.
    using AlbumWriter = std::function<bool(const gfx::Image& picture)>;
    void setAlbumWriter(AlbumWriter writer) { albumWriter_ = std::move(writer); }

    // ---- what happened
    bool isInitialised() const { return initialised_; }
    int logLevel() const { return logLevel_; }
    const std::vector<std::string>& errorLog() const { return errors_; }
    const std::vector<std::string>& debugLog() const { return debugLines_; }
    std::shared_ptr<PhotoEditSession> currentSession() const { return session_.lock(); }

    static bool writeToAlbumFolder(const gfx::Image& picture);

private:
    gfx::Image nextCameraPicture();
    std::vector<std::filesystem::path> cameraFiles() const;

    bool initialised_ = false;
    int logLevel_ = 0;
    std::vector<std::string> errors_;
    std::vector<std::string> debugLines_;
    std::optional<bool> cameraAllowed_;
    std::deque<gfx::Image> queued_;
    size_t nextFile_ = 0;
    EditScript script_;
    AlbumWriter albumWriter_;
    std::weak_ptr<PhotoEditSession> session_;
};

}  // namespace ext
