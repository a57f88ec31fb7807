#include "settings/Convert.h"

#include <QtTest>
#include <limits>

namespace convert = settings::convert;

namespace {

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

} // namespace

// The stored texts as the program takes them, whatever a hand or a damaged disk made of them.
class TestConvert : public QObject
{
    Q_OBJECT

private slots:
    void leadingNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("no number") << "abc" << 0;
        QTest::newRow("plain") << "1000" << 1000;
        QTest::newRow("leading blanks") << " \t 42" << 42;
        QTest::newRow("trailing text") << "12px" << 12;
        QTest::newRow("plus") << "+5" << 5;
        QTest::newRow("minus") << "-5" << -5;
        QTest::newRow("half rounds up") << "2.5" << 3;
        QTest::newRow("below half rounds down") << "2.49" << 2;
        QTest::newRow("negative half away from zero") << "-2.5" << -3;
        QTest::newRow("fraction only") << ".5" << 1;
        QTest::newRow("trailing point") << "7." << 7;
        QTest::newRow("point alone") << "." << 0;
        QTest::newRow("sign alone") << "-" << 0;
        QTest::newRow("blank after sign") << "- 5" << 0;
        QTest::newRow("stops at blank") << "1 000" << 1;
        QTest::newRow("no exponent") << "1e3" << 1;
        QTest::newRow("non-ASCII digit") << QString(QChar(0x0663)) << 0;
        QTest::newRow("int max") << "2147483647" << kMax;
        QTest::newRow("rounds past int max") << "2147483647.5" << kMax;
        QTest::newRow("huge saturates") << QString(400, QLatin1Char('9')) << kMax;
        QTest::newRow("huge negative saturates") << "-" + QString(400, QLatin1Char('9')) << kMin;
        QTest::newRow("huge fraction") << "3." + QString(400, QLatin1Char('4')) << 3;
    }
    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::leadingNumber(text), expected);
    }

    void sliderValue_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << "1000" << 1000;
        QTest::newRow("no number becomes minimum") << "wide" << 1;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-40" << 1;
        QTest::newRow("above") << "2001" << 2000;
        QTest::newRow("huge") << "99999999999999999999" << 2000;
        QTest::newRow("rounded to maximum") << "1999.5" << 2000;
    }
    void sliderValue()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::sliderValue(text, 1, 2000), expected);
    }

    void colour_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        const int blue = 16711680;
        QTest::newRow("red") << "255" << 255;
        QTest::newRow("black") << "0" << 0;
        QTest::newRow("white") << "16777215" << 16777215;
        QTest::newRow("blanks around") << " 255 " << 255;
        QTest::newRow("one too many") << "16777216" << blue;
        QTest::newRow("negative") << "-1" << blue;
        QTest::newRow("system colour") << "-2147483633" << blue;
        QTest::newRow("fraction") << "255.0" << blue;
        QTest::newRow("trailing text") << "255x" << blue;
        QTest::newRow("empty") << "" << blue;
        QTest::newRow("word") << "red" << blue;
        QTest::newRow("huge") << "4294967551" << blue;
    }
    void colour()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::colour(text), expected);
    }

    void showAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("hide") << "1" << 1;
        QTest::newRow("show") << "0" << 0;
        QTest::newRow("blanks around") << " 1 " << 1;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("word") << "yes" << 0;
        QTest::newRow("trailing text") << "1x" << 0;
    }
    void showAgain()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::showAgain(text), expected);
    }

    // Only the exact texts the window writes are a side; "2", the default, leaves the
    // window's own choice, and so does anything near a side.
    void side()
    {
        using settings::Side;
        for (const Side side : {Side::Left, Side::Right})
            QCOMPARE(convert::side(convert::sideText(side)), side);
        QCOMPARE(convert::sideText(Side::Left), QStringLiteral("1"));
        QCOMPARE(convert::sideText(Side::Right), QStringLiteral("3"));
        for (const char* text : {"2", "", " 1", "3.0", "01", "left"})
            QCOMPARE(convert::side(QLatin1String(text)), std::nullopt);
    }

    // "" is no shortcut; a text that is no shortcut a program may take from the whole desktop
    // reads as nothing, which the store turns into the default.
    // Out of bounds is kept in; a text that is no number gives the default step, not 1 px.
    void stepSize_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("default") << "24" << 24;
        QTest::newRow("smallest") << "1" << 1;
        QTest::newRow("largest") << " 400 " << 400;
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("negative") << "-30" << 1;
        QTest::newRow("too large") << "401" << 400;
        QTest::newRow("huge") << "99999999999999" << 400;
        QTest::newRow("fraction") << "12.5" << 13;
        QTest::newRow("empty") << "" << 24;
        QTest::newRow("word") << "large" << 24;
        QTest::newRow("trailing garbage") << "30px" << 24;
    }
    void stepSize()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(convert::stepSize(text), expected);
    }

    void shortcut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // portable text; "-" for none usable
        QTest::newRow("default") << "Meta+Alt+R"
                                 << "Meta+Alt+R";
        QTest::newRow("any case, any order") << "alt+META+r"
                                             << "Meta+Alt+R";
        QTest::newRow("blanks around") << "  Ctrl+Alt+G \t"
                                       << "Ctrl+Alt+G";
        QTest::newRow("Super") << "Super+Alt+R"
                               << "Meta+Alt+R";
        QTest::newRow("Win") << "Ctrl+win+F5"
                             << "Meta+Ctrl+F5";
        QTest::newRow("punctuation") << "Ctrl+,"
                                     << "Ctrl+,";
        QTest::newRow("function key alone") << "F9"
                                            << "F9";
        QTest::newRow("empty: none") << ""
                                     << "";
        QTest::newRow("blanks: none") << "   "
                                      << "";
        QTest::newRow("letter alone") << "R"
                                      << "-";
        QTest::newRow("Shift is not enough") << "Shift+R"
                                             << "-";
        QTest::newRow("modifiers only") << "Meta+Alt"
                                        << "-";
        QTest::newRow("two chords") << "Ctrl+A, Ctrl+B"
                                    << "-";
        QTest::newRow("unknown modifier") << "Hyper+R"
                                          << "-";
        QTest::newRow("keypad") << "Ctrl+Num+1"
                                << "-";
        QTest::newRow("trailing garbage") << "Meta+Alt+R x"
                                          << "-";
        QTest::newRow("number") << "1000"
                                << "-";
        QTest::newRow("Super without key") << "Super"
                                           << "-";
    }
    void shortcut()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const std::optional<QKeySequence> keys = convert::shortcut(text);
        if (expected == QLatin1String("-")) {
            QVERIFY2(!keys, keys ? qPrintable(keys->toString(QKeySequence::PortableText)) : "");
        } else {
            QVERIFY(keys);
            QCOMPARE(keys->toString(QKeySequence::PortableText), expected);
        }
    }
};

QTEST_GUILESS_MAIN(TestConvert)

#include "TestConvert.moc"
