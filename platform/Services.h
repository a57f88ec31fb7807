#pragma once

namespace platform {

class Clock;
class ColourDialog;
class DesktopHelper;
class MessageBox;
class Pointer;
class RandomDraw;
class Screen;
class UrlOpener;

// The services that tests replace, handed to the classes that need them.
struct Services
{
    Pointer& pointer;
    Screen& screen;
    MessageBox& messages;
    ColourDialog& colourDialog;
    Clock& clock;
    RandomDraw& random;
    UrlOpener& urls;
};

// The real desktop's services, alive for the whole run.
Services desktopServices();

// The real desktop's pointer helper (on Wayland desktops), alive for the whole run.
DesktopHelper& desktopHelper();

} // namespace platform
