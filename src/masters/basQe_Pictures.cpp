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
// gives, numbered as the runtime numbers it, described in the safe write's own words with the
// file named.
void writeWhole(const QString &fileName, const QByteArray &bytes)
{
    const QeSafeWrite::Outcome written = QeSafeWrite::WriteBytes(fileName, bytes);
    if (written.ok()) { return; }
    const QString reason = written.reason(fileName);
    switch (written.step) {
    case QeSafeWrite::Outcome::Open: {
        const bool noFolder = !QFileInfo(QFileInfo(fileName).absolutePath()).isDir();
        throw clsQeJPEG::RuntimeError(noFolder ? 76 : 75, reason);
    }
    case QeSafeWrite::Outcome::Write:
        throw clsQeJPEG::RuntimeError(61, reason);
    default:
        throw clsQeJPEG::RuntimeError(75, reason);
    }
}

} // namespace

bool SaveImageAsJPEG(const QString &sFile, const QImage &picture, bool bOverwrite, int nQuality, QString *failure)
{
    // What failed: shown in developer mode, and handed to the caller.
    const auto fail = [failure](int number, const QString &description) {
        if (failure) { *failure = description; }
        reportError(number, description);
    };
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
        fail(e.number(), e.description());
    } catch (const std::bad_alloc &) {
        fail(7, QStringLiteral("Out of memory"));
    } catch (const std::exception &e) {
        fail(5, QString::fromLocal8Bit(e.what()));
    }
    return false;
}

bool SaveImageAsJPEG_FromPictureBox(const QString &sFile, const QePictureBox *picBox, bool bOverwrite,
                                    int nQuality, QString *failure)
{
    if (sFile.isEmpty() || !picBox) { return false; }
    return SaveImageAsJPEG(sFile, picBox->picture(), bOverwrite, nQuality, failure);
}

} // namespace basQe_Pictures
