#pragma once
#include "platform/ui/ViewController.h"

// The publish form of a multi-picture or text-only post, made with a plain initialiser and
// presented in a plain navigation controller. `isOnlyText`: the form has no pictures and
// needs text. For now it only carries the kind and dismisses on cancel; the form grows here.
class ShareUploadVC : public ui::ViewController {
public:
    ShareUploadVC();
    void viewDidLoad() override;
    const char* typeName() const override { return "ShareUploadVC"; }

    bool isOnlyText = false;
};
