/*
 * Implements the photo editor component by recording each call in the shared call log and
 * answering from local state instead of a device. The camera takes its capture from queued
 * pictures first, then from picture files in the settings' camera folder. It delivers the capture
 * to the delegate on a later run-loop turn, optionally writing it to the album first. Editing
 * creates a session and then fails it at once, runs the configured edit script on the next turn,
 * or shows a PhotoEditSheet over the key window. The session is held weakly, so currentSession()
 * reports it only while something else keeps it alive.
 */
#include "platform/ext/StandInPhotoEditor.h"

#include <algorithm>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/base/Settings.h"
#include "platform/base/Strings.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/PhotoEditSheet.h"
#include "platform/ui/Window.h"

namespace ext {

namespace {

// A comma goes before each value except the first, and an empty vector gives an empty string; for
// example {1, 2, 3} gives "1,2,3".
std::string photoEditorJoined(const std::vector<int>& values) {
    std::string out;
    for (int v : values) {
        out += (out.empty() ? "" : ",") + std::to_string(v);
    }
    return out;
}

// A comma is added only once the output is non-empty, so leading empty strings add nothing: {"",
// "a", "b"} gives "a,b".
std::string photoEditorJoined(const std::vector<std::string>& values) {
    std::string out;
    for (const auto& v : values) {
        out += (out.empty() ? "" : ",") + v;
    }
    return out;
}

// The extension is compared case-insensitively, so "a.JPG" and "b.Jpeg" both match; a path without
// an extension yields "" and is rejected. The unsigned char parameter keeps tolower defined for
// bytes above 127.
bool photoEditorIsPictureFile(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".jpg" || ext == ".jpeg" || ext == ".png";
}

}  // namespace

StandInPhotoEditor::StandInPhotoEditor() = default;
StandInPhotoEditor::~StandInPhotoEditor() = default;

// Any non-empty key marks the editor initialised, and an empty key clears it again.
void StandInPhotoEditor::initWithKey(const std::string& key) {
    CallLog::shared().record("photoEditor", "initWithKey", {keyArg("key", key, "photoEditorKey")});
    initialised_ = !key.empty();
}

void StandInPhotoEditor::setLogLevel(int level) {
    CallLog::shared().record("photoEditor", "setLogLevel", {numberArg("level", level)});
    logLevel_ = level;
}

// The text is kept for errorLog() as well as written to the base log.
void StandInPhotoEditor::logError(const std::string& text) {
    CallLog::shared().record("photoEditor", "logError", {textArg("text", text)});
    errors_.push_back(text);
    base::Log::line(text);
}

// The text is kept for debugLog() as well as written to the base log.
void StandInPhotoEditor::logDebug(const std::string& text) {
    CallLog::shared().record("photoEditor", "logDebug", {textArg("text", text)});
    debugLines_.push_back(text);
    base::Log::line(text);
}

// Lists only regular picture files directly inside the camera folder, not its subfolders. They are
// sorted by path so the round robin in nextCameraPicture follows name order. A filesystem error,
// such as a missing folder, ends the scan and returns whatever was gathered so far, possibly
// nothing.
std::vector<std::filesystem::path> StandInPhotoEditor::cameraFiles() const {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    const auto folder = base::Settings::shared().cameraFolder();
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file(ec) && photoEditorIsPictureFile(it->path())) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Only the camera type is checked, and every other type is allowed. An explicit setCameraAllowed
// value wins. With nullopt, the camera is allowed when a picture is queued or the camera folder
// holds a picture file. The returned DeviceCheck carries the refusal, so true there means refused.
PhotoEditor::DeviceCheck StandInPhotoEditor::checkDeviceSettings(int type) {
    bool allowed = true;
    if (type == kPhotoDeviceCamera) {
        // value_or evaluates its argument first, so the folder is scanned even when an explicit
        // answer is set.
        allowed = cameraAllowed_.value_or(!queued_.empty() || !cameraFiles().empty());
    }
    CallLog::shared().record("photoEditor", "checkDeviceSettings",
                             {numberArg("type", type), flagArg("refused", !allowed)});
    return DeviceCheck{!allowed};
}

// Queued pictures go first, in the order they were queued. Otherwise files are tried round robin
// from nextFile_, which keeps counting across calls. A file that fails to load is skipped, and
// after one pass over every file a null image is returned. Example: with three files and nextFile_
// at 4, the tries use indices 1, 2 and 0. The file list is re-read on each call, so adding or
// removing files shifts which one the counter lands on.
gfx::Image StandInPhotoEditor::nextCameraPicture() {
    if (!queued_.empty()) {
        gfx::Image picture = queued_.front();
        queued_.pop_front();
        return picture;
    }
    const auto files = cameraFiles();
    for (size_t tries = 0; tries < files.size(); ++tries) {
        const auto& file = files[nextFile_++ % files.size()];
        gfx::Image picture = gfx::Image::fromFile(file, gfx::PictureUse::LibraryPhoto);
        if (!picture.isNull()) {
            return picture;
        }
    }
    return {};
}

// Saves the picture as a quality 0.9 JPEG named IMG_NNNN.JPG, using the first unused number from 1
// and creating the album folder if needed. Returns false when the folder, the encoding, the write
// or the rename fails, or when every number below 100000 is taken.
bool StandInPhotoEditor::writeToAlbumFolder(const gfx::Image& picture) {
    const auto folder = base::Settings::shared().albumFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    const auto bytes = picture.jpegData(0.9);
    if (bytes.empty()) {
        return false;
    }
    for (int n = 1; n < 100000; ++n) {
        const auto file = folder / base::stringf("IMG_%04d.JPG", n);
        if (std::filesystem::exists(file, ec)) {
            continue;
        }
        // The bytes go to a hidden .part file that is then renamed into place, so no file carries
        // the final name while it is partly written.
        const auto temp = folder / base::stringf(".IMG_%04d.JPG.part", n);
        {
            // The inner block closes the stream before the rename below.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!out.good()) {
                std::filesystem::remove(temp, ec);
                return false;
            }
        }
        std::filesystem::rename(temp, file, ec);
        if (ec) {
            std::filesystem::remove(temp, ec);
            return false;
        }
        return true;
    }
    return false;
}

