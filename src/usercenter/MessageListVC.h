#pragma once
#include "platform/ui/ViewController.h"

// The message centre, root of the messages tab ("Main" / "MessageListVC"). For now a plain
// screen titled "消息"; the message lists grow here.
class MessageListVC : public ui::ViewController {
public:
    static constexpr const char* kStoryboard = "Main";
    static constexpr const char* kIdentifier = "MessageListVC";

    MessageListVC();
    void viewDidLoad() override;
    const char* typeName() const override { return "MessageListVC"; }
};
