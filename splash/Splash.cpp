#include "splash/Splash.h"

#include "app/Main.h"
#include "platform/Clock.h"
#include "platform/Identity.h"
#include "platform/Screen.h"
#include "platform/Twips.h"
#include "platform/files/PictureFile.h"
#include "platform/window/Native.h"
#include "settings/Store.h"

#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace splash {

namespace {

// Design values in twips.
constexpr float kDesignWidth = 4560;
constexpr float kDesignHeight = 3030;
constexpr float kCheck1Left = 120;
constexpr float kCheck1Top = 1200;
constexpr float kCheck1Width = 4215;
constexpr float kCheck1Height = 375;
// The white strip below the picture that holds the check box.
constexpr float kStripHeight = 300;
constexpr float kCheck1BottomGap = 20;
constexpr float kLineInset = 10;
// Frame lines run to here and are clipped by the window.
constexpr float kLineFar = 10000;

constexpr double kHoldSeconds = 4.0;
constexpr double kDevelopmentHoldSeconds = 0.4;
constexpr double kLongestWaitSeconds = 24 * 60 * 60;
// The clock is read again at least this often, so that the deadline is the clock's.
constexpr qint64 kWaitSliceMs = 100;

// The splash picture: the first ordinary file of the "Splash" folder beside the program, in
// name order; empty when there is none.
QString firstSplashFile(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QDir folder(programFolder + QLatin1String("/Splash"));
    // Ordinary files only: no folders, no hidden files, no sockets or dangling links.
    const QStringList names = folder.entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
    return names.isEmpty() ? QString() : folder.filePath(names.first());
}

// The picture in the file, or a null image when the file is no readable picture of a size
// that can be shown.
QImage loadSplashPicture(const QString& path)
{
    return platform::loadPicture(path, kMaxPictureSide, kMaxPicturePixels);
}

} // namespace

Splash::Splash(const platform::Services& services, settings::Store& store, QString programFolder,
               bool developmentRun)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint), services_(services),
      store_(store), programFolder_(std::move(programFolder)), developmentRun_(developmentRun),
      twips_(*this, services.screen)
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    platform::native::prepareSplash(*this);
    twips_.setWidth(kDesignWidth);
    twips_.setHeight(kDesignHeight);

    Check1 = new QCheckBox(QStringLiteral("Hide this at next startup"), this);
    Check1->setFont(app::controlFont(9));
    // Its own palette: a desktop theme may give check boxes a background of their own.
    Check1->setPalette(white);
    // A button fills with its button colour, which is grey; the box lies on the white strip.
    Check1->setBackgroundRole(QPalette::Window);
    Check1->setAutoFillBackground(true);
    Check1->setGeometry(platform::twipsToPixels(kCheck1Left, kCheck1Top, kCheck1Width,
                                                kCheck1Height, services_.screen));
    connect(Check1, &QCheckBox::clicked, this, &Splash::Check1_Click);
}

void Splash::SplashShow()
{
    if (store_.showAgain() != 0)
        return;
    const QString candidate = firstSplashFile(programFolder_);
    // No file, a file that is no picture, or one too large to hold, means no splash.
    QImage picture = loadSplashPicture(candidate);
    if (picture.isNull())
        return;

    setWindowTitle(QString::fromLatin1(platform::kCaption));
    picture_ = std::move(picture);
    const platform::Screen& screen = services_.screen;
    const float width = static_cast<float>(picture_.width()) * screen.twipsPerPixelX();
    const float pictureHeight = static_cast<float>(picture_.height()) * screen.twipsPerPixelY();
    image1Width_ = width;
    image1Height_ = pictureHeight + kStripHeight;
    const float height = image1Height_;

    twips_.setWidth(width);
    twips_.setHeight(height);
    check1Top_ = height - kCheck1Height - kCheck1BottomGap;
    Check1->setGeometry(
        platform::twipsToPixels(kCheck1Left, check1Top_, kCheck1Width, kCheck1Height, screen));
    Check1->setChecked(false);
    lines_ = {TwipsLine{0, 0, 0, kLineFar}, TwipsLine{0, 0, kLineFar, 0},
              TwipsLine{width - kLineInset, 0, width - kLineInset, kLineFar},
              TwipsLine{0, height - kLineInset, kLineFar, height - kLineInset}};

    // Placed before it maps too, so the window manager never shows it anywhere else first.
    app::CenterForm(twips_, screen);
    show();
    app::CenterForm(twips_, screen);

    SplashWait(developmentRun_ ? kDevelopmentHoldSeconds : kHoldSeconds);
    hide();
}

void Splash::SplashWait(double seconds)
{
    if (!(seconds > 0))
        return;
    const platform::Clock& clock = services_.clock;
    const auto length =
        static_cast<qint64>(std::ceil(std::min(seconds, kLongestWaitSeconds) * 1000));
    const qint64 deadline = clock.monotonicMs() + length;

    // Sleeps in the event loop, woken by events and by the slice timer; no spinning.
    QEventLoop loop;
    QTimer slice;
    slice.setSingleShot(true);
    connect(&slice, &QTimer::timeout, &loop, [&loop] { loop.exit(0); });
    for (qint64 left = deadline - clock.monotonicMs(); left > 0;
         left = deadline - clock.monotonicMs()) {
        slice.start(static_cast<int>(std::min(left, kWaitSliceMs)));
        // A loop ended by anything but the slice (the application quitting) ends the wait.
        if (loop.exec() != 0)
            break;
    }
}

void Splash::Check1_Click()
{
    store_.write(settings::Key::ShowAgain,
                 Check1->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

QPoint Splash::toPixels(float x, float y) const
{
    const platform::Screen& screen = services_.screen;
    return {platform::twipsToPixels(x, screen.twipsPerPixelX()),
            platform::twipsToPixels(y, screen.twipsPerPixelY())};
}

void Splash::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    // Lines first, so the picture covers them where both overlap.
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1));
    for (const TwipsLine& line : lines_)
        painter.drawLine(toPixels(line.x1, line.y1), toPixels(line.x2, line.y2));
    painter.drawImage(QPoint(0, 0), picture_);
}

} // namespace splash
