#include "overlay/Form2.h"
#include "overlay/ReadingLine.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "support/Fakes.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSemaphore>
#include <QSettings>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

using settings::Form1;
using settings::Key;

class TestForm1 : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<fakes::Services> fake;
    std::unique_ptr<settings::Store> store;
    std::unique_ptr<Form1> form;

    QString storePath() const { return dir.filePath(QStringLiteral("store.conf")); }

    void makeForm(const QList<std::pair<Key, QString>>& stored = {})
    {
        {
            settings::Store seed(storePath());
            for (const auto& [key, text] : stored)
                seed.write(key, text);
        }
        store = std::make_unique<settings::Store>(storePath());
        form = std::make_unique<Form1>(fake->services(), *store);
    }

    // What the file holds, read behind the store's back.
    QStringList storedKeys() const
    {
        QSettings file(storePath(), QSettings::IniFormat);
        return file.allKeys();
    }
    QString storedText(const QString& key) const
    {
        QSettings file(storePath(), QSettings::IniFormat);
        return file.value(key).toString();
    }

private Q_SLOTS:
    void init()
    {
        QFile::remove(storePath());
        fake = std::make_unique<fakes::Services>();
    }
    void cleanup()
    {
        form.reset();
        store.reset();
    }

    void layoutAsBuilt()
    {
        makeForm();
        QCOMPARE(form->size(), QSize(536, 333));
        QCOMPARE(form->minimumSize(), form->maximumSize());
        QVERIFY(!(form->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(form->windowFlags() & Qt::WindowMinimizeButtonHint);
        QCOMPARE(form->palette().color(QPalette::Window), QColor(Qt::white));

        const QRect client = form->rect();
        for (QWidget* control : form->findChildren<QWidget*>()) {
            const QRect inWindow(control->mapTo(form.get(), QPoint(0, 0)), control->size());
            QVERIFY2(client.contains(inWindow), qPrintable(control->objectName()));
        }
        QCOMPARE(form->PushButton3->geometry(), QRect(8, 298, 520, 27));
        QCOMPARE(form->Frame3->title(), QStringLiteral("Mouse Position Relative To Line"));
        QCOMPARE(form->PushButton1->text(), QStringLiteral("Select Color"));
        QCOMPARE(form->PushButton3->text(), QStringLiteral("Start Using Glintrow"));
        QCOMPARE(form->PushButton3->font().pointSizeF(), 11.25);
        QVERIFY(form->PushButton3->font().bold());
        QCOMPARE(form->Frame1->font().family(), QStringLiteral("Arial"));
        QCOMPARE(form->Frame1->font().pointSizeF(), 9.0);

        for (auto [slider, maximum] : {std::pair{form->Slider1, 2000}, {form->Slider2, 20}}) {
            QCOMPARE(slider->minimum(), 1);
            QCOMPARE(slider->maximum(), maximum);
            QCOMPARE(slider->singleStep(), 1);
            QCOMPARE(slider->pageStep(), 5);
            QCOMPARE(slider->tickInterval(), 1);
            QCOMPARE(slider->tickPosition(), QSlider::TicksBelow);
            QCOMPARE(slider->value(), 1); // until the settings load
        }
        QVERIFY(form->Option1->isChecked());
        QVERIFY(!form->Option3->isChecked());
        QVERIFY(!form->line().Timer1().isActive());
        QCOMPARE(form->line().Timer1().interval(), 10);
    }

    // A store whose first write hangs on the disk holds up neither the line nor the window: the
    // tick keeps running and a slider change reaches the bar while that write is still blocked,
    // and the latest values reach the file once it goes on.
    void slowStoreHoldsUpNeitherTheLineNorTheWindow()
    {
        QSemaphore entered, released;
        std::atomic<int> writes = 0;
        std::atomic<bool> blocked = false;
        store = std::make_unique<settings::Store>(storePath(), settings::Store::Writes::Background);
        store->setBeforeWrite([&] {
            if (++writes > 1)
                return;
            blocked = true;
            entered.release();
            // A store that writes on the interface thread would hold the test here; it fails
            // below instead of hanging.
            released.tryAcquire(1, 10000);
            blocked = false;
        });
        form = std::make_unique<Form1>(fake->services(), *store);
        form->loadSettings();
        QVERIFY(entered.tryAcquire(1, 10000));

        form->PushButton3->click();
        const int ticksBefore = fake->pointer.queries;
        form->Slider1->setValue(700);
        form->Option3->click();
        QCOMPARE(form->line().form2().width(), 700);
        QTRY_VERIFY(fake->pointer.queries >= ticksBefore + 5);
        QVERIFY(blocked);

        released.release();
        QVERIFY(store->finishWrites());
        QCOMPARE(writes.load(), 2);
        QCOMPARE(storedText("Width"), QStringLiteral("700"));
        QCOMPARE(storedText("Height"), QStringLiteral("2"));
        QCOMPARE(storedText("Mouse Position"), QStringLiteral("3"));
        form->PushButton3->click();
    }

    void tabOrderAndFirstFocus_data()
    {
        QTest::addColumn<QString>("side");
        QTest::newRow("Left stored") << "1";
        QTest::newRow("Right stored") << "3";
    }
    void tabOrderAndFirstFocus()
    {
        QFETCH(QString, side);
        makeForm({{Key::MousePosition, side}});
        form->loadSettings();
        form->show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(QApplication::focusWidget(), form->Slider1);
        // The side group is one Tab stop, at its selected button.
        QWidget* selected = side == "3" ? static_cast<QWidget*>(form->Option3) : form->Option1;
        const QList<QWidget*> expected{form->Slider2, selected, form->PushButton1,
                                       form->PushButton3, form->Slider1};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
        // Back-Tab from the first button enters the group at the selected button too.
        QTest::keyClick(form->Slider1, Qt::Key_Tab);
        QTest::keyClick(form->Slider2, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), selected);
    }

    void emptyStoreLoadsDefaultsAndWritesOnlyTheSizes()
    {
        makeForm();
        form->loadSettings();
        QCOMPARE(form->Slider1->value(), 1000);
        QCOMPARE(form->Slider2->value(), 2);
        QCOMPARE(form->lblWidth->text(), QStringLiteral("Width = 1000"));
        QCOMPARE(form->lblHeight->text(), QStringLiteral("Thickness = 2"));
        QVERIFY(form->Option1->isChecked());
        QCOMPARE(form->line().currentColour(), 16711680);
        QCOMPARE(storedKeys(), (QStringList{"Height", "Width"}));
        QCOMPARE(storedText("Width"), QStringLiteral("1000"));
        QCOMPARE(storedText("Height"), QStringLiteral("2"));
    }

    void storedValuesLoad_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("side");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<QString>("widthAfter");
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("sideAfter");
        QTest::newRow("right") << "300"
                               << "3" << 300 << "300" << true << "3";
        QTest::newRow("left") << "300"
                              << "1" << 300 << "300" << false << "1";
        QTest::newRow("unknown side selects nothing") << "300"
                                                      << "2" << 300 << "300" << false << "2";
        QTest::newRow("empty side") << "300"
                                    << "" << 300 << "300" << false << "";
        QTest::newRow("width already at 1 is not rewritten") << "1abc"
                                                             << "x" << 1 << "1abc" << false << "x";
        QTest::newRow("too wide is clamped and written") << "5000"
                                                         << "1" << 2000 << "2000" << false << "1";
    }
    void storedValuesLoad()
    {
        QFETCH(QString, width);
        QFETCH(QString, side);
        QFETCH(int, expectedWidth);
        QFETCH(QString, widthAfter);
        QFETCH(bool, right);
        QFETCH(QString, sideAfter);
        makeForm({{Key::Width, width}, {Key::MousePosition, side}});
        form->loadSettings();
        QCOMPARE(form->Slider1->value(), expectedWidth);
        QCOMPARE(form->Option3->isChecked(), right);
        QCOMPARE(form->Option1->isChecked(), !right);
        QCOMPARE(storedText("Width"), widthAfter);
        QCOMPARE(storedText("Mouse Position"), sideAfter);
    }

    void changesAreWrittenAndApplied()
    {
        makeForm();
        form->loadSettings();
        form->Slider2->setValue(3);
        QCOMPARE(form->lblHeight->text(), QStringLiteral("Height = 3"));
        QCOMPARE(storedText("Height"), QStringLiteral("3"));
        // A slider moved while the line is off leaves a hidden bar of the new size.
        QVERIFY(form->line().form2Loaded());
        QCOMPARE(form->line().form2().size(), QSize(1000, 3));
        QVERIFY(!form->line().form2().isVisible());

        form->show();
        QTest::mouseClick(form->Option3, Qt::LeftButton);
        QCOMPARE(storedText("Mouse Position"), QStringLiteral("3"));
        QTest::mouseClick(form->Option1, Qt::LeftButton);
        QCOMPARE(storedText("Mouse Position"), QStringLiteral("1"));
        QVERIFY(!form->Option3->isChecked());
    }

    void storedRedPaintsRed()
    {
        makeForm({{Key::Color, QStringLiteral("255")}});
        form->loadSettings();
        form->line().PushButton3_Click();
        form->line().Timer1().stop();
        const QImage image = form->line().form2().grab().toImage();
        QCOMPARE(image.pixelColor(0, 0), QColor(255, 0, 0));
        QCOMPARE(image.pixelColor(999, 1), QColor(255, 0, 0));
    }

    void colourChoice_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("failShow");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<int>>("reported");
        QTest::newRow("chosen") << false << false << "255" << QList<int>{};
        QTest::newRow("cancelled keeps and still writes")
            << true << false << "16711680" << QList<int>{};
        QTest::newRow("dialog fails at 102, the rest still runs")
            << false << true << "16711680" << QList<int>{102};
    }
    void colourChoice()
    {
        QFETCH(bool, cancel);
        QFETCH(bool, failShow);
        QFETCH(QString, stored);
        QFETCH(QList<int>, reported);
        makeForm();
        form->loadSettings();
        if (!cancel)
            fake->colourDialog.pick = 255;
        fake->colourDialog.failOnShow = failShow;

        form->PushButton1->click();

        QCOMPARE(storedText("Color"), stored);
        QCOMPARE(form->line().currentColour(), stored.toInt());
        const QImage image = form->line().form2().grab().toImage();
        QCOMPARE(platform::fromQColor(image.pixelColor(0, 0)), stored.toInt());
        QList<int> steps;
        for (const auto& shown : fake->messages.shown) {
            QVERIFY(shown.text.contains(
                QStringLiteral("in Glintrow11/7/2013.Form1.PushButton1_Click at line ")));
            steps << shown.text.section(QStringLiteral("at line "), 1).section('\r', 0, 0).toInt();
        }
        QCOMPARE(steps, reported);
    }

    void pointerShapeFollowsButtonsAndFrames()
    {
        makeForm();
        const QCursor custom(Qt::PointingHandCursor);
        form->setCustomPointer(custom);
        auto moveOver = [](QWidget* widget, QPoint at) {
            QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &move);
        };
        moveOver(form->PushButton1, QPoint(5, 5));
        QCOMPARE(form->cursor().shape(), Qt::PointingHandCursor);
        // Over a slider the pointer stays as it is.
        moveOver(form->Frame1, form->Slider1->geometry().center());
        QCOMPARE(form->cursor().shape(), Qt::PointingHandCursor);
        moveOver(form->Frame1, QPoint(form->Frame1->width() - 2, form->Frame1->height() - 2));
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
        moveOver(form->PushButton3, QPoint(5, 5));
        QCOMPARE(form->cursor().shape(), Qt::PointingHandCursor);
        moveOver(form.get(), QPoint(2, 2));
        QCOMPARE(form->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(TestForm1)
#include "TestForm1.moc"
