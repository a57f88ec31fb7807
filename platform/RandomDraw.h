#pragma once

namespace platform {

class RandomDraw
{
public:
    virtual ~RandomDraw() = default;
    // Seeds the generator; the program seeds it once per run from the time of day.
    virtual void seed(double seed) = 0;
    // A value uniform in [0, 1).
    virtual double draw() = 0;
};

} // namespace platform
