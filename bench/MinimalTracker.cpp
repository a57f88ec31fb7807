// The least Qt program that keeps a bar beside the pointer: the yardstick for the line's CPU
// use. Arguments: width and height of the bar in pixels, and optionally "two-reads" for the
// diagnostic variant that, like a tick split per coordinate, reads the pointer once for x and
// once more for y and moves the window twice.

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    const bool twoReads = args.value(3) == QLatin1String("two-reads");
    QWidget bar(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus);
    bar.setWindowTitle(twoReads ? QStringLiteral("Two-read tracker")
                                : QStringLiteral("Minimal tracker"));
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, twoReads ? Qt::darkGreen : Qt::blue);
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    bar.resize(args.value(1, QStringLiteral("1000")).toInt(),
               args.value(2, QStringLiteral("2")).toInt());
    bar.show();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    if (twoReads) {
        QObject::connect(&timer, &QTimer::timeout, &bar, [&bar] {
            bar.move(QCursor::pos().x() + 1, bar.y());
            bar.move(bar.x(), QCursor::pos().y() + 1);
        });
    } else {
        QObject::connect(&timer, &QTimer::timeout, &bar,
                         [&bar] { bar.move(QCursor::pos() + QPoint(1, 1)); });
    }
    timer.start(10);
    return application.exec();
}
