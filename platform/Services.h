#pragma once

namespace platform {

class Clock;
class ColourDialog;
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

} // namespace platform
