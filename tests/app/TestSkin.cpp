#include "app/Skin.h"
#include "platform/Colour.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "support/Fakes.h"
#include "support/FileSystem.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace {

bool takesButtonFace(const QWidget* widget)
{
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget);
}

// Every colour a widget is drawn with, to tell whether anything changed.
QList<QRgb> colours(const QWidget& widget)
{
    QList<QRgb> all;
    const QPalette palette = widget.palette();
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        all << palette.color(QPalette::Active, QPalette::ColorRole(role)).rgba();
    return all;
}

} // namespace

class TestSkin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        program_ = std::make_unique<QTemporaryDir>();
        QVERIFY(program_->isValid());
        store_ = std::make_unique<settings::Store>(program_->filePath(QStringLiteral("s.conf")));
        form_ = std::make_unique<settings::Form1>(fake_.services(), *store_);
    }
    void cleanup()
    {
        form_.reset();
        store_.reset();
        program_.reset();
    }

    void withoutASkinFileNothingChanges_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::newRow("no folder") << QString();
        QTest::newRow("empty folder") << QStringLiteral("x/");
        QTest::newRow("folder named like the file") << QStringLiteral("x/o.cjs/");
        QTest::newRow("other name") << QStringLiteral("x/o.css");
        QTest::newRow("dangling link") << QStringLiteral("link");
    }
    void withoutASkinFileNothingChanges()
    {
        QFETCH(QString, layout);
        if (layout == QLatin1String("link")) {
#ifdef Q_OS_WIN
            QSKIP("Windows: QFile::link makes a shortcut, which is an ordinary file");
#endif
            QDir(program_->path()).mkpath(QStringLiteral("x"));
            QVERIFY(QFile::link(program_->filePath(QStringLiteral("gone.cjs")),
                                program_->filePath(QStringLiteral("x/o.cjs"))));
        } else if (layout.endsWith(QLatin1Char('/'))) {
            QDir(program_->path()).mkpath(layout);
        } else if (!layout.isEmpty()) {
            write(layout, "QPushButton { background-color: #ff0000; }");
        }
        const auto before = snapshot();
        app::ApplySkin(*form_, program_->path());
        QCOMPARE(snapshot(), before);
        QVERIFY(form_->styleSheet().isEmpty());
    }

    // The skin's name matches as the file system matches names: exactly on POSIX systems, where
    // "O.CJS" is another file, in any case on Windows, where it is the same one.
    void skinNameInOtherCase()
    {
        const QString sheet = QStringLiteral("QPushButton { background-color: #ff0000; }");
        write(QStringLiteral("x/O.CJS"), sheet.toUtf8());
        const auto before = snapshot();
        app::ApplySkin(*form_, program_->path());
        if (support::namesDifferInCase(program_->path())) {
            QCOMPARE(snapshot(), before);
            QVERIFY(form_->styleSheet().isEmpty());
        } else {
            QCOMPARE(form_->styleSheet(), sheet);
        }
    }

    void skinResetsTextControlsAndKeepsSlidersAndButtons()
    {
        const QString sheet = QStringLiteral("QPushButton { background-color: #204060; }");
        write(QStringLiteral("x/o.cjs"), sheet.toUtf8());
        const auto before = snapshot();

        app::ApplySkin(*form_, program_->path());

        const QRgb face = platform::toQColor(platform::kButtonFace).rgba();
        QVERIFY(face != QColor(Qt::white).rgba());
        QCOMPARE(form_->palette().color(QPalette::Window).rgba(), face);
        int reset = 0;
        for (const QWidget* control : form_->findChildren<QWidget*>()) {
            if (takesButtonFace(control)) {
                QCOMPARE(control->palette().color(QPalette::Window).rgba(), face);
                QVERIFY(control->autoFillBackground());
                ++reset;
            } else {
                QCOMPARE(colours(*control), before.value(control));
            }
        }
        QCOMPARE(reset, 3 + 6 + 2); // frames, labels, option buttons
        QCOMPARE(form_->styleSheet(), sheet);
    }

    void unreadableSheetLeavesOnlyTheReset_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("too large") << QByteArray(app::kMaxSkinBytes + 1, ' ');
    }
    void unreadableSheetLeavesOnlyTheReset()
    {
        QFETCH(QByteArray, content);
        write(QStringLiteral("x/o.cjs"), content);
        app::ApplySkin(*form_, program_->path());
        QCOMPARE(form_->palette().color(QPalette::Window),
                 platform::toQColor(platform::kButtonFace));
        QVERIFY(form_->styleSheet().isEmpty());
    }

    // The sample shipped with the program gives the push buttons its own colour.
    void sampleSkinColoursThePushButtons()
    {
        const QString sample = QFINDTESTDATA("../../examples/skin/x/o.cjs");
        QVERIFY(!sample.isEmpty());
        QDir(program_->path()).mkpath(QStringLiteral("x"));
        QVERIFY(QFile::copy(sample, program_->filePath(QStringLiteral("x/o.cjs"))));

        app::ApplySkin(*form_, program_->path());
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
        const QImage button = form_->PushButton1->grab().toImage();
        QCOMPARE(button.pixelColor(12, button.height() / 2), QColor(0x2f, 0x6d, 0xb5));
    }

private:
    void write(const QString& relative, const QByteArray& content)
    {
        const QString path = program_->filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    QHash<const QWidget*, QList<QRgb>> snapshot() const
    {
        QHash<const QWidget*, QList<QRgb>> all{{form_.get(), colours(*form_)}};
        for (const QWidget* control : form_->findChildren<QWidget*>())
            all.insert(control, colours(*control));
        return all;
    }

    fakes::Services fake_;
    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<settings::Store> store_;
    std::unique_ptr<settings::Form1> form_;
};

QTEST_MAIN(TestSkin)
#include "TestSkin.moc"
