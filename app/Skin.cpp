#include "app/Skin.h"

#include "platform/Colour.h"
#include "platform/files/FileNames.h"
#include "platform/files/Files.h"

#include <QCheckBox>
#include <QDir>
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
    const std::optional<QByteArray> text = platform::readSmallFile(path, kMaxSkinBytes);
    return text ? QString::fromUtf8(*text) : QString();
}

// Index just past the quoted string that opens at `at`, or -1 when it isn't closed.
qsizetype skipString(const QString& text, qsizetype at)
{
    const QChar quote = text[at];
    for (qsizetype i = at + 1; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\'))
            ++i;
        else if (text[i] == quote)
            return i + 1;
    }
    return -1;
}

// A url()'s target a style sheet may load: an ordinary file (or one of the program's own
// resources), named plainly. Escapes are refused rather than decoded differently from Qt.
bool safeTarget(QString target)
{
    target = target.trimmed();
    const bool quoted = target.startsWith(QLatin1Char('"')) || target.startsWith(QLatin1Char('\''));
    if (quoted) {
        if (target.size() < 2 || target.back() != target.front())
            return false;
        target = target.mid(1, target.size() - 2);
    }
    if (target.isEmpty())
        return true;
    if (target.contains(QLatin1Char('\\')))
        return false;
    return QFileInfo(target).isFile();
}

} // namespace

QString withSafeUrls(const QString& sheet)
{
    // Every "url(" counts, in comments and strings too: vetting one Qt would skip costs nothing,
    // missing one it loads could hang the start.
    static const QString kUrl = QStringLiteral("url(");
    // "none" stands for no picture in every property that takes one, and Qt loads nothing for it.
    static const QString kNone = QStringLiteral("none");
    QString out;
    out.reserve(sheet.size());
    qsizetype done = 0;
    for (qsizetype at = sheet.indexOf(kUrl, 0, Qt::CaseInsensitive); at >= 0;
         at = sheet.indexOf(kUrl, done, Qt::CaseInsensitive)) {
        out += QStringView(sheet).sliced(done, at - done);
        // The argument runs to the first ")" outside quotes.
        const qsizetype from = at + kUrl.size();
        qsizetype close = from;
        while (close >= 0 && close < sheet.size() && sheet[close] != QLatin1Char(')')) {
            if (sheet[close] == QLatin1Char('"') || sheet[close] == QLatin1Char('\''))
                close = skipString(sheet, close);
            else
                ++close;
        }
        if (close < 0 || close >= sheet.size()) {
            // Never closed: nothing of it may be loaded.
            out += kNone;
            return out;
        }
        const QString target = sheet.mid(from, close - from);
        out +=
            safeTarget(target) ? QStringView(sheet).sliced(at, close + 1 - at) : QStringView(kNone);
        done = close + 1;
    }
    out += QStringView(sheet).sliced(done);
    return out;
}

namespace {

// The skin file if it is there as an ordinary file (not hidden, not a folder, not a pipe or a
// link to one); else empty.
QString findSkin(const QString& programFolder)
{
    if (programFolder.isEmpty())
        return {};
    const QFileInfo skin(programFolder + QLatin1String(kSkinPath));
    // A listing of ordinary files: hidden ones, folders, sockets and dangling links are left out.
    const QStringList found =
        skin.dir().entryList({skin.fileName()}, QDir::Files | platform::kNameCase);
    // The listing takes a link to a pipe for a file; what the link leads to must be one.
    return found.isEmpty() || !skin.isFile() ? QString() : skin.filePath();
}

} // namespace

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
        window.setStyleSheet(withSafeUrls(sheet));
}

} // namespace app
