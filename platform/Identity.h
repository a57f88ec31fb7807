#pragma once

// The program's names, as windows, the settings store, notifications and the command line show
// them.
namespace platform {

// The short name, where the program speaks for itself (notifications, command-line answers).
inline constexpr const char* kProgramName = "Glintrow";
// The name of the executable and of its icon.
inline constexpr const char* kExecutableName = "glintrow";
// The title of the program's windows and boxes, and the store's application name.
inline constexpr const char* kCaption = "Glintrow Software";
// The store's organisation name.
inline constexpr const char* kOrganisation = "Quillmark";
// The desktop entry's ID: the menu entry's name, and the autostart entry's.
inline constexpr const char* kDesktopEntryId = "example.glintrow.Glintrow";

} // namespace platform
