#pragma once

namespace themes {

// The theme page ("Secondary" / "zpThemeDetailNewVC").
void registerThemesScreens();

}  // namespace themes
