// Process entry: the application with AppDelegate, in a desktop window when a display exists,
// else a headless run that writes screenshots of the main screens and exits.
#include <string>
#include <vector>

#include "app/AppRun.h"
#include "platform/base/ProcessMemory.h"

int main(int argc, char** argv) {
    base::configureAllocator();
    return app::runApplication(std::vector<std::string>(argv + 1, argv + argc));
}
