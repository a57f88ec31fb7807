#include "app/Skin.h"

#include "platform/Colour.h"
#include "platform/FileNames.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QWidget>

namespace app {

namespace {

bool takesButtonFace(const QWidget* widget)
{
    return qobject_cast<const QGroupBox*>(widget) || qobject_cast<const QLabel*>(widget) ||
           qobject_cast<const QRadioButton*>(widget) || qobject_cast<const QCheckBox*>(widget);
}

// Sliders and push buttons keep the colours they have, whatever their containers take.
void pinPalette(QWidget& widget)
{
    QPalette palette = widget.palette();
    palette.setResolveMask(~QPalette::ResolveMask{0});
    widget.setPalette(palette);
}

void setBackground(QWidget& widget, const QColor& colour)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, colour);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QString readSheet(const QString& path)
{
    QFile file(path);
    if (file.size() > kMaxSkinBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(kMaxSkinBytes + 1);
    if (text.size() > kMaxSkinBytes)
        return {};
    return QString::fromUtf8(text);
}

} // namespace

QString findSkin(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QFileInfo skin(programFolder + QLatin1String(kSkinPath));
    // A listing of ordinary files: hidden ones, folders, sockets and dangling links are left out.
    const QStringList found =
        skin.dir().entryList({skin.fileName()}, QDir::Files | platform::kNameCase);
    return found.isEmpty() ? QString() : skin.filePath();
}

void ApplySkin(QWidget& window, const QString& programFolder)
{
    const QString skin = findSkin(programFolder);
    if (skin.isEmpty())
        return;

    const QColor buttonFace = platform::toQColor(platform::kButtonFace);
    const QList<QWidget*> controls = window.findChildren<QWidget*>();
    for (QWidget* control : controls) {
        if (!takesButtonFace(control))
            pinPalette(*control);
    }
    setBackground(window, buttonFace);
    for (QWidget* control : controls) {
        if (takesButtonFace(control))
            setBackground(*control, buttonFace);
    }

    const QString sheet = readSheet(skin);
    if (!sheet.isEmpty())
        window.setStyleSheet(sheet);
}

} // namespace app
