#include "platform/desktop/PointerHelper.h"

#include <QDebug>

namespace platform {

namespace {

// The window system tells where the pointer is; no helper is needed.
class NoHelper final : public PointerHelper
{
public:
    void check(std::function<void(Status)> done) override { done(Status{}); }
    void enable(std::function<void(bool)> done) override { done(true); }
    QString helperName() const override { return {}; }
    QString enableCommand() const override { return {}; }
    void notify(const QString& text) override { qWarning().noquote() << text; }
    void start() override {}
    void stop() override {}
};

} // namespace

std::unique_ptr<PointerHelper> makePointerHelper(PointerHelper::Reports&)
{
    return std::make_unique<NoHelper>();
}

} // namespace platform
