#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "model/GRDataParser.h"
#include "platform/ui/KeyValueCoding.h"
#include "platform/ui/ViewController.h"

namespace ext {
class PageMenu;
}

// The sticker shop, titled "贴纸": one page per kind the service lists ("list_expression_kind"),
// in a page menu. Kind -2 is the newest packages with their banner; every other kind a plain
// package list. Made from "Main"/"grExpressionRootViewController"; the opener sets
// isFromCamera (also by name, "isFromCamera", for openers that know only the name) and pushes it.
class GRExpressionRootViewController : public ui::ViewController, public ui::KeyValueCoding {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "grExpressionRootViewController";
    static constexpr double kMenuTop = 64;
    static constexpr double kFailureDelay = 1.5;

    GRExpressionRootViewController();
    ~GRExpressionRootViewController() override;

    bool isFromCamera = false;
    std::vector<std::shared_ptr<ui::ViewController>> viewControllerArray;
    const std::shared_ptr<ext::PageMenu>& pageMenu() const { return pageMenu_; }

    bool setValueForKey(const std::string& key, const std::any& value) override {
        return key == "isFromCamera" && ui::anyValue(value, isFromCamera);
    }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    const char* typeName() const override { return "GRExpressionRootViewController"; }

private:
    void kindsReplied(std::optional<std::vector<GRDataParser::Kind>> kinds);
    void kindsFailed();
    void buildPageMenu();

    std::shared_ptr<ext::PageMenu> pageMenu_;
};
