#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Error.h"
#include "platform/gfx/Geometry.h"
#include "platform/gfx/Image.h"

namespace ext {

// Codes of the multiple-edit component's steps.
enum PhotoEditModule : int {
    PhotoEditModuleCrop = 1,  // crop and rotate
    PhotoEditModuleFilter = 2,
    PhotoEditModuleSticker = 3,
    PhotoEditModuleSkin = 4,
    PhotoEditModuleSmudge = 5,
    PhotoEditModuleAdjust = 6,
    PhotoEditModuleSmudgeFilter = 7,
    PhotoEditModuleSharpness = 8,
    PhotoEditModuleVignette = 9,
    PhotoEditModuleAperture = 10,
    PhotoEditModuleHolyLight = 11,
};

// The device-settings check's kinds.
inline constexpr int kPhotoDeviceCamera = 2;

inline constexpr const char* kPhotoEditorErrorDomain = "PhotoEditor";
enum PhotoEditorErrorCode : int {
    PhotoEditorErrorCancelled = 1,
    PhotoEditorErrorUnavailable = 2,  // nothing on this system can serve the request
};

struct PhotoCameraOptions {
    bool filtersEnabled = false;
    bool showDefaultFilter = false;
    bool filterHistory = false;
    bool onlineFilters = false;
    bool filterSubtitles = false;
    std::vector<std::string> filterGroup;
    bool rememberLastFilter = false;
    bool autoSelectGroupDefault = false;
    bool filterConfiguration = false;
    int captureRatio = 0;
    bool longPressCapture = false;
    bool saveToAlbum = false;
    std::string regionColor;
    bool guideLines = true;
    bool faceDetection = false;
};

class PhotoCamera;

class PhotoCameraDelegate {
public:
    virtual ~PhotoCameraDelegate() = default;
    virtual void cameraDidCapture(PhotoCamera& camera, const gfx::Image& picture) {}
    virtual void cameraDidCancel(PhotoCamera& camera) {}
    // The component's general result, after either of the above: the picture (empty after
    // a cancel) or the error that ended the component.
    virtual void onComponent(PhotoCamera& controller, const gfx::Image& result, const base::Error* error) {}
};

// The component's camera while it is presented.
class PhotoCamera {
public:
    explicit PhotoCamera(PhotoCameraOptions options) : options_(std::move(options)) {}
    virtual ~PhotoCamera() = default;
    const PhotoCameraOptions& options() const { return options_; }
    bool isPresented() const { return presented_; }
    virtual void dismiss(bool animated);

protected:
    PhotoCameraOptions options_;
    bool presented_ = true;
};

struct PhotoEditOptions {
    std::vector<int> modules;          // shown, in order
    std::vector<int> disabledModules;  // switched off
    std::vector<std::string> filters;  // filter codes the filter step offers, in order
    bool saveToAlbum = false;
    bool smudgeTemporaryStorage = false;
    bool closeWhenCompleted = true;
    bool presented = true;  // presented over the screen rather than pushed
};

// The result: an upright picture, or an error (cancelled, unavailable).
using PhotoEditCompletion = std::function<void(const gfx::Image& picture, const base::Error* error)>;

// One run of the multiple-edit component over one picture. Its steps are what a person (the
// editing sheet) or a test does; each answers false when the options do not offer it.
class PhotoEditSession {
public:
    PhotoEditSession(gfx::Image picture, PhotoEditOptions options, PhotoEditCompletion completion);
    virtual ~PhotoEditSession() = default;

    const PhotoEditOptions& options() const { return options_; }
    const gfx::Image& original() const { return original_; }
    const gfx::Image& picture() const { return picture_; }
    bool isFinished() const { return finished_; }

    bool offers(int module) const;
    bool canFilter(const std::string& code) const;
    // A quarter turn clockwise.
    bool rotate();
    // The largest centred part of the ratio width:height.
    bool cropToAspect(double width, double height);
    // A part of the upright picture, in its pixels.
    bool crop(const gfx::Rect& pixelRect);
    // Applies the filter to the original turned and cropped as now (filters do not stack).
    bool applyFilter(const std::string& code);
    // Back to the picture as it came in.
    void revert();
    // Ends the run: finish hands the picture over, cancel ends with the cancelled error.
    void finish();
    void cancel();
    void fail(int code, const std::string& description);

    // The gfx filter behind a filter code, or nothing for a code this system cannot render.
    static std::optional<std::string> filterForCode(const std::string& code);

protected:
    void complete(const gfx::Image& picture, const base::Error* error);
    gfx::Image geometry_;  // original turned and cropped, without filter
    std::string filter_;

private:
    void render();
    gfx::Image original_;
    gfx::Image picture_;
    PhotoEditOptions options_;
    PhotoEditCompletion completion_;
    bool finished_ = false;
};

// The photo-editing component: initialised at start-up with its key; its camera and its
// multiple-edit editor return edited pictures.
class PhotoEditor {
public:
    virtual ~PhotoEditor() = default;
    static std::shared_ptr<PhotoEditor> shared();
    static void install(std::shared_ptr<PhotoEditor> editor);

    virtual void initWithKey(const std::string& key) = 0;
    virtual void setLogLevel(int level) = 0;
    // The component's error and debug logs.
    virtual void logError(const std::string& text) = 0;
    virtual void logDebug(const std::string& text) = 0;

    struct DeviceCheck {
        bool refused = false;
    };
    // Whether the device (kPhotoDeviceCamera) may be used.
    virtual DeviceCheck checkDeviceSettings(int type) = 0;
    // Presents the camera; the delegate hears of a capture or a cancel on a later turn.
    virtual std::shared_ptr<PhotoCamera> presentCamera(const PhotoCameraOptions& options,
                                                       std::weak_ptr<PhotoCameraDelegate> delegate) = 0;
    // Opens the multiple-edit editor on `picture`; the completion runs once, on the main thread.
    virtual std::shared_ptr<PhotoEditSession> editMultiple(const gfx::Image& picture, const PhotoEditOptions& options,
                                                           PhotoEditCompletion completion) = 0;

    // ---- the album picker, the single-picture editor and the avatar flow. Each completion
    // runs once, on the main thread, in a later turn. Where nothing on this system serves
    // the entry (the default, and the stand-in unless a test scripts an answer) it ends with
    // the "unavailable" error "not available on this system".
    // A picked picture with its temporary file path and its library asset's URL.
    using PhotoPickCompletion = std::function<void(const gfx::Image& picture, const std::string& temporaryPath,
                                                   const std::string& assetURL, const base::Error* error)>;
    virtual void presentAlbumPicker(PhotoPickCompletion completion);
    virtual void editPhoto(const gfx::Image& picture, const std::string& temporaryPath, const std::string& assetURL,
                           PhotoEditCompletion completion);
    virtual void presentAvatar(const std::vector<std::string>& filterGroup, PhotoEditCompletion completion);

    // Tests: the answer of the next entries (nullopt: not available again).
    struct ScriptedPick {
        gfx::Image picture;
        std::string temporaryPath;
        std::string assetURL;
    };
    void setScriptedPick(std::optional<ScriptedPick> pick) { scriptedPick_ = std::move(pick); }
    // What the last entry was asked: "album", "edit", "avatar"; and the avatar's filter group.
    const std::vector<std::string>& entriesAsked() const { return entriesAsked_; }
    const std::vector<std::string>& lastAvatarFilters() const { return lastAvatarFilters_; }

protected:
    std::optional<ScriptedPick> scriptedPick_;
    std::vector<std::string> entriesAsked_;
    std::vector<std::string> lastAvatarFilters_;
};

}  // namespace ext
