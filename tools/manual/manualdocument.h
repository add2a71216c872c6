#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QVector>

// The operating manual's source is plain UTF-8 text with a few line marks:
//   % ...        a comment, left out
//   = TEXT       the document's title
//   # TEXT       a chapter heading
//   ## TEXT      a section heading
//   - TEXT       a list item (lines indented by two blanks continue it)
//   | TEXT       a line of a command or a settings file, shown as typed
//   @图 ID TEXT  the screen picture ID (taken by the tool), with TEXT as its caption
// Any other line is paragraph text; lines that follow one another make one paragraph, and a
// blank line ends it.
namespace manual {

struct Block
{
    enum Kind { Title, Chapter, Section, Paragraph, Item, Typed, Picture };
    Kind kind;
    QString text;    // the caption for a picture
    QString picture; // the picture's ID
    int line = 0;    // where it starts in the source, for messages
};

// Throws Error naming the line of a picture mark without an ID.
QVector<Block> parseManual(const QString &source);

// The IDs of the pictures the source asks for, in order of appearance.
QStringList pictureIds(const QVector<Block> &blocks);

// The smallest share of its screen size at which a picture is printed: a whole child window of
// the 1280-pixel desktop just fits the text width at it.
struct PictureScale
{
    int numerator, denominator;
};
inline constexpr PictureScale minimumPictureScale{3, 5};

// The text width of the page (A4 with 1.5 cm margins) in twips, and a screen pixel's at 96 dpi.
inline constexpr int textWidth = 11906 - 2 * 850;
inline constexpr int twipsPerPixel = 15;
// The widest picture, in screen pixels, that the text width still prints readably.
inline constexpr int widestPicture
    = textWidth * minimumPictureScale.denominator / (twipsPerPixel * minimumPictureScale.numerator);

// An RTF document (A4, Chinese fonts) with the pictures as PNG, each shown at most as wide as
// the text. Throws Error when the source asks for a picture that is not in `pictures`, or for
// one too wide to print readably.
QByteArray writeRtf(const QVector<Block> &blocks, const QMap<QString, QByteArray> &pictures);

} // namespace manual
