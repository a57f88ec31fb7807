#include "app/Main.h"

#include "platform/Screen.h"
#include "platform/TwipsGeometry.h"
#include "platform/window/Native.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace app {

void CenterForm(platform::TwipsGeometry& window, const platform::Screen& screen)
{
    // The left edge is set before the height is read.
    window.setLeft((screen.widthTwips() - window.width()) / 2.0f);
    window.setTop((screen.heightTwips() - window.height()) / 2.0f);
}

void MakeTopmost(QWidget& window)
{
    platform::native::makeTopmost(window);
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    return QFileInfo(path).isFile();
}

bool IsDevelopmentRun()
{
#ifdef GLINTROW_DEVELOPMENT_RUN
    return true;
#else
    return false;
#endif
}

QFont controlFont(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    // Full hinting snaps a small bold face's stems to one pixel, as thin as the regular face
    // (Windows' GDI at 9 pt); hinting only vertically keeps the weight visible. On Windows this
    // also draws through DirectWrite.
    font.setHintingPreference(QFont::PreferVerticalHinting);
    return font;
}

QString ProgramFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace app
