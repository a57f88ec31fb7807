#include "app/HomePage.h"

#include "platform/Clock.h"
#include "platform/RandomDraw.h"
#include "platform/UrlOpener.h"

#include <QString>
#include <cmath>

namespace app {

namespace {

// Whole number 1 to 100 for a draw in [0, 1); 0 for anything else.
int homePageNumber(double draw)
{
    // Outside [0, 1) (NaN included) the generator is broken: no number, so no page.
    if (!(draw >= 0.0 && draw < 1.0))
        return 0;
    return static_cast<int>(std::floor(draw * 100.0)) + 1;
}

} // namespace

void MaybeOpenHomePage(platform::RandomDraw& random, const platform::Clock& clock,
                       platform::UrlOpener& urls)
{
    random.seed(clock.secondsSinceMidnight());
    if (homePageNumber(random.draw()) == kHomePageNumber)
        urls.open(QString::fromLatin1(kHomePageAddress));
}

} // namespace app
