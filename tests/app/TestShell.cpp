#include "app/Shell.h"
#include "app/SingleInstance.h"
#include "overlay/ReadingLine.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "splash/Splash.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"
#include "support/OtherCopy.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

// Everything start-up and shutdown do, in the order they do it.
using Log = QStringList;

class LoggingRandom final : public platform::RandomDraw
{
public:
    explicit LoggingRandom(Log& log) : log_(log) {}
    double value = 0.5;
    void seed(double) override { log_ << QStringLiteral("seed"); }
    double draw() override
    {
        log_ << QStringLiteral("draw");
        return value;
    }

private:
    Log& log_;
};

class LoggingUrls final : public platform::UrlOpener
{
public:
    explicit LoggingUrls(Log& log) : log_(log) {}
    void open(const QString& address) override { log_ << QStringLiteral("open ") + address; }

private:
    Log& log_;
};

// Each reading moves a second on, so holds end at once; the first reading while the splash
// is on screen is logged.
class SplashClock final : public platform::Clock
{
public:
    explicit SplashClock(Log& log) : log_(log) {}
    std::function<bool()> splashShown;
    qint64 monotonicMs() const override
    {
        if (!logged_ && splashShown && splashShown()) {
            log_ << QStringLiteral("splash");
            logged_ = true;
        }
        return now_ += 1000;
    }
    double secondsSinceMidnight() const override { return 3600; }

private:
    Log& log_;
    mutable qint64 now_ = 0;
    mutable bool logged_ = false;
};

// A settings window of 536 x 333 pixels that logs what is done to it.
class LoggingWindow final : public QObject, public app::SettingsWindow
{
public:
    explicit LoggingWindow(Log& log) : log_(log)
    {
        widget_.setFixedSize(536, 333);
        new QLabel(QStringLiteral("label"), &widget_);
        widget_.installEventFilter(this);
    }
    QWidget& widget() override { return widget_; }
    void setCustomPointer(const QCursor& cursor) override
    {
        log_ << QStringLiteral("pointer") + where();
        pointer = cursor.shape();
    }
    void loadSettings() override { log_ << QStringLiteral("load settings"); }
    void shutDownLine() override { log_ << QStringLiteral("unload line"); }
    void toggleLine() override { log_ << QStringLiteral("toggle line"); }

    std::optional<Qt::CursorShape> pointer;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::PaletteChange && !skinned_) {
            skinned_ = true;
            log_ << QStringLiteral("skin") + where();
        } else if (event->type() == QEvent::WindowTitleChange) {
            log_ << QStringLiteral("caption");
        } else if (event->type() == QEvent::WindowIconChange) {
            log_ << QStringLiteral("icon");
        }
        return false;
    }

private:
    // On a 1280 x 1024 screen at 15 twips per pixel the centre is (372, 345.5).
    QString where() const
    {
        const QPoint at = widget_.pos();
        const bool centred = at.x() == 372 && (at.y() == 345 || at.y() == 346);
        return centred ? QStringLiteral(" (centred)") : QString();
    }

    Log& log_;
    QWidget widget_;
    bool skinned_ = false;
};

} // namespace

