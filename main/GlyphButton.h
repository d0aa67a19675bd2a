#pragma once

#include <QPushButton>
#include <QString>

namespace window {

// A push button with a glyph beside its caption. The glyph bitmap holds numGlyphs cells side by
// side: the normal image, then the one for a disabled button. The colour of the bitmap's
// bottom-left pixel is drawn transparent. The skin takes it over as a glyph button.
class GlyphButton : public QPushButton {
    Q_OBJECT
    Q_CLASSINFO("controlKind", "BitBtn")
    Q_PROPERTY(QString glyph READ glyph WRITE setGlyph)
    Q_PROPERTY(int numGlyphs READ numGlyphs WRITE setNumGlyphs)

public:
    explicit GlyphButton(QWidget* parent = nullptr);

    QString glyph() const;
    void setGlyph(const QString& path);
    int numGlyphs() const;
    void setNumGlyphs(int count);

private:
    void rebuild();

    QString glyph_;
    int numGlyphs_ = 1;
};

} // namespace window
