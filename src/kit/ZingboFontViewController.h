#pragma once
#include <memory>

#include "platform/ui/ViewController.h"

namespace ui {
class Label;
}

// A screen that exists only to carry the app's typeface: its interface file
// (resources/interface/ZingboFontViewController.json) gives the font of
// labColor595757Size16, and getFont() and its siblings make their fonts from it. It is never
// shown. A missing or damaged interface file leaves the labels in the system font, with a
// console line.
class ZingboFontViewController : public ui::ViewController {
public:
    static constexpr const char* kInterfaceFile = "interface/ZingboFontViewController.json";

    // Held weakly: the view owns its labels.
    std::weak_ptr<ui::Label> labColor595757Size16;
    std::weak_ptr<ui::Label> eFontSize14;

    void loadView() override;
    const char* typeName() const override { return "ZingboFontViewController"; }
};
