#pragma once
// Company pictures: the picture box the company form shows them in, and the saver that stores
// the picture of a box as a JPEG file through the program's own encoder.

#include <QImage>
#include <QLabel>
#include <QString>

// A picture box: shows a picture at its natural size from the top-left corner (a larger
// picture is cut off on screen, not scaled) and keeps the picture itself, so that a save
// stores every pixel of it. The tag is the box's change mark.
class QePictureBox : public QLabel {
    Q_OBJECT
public:
    explicit QePictureBox(QWidget *parent = nullptr);

    // Shows the picture; a null picture empties the box.
    void setPicture(const QImage &picture);
    const QImage &picture() const { return m_picture; }
    // Loads a picture file into the box. False, with the box unchanged, when the file cannot
    // be read as a picture.
    bool LoadPicture(const QString &fileName);

    QString Tag() const { return m_tag; }
    void setTag(const QString &tag) { m_tag = tag; }

private:
    QImage m_picture;
    QString m_tag;
};

namespace basQe_Pictures {

// Stores the picture shown in picBox as a baseline JPEG file sFile (three components without
// subsampling) at quality nQuality (0 counts as 1, above 100 as 100).
//
// The file is written whole or not at all: the JPEG is written to a temporary file in the
// same folder, which then replaces sFile in one rename, so a reader never sees a
// half-written picture and a failed save leaves the old picture in place. When sFile exists
// and bOverwrite is false, nothing is written.
//
// True when sFile is not empty, the box exists and nothing failed on the way; a box without a
// picture writes nothing and still gives true, as does a refused overwrite. A failure gives
// false, is shown in developer mode, and what failed (a refused write in the safe write's own
// words, naming the file) is put in *failure, where given, for the caller to show in any mode.
bool SaveImageAsJPEG_FromPictureBox(const QString &sFile, const QePictureBox *picBox, bool bOverwrite,
                                    int nQuality, QString *failure = nullptr);

// The same for a picture held in memory.
bool SaveImageAsJPEG(const QString &sFile, const QImage &picture, bool bOverwrite, int nQuality,
                     QString *failure = nullptr);

} // namespace basQe_Pictures
