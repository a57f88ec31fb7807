// The least Qt program that keeps a bar beside the pointer by a 10 ms timer, as the line's tick
// does: the yardstick for the line's CPU use. Its bar bypasses the window manager, as the
// line's does, so that neither wakes the other. Arguments: width and height of the bar in
// pixels.

#include <QApplication>
#include <QCursor>
#include <QTimer>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QStringList args = application.arguments();
    QWidget bar(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                             Qt::WindowDoesNotAcceptFocus | Qt::BypassWindowManagerHint);
    bar.setWindowTitle(QStringLiteral("Minimal tracker"));
    bar.setAttribute(Qt::WA_ShowWithoutActivating);
    QPalette palette = bar.palette();
    palette.setColor(QPalette::Window, Qt::blue);
    bar.setPalette(palette);
    bar.setAutoFillBackground(true);
    bar.resize(args.value(1, QStringLiteral("1000")).toInt(),
               args.value(2, QStringLiteral("2")).toInt());
    bar.show();

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &bar,
                     [&bar] { bar.move(QCursor::pos() + QPoint(1, 1)); });
    timer.start(10);
    return application.exec();
}
