#include "platform/DesktopServices.h"

#include "platform/Clock.h"
#include "platform/ColourDialog.h"
#include "platform/MessageBox.h"
#include "platform/RandomDraw.h"
#include "platform/Screen.h"
#include "platform/ScreenPixels.h"
#include "platform/UrlOpener.h"
#include "platform/pointer/HelpedPointer.h"
#include "platform/pointer/Pointer.h"
#include "platform/pointer/PointerMotion.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <random>

namespace platform {

namespace {

class DesktopPointer final : public Pointer
{
public:
    bool position(QPoint& position) const override
    {
        if (!QGuiApplication::primaryScreen())
            return false;
        return pixels::pointer(position);
    }
};

class DesktopScreen final : public Screen
{
public:
    float twipsPerPixelX() const override { return factor(&QScreen::logicalDotsPerInchX); }
    float twipsPerPixelY() const override { return factor(&QScreen::logicalDotsPerInchY); }
    QSize sizePixels() const override
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->geometry().size() : QSize();
    }
    qreal scale() const override { return pixels::scaleAt(QCursor::pos()); }
    qreal scaleAtPixel(QPoint pixel) const override { return pixels::scaleOfPixel(pixel); }
    QRect monitorAt(QPoint pixel) const override
    {
        const QList<QRect> monitors = pixels::screens();
        if (monitors.isEmpty())
            return Screen::monitorAt(pixel);
        const auto distance = [pixel](const QRect& monitor) {
            const int dx = std::max({monitor.left() - pixel.x(), 0, pixel.x() - monitor.right()});
            const int dy = std::max({monitor.top() - pixel.y(), 0, pixel.y() - monitor.bottom()});
            return qint64(dx) + dy;
        };
        return *std::min_element(
            monitors.begin(), monitors.end(),
            [&](const QRect& a, const QRect& b) { return distance(a) < distance(b); });
    }

private:
    static float factor(qreal (QScreen::*dpi)() const)
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal dotsPerInch = screen ? (screen->*dpi)() : 96.0;
        return static_cast<float>(1440.0 / (dotsPerInch > 0 ? dotsPerInch : 96.0));
    }
};

// Where a new window of the given client size stands beside `window`, not over it: below it,
// else above, else right or left of it, where the screen has room; over it only when there is
// room nowhere else. The new window's frame isn't known before it is shown, so it is taken to be
// like `window`'s; the gap leaves room for a window manager's invisible borders.
QPoint placeBeside(QSize size, const QWidget& window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                           frame.right() - client.right(), frame.bottom() - client.bottom());
    const QSize outer = size.grownBy(margins);
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    const QRect room = screen ? screen->availableGeometry() : frame;
    constexpr int kGap = 16;
    const int centredX = frame.center().x() - outer.width() / 2;
    const int centredY = frame.center().y() - outer.height() / 2;
    QPoint chosen(centredX, centredY);
    for (const QPoint place : {QPoint(centredX, frame.bottom() + 1 + kGap),
                               QPoint(centredX, frame.top() - kGap - outer.height()),
                               QPoint(frame.right() + 1 + kGap, centredY),
                               QPoint(frame.left() - kGap - outer.width(), centredY)}) {
        if (room.contains(QRect(place, outer))) {
            chosen = place;
            break;
        }
    }
    // Before its first show a window's frame is unknown, and the position is its client area's.
    return chosen + QPoint(margins.left(), margins.top());
}

class DesktopMessageBox final : public MessageBox
{
public:
    void ask(const QString& text, const QString& title, const QWidget* beside,
             std::function<void(bool)> answered) override
    {
        auto* box =
            new QMessageBox(QMessageBox::Question, title, text, QMessageBox::Yes | QMessageBox::No);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowModality(Qt::NonModal);
        box->setTextFormat(Qt::PlainText);
        box->setDefaultButton(QMessageBox::Yes);
        QObject::connect(box, &QMessageBox::finished, box, [box, answered](int) {
            answered(box->clickedButton() == box->button(QMessageBox::Yes));
        });
        box->adjustSize();
        if (beside)
            box->move(placeBeside(box->frameGeometry().size(), *beside));
        box->show();
    }

    void show(const QString& text, const QString& title, Icon icon) override
    {
        // The texts carry CR LF and lone CRs; a label breaks lines only at LF.
        QString shown = text;
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::Information,
                        title, shown, QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);
        box.exec();
    }
};

class DesktopColourDialog final : public ColourDialog
{
public:
    void setColour(Colour colour) override { colour_ = colour; }
    void show() override
    {
        // One dialog for the whole run: each new one leaves its button icons in Qt's pixmap
        // cache, some 4 kB a time until the cache is full.
        if (!dialog_)
            dialog_ = std::make_unique<QColorDialog>();
        dialog_->setCurrentColor(toQColor(colour_));
        if (dialog_->exec() == QDialog::Accepted && dialog_->selectedColor().isValid())
            colour_ = fromQColor(dialog_->selectedColor());
    }
    Colour colour() const override { return colour_; }

private:
    Colour colour_ = 0;
    std::unique_ptr<QColorDialog> dialog_;
};

class DesktopClock final : public Clock
{
public:
    DesktopClock() { timer_.start(); }
    qint64 monotonicMs() const override { return timer_.elapsed(); }
    double secondsSinceMidnight() const override
    {
        return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    }

private:
    QElapsedTimer timer_;
};

class DesktopRandom final : public RandomDraw
{
public:
    void seed(double seed) override
    {
        engine_.seed(static_cast<std::mt19937::result_type>(seed * 1000.0));
    }
    double draw() override { return std::uniform_real_distribution<double>(0.0, 1.0)(engine_); }

private:
    std::mt19937 engine_;
};

class DesktopUrlOpener final : public UrlOpener
{
public:
    void open(const QString& address) override { QDesktopServices::openUrl(QUrl(address)); }
};

} // namespace

struct DesktopServices::Parts
{
    Parts() { pointer.setHelper(helper.get()); }
    ~Parts() { pointer.setHelper(nullptr); }

    // First made and last gone: the pointer's sources report to it.
    std::unique_ptr<PointerMotion> motion = makeDesktopPointerMotion();
    // The window system's pointer, and the pointer helper's reports on Wayland desktops: a
    // position the helper reports places the line as the window system's own motion does.
    DesktopPointer windowSystem;
    DesktopClock clock;
    HelpedPointer pointer{windowSystem, clock, *motion};
    std::unique_ptr<PointerHelper> helper = makePointerHelper(pointer);
    DesktopScreen screen;
    DesktopMessageBox messages;
    DesktopColourDialog colourDialog;
    DesktopRandom random;
    DesktopUrlOpener urls;
};

DesktopServices::DesktopServices() : parts_(std::make_unique<Parts>()) {}

DesktopServices::~DesktopServices() = default;

Services DesktopServices::services()
{
    Parts& p = *parts_;
    return Services{p.pointer, p.screen, p.messages, p.colourDialog,
                    p.clock,   p.random, p.urls,     *p.motion};
}

PointerHelper& DesktopServices::pointerHelper()
{
    return *parts_->helper;
}

} // namespace platform
