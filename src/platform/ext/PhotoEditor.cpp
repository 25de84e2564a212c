/*
 * Implements the editor's default entries and one editing session. The album, single-edit and
 * avatar entries each record the call, note which entry was asked and post their answer to the
 * main run loop. That answer is the scripted pick captured at call time when it holds a picture,
 * or else the unavailable error. PhotoEditSession keeps the original, an upright geometry_ that
 * rotate and crop change, and one filter code; render rebuilds picture_ from these two after each
 * step. finish, cancel and fail all go through complete, which marks the session finished and
 * hands the result over on a later turn.
 */
#include "platform/ext/PhotoEditor.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/base/RunLoop.h"
#include "platform/ext/CallLog.h"
#include "platform/ext/Shared.h"
#include "platform/ext/StandInPhotoEditor.h"
#include "platform/gfx/ImageEffects.h"

namespace ext {

using PhotoEditorSlot = detail::SharedSlot<PhotoEditor, StandInPhotoEditor>;

std::shared_ptr<PhotoEditor> PhotoEditor::shared() { return PhotoEditorSlot::get(); }

namespace {

base::Error photoEditorUnavailable() {
    return base::Error(kPhotoEditorErrorDomain, PhotoEditorErrorUnavailable,
                       nlohmann::json{{base::Error::kLocalizedDescriptionKey, "not available on this system"}});
}

}  // namespace

void PhotoEditor::presentAlbumPicker(PhotoPickCompletion completion) {
    CallLog::shared().record("photoEditor", "presentAlbumPicker", {});
    entriesAsked_.push_back("album");
    // The scripted pick is copied into the task now, so a setScriptedPick made after this call
    // does not change this answer; a pick without a picture counts as unavailable.
    base::RunLoop::main().post([completion = std::move(completion), pick = scriptedPick_] {
        if (!completion) return;
        if (pick && pick->picture) {
            completion(pick->picture, pick->temporaryPath, pick->assetURL, nullptr);
            return;
        }
        const base::Error error = photoEditorUnavailable();
        // The error is a local of the posted task, so the pointer given to completion is valid
        // only during that call.
        completion({}, {}, {}, &error);
    });
}

void PhotoEditor::editPhoto(const gfx::Image& picture, const std::string& temporaryPath, const std::string& assetURL,
                            PhotoEditCompletion completion) {
    CallLog::shared().record("photoEditor", "editPhoto",
                             {numberArg("width", picture.pixelWidth()), textArg("temporaryPath", temporaryPath),
                              textArg("assetURL", assetURL)});
    entriesAsked_.push_back("edit");
    base::RunLoop::main().post([completion = std::move(completion), pick = scriptedPick_] {
        if (!completion) return;
        if (pick && pick->picture) {
            completion(pick->picture, nullptr);
            return;
        }
        const base::Error error = photoEditorUnavailable();
        completion({}, &error);
    });
}

void PhotoEditor::presentAvatar(const std::vector<std::string>& filterGroup, PhotoEditCompletion completion) {
    std::string joined;
    // Joins the group with commas: {"a","b"} gives "a,b", and an empty group gives empty text.
    for (const auto& f : filterGroup) joined += (joined.empty() ? "" : ",") + f;
    CallLog::shared().record("photoEditor", "presentAvatar", {textArg("filterGroup", joined)});
    entriesAsked_.push_back("avatar");
    lastAvatarFilters_ = filterGroup;
    base::RunLoop::main().post([completion = std::move(completion), pick = scriptedPick_] {
        if (!completion) return;
        if (pick && pick->picture) {
            completion(pick->picture, nullptr);
            return;
        }
        const base::Error error = photoEditorUnavailable();
        completion({}, &error);
    });
}
void PhotoEditor::install(std::shared_ptr<PhotoEditor> editor) { PhotoEditorSlot::install(std::move(editor)); }

void PhotoCamera::dismiss(bool animated) {
    CallLog::shared().record("photoEditor", "dismissCamera", {flagArg("animated", animated)});
    presented_ = false;
}

// geometry_ is declared before original_, so it is built from picture before picture is moved into
// original_; reordering these members would make it read an image that has already been moved
// from.
PhotoEditSession::PhotoEditSession(gfx::Image picture, PhotoEditOptions options, PhotoEditCompletion completion)
    : geometry_(picture.fixOrientation()),
      original_(std::move(picture)),
      picture_(geometry_),
      options_(std::move(options)),
      completion_(std::move(completion)) {}

bool PhotoEditSession::offers(int module) const {
    const auto& shown = options_.modules;
    const auto& off = options_.disabledModules;
    // A module counts only when it is listed in modules and absent from disabledModules: with
    // modules {1,2} and disabled {2}, module 1 is offered and module 2 is not.
    return std::find(shown.begin(), shown.end(), module) != shown.end() &&
           std::find(off.begin(), off.end(), module) == off.end();
}

bool PhotoEditSession::canFilter(const std::string& code) const {
    if (finished_ || !offers(PhotoEditModuleFilter) || !filterForCode(code)) {
        return false;
    }
    const auto& list = options_.filters;
    // Besides having a gfx filter, a code must appear in options.filters, unless that list is
    // empty, in which case every code the table knows passes.
    return list.empty() || std::find(list.begin(), list.end(), code) != list.end();
}

std::optional<std::string> PhotoEditSession::filterForCode(const std::string& code) {
    // The component's filter codes drawn with the filters this system has.
    static const std::map<std::string, std::string, std::less<>> table = {
        {"Relaxed", "fade"},       {"Rough", "noir"},         {"SkinPink", "warm"},       {"SkinRuddy", "warm"},
        {"Nostalgic", "sepia"},    {"Forest", "cool"},        {"Thick", "chrome"},        {"Leica", "mono"},
        {"Psychedelic", "vivid"},  {"WarmSunshine", "warm"},  {"NaturalWhitening", "fade"}, {"Hollywood", "chrome"},
        {"RomanHoliday", "instant"}, {"Tivoli", "vivid"},     {"AmericaPast", "instant"}, {"Nan", "noir"},
        {"SkinNature", "fade"},    {"SkinJelly", "vivid"},    {"SkinNoir", "noir"},       {"SkinPowder", "warm"},
        {"SkinSugar", "instant"},
    };
    // A code missing from the table gives nullopt, which both canFilter and render treat as having
    // no filter; several codes map to the same gfx filter.
    const auto it = table.find(code);
    if (it == table.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool PhotoEditSession::rotate() {
    if (finished_ || !offers(PhotoEditModuleCrop) || geometry_.isNull()) {
        return false;
    }
    // Tags the image as turned right and then bakes that turn into its pixels, so geometry_ stays
    // upright and its width and height swap.
    geometry_ = geometry_.withScale(geometry_.scale(), gfx::ImageOrientation::Right).fixOrientation();
    render();
    return true;
}

bool PhotoEditSession::cropToAspect(double width, double height) {
    if (finished_ || !offers(PhotoEditModuleCrop) || geometry_.isNull() || !(width > 0) || !(height > 0)) {
        return false;
    }
    const double w = geometry_.pixelWidth();
    const double h = geometry_.pixelHeight();
    double cw = w;
    // Starts from the full width and derives the height, falling back to the full height when that
    // is too tall. For a 400x300 picture at 1:1, ch is 400, which is more than 300, so ch becomes
    // 300, cw becomes 300, and the rect is (50, 0, 300, 300).
    double ch = std::floor(w * height / width);
    if (ch > h) {
        ch = h;
        cw = std::floor(h * width / height);
    }
    // Refuses ratios so extreme that one side floors to zero.
    if (cw < 1 || ch < 1) {
        return false;
    }
    return crop(gfx::Rect(std::floor((w - cw) / 2), std::floor((h - ch) / 2), cw, ch));
}

bool PhotoEditSession::crop(const gfx::Rect& pixelRect) {
    if (finished_ || !offers(PhotoEditModuleCrop) || geometry_.isNull()) {
        return false;
    }
    gfx::Image part = geometry_.cropped(pixelRect);
    // When cropped gives a null image for the rect, geometry_ is left as it was and false is
    // returned.
    if (part.isNull()) {
        return false;
    }
    geometry_ = part;
    render();
    return true;
}

bool PhotoEditSession::applyFilter(const std::string& code) {
    if (!canFilter(code)) {
        return false;
    }
    // Replaces any earlier filter; render applies it to geometry_, never to the already filtered
    // picture.
    filter_ = code;
    render();
    return true;
}

void PhotoEditSession::revert() {
    if (finished_) {
        return;
    }
    // The geometry returns to the upright original and the filter is cleared; finished_ is
    // unchanged, and the crop-module offer is not checked here.
    geometry_ = original_.fixOrientation();
    filter_.clear();
    render();
}

void PhotoEditSession::render() {
    // If the code has no gfx filter, or the effect returns a null image, picture_ stays the
    // unfiltered geometry.
    picture_ = geometry_;
    if (!filter_.empty()) {
        if (const auto name = filterForCode(filter_)) {
            gfx::Image filtered = gfx::ImageEffects::applyFilter(geometry_, *name);
            if (!filtered.isNull()) {
                picture_ = filtered;
            }
        }
    }
}

void PhotoEditSession::finish() {
    if (finished_) {
        return;
    }
    // Records only the result's size and the filter code.
    CallLog::shared().record("photoEditor", "editFinished",
                             {numberArg("width", picture_.pixelWidth()), numberArg("height", picture_.pixelHeight()),
                              textArg("filter", filter_)});
    complete(picture_, nullptr);
}

void PhotoEditSession::cancel() {
    if (finished_) {
        return;
    }
    CallLog::shared().record("photoEditor", "editCancelled");
    const base::Error error(kPhotoEditorErrorDomain, PhotoEditorErrorCancelled,
                            nlohmann::json{{base::Error::kLocalizedDescriptionKey, "The edit was cancelled"}});
    complete({}, &error);
}

void PhotoEditSession::fail(int code, const std::string& description) {
    if (finished_) {
        return;
    }
    const base::Error error(kPhotoEditorErrorDomain, code,
                            nlohmann::json{{base::Error::kLocalizedDescriptionKey, description}});
    complete({}, &error);
}

void PhotoEditSession::complete(const gfx::Image& picture, const base::Error* error) {
    // finished_ is set first so that every later step, finish, cancel and fail refuses. Moving the
    // completion out means it can run at most once.
    finished_ = true;
    auto completion = std::move(completion_);
    completion_ = nullptr;
    if (!completion) {
        return;
    }
    // The error is copied because the caller's pointer refers to a local that is gone by the time
    // the posted task runs.
    std::optional<base::Error> kept;
    if (error) {
        kept = *error;
    }
    // The editor closes itself first; the caller hears of it on a later turn.
    base::RunLoop::main().post([completion = std::move(completion), picture, kept] {
        completion(picture, kept ? &*kept : nullptr);
    });
}

}  // namespace ext