// Returns the camera at once. The picture is chosen now, so the queue and the round robin advance
// when the camera is presented, not when the capture arrives.
std::shared_ptr<PhotoCamera> StandInPhotoEditor::presentCamera(const PhotoCameraOptions& options,
                                                               std::weak_ptr<PhotoCameraDelegate> delegate) {
    CallLog::shared().record(
        "photoEditor", "presentCamera",
        {flagArg("filters", options.filtersEnabled), flagArg("defaultFilter", options.showDefaultFilter),
         flagArg("filterHistory", options.filterHistory), flagArg("onlineFilters", options.onlineFilters),
         flagArg("filterSubtitles", options.filterSubtitles), textArg("filterGroup", photoEditorJoined(options.filterGroup)),
         flagArg("rememberLastFilter", options.rememberLastFilter),
         flagArg("autoSelectGroupDefault", options.autoSelectGroupDefault),
         flagArg("filterConfiguration", options.filterConfiguration), numberArg("ratio", options.captureRatio),
         flagArg("longPressCapture", options.longPressCapture), flagArg("saveToAlbum", options.saveToAlbum),
         textArg("regionColor", options.regionColor), flagArg("guideLines", options.guideLines),
         flagArg("faceDetection", options.faceDetection)});
    auto camera = std::make_shared<PhotoCamera>(options);
    gfx::Image picture = nextCameraPicture();
    // The shutter: the capture arrives on a later turn, like the real camera's callback. The
    // presentation keeps the camera until then, as a presented screen is kept.
    base::RunLoop::main().post([camera, delegate, picture, save = options.saveToAlbum, writer = albumWriter_] {
        // Nothing is delivered if the camera was dismissed or the delegate is gone by the time
        // this turn runs.
        auto target = delegate.lock();
        if (!camera->isPresented() || !target) {
            return;
        }
        // With nothing to capture, the delegate gets cameraDidCancel and then onComponent with an
        // empty image and the cancelled error.
        if (picture.isNull()) {
            base::Log::line("The camera is not available on this system");
            CallLog::shared().record("photoEditor", "cameraCancelled");
            target->cameraDidCancel(*camera);
            const base::Error cancelled(kPhotoEditorErrorDomain, PhotoEditorErrorCancelled,
                                        nlohmann::json{{base::Error::kLocalizedDescriptionKey, "The capture was cancelled"}});
            // The error lives on this stack frame and is passed by pointer, so the delegate must
            // not keep it beyond the call.
            target->onComponent(*camera, gfx::Image(), &cancelled);
            return;
        }
        bool saved = false;
        if (save) {
            // A writer from setAlbumWriter replaces the folder write. It was copied when the task
            // was posted, so a later setAlbumWriter does not affect captures already in flight. A
            // failed save is only logged, and the capture is still delivered.
            saved = writer ? writer(picture) : writeToAlbumFolder(picture);
            if (!saved) {
                base::Log::line("The capture could not be saved to the album");
            }
        }
        CallLog::shared().record("photoEditor", "cameraCaptured",
                                 {numberArg("width", picture.pixelWidth()), numberArg("height", picture.pixelHeight()),
                                  flagArg("saved", saved)});
        target->cameraDidCapture(*camera, picture);
        target->onComponent(*camera, picture, nullptr);
    });
    return camera;
}

// Each call replaces the tracked session, including calls that fail at once. A null picture fails
// the session synchronously, before any script or sheet. A configured script takes precedence over
// the sheet and skips the window check.
std::shared_ptr<PhotoEditSession> StandInPhotoEditor::editMultiple(const gfx::Image& picture,
                                                                   const PhotoEditOptions& options,
                                                                   PhotoEditCompletion completion) {
    CallLog::shared().record("photoEditor", "editMultiple",
                             {textArg("modules", photoEditorJoined(options.modules)),
                              textArg("disabled", photoEditorJoined(options.disabledModules)),
                              textArg("filters", photoEditorJoined(options.filters)),
                              flagArg("saveToAlbum", options.saveToAlbum),
                              flagArg("smudgeTemporaryStorage", options.smudgeTemporaryStorage),
                              flagArg("closeWhenCompleted", options.closeWhenCompleted),
                              flagArg("presented", options.presented), numberArg("width", picture.pixelWidth()),
                              numberArg("height", picture.pixelHeight())});
    auto session = std::make_shared<PhotoEditSession>(picture, options, std::move(completion));
    session_ = session;
    if (picture.isNull()) {
        session->fail(PhotoEditorErrorUnavailable, "There is no picture to edit");
        return session;
    }
    if (script_) {
        base::RunLoop::main().post([session, script = script_] {
            // A session finished before the next turn, for example by the caller, is not scripted.
            if (!session->isFinished()) {
                script(*session);
            }
        });
        return session;
    }
    ui::Window* window = ui::Window::keyWindow();
    if (!window) {
        base::Log::line("Photo editing is not available on this system");
        session->fail(PhotoEditorErrorUnavailable, "Photo editing is not available on this system");
        return session;
    }
    // The sheet covers the whole window and drives the session. The window keeps the sheet as a
    // subview, and nothing here holds it.
    auto sheet = std::make_shared<PhotoEditSheet>(window->bounds(), session);
    window->addSubview(sheet);
    return session;
}

}  // namespace ext
