#pragma once

namespace platform {
class Clock;
class RandomDraw;
class UrlOpener;
} // namespace platform

namespace app {

inline constexpr const char* kHomePageAddress = "https://glintrow.example/";

// The number drawn from 1 to 100 that opens the home page.
inline constexpr int kHomePageNumber = 7;

// One start in a hundred opens the home page, without waiting for the browser.
void MaybeOpenHomePage(platform::RandomDraw& random, const platform::Clock& clock,
                       platform::UrlOpener& urls);

} // namespace app
