#include "masters/basQe_Pictures.h"

#include "core/QeGlobals.h"
#include "masters/clsQeJPEG.h"
#include "platform/MsgBox.h"
#include "platform/QeSafeWrite.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

// ---- the picture box ----

QePictureBox::QePictureBox(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
}

void QePictureBox::setPicture(const QImage &picture)
{
    m_picture = picture;
    if (picture.isNull()) {
        clear();
    } else {
        setPixmap(QPixmap::fromImage(picture));
    }
}

bool QePictureBox::LoadPicture(const QString &fileName)
{
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    const QImage img = reader.read();
    if (img.isNull()) { return false; }
    setPicture(img);
    return true;
}

// ---- the saver ----

namespace basQe_Pictures {

namespace {

void reportError(int number, const QString &description)
{
    if (IsDevMode) {
        vb::MsgBox(QStringLiteral("Error ") + QString::number(number) + QStringLiteral(" (") + description
                   + QStringLiteral(") in procedure SaveImageAsJPEG_FromPictureBox of Module basQe_Pictures"));
    }
}

// Writes the bytes as fileName whole, in place of the old file. Throws the file error a failure
// gives.
void writeWhole(const QString &fileName, const QByteArray &bytes)
{
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteBytes(fileName, bytes);
    switch (written.step) {
    case QeSafeWrite::Outcome::Done:
        return;
    case QeSafeWrite::Outcome::Open: {
        const bool noFolder = !QFileInfo(QFileInfo(fileName).absolutePath()).isDir();
        throw clsQeJPEG::RuntimeError(noFolder ? 76 : 75, noFolder ? QStringLiteral("Path not found")
                                                                   : QStringLiteral("Path/File access error"));
    }
    case QeSafeWrite::Outcome::Write:
        throw clsQeJPEG::RuntimeError(61, QStringLiteral("Disk full"));
    case QeSafeWrite::Outcome::Finish:
        break;
    }
    throw clsQeJPEG::RuntimeError(75, QStringLiteral("Path/File access error"));
}

} // namespace

bool SaveImageAsJPEG(const QString &sFile, const QImage &picture, bool bOverwrite, int nQuality)
{
    if (sFile.isEmpty()) { return false; }
    try {
        clsQeJPEG jpeg;
        const int quality = nQuality < 1 ? 1 : (nQuality > 100 ? 100 : nQuality);
        jpeg.setQuality(quality);
        jpeg.SetSamplingFrequencies(1, 1, 1, 1, 1, 1);
        // The picture's natural size, from its top-left corner.
        if (jpeg.SampleHDC(picture, picture.width(), picture.height(), 0, 0) != 0) {
            // Nothing to capture (no picture): nothing is written.
            return true;
        }
        if (QFileInfo::exists(sFile) && !bOverwrite) {
            // The old picture stays.
            return true;
        }
        writeWhole(sFile, jpeg.SaveToByteArray());
        return true;
    } catch (const clsQeJPEG::RuntimeError &e) {
        reportError(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        reportError(7, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        reportError(5, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool SaveImageAsJPEG_FromPictureBox(const QString &sFile, const QePictureBox *picBox, bool bOverwrite,
                                    int nQuality)
{
    if (sFile.isEmpty() || !picBox) { return false; }
    return SaveImageAsJPEG(sFile, picBox->picture(), bOverwrite, nQuality);
}

} // namespace basQe_Pictures
