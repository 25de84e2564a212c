#pragma once
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"

// The creation choice: the single-picture comic flow or the post form, both signed in only
// (else the login screen is pushed). Nothing in the app opens it; "Main" / "SelectCreateWayVC".
class SelectCreateWayVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "SelectCreateWayVC";

    void viewDidLoad() override;
    const char* typeName() const override { return "SelectCreateWayVC"; }

    void vidoraCreateAction();
    void shareCreateAction();

    std::shared_ptr<ui::Button> vidoraCreateBtn;
    std::shared_ptr<ui::Button> shareCreateBtn;

private:
    void pushLogin();
};
