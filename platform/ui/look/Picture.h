#pragma once
#include <QImage>
#include <QMetaType>
#include <QSize>

// A picture held by a control property: nothing, a bitmap, or an icon (an image whose
// transparent pixels form its mask). A picture may also carry a copy drawn at twice its size,
// which screens of a device pixel ratio above 1 show in its place.
namespace ui {

class Picture {
public:
    enum class Kind { None, Bitmap, Icon };

    Picture() = default;
    static Picture bitmap(const QImage& image, const QImage& image2x = {});
    static Picture icon(const QImage& image, const QImage& image2x = {});

    Kind kind() const { return m_kind; }
    // The picture has an image ("its handle is not 0").
    bool hasImage() const { return m_kind != Kind::None && !m_image.isNull(); }
    bool isIcon() const { return m_kind == Kind::Icon && !m_image.isNull(); }
    // ARGB32 premultiplied for icons, RGB32 for bitmaps.
    const QImage& image() const { return m_image; }
    // The copy at twice the size, in the same format; null when the picture has none.
    const QImage& image2x() const { return m_image2x; }
    QSize size() const { return m_image.size(); }

    bool operator==(const Picture& other) const
    {
        return m_kind == other.m_kind && m_image == other.m_image && m_image2x == other.m_image2x;
    }

private:
    Kind m_kind = Kind::None;
    QImage m_image;
    QImage m_image2x;
};

} // namespace ui

Q_DECLARE_METATYPE(ui::Picture)
