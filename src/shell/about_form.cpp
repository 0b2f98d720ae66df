/*
 * Builds a fixed-size black dialog with a framed banner above rows of facts, a silver caption on
 * the left and a bold white fact on the right. The constructor makes every widget a child of the
 * dialog, so Qt deletes them with it, and takes the row texts from kAboutFacts. It also queues the
 * captions in captions_; the first showEvent widens them and empties the queue, so later shows do
 * no fitting.
 */
#include "shell/about_form.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <algorithm>
#include <iterator>
#include <utility>

#include "launcher/texts.h"
#include "shell/title_bar.h"

namespace bw {

namespace {

// The font size is in pixels, like the fixed places, so the text does not scale with the screen's
// DPI away from its rectangle.
QLabel* label(QWidget* parent, const char* name, QRect place, const char* text, QColor colour,
              bool bold, Qt::Alignment align) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    font.setBold(bold);
    l->setFont(font);
    l->setGeometry(place);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    l->setAlignment(align | Qt::AlignTop);
    return l;
}

}  // namespace

// CustomizeWindowHint turns off the default title bar hints, leaving just the title and the close
// button that are asked for.
AboutForm::AboutForm(const QPixmap& banner, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QString::fromUtf8(kAboutCaption));
    setFixedSize(275, 224);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    setAutoFillBackground(true);
    move(0, 0);

    Im_Foto = new QLabel(this);
    Im_Foto->setObjectName(QStringLiteral("Im_Foto"));
    Im_Foto->setGeometry(9, 9, 252, 84);
    Im_Foto->setPixmap(banner);

    // Created after the banner, so it is stacked above it and its raised edge is drawn over the
    // picture.
    Bevel_Foto = new QFrame(this);
    Bevel_Foto->setObjectName(QStringLiteral("Bevel_Foto"));
    Bevel_Foto->setGeometry(9, 9, 256, 84);
    Bevel_Foto->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Bevel_Foto->setLineWidth(1);

    const QColor silver(0xC0, 0xC0, 0xC0);
    const auto left = [&](const char* name, QRect place, const char* text) {
        // The lambda returns the pointer by value, so it stays good when the vector grows and
        // moves its elements.
        return captions_.emplace_back(label(this, name, place, text, silver, false, Qt::AlignLeft));
    };
    const auto right = [&](const char* name, QRect place, const char* text) {
        return label(this, name, place, text, Qt::white, true, Qt::AlignRight);
    };
    // Each fact's row: caption and fact, with the places of both.
    const struct {
        // The addresses of the public members, so the loop below can fill them. Every fact ends at
        // x = 261 (152 + 109, 136 + 125), which lines up the right-aligned texts.
        QLabel** caption;
        QLabel** fact;
        const char* captionName;
        const char* factName;
        QRect captionPlace, factPlace;
    } rows[] = {
        {&La_Name1, &La_Name2, "La_Name1", "La_Name2", {13, 104, 67, 14}, {152, 104, 109, 14}},
        {&La_Place1, &La_Place2, "La_Place1", "La_Place2", {13, 128, 81, 14}, {160, 128, 101, 14}},
        {&La_Date1, &La_Date2, "La_Date1", "La_Date2", {13, 152, 89, 14}, {160, 152, 101, 14}},
        {&La_Occupation1, &La_Occupation2, "La_Occupation1", "La_Occupation2", {13, 176, 120, 14},
         {136, 176, 125, 14}},
        {&La_Hobby1, &La_Hobby2, "La_Hobby1", "La_Hobby2", {13, 200, 50, 14}, {168, 200, 93, 14}},
    };
    // The loop indexes rows by the size of kAboutFacts, so a fact added without a row stops the
    // build instead of reading past the array.
    static_assert(std::size(rows) == kAboutFacts.size());
    for (std::size_t i = 0; i < kAboutFacts.size(); ++i) {
        *rows[i].caption = left(rows[i].captionName, rows[i].captionPlace, kAboutFacts[i].caption);
        *rows[i].fact = right(rows[i].factName, rows[i].factPlace, kAboutFacts[i].fact);
    }
    if (OnWayland()) AddOwnTitleBar(this, true);  // the close box only
}

// The captions' widths were measured with another renderer's Arial; ours runs a few pixels
// wider, so a caption grows to the right rather than lose its end. Measuring needs the
// desktop's fonts, so it waits for the first show instead of slowing the program's start.
void AboutForm::showEvent(QShowEvent* event) {
    // The exchange leaves captions_ empty before the loop starts. Taking the maximum means a
    // caption never shrinks: one 67 wide whose text needs 72 becomes 72, and one that fits keeps
    // its width.
    for (QLabel* l : std::exchange(captions_, {}))
        l->resize(std::max(l->width(), l->fontMetrics().horizontalAdvance(l->text())), l->height());
    QDialog::showEvent(event);
}

void AboutForm::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Returning here keeps Escape from QDialog, which would reject the dialog; other keys go
        // on to it.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace bw
