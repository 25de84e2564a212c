/*
 * Builds the controller's view from a JSON interface file. First a full-screen white root is set
 * as the view. Then an optional background color is taken from "view". Then each object in
 * "labels" becomes a label with a frame, text, font and color, added to the root. Two outlet names
 * bind labels to the weak fields. A file that cannot be read or parsed stops the build after the
 * root is set.
 */
#include "kit/ZingboFontViewController.h"

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/Log.h"
#include "platform/base/Paths.h"
#include "platform/gfx/Color.h"
#include "platform/gfx/Font.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

namespace zingbo_font_vc_detail {

// Only an array of exactly four numbers makes a rectangle, as x, y, width and height. For example,
// [0, 0, 100] or [0, "a", 1, 1] gives the zero rectangle.
gfx::Rect fontVcRect(const nlohmann::json& value) {
    if (!value.is_array() || value.size() != 4) return {};
    for (const auto& n : value) {
        if (!n.is_number()) return {};
    }
    return {value[0].get<double>(), value[1].get<double>(), value[2].get<double>(), value[3].get<double>()};
}

// A missing key or a value that is not a string gives empty text, which callers treat as "use the
// default".
std::string fontVcText(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace zingbo_font_vc_detail

void ZingboFontViewController::loadView() {
    namespace d = zingbo_font_vc_detail;
    auto root = std::make_shared<ui::View>(ui::Device::screenBounds());
    root->setBackgroundColor(gfx::Color::white());
    setView(root);

    std::string error;
    std::optional<nlohmann::json> file;
    // error is filled only when parsing fails, so empty error text with no file means the bundle
    // data was missing.
    if (auto bytes = base::Paths::bundleData(kInterfaceFile)) file = base::parseJson(*bytes, &error);
    if (!file) {
        base::Log::linef("ZingboFontViewController: interface file %s unusable (%s); system font", kInterfaceFile,
                         error.empty() ? "missing" : error.c_str());
        // The root is already set, so the screen still exists, white and without labels.
        return;
    }
    // A missing "view" key reads as an empty object, so the key lookup gives empty text instead of
    // failing.
    if (auto color = gfx::Color::fromHexString(d::fontVcText(file->value("view", nlohmann::json::object()),
                                                             "backgroundColor"))) {
        root->setBackgroundColor(*color);
    }
    auto labels = file->find("labels");
    if (labels == file->end() || !labels->is_array()) return;
    for (const auto& entry : *labels) {
        // value() throws on a JSON value that is not an object, so such entries are skipped before
        // any field is read.
        if (!entry.is_object()) continue;
        auto label = std::make_shared<ui::Label>(d::fontVcRect(entry.value("frame", nlohmann::json())));
        label->setText(d::fontVcText(entry, "text"));
        auto size = entry.find("fontSize");
        // A missing or non-numeric "fontSize" gives 17 pt.
        const double points = size != entry.end() && size->is_number() ? size->get<double>() : 17.0;
        const std::string name = d::fontVcText(entry, "fontName");
        label->setFont(name.empty() ? gfx::Font::system(points) : gfx::Font::named(name, points));
        if (auto color = gfx::Color::fromHexString(d::fontVcText(entry, "textColor"))) label->setTextColor(*color);
        root->addSubview(label);
        // Every label is added, with or without an outlet. Only two names bind a field, and when
        // two entries share an outlet the later one wins.
        const std::string outlet = d::fontVcText(entry, "outlet");
        if (outlet == "labColor595757Size16") labColor595757Size16 = label;
        else if (outlet == "eFontSize14") eFontSize14 = label;
    }
}
