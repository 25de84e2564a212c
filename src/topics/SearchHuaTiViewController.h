#pragma once
#include <cstdint>

#include "platform/ui/ViewController.h"

// The topic search, titled "搜索话题". For now it holds only what the topic home sets before
// pushing it: `subType` (1 shows the search history, 2 the recommended topics) and
// `bShowNotResult` (the "no result" notice); the search itself grows here.
class SearchHuaTiViewController : public ui::ViewController {
public:
    SearchHuaTiViewController();

    int64_t subType = 0;
    bool bShowNotResult = false;

    void viewDidLoad() override;
    const char* typeName() const override { return "SearchHuaTiViewController"; }
};

// The topic search history. For now only its question to the search: whether any history is
// kept (none yet).
class SearchHuaTiHistoryViewController {
public:
    static bool bHasHistoryData() { return false; }
};
