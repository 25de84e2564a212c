#pragma once

namespace comics {

// Registers the comic group screens and interface files so other areas open them by name.
void registerComicsScreens();

}  // namespace comics
