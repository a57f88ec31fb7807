#include "app/Shell.h"

#include "app/HomePage.h"
#include "app/Main.h"
#include "app/SingleInstance.h"
#include "app/Skin.h"
#include "platform/Identity.h"
#include "platform/MessageBox.h"
#include "platform/TwipsGeometry.h"
#include "platform/window/WindowSystem.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "splash/Splash.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

// The icon's resource lives in the program's library; its initialiser is a global function.
static void initialiseIconResource()
{
    Q_INIT_RESOURCE(glintrow);
}

namespace app {

QIcon ProgramIcon(std::initializer_list<int> sizes)
{
    initialiseIconResource();
    QIcon icon;
    for (const int size : sizes)
        icon.addFile(QStringLiteral(":/icons/glintrow-%1.png").arg(size), QSize(size, size));
    return icon;
}

QWidget& Form1Window::widget()
{
    return form_;
}

void Form1Window::setCustomPointer(const QCursor& cursor)
{
    form_.setCustomPointer(cursor);
}

void Form1Window::loadSettings()
{
    form_.loadSettings();
}

void Form1Window::shutDownLine()
{
    form_.shutDownLine();
}

void Form1Window::toggleLine()
{
    form_.toggleLine();
}

void Form1Window::toggleBand()
{
    form_.toggleBand();
}

Shell::Shell(SettingsWindow& window, const platform::Services& services, settings::Store& store,
             SingleInstance& instance, Setup setup)
    : window_(window), services_(services), store_(store), instance_(instance),
      setup_(std::move(setup)), form_(&window.widget())
{
    form_->installEventFilter(this);
    connect(&instance_, &SingleInstance::showRequested, this, &Shell::showRequested);
    connect(&instance_, &SingleInstance::commandReceived, this, &Shell::commandReceived);
}

Shell::~Shell()
{
    if (form_)
        form_->removeEventFilter(this);
}

splash::Splash& Shell::splash()
{
    if (!splash_)
        splash_ = std::make_unique<splash::Splash>(services_, store_, setup_.programFolder,
                                                   setup_.developmentRun);
    return *splash_;
}

bool Shell::Form_Load()
{
    QWidget& form = window_.widget();

    if (!instance_.acquire() && !passCommandOn()) {
        services_.messages.show(QString::fromLatin1(kAlreadyRunningText),
                                QString::fromLatin1(kAlreadyRunningTitle),
                                platform::MessageBox::Icon::Information);
        // The other copy may have ended while the message was up; ending this one too would
        // leave none running.
        if (!instance_.acquire()) {
            // The message promises the running copy's window: it comes forward now.
            instance_.askRunningCopyToShow();
            Form_Unload();
            return false;
        }
    }
    if (unloading_)
        return false;
    if (setup_.command && needsRunningCopy(*setup_.command)) {
        // Nothing runs that could be ended, or whose line could be held.
        Form_Unload();
        return false;
    }

    ApplySkin(form, setup_.programFolder);

    platform::WidgetTwips twips(form, services_.screen);
    CenterForm(twips, services_.screen);
    placedAt_ = form.pos();
    recentreWhenFramed_ = true;

    const QString pointer = setup_.programFolder + QLatin1String(kPointerPath);
    if (FileExists(pointer) && setup_.loadCursor) {
        // A damaged pointer file leaves the window without a custom pointer, as a missing one.
        if (const std::optional<QCursor> cursor = setup_.loadCursor(pointer))
            window_.setCustomPointer(*cursor);
    }

    // A quiet start (at login, say) opens nothing that takes the screen or the focus.
    if (!quiet()) {
        MaybeOpenHomePage(services_.random, services_.clock, services_.urls);

        splash().SplashShow();
        // A later copy's --quit while the splash was held.
        if (unloading_)
            return false;
    }

    form.setWindowTitle(QString::fromLatin1(platform::kCaption));
    // The sizes a title bar and a taskbar show. All of them make a window property of 340 kB
    // that the window system and its manager take several milliseconds over before the window
    // comes up; the larger ones follow once the window is drawn.
    form.setWindowIcon(ProgramIcon({32, 48}));

    window_.loadSettings();
    return true;
}

bool Shell::passCommandOn()
{
    // A start with a command (glintrow --toggle) hands it to the running copy and ends quietly.
    if (!setup_.command)
        return false;
    if (instance_.relay(*setup_.command) == SingleInstance::Relay::Taken) {
        Form_Unload();
        return true;
    }
    // The other copy has ended meanwhile: this one runs.
    return instance_.acquire();
}

void Shell::started()
{
    if (started_ || unloading_)
        return;
    started_ = true;
    // The line comes on with the start (asked for by --toggle or by the stored choice) unless
    // the toggles of later copies meanwhile leave it off.
    bool on = setup_.command == Command::Toggle || store_.lineAtStart();
    if (pendingToggles_ % 2 == 1)
        on = !on;
    pendingToggles_ = 0;
    if (on)
        window_.toggleLine();
    if (setup_.command == Command::Band)
        window_.toggleBand();
    if (showPending_) {
        showPending_ = false;
        showRequested();
    }
}

bool Shell::quiet() const
{
    return setup_.command == Command::Background;
}

void Shell::commandReceived(Command command)
{
    switch (command) {
    case Command::Toggle:
        if (started_)
            window_.toggleLine();
        else
            ++pendingToggles_;
        break;
    case Command::Quit:
        Form_Unload();
        break;
    case Command::Show:
        break; // comes as showRequested as well
    case Command::Hold:
    case Command::Down:
    case Command::Up:
    case Command::Options:
        break; // the switchboard's
    case Command::Background:
        break; // a quiet start finds this copy running: nothing to do
    case Command::Band:
        // Stored at once; shown whenever the line is.
        window_.toggleBand();
        break;
    }
}

void Shell::Form_Unload()
{
    // Events served below may close the window again; the first close ends everything.
    if (unloading_)
        return;
    unloading_ = true;
    window_.shutDownLine();
    // Lets the window system take the line off the screen before the process goes.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // The last changes reach the disk before a next copy may start and read it.
    store_.finishWrites();
    instance_.release();
    if (setup_.endProcess)
        setup_.endProcess(0);
}

bool Shell::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == form_) {
        if (event->type() == QEvent::Close)
            Form_Unload();
        else if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            recentreWhenFramed();
        else if (event->type() == QEvent::Paint && !largeIconsGiven_)
            giveLargeIcons();
    }
    return QObject::eventFilter(watched, event);
}

void Shell::giveLargeIcons()
{
    largeIconsGiven_ = true;
    // After this paint has reached the screen.
    QTimer::singleShot(0, this, [this] {
        if (form_ && !unloading_)
            form_->setWindowIcon(ProgramIcon());
    });
}

void Shell::recentreWhenFramed()
{
    // On X11 the frame is unknown before the first show, so start-up centred the bare window
    // (Windows has the frame from the start). Once the window manager has framed it, centre it
    // again with its outer size, unless it has been moved since.
    if (!recentreWhenFramed_ || !form_->isVisible() ||
        form_->frameGeometry().size() == form_->size())
        return;
    recentreWhenFramed_ = false;
    if (form_->pos() != placedAt_)
        return;
    platform::WidgetTwips twips(*form_, services_.screen);
    CenterForm(twips, services_.screen);
}

void Shell::showRequested()
{
    if (!form_)
        return;
    if (!form_->isVisible()) {
        // While starting up the window isn't shown yet; it comes up in front by itself. A quiet
        // start keeps it hidden until it is asked for, as now: once started, it shows.
        if (!quiet())
            return;
        if (!started_) {
            showPending_ = true;
            return;
        }
        form_->show();
    }
    platform::bringForward(*form_);
}

} // namespace app
