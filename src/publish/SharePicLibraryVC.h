#pragma once
#include <memory>
#include <vector>

#include "model/PictureItem.h"
#include "platform/ui/ViewController.h"

// The multi-picture library picker (at most kMaxPictures), made with a plain initialiser and
// presented in a plain navigation controller by the create button. For now it holds the
// chosen pictures and, as the root of its own navigation controller (`bShowInRoot`), its
// cancel dismisses the whole flow; the picking grows here.
class SharePicLibraryVC : public ui::ViewController {
public:
    static constexpr size_t kMaxPictures = 9;

    SharePicLibraryVC();
    void viewDidLoad() override;
    // Cancel: dismisses the flow when it is the root of its own navigation controller, else
    // goes back to the screen below.
    void cancel();
    const char* typeName() const override { return "SharePicLibraryVC"; }

    // The pictures already chosen.
    std::vector<std::shared_ptr<PictureItem>> choseArray;
    // The picker is the root of its own navigation controller.
    bool bShowInRoot = false;
};
