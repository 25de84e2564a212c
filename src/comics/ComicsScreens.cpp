#include "comics/ComicsScreens.h"

#include "platform/ui/ScreenRegistry.h"

namespace comics {

void registerComicsScreens() {
    [[maybe_unused]] auto& registry = ui::ScreenRegistry::shared();
}

}  // namespace comics
