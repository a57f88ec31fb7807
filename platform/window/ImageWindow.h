#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

namespace platform {

// A window that keeps what is drawn on it in an image of its own and repaints itself from it,
// so that drawing happens only when the content changes, never on expose or move.
class ImageWindow : public QWidget
{
    Q_OBJECT

public:
    explicit ImageWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = {});

    void setBackground(const QColor& colour);
    // Fills the image with the background colour.
    void clearImage();
    // A straight line one pixel wide in window coordinates; parts outside the window are lost.
    void drawLine(QPoint from, QPoint to, const QColor& colour);
    // Shows what was drawn since the last refresh.
    void refresh();
    // How much of what lies beneath shows through the window, 0 to 1: by the window's own
    // translucent pixels if it has them (Qt::WA_TranslucentBackground), else by its opacity.
    void setOpacity(qreal opacity);

    // What was drawn: at least as large as the window, larger when the window was larger
    // since the image was last cleared. The window shows its top-left part.
    const QImage& image()
    {
        syncImageSize();
        return image_;
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncImageSize();

    QColor background_;
    qreal opacity_ = 1;
    QImage image_;
};

} // namespace platform
