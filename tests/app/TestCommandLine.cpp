#include "app/CommandLine.h"

#include <QtTest>

using app::Command;

namespace {

app::CommandLine parse(const QString& arguments)
{
    QStringList list{QStringLiteral("/usr/bin/glintrow")};
    if (!arguments.isEmpty())
        list << arguments.split(QLatin1Char(' '));
    return app::parseCommandLine(list);
}

} // namespace

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("command"); // -1: none
        QTest::newRow("plain start") << "" << -1;
        QTest::newRow("toggle") << "--toggle" << int(Command::Toggle);
        QTest::newRow("show") << "--show" << int(Command::Show);
        QTest::newRow("quit") << "--quit" << int(Command::Quit);
        QTest::newRow("hold") << "--hold" << int(Command::Hold);
        QTest::newRow("down") << "--down" << int(Command::Down);
        QTest::newRow("up") << "-up" << int(Command::Up);
        QTest::newRow("background") << "--background" << int(Command::Background);
        QTest::newRow("options") << "--options" << int(Command::Options);
        QTest::newRow("single dash") << "-toggle" << int(Command::Toggle);
        QTest::newRow("twice the same") << "--toggle --toggle" << int(Command::Toggle);
        QTest::newRow("band") << "--band" << int(Command::Band);
        // Qt's own options reach the application object.
        QTest::newRow("Qt's options")
            << "-platform xcb -style=fusion -reverse --show" << int(Command::Show);
    }
    void commands()
    {
        QFETCH(QString, arguments);
        QFETCH(int, command);
        const app::CommandLine line = parse(arguments);
        QVERIFY2(!line.exitStatus, qPrintable(line.error));
        QVERIFY(line.error.isEmpty() && line.output.isEmpty());
        QCOMPARE(line.command ? int(*line.command) : -1, command);
    }

    // Each mistake is one line on standard error and status 2, and nothing starts.
    void mistakes_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QString>("named");
        QTest::newRow("unknown long option") << "--bogus"
                                             << "\"bogus\"";
        QTest::newRow("unknown short option") << "-x"
                                              << "\"x\"";
        QTest::newRow("unknown after a command") << "--toggle --frobnicate"
                                                 << "\"frobnicate\"";
        QTest::newRow("argument") << "notes.txt"
                                  << "\"notes.txt\"";
        QTest::newRow("two commands") << "--show --quit"
                                      << "--toggle, --show, --quit";
        QTest::newRow("a command and a quiet start") << "--background --toggle"
                                                     << "--options and --band";
        QTest::newRow("value for a command") << "--toggle=1"
                                             << "toggle";
        QTest::newRow("Qt option without its value") << "-platform"
                                                     << "platform";
    }
    void mistakes()
    {
        QFETCH(QString, arguments);
        QFETCH(QString, named);
        const app::CommandLine line = parse(arguments);
        QCOMPARE(line.exitStatus, std::optional<int>(2));
        QVERIFY(!line.command);
        QVERIFY(line.output.isEmpty());
        QVERIFY2(line.error.startsWith(QLatin1String("glintrow: ")), qPrintable(line.error));
        QVERIFY2(line.error.contains(named), qPrintable(line.error));
        QVERIFY2(!line.error.contains(QLatin1Char('\n')), qPrintable(line.error));
    }

    void helpAndVersion_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<QStringList>("shown");
        const QStringList help{QStringLiteral("Usage: glintrow [options]"),
                               QStringLiteral("--toggle"),
                               QStringLiteral("--show"),
                               QStringLiteral("--quit"),
                               QStringLiteral("--version"),
                               QStringLiteral("--hold"),
                               QStringLiteral("--down"),
                               QStringLiteral("--up")};
        QTest::newRow("--help") << "--help" << help;
        QTest::newRow("-h") << "-h" << help;
        QTest::newRow("help wins over a command") << "--quit --help" << help;
        QTest::newRow("help wins over a mistake") << "--help notes.txt" << help;
        QTest::newRow("--version") << "--version" << QStringList{QStringLiteral("glintrow 1.")};
        QTest::newRow("-v") << "-v" << QStringList{QStringLiteral("glintrow 1.")};
    }
    void helpAndVersion()
    {
        QFETCH(QString, arguments);
        QFETCH(QStringList, shown);
        const app::CommandLine line = parse(arguments);
        QCOMPARE(line.exitStatus, std::optional<int>(0));
        QVERIFY(!line.command);
        QVERIFY(line.error.isEmpty());
        for (const QString& text : shown)
            QVERIFY2(line.output.contains(text), qPrintable(line.output));
        // Nothing Qt adds for programs of its own, nor the options it takes for itself.
        QVERIFY(!line.output.contains(QLatin1String("<executable_name>")));
        QVERIFY(!line.output.contains(QLatin1String("-platform")));
        QVERIFY(line.output.endsWith(QLatin1Char('\n')));
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