class TestShell : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        log_.clear();
        ends_.clear();
        fake_.messages.shown.clear();
        fake_.messages.whileOpen = nullptr;
        program_ = std::make_unique<QTemporaryDir>();
        runtime_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid() && runtime_->isValid());
        storePath_ = program_->filePath(QStringLiteral("settings.conf"));
        store_ = std::make_unique<settings::Store>(storePath_);
        instance_ = std::make_unique<app::SingleInstance>(runtime_->path());
        random_ = std::make_unique<LoggingRandom>(log_);
        urls_ = std::make_unique<LoggingUrls>(log_);
        clock_ = std::make_unique<SplashClock>(log_);
        window_ = std::make_unique<LoggingWindow>(log_);
        shell_ = makeShell(*window_);
        clock_->splashShown = [this] { return shell_->splash().isVisible(); };
    }
    void cleanup()
    {
        shell_.reset();
        window_.reset();
        instance_.reset();
        store_.reset();
    }

    void startUpRunsInOrder_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QStringList>("expected");
        const QStringList before{"skin", "pointer (centred)", "seed", "draw"};
        const QStringList after{"splash", "caption", "icon", "load settings"};
        QTest::newRow("draw of 7")
            << 0.06 << false << before + QStringList{"open https://glintrow.example/"} + after;
        QTest::newRow("any other draw") << 0.5 << false << before + after;
        // No home page and no splash at a quiet start.
        QTest::newRow("--background, draw of 7")
            << 0.06 << true
            << QStringList{"skin", "pointer (centred)", "caption", "icon", "load settings"};
    }
    void startUpRunsInOrder()
    {
        QFETCH(double, draw);
        QFETCH(bool, quiet);
        QFETCH(QStringList, expected);
        if (quiet)
            shell_ = makeShell(*window_, nullptr, app::Command::Background);
        support::addFile(program_->path(), QStringLiteral("x/o.cjs"), "QLabel { color: #102030; }");
        support::addFile(program_->path(), QStringLiteral("HAND-M.CUR"), "a pointer");
        addPicture(QStringLiteral("Splash/p.png"));
        random_->value = draw;

        QVERIFY(shell_->Form_Load());

        QCOMPARE(log_, expected);
        QCOMPARE(window_->pointer, std::optional<Qt::CursorShape>(Qt::PointingHandCursor));
        QVERIFY(shell_->splash().isHidden());
        QVERIFY(!window_->widget().isVisible()); // shown by the caller when this returns
        QVERIFY(ends_.isEmpty());
    }

    // The sizes of title bars and taskbars come with the window, the larger ones once it is
    // drawn.
    void windowGetsCaptionAndTheProgramIcon()
    {
        QVERIFY(shell_->Form_Load());
        QWidget& form = window_->widget();
        QCOMPARE(form.windowTitle(), QStringLiteral("Glintrow Software"));
        const auto hasSizes = [&form](std::initializer_list<int> sizes) {
            const QList<QSize> available = form.windowIcon().availableSizes();
            return std::all_of(sizes.begin(), sizes.end(), [&available](int size) {
                return available.contains(QSize(size, size));
            });
        };
        QVERIFY(hasSizes({32, 48}));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTRY_VERIFY(hasSizes({32, 48, 128, 256}));
        form.hide();
    }

    void optionalFilesMissingSkipTheirSteps()
    {
        QVERIFY(shell_->Form_Load());
        QCOMPARE(log_, (QStringList{"seed", "draw", "caption", "icon", "load settings"}));
        QVERIFY(window_->widget().styleSheet().isEmpty());
        QVERIFY(!window_->pointer);
    }

    void pointerFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("set");
        QTest::newRow("a cursor") << "HAND-M.CUR" << true << true;
        QTest::newRow("not a cursor") << "HAND-M.CUR" << false << false;
        QTest::newRow("a folder of that name") << "HAND-M.CUR/" << true << false;
        // The name matches as the file system matches names: exactly on POSIX systems, in
        // any case on Windows.
        QTest::newRow("name in other case")
            << "hand-m.cur" << true << !support::namesDifferInCase(QDir::tempPath());
        QTest::newRow("other name") << "HAND-M.CUR.bak" << true << false;
    }
    void pointerFile()
    {
        QFETCH(QString, file);
        QFETCH(bool, loads);
        QFETCH(bool, set);
        if (file.endsWith(QLatin1Char('/')))
            QDir(program_->path()).mkpath(file);
        else
            support::addFile(program_->path(), file, "bytes");
        cursorLoads_ = loads;
        QVERIFY(shell_->Form_Load());
        QCOMPARE(window_->pointer.has_value(), set);
    }

    void secondCopyShowsTheMessageAndEnds()
    {
        support::RunningCopy running(runtime_->path());
        QVERIFY(running.running());
        support::addFile(program_->path(), QStringLiteral("x/o.cjs"), "QLabel { color: #102030; }");
        addPicture(QStringLiteral("Splash/p.png"));
        random_->value = 0.06;

        QVERIFY(!shell_->Form_Load());

        QCOMPARE(fake_.messages.shown.size(), size_t(1));
        const auto& shown = fake_.messages.shown.front();
        QCOMPARE(
            shown.text,
            QStringLiteral("Glintrow is already runing!\r\nPress [F12] to show Glintrow Window."));
        QCOMPARE(shown.title, QStringLiteral("Error!"));
        QCOMPARE(shown.icon, platform::MessageBox::Icon::Information);
        QCOMPARE(log_, QStringList{"unload line"});
        QCOMPARE(ends_, QList<int>{0});
        QVERIFY(!QFile::exists(storePath_));
        // The running copy is asked to bring its window forward.
        QTRY_COMPARE(running.shows(), 1);
        QVERIFY(running.running());
    }

    // A copy that ends because another runs leaves the store as the running copy has it, even a
    // store it would take for damaged.
    void secondCopyLeavesTheStoreAlone()
    {
        app::SingleInstance running(runtime_->path());
        QVERIFY(running.acquire());
        const QByteArray damaged("[General]\nWidth=\xff\xfe\x01\n");
        {
            QFile file(storePath_);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        // As at a real start: the store is made before the check for another copy.
        store_ = std::make_unique<settings::Store>(storePath_);
        shell_ = makeShell(*window_);

        QVERIFY(!shell_->Form_Load());

        QFile file(storePath_);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), damaged);
        QCOMPARE(QDir(program_->path()).entryList(QDir::Files), QStringList{"settings.conf"});
    }

    // The running copy ends while the message is up: ending this one too would leave none.
    void secondCopyGoesOnWhenTheFirstEndedMeanwhile()
    {
        auto running = std::make_unique<app::SingleInstance>(runtime_->path());
        QVERIFY(running->acquire());
        fake_.messages.whileOpen = [&running] { running.reset(); };

        QVERIFY(shell_->Form_Load());

        QCOMPARE(fake_.messages.shown.size(), size_t(1));
        QVERIFY(ends_.isEmpty());
        QCOMPARE(log_.filter(QStringLiteral("unload line")).size(), 0);
        QCOMPARE(log_.last(), QStringLiteral("load settings"));
        QVERIFY(instance_->running());
        // It is the running copy now: the next one is refused.
        app::SingleInstance later(runtime_->path());
        QVERIFY(!later.acquire());
    }

    void closingTheWindowEndsTheProgramOnce()
    {
        QVERIFY(shell_->Form_Load());
        window_->widget().show();
        log_.clear();
        window_->widget().close();
        window_->widget().close();
        QCOMPARE(log_, QStringList{"unload line"});
        QCOMPARE(ends_, QList<int>{0});
        // The lock is given up, so a new copy can start at once.
        app::SingleInstance next(runtime_->path());
        QVERIFY(next.acquire());
    }

    void laterCopyBringsTheWindowForward()
    {
        QVERIFY(shell_->Form_Load());
        QWidget& form = window_->widget();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.showMinimized();
        QTRY_VERIFY(form.isMinimized());

        QVERIFY(support::askFromAnotherCopy(runtime_->path()));
        QTRY_VERIFY(!form.isMinimized());
        QTRY_VERIFY(form.isActiveWindow());
    }

    void windowStillLoadingIsNotShownEarly()
    {
        QVERIFY(instance_->acquire());
        QVERIFY(support::askFromAnotherCopy(runtime_->path()));
        QTest::qWait(100);
        QVERIFY(!window_->widget().isVisible());
    }

    // Commands of later starts: each toggle is one click of the start button, show brings the
    // window forward, quit is the shutdown of a closed window. None shows a message.
    void commandsFromLaterStarts()
    {
        QVERIFY(shell_->Form_Load());
        window_->widget().show();
        shell_->started();
        log_.clear();
        // The window's larger icons come after its first paint, whenever that is.
        const auto actions = [this] {
            QStringList done = log_;
            done.removeAll(QStringLiteral("icon"));
            return done;
        };
        const QString folder = runtime_->path();
        using Relay = app::SingleInstance::Relay;
        QCOMPARE(support::relayFromAnotherCopy(folder, app::Command::Toggle), Relay::Taken);
        QTRY_COMPARE(actions(), QStringList{"toggle line"});
        QCOMPARE(support::relayFromAnotherCopy(folder, app::Command::Toggle), Relay::Taken);
        QTRY_COMPARE(actions(), (QStringList{"toggle line", "toggle line"}));
        QCOMPARE(support::relayFromAnotherCopy(folder, app::Command::Show), Relay::Taken);
        QCOMPARE(support::relayFromAnotherCopy(folder, app::Command::Quit), Relay::Taken);
        QCOMPARE(actions(), (QStringList{"toggle line", "toggle line", "unload line"}));
        QCOMPARE(ends_, QList<int>{0});
        QVERIFY(fake_.messages.shown.empty());
        // Only the lock's holder answered; it is free now.
        app::SingleInstance next(folder);
        QVERIFY(next.acquire());
    }

    // Toggles that come before the window is shown wait for it; an even number leaves the line
    // off. A start's own --toggle counts as one.
    void togglesWhileStarting_data()
    {
        QTest::addColumn<bool>("ownToggle");
        QTest::addColumn<int>("later");
        QTest::addColumn<QString>("lineAtStart"); // stored; empty: none
        QTest::addColumn<int>("clicks");
        QTest::newRow("one from a later start") << false << 1 << "" << 1;
        QTest::newRow("two from later starts") << false << 2 << "" << 0;
        QTest::newRow("glintrow --toggle") << true << 0 << "" << 1;
        QTest::newRow("glintrow --toggle, then one more") << true << 1 << "" << 0;
        // The line on at start is one click, whatever else asks for it.
        QTest::newRow("line on at start") << false << 0 << "1" << 1;
        QTest::newRow("line on at start, and --toggle") << true << 0 << "1" << 1;
        QTest::newRow("line on at start, then a toggle") << false << 1 << "1" << 0;
        QTest::newRow("line not on at start") << false << 0 << "0" << 0;
        QTest::newRow("out of bounds") << false << 0 << "7" << 1;
        QTest::newRow("no number") << false << 0 << "yes" << 0;
    }
    void togglesWhileStarting()
    {
        QFETCH(bool, ownToggle);
        QFETCH(int, later);
        QFETCH(QString, lineAtStart);
        QFETCH(int, clicks);
        if (!lineAtStart.isEmpty())
            store_->write(settings::Key::LineAtStart, lineAtStart);
        if (ownToggle)
            shell_ = makeShell(*window_, nullptr, app::Command::Toggle);
        QVERIFY(shell_->Form_Load());
        for (int i = 0; i < later; ++i) {
            QCOMPARE(support::relayFromAnotherCopy(runtime_->path(), app::Command::Toggle),
                     app::SingleInstance::Relay::Taken);
        }
        QVERIFY(!log_.contains(QStringLiteral("toggle line")));
        window_->widget().show();
        shell_->started();
        shell_->started();
        QCOMPARE(log_.count(QStringLiteral("toggle line")), clicks);
        QVERIFY(fake_.messages.shown.empty());
    }

    // A quiet start's hidden window shows when a later copy asks for it, also when it asked
    // while this one was starting.
    void quietStartShowsWhenAsked()
    {
        shell_ = makeShell(*window_, nullptr, app::Command::Background);
        QVERIFY(shell_->Form_Load());
        QVERIFY(support::askFromAnotherCopy(runtime_->path()));
        QTest::qWait(100);
        QVERIFY(!window_->widget().isVisible());
        shell_->started();
        QVERIFY(window_->widget().isVisible());
        QVERIFY(!log_.contains(QStringLiteral("toggle line")));
        window_->widget().hide();
        QVERIFY(support::askFromAnotherCopy(runtime_->path()));
        QTRY_VERIFY(window_->widget().isVisible());
    }

    // A start with a command, while a copy runs: the command goes there and this copy ends
    // quietly, without the "already running" message and before touching anything.
    void commandForTheRunningCopy()
    {
        support::RunningCopy running(runtime_->path());
        shell_ = makeShell(*window_, nullptr, app::Command::Toggle);
        QVERIFY(!shell_->Form_Load());
        // The running copy answers before it acts.
        QTRY_COMPARE(running.toggles(), 1);
        QVERIFY(fake_.messages.shown.empty());
        QCOMPARE(ends_, QList<int>{0});
        QCOMPARE(log_, QStringList{"unload line"});
        QVERIFY(!QFile::exists(storePath_));
    }

    // --quit without a running copy: nothing to end, nothing started.
    void quitWithoutACopy()
    {
        shell_ = makeShell(*window_, nullptr, app::Command::Quit);
        QVERIFY(!shell_->Form_Load());
        QVERIFY(fake_.messages.shown.empty());
        QCOMPARE(ends_, QList<int>{0});
        QVERIFY(!log_.contains(QStringLiteral("load settings")));
        QVERIFY(!QFile::exists(storePath_));
        app::SingleInstance next(runtime_->path());
        QVERIFY(next.acquire());
    }

    // The real settings window: its stored settings come in last, its line goes at the end,
    // and nothing is written on the way out.
    void realSettingsWindow()
    {
        store_->write(settings::Key::Width, QStringLiteral("1234"));
        settings::Form1 form(services(), *store_);
        app::Form1Window window(form);
        shell_ = makeShell(window);
        QVERIFY(shell_->Form_Load());
        QCOMPARE(form.Slider1->value(), 1234);

        form.show();
        form.line().PushButton3_Click();
        QVERIFY(form.line().form2Loaded());
        QFile stored(storePath_);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        const QByteArray before = stored.readAll();
        stored.close();

        form.close();
        QVERIFY(!form.line().form2Loaded());
        QCOMPARE(ends_, QList<int>{0});
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), before);
        shell_.reset();
    }

    // Closing while the store's thread still writes the last change: the program ends only
    // once that change is on disk.
    void endingWaitsForTheLastWrite()
    {
        shell_.reset();
        store_ = std::make_unique<settings::Store>(storePath_, settings::Store::Writes::Background);
        store_->setBeforeWrite([] { QThread::msleep(100); });
        QByteArray atTheEnd;
        shell_ = makeShell(*window_, [&](int) {
            QFile stored(storePath_);
            if (stored.open(QIODevice::ReadOnly))
                atTheEnd = stored.readAll();
        });
        QVERIFY(shell_->Form_Load());
        store_->write(settings::Key::Width, QStringLiteral("1500"));

        window_->widget().close();
        QVERIFY2(atTheEnd.contains("Width=1500"), atTheEnd.constData());
    }

