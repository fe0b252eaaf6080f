#pragma once
// The program's look over the toolkit's own style. Scroll bars draw their handle as a darker,
// framed box on a light track, the way users of the program have always read them: the toolkit's
// style draws a light handle in a darker groove, which reads the other way round, so a view at
// its last column looked as if its handle sat at the left and a press on the track (taken for
// the handle) paged the view back to its first column.
// Labels show their texts as plain text (a label that is to show markup is set to Qt::RichText
// where it is made): a text from outside, such as a name a peer sent, a file's name or a party's
// name, is never read as markup, in every window, the toolkit's own dialogs included.
// Faces a window names that the machine lacks, and the toolkit's default face, are drawn in
// DejaVu Sans, the face the windows are laid out in, whatever face the machine's language prefers.

class QStyle;

namespace QeAppStyle {

// The style every window of the program uses; Install() sets it, and the faces above, for the
// whole application.
QStyle *Create();
void Install();

// The colours of a scroll bar's parts, for the tests that read a drawn bar.
struct ScrollBarColours {
    unsigned track;       // the pages either side of the handle
    unsigned handle;      // the handle at rest
    unsigned handleHover; // under the mouse
    unsigned handleDown;  // while dragged
    unsigned frame;       // the handle's outline
};
ScrollBarColours ScrollBarLook();

} // namespace QeAppStyle
