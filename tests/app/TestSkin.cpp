#include "app/Skin.h"
#include "platform/Colour.h"
#include "settings/Form1.h"
#include "settings/Store.h"
#include "support/Fakes.h"
#include "support/Fifo.h"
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
        // Opening a pipe would wait for a writer for ever.
        QTest::newRow("pipe") << QStringLiteral("pipe");
        QTest::newRow("link to a pipe") << QStringLiteral("link to pipe");
    }
    void withoutASkinFileNothingChanges()
    {
        QFETCH(QString, layout);
        const QString skin = program_->filePath(QStringLiteral("x/o.cjs"));
        if (layout == QLatin1String("link")) {
#ifdef Q_OS_WIN
            QSKIP("Windows: QFile::link makes a shortcut, which is an ordinary file");
#endif
            QDir(program_->path()).mkpath(QStringLiteral("x"));
            QVERIFY(QFile::link(program_->filePath(QStringLiteral("gone.cjs")), skin));
        } else if (layout == QLatin1String("pipe")) {
            QDir(program_->path()).mkpath(QStringLiteral("x"));
            MAKE_FIFO_OR_SKIP(skin);
        } else if (layout == QLatin1String("link to pipe")) {
            QDir(program_->path()).mkpath(QStringLiteral("x"));
            MAKE_FIFO_OR_SKIP(program_->filePath(QStringLiteral("pipe")));
            QVERIFY(QFile::link(program_->filePath(QStringLiteral("pipe")), skin));
        } else if (layout.endsWith(QLatin1Char('/'))) {
            QDir(program_->path()).mkpath(layout);
        } else if (!layout.isEmpty()) {
            support::addFile(program_->path(), layout,
                             "QPushButton { background-color: #ff0000; }");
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
        support::addFile(program_->path(), QStringLiteral("x/O.CJS"), sheet.toUtf8());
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
        support::addFile(program_->path(), QStringLiteral("x/o.cjs"), sheet.toUtf8());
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
        support::addFile(program_->path(), QStringLiteral("x/o.cjs"), content);
        app::ApplySkin(*form_, program_->path());
        QCOMPARE(form_->palette().color(QPalette::Window),
                 platform::toQColor(platform::kButtonFace));
        QVERIFY(form_->styleSheet().isEmpty());
    }

    // A style sheet loads what its url()s name as the window is shown; only ordinary files may
    // stay, so that no pipe, device or folder is ever opened.
    // Rows name their places as FILE (a picture), PIPE, LINK (to the pipe) and DIR (the folder).
    void urlsNamingNoOrdinaryFileAreDropped_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("expected");
        const auto rule = [](const char* value) {
            return QStringLiteral("QWidget { background-image: %1; }").arg(QLatin1String(value));
        };
        const QString emptied = rule("none");
        QTest::newRow("ordinary file") << rule("url(FILE)") << rule("url(FILE)");
        QTest::newRow("quoted file") << rule("url(\"FILE\")") << rule("url(\"FILE\")");
        QTest::newRow("resource") << rule("url(:/icons/glintrow-32.png)")
                                  << rule("url(:/icons/glintrow-32.png)");
        QTest::newRow("nothing") << rule("url()") << rule("url()");
        QTest::newRow("pipe") << rule("url(PIPE)") << emptied;
        QTest::newRow("quoted pipe") << rule("url( 'PIPE' )") << emptied;
        QTest::newRow("link to a pipe") << rule("url(LINK)") << emptied;
        QTest::newRow("upper case") << rule("URL(PIPE)") << emptied;
        QTest::newRow("folder") << rule("url(DIR)") << emptied;
        QTest::newRow("missing") << rule("url(DIR/gone.png)") << emptied;
        QTest::newRow("device") << rule("url(/dev/zero)") << emptied;
        QTest::newRow("escaped") << rule("url(FILE\\.png)") << emptied;
        QTest::newRow("two, one bad")
            << QStringLiteral("QLabel { image: url(FILE) } QWidget { border-image: url(PIPE) 4 4 }")
            << QStringLiteral("QLabel { image: url(FILE) } QWidget { border-image: none 4 4 }");
        QTest::newRow("in a comment")
            << QStringLiteral("/* url(PIPE) */") << QStringLiteral("/* none */");
        QTest::newRow("never closed") << QStringLiteral("QWidget { image: url(PIPE")
                                      << QStringLiteral("QWidget { image: none");
        QTest::newRow("quote never closed") << QStringLiteral("QWidget { image: url(\"PIPE) }")
                                            << QStringLiteral("QWidget { image: none");
    }
    void urlsNamingNoOrdinaryFileAreDropped()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, expected);
        makePicture();
        const QString pipe = program_->filePath(QStringLiteral("pipe"));
        const QString link = program_->filePath(QStringLiteral("link"));
        if (support::makeFifo(pipe)) {
            QVERIFY(QFile::link(pipe, link));
        } else {
            // Without named pipes (Windows) folders stand in: no more ordinary files than a
            // pipe, so the rows still check what is kept and what is dropped.
            QVERIFY(QDir().mkpath(pipe));
            QVERIFY(QDir().mkpath(link));
        }
        const auto place = [this](QString text) {
            return text
                .replace(QLatin1String("FILE"), program_->filePath(QStringLiteral("picture")))
                .replace(QLatin1String("PIPE"), program_->filePath(QStringLiteral("pipe")))
                .replace(QLatin1String("LINK"), program_->filePath(QStringLiteral("link")))
                .replace(QLatin1String("DIR"), program_->path());
        };
        QCOMPARE(app::withSafeUrls(place(sheet)), place(expected));
    }

    // The window comes up with its skin although the sheet names a pipe.
    void skinNamingAPipeIsApplied()
    {
        MAKE_FIFO_OR_SKIP(program_->filePath(QStringLiteral("pipe")));
        QVERIFY(QFile::link(program_->filePath(QStringLiteral("pipe")),
                            program_->filePath(QStringLiteral("link"))));
        const QString sheet =
            QStringLiteral("QPushButton { background-color: #204060; image: url(%1); }")
                .arg(program_->filePath(QStringLiteral("link")));
        support::addFile(program_->path(), QStringLiteral("x/o.cjs"), sheet.toUtf8());
        app::ApplySkin(*form_, program_->path());
        QCOMPARE(form_->styleSheet(),
                 QStringLiteral("QPushButton { background-color: #204060; image: none; }"));
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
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
    void makePicture()
    {
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        QVERIFY(picture.save(program_->filePath(QStringLiteral("picture")), "PNG"));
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