private:
    platform::Services services()
    {
        return platform::Services{fake_.pointer, fake_.screen, fake_.messages, fake_.colourDialog,
                                  *clock_,       *random_,     *urls_,         fake_.motion};
    }

    std::unique_ptr<app::Shell> makeShell(app::SettingsWindow& window,
                                          std::function<void(int)> ended = nullptr,
                                          std::optional<app::Command> command = std::nullopt)
    {
        app::Shell::Setup setup;
        setup.command = command;
        setup.programFolder = program_->path();
        setup.loadCursor = [this](const QString&) -> std::optional<QCursor> {
            if (!cursorLoads_)
                return std::nullopt;
            return QCursor(Qt::PointingHandCursor);
        };
        setup.endProcess = [this, ended](int status) {
            ends_ << status;
            if (ended)
                ended(status);
        };
        setup.developmentRun = true;
        return std::make_unique<app::Shell>(window, services(), *store_, *instance_, setup);
    }

    void addPicture(const QString& relative)
    {
        QImage picture(60, 40, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        QDir().mkpath(QFileInfo(program_->filePath(relative)).path());
        QVERIFY(picture.save(program_->filePath(relative), "PNG"));
    }

    Log log_;
    QList<int> ends_;
    bool cursorLoads_ = true;
    fakes::Services fake_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<QTemporaryDir> runtime_;
    QString storePath_;
    std::unique_ptr<settings::Store> store_;
    std::unique_ptr<app::SingleInstance> instance_;
    std::unique_ptr<LoggingRandom> random_;
    std::unique_ptr<LoggingUrls> urls_;
    std::unique_ptr<SplashClock> clock_;
    std::unique_ptr<LoggingWindow> window_;
    std::unique_ptr<app::Shell> shell_;
};

QTEST_MAIN(TestShell)
#include "TestShell.moc"
